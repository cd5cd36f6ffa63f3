#pragma once
// Autoplay actions for the officer on foot, through the on-screen stick as a player's thumb
// would push it:
//   {"at": 1.0, "do": "walk", "direction": "forward", "seconds": 2.0}
// Directions are relative to the camera: "forward", "back", "left", "right". The stick is
// pushed fully for the given seconds (run time) and then let go; a new walk replaces the one
// in progress.
#include <string>
#include <utility>
#include <vector>

#include "content/autoplay/vehicle_autoplay.h"

namespace content {

std::vector<std::pair<std::string, AutoplayHandler>> OnFootAutoplayActions();

// The stick position of a camera-relative direction ("forward", "back", "left", "right");
// false with a reason for any other word.
bool StickOf(const std::string& direction, float& h, float& v, std::string& error);

}  // namespace content
