#pragma once
// Plays an autoplay script from content/autoplay the way the runner does (patrol::Autoplay with
// the game's action sets), frame by frame at the runner's step.
#include <functional>
#include <string>

namespace patrol::test {

// Loads scene, then plays file for seconds of run time, calling afterFrame after each frame.
// Answers the first failure (a malformed script, an action that cannot be done, now or
// frames later), or empty when the whole script was played.
std::string PlayScript(const std::string& file, const std::string& scene, double seconds,
                       const std::function<void()>& afterFrame = {});

}  // namespace patrol::test
