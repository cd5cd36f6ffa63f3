/*
 * Runs an autoplay script against a scene, alternating script ticks with engine frames of 1/30 s
 * until time is up or something fails. Failures come from the script's own tick or, later, from
 * actions that report through TakeAutoplayFailure, which is therefore emptied before the run and
 * polled after each frame. The first failure text is the answer, and an empty string means
 * success.
 */
#include "tests/support/script_play.h"

#include "app/autoplay.h"
#include "content/autoplay/controls_autoplay.h"
#include "content/autoplay/on_foot_autoplay.h"
#include "content/autoplay/ui_autoplay.h"
#include "content/autoplay/vehicle_autoplay.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace patrol::test {

std::string PlayScript(const std::string& file, const std::string& scene, double seconds,
                       const std::function<void()>& afterFrame) {
  for (const auto& set : {content::UiAutoplayActions(), content::VehicleAutoplayActions(),
                          content::ControlsAutoplayActions(), content::OnFootAutoplayActions()})
    for (const auto& [kind, handler] : set) Autoplay::RegisterAction(kind, handler);
  std::string drop;
  content::TakeAutoplayFailure(drop);  // nothing left over from an earlier test
  Autoplay play;
  std::string err;
  if (!play.Load(std::string(PATROL_CONTENT_DIR) + "/autoplay/" + file, err)) return err;
  eng::SceneManager::LoadSceneNow(scene);
  while (eng::Time::realtimeSinceStartup() < seconds && !play.failed()) {
    play.Tick(eng::Time::realtimeSinceStartup());
    if (play.failed()) break;
    eng::Engine::Get().Frame(1.0f / 30.0f);
    if (std::string why; content::TakeAutoplayFailure(why)) play.Fail(why);
    if (afterFrame) afterFrame();
  }
  if (play.failed()) return play.failure();
  // Running out of time before the script's end counts as a failure too.
  return play.finished() ? std::string() : "the script did not reach its end";
}

}  // namespace patrol::test
