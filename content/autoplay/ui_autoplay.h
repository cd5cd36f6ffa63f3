#pragma once
// Autoplay actions shared by every scene: what a player does with the screen, the keyboard, the
// network and their feet.
//   {"at": 1, "do": "click", "widget": "MainMenu/PlayBtn"}            a button, by name or path
//   {"at": 1, "do": "press", "widget": "ScanPad"}                     hold a widget down...
//   {"at": 4, "do": "release", "widget": "ScanPad"}                   ...and let it go
//   {"at": 1, "do": "drag", "widget": "Slider/Handle", "dx": 120, "dy": 0, "frames": 10}
//   {"at": 1, "do": "key", "key": "e", "action": "tap"}              tap (default), press, release
//   {"at": 1, "do": "type", "widget": "NameField", "text": "Sam"}     types, then ends editing
//   {"at": 1, "do": "setint", "key": "coins", "value": 5000}          a stored number
//   {"at": 1, "do": "network", "state": "wifi"}                       offline, wifi or carrier
//   {"at": 1, "do": "walkto", "target": "PoliceCar", "radius": 2, "timeout": 20}
//                                   (or "point": [x, y, z]) the officer walks there on the stick
// An action that cannot be done (no such widget, no officer, a walk that times out) fails, and a
// failed action ends the run.
#include <string>
#include <utility>
#include <vector>

#include "content/autoplay/vehicle_autoplay.h"

namespace content {

std::vector<std::pair<std::string, AutoplayHandler>> UiAutoplayActions();

// Lets go of a held widget (the "release" action with a "widget" member).
bool ReleaseWidget(const nlohmann::json& args, std::string& error);

// Actions whose outcome comes frames later report failure here; the runner polls it.
void ReportAutoplayFailure(const std::string& reason);
bool TakeAutoplayFailure(std::string& reason);

}  // namespace content
