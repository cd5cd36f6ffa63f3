#pragma once
// Autoplay actions that drive the player's vehicle through the input devices, as a player
// would with keys or a gamepad:
//   {"at": 1.0, "do": "hold", "input": "throttle", "value": 1, "for": 3.0, "device": "keyboard"}
//   {"at": 6.0, "do": "release", "input": "steer"}
// Inputs: "throttle", "brake", "steer" (-1..1, negative to the left), "handbrake". Devices:
// "keyboard" (the default: W, S, A/D by the sign of the value, Space) or "gamepad" (right and
// left trigger and South with the value, the left stick's x; a gamepad is plugged in on first
// use). Without "for" a hold lasts until its release; a new hold of an input replaces the
// previous one and its pending release. "release" lets go of the input on both devices (with
// "widget" in place of "input" it lets go of a held widget instead).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng::input {
class InputDevice;
}

namespace content {

using AutoplayHandler = std::function<bool(const nlohmann::json& args, std::string& error)>;

// The gamepad the actions drive with, plugged in on first use.
eng::input::InputDevice& AutoplayGamepad();

// The action kinds with their handlers ("hold", "release").
std::vector<std::pair<std::string, AutoplayHandler>> VehicleAutoplayActions();

}  // namespace content
