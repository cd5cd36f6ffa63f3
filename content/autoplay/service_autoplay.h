#pragma once
// Autoplay actions for what the screens not built yet would do:
//   {"at": 22, "do": "call", "object": "InAppManager", "op": "OpenUnlockAllCarsPanel"}
//        runs an operation by name on the named active object (the first component that has
//        it), as a scene button bound to it would; an optional "arg" (number or text) is passed
//   {"at": 26, "do": "select", "car": 3, "character": 0}
//        the garage's choice handed to gameplay
#include <string>
#include <utility>
#include <vector>

#include "content/autoplay/vehicle_autoplay.h"

namespace content {

std::vector<std::pair<std::string, AutoplayHandler>> ServiceAutoplayActions();

}  // namespace content
