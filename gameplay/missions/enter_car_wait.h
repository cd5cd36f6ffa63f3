#pragma once
// The wait of a mission begun on foot: the prompt "ENTER CAR IN <n>s" counts the whole seconds
// left (rounded up) while the player has no vehicle; driving one hides the prompt and starts
// the mission, running out of time fails it. Runs as a routine of the mission's component,
// one step per frame on scaled time. The car chase and the follow-car mission share it.
#include <functional>

#include "engine/core/routine.h"

namespace gameplay {

inline constexpr const char* kEnterCarPrompt = "ENTER CAR IN <color=red>{}s</color>";

eng::Routine WaitForPlayerToEnterCar(float enterCarTime, std::function<void()> onEntered,
                                     std::function<void()> onTimeUp);

}  // namespace gameplay
