#pragma once
// The police car's driving assists, aerodynamics and add-ons: stability and aerodynamics parts
// on direct children of the car (the centre of mass marker low between the axles), and the
// NOS, fuel tank and per-gear limiter under the add-on hub.

namespace eng {
class GameObject;
}

namespace content {

// Completes a car template that already carries its drivetrain and an add-on hub child
// "Other Addons".
void AddPoliceCarAssists(eng::GameObject& root);

}  // namespace content
