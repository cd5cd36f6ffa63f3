#pragma once
// The vehicle package's input-action asset, "Motrel_InputActions": the driving, camera and
// replay maps with keyboard, gamepad and touch bindings. The input manager relies on the
// positions of the actions in their maps, so new actions go at the end of a map.
//
// Keyboard: W/S or the up/down arrows throttle and brake, A/D or the left/right arrows steer,
// Space handbrake, I engine, L low beam, K high beam, E/Q right/left indicator, Z hazard
// lights, Left Shift / Left Ctrl gear up/down, F NOS, T trailer, N neutral, 1-6 gears,
// R reverse, X clutch; C camera, B look back, right mouse button to orbit with the mouse;
// F5 record, F6 replay.
// Gamepad: right/left trigger throttle/brake, left stick steer, South handbrake, Start
// engine, d-pad lights and indicators, North hazard lights, shoulders gear up/down, East NOS,
// West trailer, left stick press clutch; right stick orbit, Select camera, right stick press
// look back.
// Touch: dragging a finger orbits the camera (the on-screen driving controls feed the input
// manager directly, not through these maps).
#include <memory>

#include "engine/input/actions.h"

class Motrel_InputActions;
class Motrel_Input;
class Motrel_CarController;
struct Motrel_Inputs;

namespace eng {
class GameObject;
}

namespace content {

// Fills asset with the three maps.
void BuildVehicleInputActions(eng::input::InputActionAsset& asset);
// The settings asset holding a new action asset (owned by the engine).
std::shared_ptr<Motrel_InputActions> MakeMotrelInputActions();
// Registers the resource "Motrel_InputActions".
void RegisterVehicleInputActions();

// Gives a vehicle (its root, carrying the car controller) its per-vehicle input on a child
// "Inputs", so the player's keys, pad and mobile controls drive it. Call it on a template or
// on a live vehicle.
Motrel_Input& AddVehicleInput(eng::GameObject& vehicleRoot);

// The record a script or test drives a car with, handed to its input part as the override
// record in raw use (no automatic reverse or filters) and handed again each frame when the input
// part has started a fresh one. Values written reach the car's _P inputs at the first physics
// step after the next frame update. Null without an input part.
Motrel_Inputs* ExternalInputs(Motrel_CarController& car);

}  // namespace content
