#pragma once
// Autoplay actions for the officer's combat on foot, each pressing the on-screen buttons a
// player would press:
//   {"at": 1, "do": "aim", "seconds": 2}            hold "Zoom" (needs a gun in hand)
//   {"at": 1, "do": "fire", "shots": 3}             pull "Fire" that many times ("shots": "empty"
//                                                    pulls until the magazine is empty)
//   {"at": 1, "do": "reload"}                       tap "Reload" (needs a gun that can load)
//   {"at": 1, "do": "cover"}                        tap "TakeCover" (needs a cover in reach)
//   {"at": 1, "do": "climb", "direction": "forward"} push the stick that way and tap "Climb"
//                                                    (needs a climbable obstacle that way)
//   {"at": 1, "do": "grenade", "hold": 0.6}         hold "Grenade", then tap "Fire" to throw
//   {"at": 1, "do": "melee"}                        tap "Melee" (needs a melee weapon in hand)
// An action the officer cannot do fails with a one-line reason, which ends the run.
#include <string>
#include <utility>
#include <vector>

#include "content/autoplay/vehicle_autoplay.h"

namespace content {

std::vector<std::pair<std::string, AutoplayHandler>> OfficerAutoplayActions();

}  // namespace content
