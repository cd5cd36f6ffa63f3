#pragma once
// Autoplay action that drives the player's vehicle at an object, as a player would with a
// gamepad (the inputs "hold" uses on the gamepad: right and left trigger, the left stick's x):
//   {"at": 40, "do": "driveto", "target": "ChaseSuspectCar", "within": 6, "for": 40}
//   {"at": 40, "do": "driveto", "target": "Parking", "within": 3, "stop": true, "timeout": 30}
// "target" may list names ("target": ["ChaseSuspectCar", "FollowSuspectCar"]): the first one
// present is driven at. The target may move: the vehicle keeps within "within" metres of it for "for" seconds (run
// time), or with "stop" brakes to a stand once within and ends there (failing when that takes
// longer than "timeout"). A target that goes away while followed ends the action with a line
// (a chased car removed at the end of its mission); no driven vehicle or no such target at the
// start is an error.
#include <string>
#include <utility>
#include <vector>

#include "content/autoplay/vehicle_autoplay.h"

namespace content {

std::vector<std::pair<std::string, AutoplayHandler>> DriveAutoplayActions();

}  // namespace content
