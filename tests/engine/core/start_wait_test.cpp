// Components that wait for Start (switched off, or in inactive objects) start as soon as they
// become active and enabled, whichever phase of the frame that happens in, and before their
// first update.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "tests/support/engine_test.h"

namespace {

std::vector<std::string> g_log;

class Probe : public eng::Component {
  ENG_COMPONENT(Probe)
  void Start() override { Note("start"); }
  void FixedUpdate() override { Note("fixed"); }
  void Update() override { Note("update"); }

 private:
  void Note(const char* what) { g_log.push_back(std::to_string(eng::Time::frameCount()) + " " + what); }
};

// Runs an action once, in the phase and frame it is given.
class Trigger : public eng::Component {
  ENG_COMPONENT(Trigger)
  enum Phase { kFixed, kUpdate, kLate } phase = kUpdate;
  uint64_t frame = 0;
  std::function<void()> action;
  void FixedUpdate() override { Maybe(kFixed); }
  void Update() override { Maybe(kUpdate); }
  void LateUpdate() override { Maybe(kLate); }

 private:
  void Maybe(Phase p) {
    if (p == phase && eng::Time::frameCount() == frame && action) action();
  }
};

using StartWait = patrol::test::EngineTest;

TEST_F(StartWait, WaitingComponentsStartWhenTheyBecomeActiveAndEnabled) {
  struct Case {
    const char* what;
    Trigger::Phase phase;
    int how;  // 0: enable the component, 1: activate its object, 2: activate its parent
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"enabled in FixedUpdate", Trigger::kFixed, 0, {"5 start", "5 update", "6 fixed", "6 update"}},
      {"enabled in Update", Trigger::kUpdate, 0, {"6 start", "6 fixed", "6 update"}},
      {"object activated in LateUpdate", Trigger::kLate, 1, {"6 start", "6 fixed", "6 update"}},
      {"parent activated in FixedUpdate", Trigger::kFixed, 2, {"5 start", "5 update", "6 fixed", "6 update"}},
  };
  for (const Case& c : cases) {
    eng::Engine::Reset();
    g_log.clear();
    auto& parent = eng::GameObject::Create("parent");
    auto& go = eng::GameObject::Create("probe");
    go.transform().SetParent(&parent.transform());
    auto& probe = go.AddComponent<Probe>();
    if (c.how == 0) probe.SetEnabled(false);
    if (c.how == 1) go.SetActive(false);
    if (c.how == 2) parent.SetActive(false);
    auto& trigger = eng::GameObject::Create("trigger").AddComponent<Trigger>();
    trigger.phase = c.phase;
    trigger.frame = 5;
    trigger.action = [&, how = c.how] {
      if (how == 0) probe.SetEnabled(true);
      if (how == 1) go.SetActive(true);
      if (how == 2) parent.SetActive(true);
    };
    // Frames before the trigger: the probe waits (and the wait is looked at every frame).
    Frames(6, 0.02f);
    EXPECT_EQ(g_log, c.expected) << c.what;
  }
}

TEST_F(StartWait, ComponentsAddedDuringAFrameStartBeforeTheirFirstUpdate) {
  g_log.clear();
  auto& trigger = eng::GameObject::Create("trigger").AddComponent<Trigger>();
  trigger.frame = 3;
  trigger.phase = Trigger::kLate;
  trigger.action = [] { eng::GameObject::Create("late").AddComponent<Probe>(); };
  // A disabled one waiting all along does not hold the others up.
  eng::GameObject::Create("off").AddComponent<Probe>().SetEnabled(false);
  Frames(4, 0.02f);
  EXPECT_EQ(g_log, (std::vector<std::string>{"4 start", "4 fixed", "4 update"}));
}

}  // namespace
