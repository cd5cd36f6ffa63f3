#pragma once
// The mobile driving controls as scene data: a screen canvas with six hold buttons (throttle,
// brake, left, right, handbrake and NOS with two charges and its counter), the touch steering
// wheel and the joystick, plus a HUD object with the NOS bar; and the "VehicleTouchTest" scene,
// where the police car is driven by touch with the input debugger on.
namespace eng {
class GameObject;
}
class Motrel_MobileInputs;

namespace content {

// Builds the HUD's NOS bar and the mobile canvas with its holder; answers the holder.
Motrel_MobileInputs& BuildMobileControls();
// The rebinding screen (throttle, brake and steering rows, reset, gamepad icons, a button that
// hands driving to the keyboard) and the informer label; answers the panel.
eng::GameObject& BuildRebindPanel();
void BuildVehicleTouchTestScene();
void RegisterVehicleTouchContent();

}  // namespace content
