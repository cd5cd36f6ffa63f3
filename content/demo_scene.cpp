/*
 * Registers a scene with a single object whose component logs from a looping routine and from two
 * calls scheduled by name. Start sets all three going, and they then run side by side.
 */
#include "content/demo_scene.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace content {
namespace {

// Blinks a beacon with a routine and reports through delayed calls.
class DemoBeacon : public eng::Component {
  ENG_COMPONENT(DemoBeacon)
  float blinkInterval = 1.0f;
  int blinks = 0;

  void Start() override {
    eng::Log::Infof("[Demo] beacon '{}' starts at t={:.2f}", gameObject().name(), eng::Time::time());
    StartRoutine(Blink());
    Invoke("Announce", 2.5f);
    InvokeRepeating("Heartbeat", 1.0f, 1.5f);
  }
  void Announce() { eng::Log::Infof("[Demo] delayed call 'Announce' at t={:.2f}", eng::Time::time()); }
  void Heartbeat() { eng::Log::Infof("[Demo] repeating call 'Heartbeat' at t={:.2f}", eng::Time::time()); }

 private:
  eng::Routine Blink() {
    while (true) {
      // The interval is read again on each pass, so a changed value counts from the next wait.
      co_await eng::Wait(blinkInterval);
      ++blinks;
      eng::Log::Infof("[Demo] routine blink {} at t={:.2f}", blinks, eng::Time::time());
    }
  }
};
// Invoke and InvokeRepeating name their method as text, so these names and the strings in Start
// must stay the same.
ENG_OP(DemoBeacon, Announce);
ENG_OP(DemoBeacon, Heartbeat);

}  // namespace

void RegisterDemoScene() {
  eng::SceneManager::Register("Demo", -1, [] {
    auto& go = eng::GameObject::Create("Beacon");
    go.AddComponent<DemoBeacon>();
  });
}

}  // namespace content
