#pragma once
// The police car's customisation: the hub (stored as "PoliceCar") with its eight managers, the
// wheel sets of "Motrel_ChangableWheels", and the "CustomizationTest" scene.

namespace eng {
class GameObject;
}
class Motrel_ChangableWheels;

namespace content {

// Adds the hub "Customizer" with paint, wheel, upgrade, spoiler, siren, handling set-up,
// decal and neon managers to a car template's root (which already carries its body shell).
void AddPoliceCarCustomization(eng::GameObject& root);

// The two wheel sets the wheel manager offers.
void FillChangableWheels(Motrel_ChangableWheels& wheels);

// Registers "CustomizationTest" and the customisation materials.
void RegisterCustomizationContent();

}  // namespace content
