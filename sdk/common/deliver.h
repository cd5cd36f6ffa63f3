#pragma once
// How every stand-in service answers: through the main-thread queue, after a delay of
// engine real time (Time::realtimeSinceStartup, which runs while the game is paused).
// Pending deliveries belong to the engine and vanish on an engine reset.
#include <functional>

namespace sdk {

// Posts fn to the main-thread queue once `seconds` of real time have passed (at once when
// seconds <= 0). Never runs fn inside this call.
void DeliverAfter(double seconds, std::function<void()> fn);

}  // namespace sdk
