#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/missions/bomb_defuse_manager.h"
#include "gameplay/missions/slider_controller.h"
#include "tests/support/engine_test.h"

namespace {

using eng::Log;
namespace ui = eng::ui;

constexpr const char* kTimeUp = "💥 Time's up! Bomb exploded!";
constexpr const char* kDefused = "🎉 Bomb successfully defused!";
constexpr const char* kFailedCuts = "💣 Bomb exploded! One or more cuts failed.";
constexpr const char* kCutOk = "✅ Cut success!";
constexpr const char* kCutBad = "❌ Cut failed!";
constexpr float kDt = 0.25f;  // exact in binary, so fuse sums are exact

class BombPanel : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    eng::Time::SetTimeScale(1);
    Log::ClearCapture();
  }

  // A panel as scene data would build it: wires with a marker slider and a zone image each
  // (their own settings deliberately unlike the panel's table), a fuse bar, and one cut
  // button per wire bound to the manager by name.
  BombDefuseManager& Build(int wires = 3, float totalTime = 15) {
    auto& canvas = ui::CreateCanvas("Canvas");
    auto& panel = ui::CreateRect("BombPanel", canvas.transform());
    panel.SetActive(false);
    timerBar = &ui::CreateRect("TimerBar", panel.transform()).AddComponent<ui::Slider>();
    wireObjects.clear();
    for (int i = 0; i < wires; ++i) {
      auto& row = ui::CreateRect("Wire", panel.transform());
      auto& slider = row.AddComponent<ui::Slider>();
      auto& zone = ui::CreateRect("Zone", row.transform()).AddComponent<ui::Image>();
      wireObjects.push_back(&row.AddComponentWith<SliderController>([&](SliderController& w) {
        w.slider = &slider;
        w.greenZoneImage = &zone;
        w.speed = 0.1f;
        w.greenZoneMin = 0.7f;
        w.greenZoneMax = 0.9f;
      }));
    }
    auto& manager = panel.AddComponentWith<BombDefuseManager>([&](BombDefuseManager& m) {
      for (auto* w : wireObjects) m.sliders.push_back(w);
      m.timerBar = timerBar;
      m.totalTime = totalTime;
    });
    buttons.clear();
    for (int i = 0; i < wires; ++i) {
      auto& b = ui::CreateRect("Cut", panel.transform()).AddComponent<ui::Button>();
      b.onClick.AddPersistentCall(ui::PersistentCall(&manager, "OnCutPressed", i));
      buttons.push_back(&b);
    }
    panel.SetActive(true);
    return manager;
  }

  SliderController& Wire(int i) { return *wireObjects[i]; }
  // Stands wire i's marker at v and presses its cut button.
  void CutAt(int i, float v) {
    Wire(i).slider->SetValueWithoutNotify(v);
    buttons[i]->Press();
  }

  ui::Slider* timerBar = nullptr;
  std::vector<SliderController*> wireObjects;
  std::vector<ui::Button*> buttons;
};

TEST_F(BombPanel, FuseRunsDownOnScaledTimeAndExplodesOnceAtZero) {
  auto& m = Build();
  EXPECT_FALSE(m.gameEnded);
  EXPECT_EQ(m.timeRemaining, 15);
  EXPECT_EQ(timerBar->value(), 1);

  eng::Time::SetTimeScale(0.5f);
  Frames(4, kDt);  // half a second of game time
  EXPECT_FLOAT_EQ(m.timeRemaining, 14.5f);
  EXPECT_FLOAT_EQ(timerBar->value(), 14.5f / 15);

  eng::Time::SetTimeScale(1);
  Frames(57, kDt);  // 14.25 s more: a quarter second left
  EXPECT_FALSE(m.gameEnded);
  EXPECT_FLOAT_EQ(m.timeRemaining, 0.25f);
  EXPECT_FALSE(Log::Contains(kTimeUp));

  Frame(kDt);
  EXPECT_TRUE(m.gameEnded);
  EXPECT_EQ(m.timeRemaining, 0);
  EXPECT_EQ(timerBar->value(), 0);
  EXPECT_EQ(Log::Count(kTimeUp), 1);

  // An exploded bomb stays exploded: the fuse stands still and presses do nothing.
  Frames(8, kDt);
  EXPECT_EQ(Log::Count(kTimeUp), 1);
  EXPECT_EQ(m.timeRemaining, 0);
  CutAt(0, 0.4f);
  EXPECT_EQ(m.cuts, 0);
  EXPECT_FALSE(Wire(0).isStopped);
  EXPECT_FALSE(Log::Contains(kCutOk));
}

TEST_F(BombPanel, FuseOfNoTimeExplodesAtOnceWithAnEmptyBar) {
  auto& m = Build(3, 0);
  Frame(kDt);
  EXPECT_TRUE(m.gameEnded);
  EXPECT_EQ(timerBar->value(), 0);
  EXPECT_FALSE(std::isnan(timerBar->value()));
  EXPECT_EQ(Log::Count(kTimeUp), 1);
}

TEST_F(BombPanel, AttemptGivesTheWiresTheirSpeedsAndZonesAndFurtherWiresKeepTheirOwn) {
  Build(4);
  struct Expect {
    float speed, min, max;
  } expected[] = {{0.3f, 0.25f, 0.65f}, {0.6f, 0.35f, 0.6f}, {0.8f, 0.45f, 0.55f}, {0.1f, 0.7f, 0.9f}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Wire(i).speed, expected[i].speed);
    EXPECT_EQ(Wire(i).greenZoneMin, expected[i].min);
    EXPECT_EQ(Wire(i).greenZoneMax, expected[i].max);
    // The zone image spans the zone along the slider, full height.
    auto* zone = Wire(i).greenZoneImage->rectTransform();
    EXPECT_EQ(zone->anchorMin(), eng::Vec2(expected[i].min, 0));
    EXPECT_EQ(zone->anchorMax(), eng::Vec2(expected[i].max, 1));
    EXPECT_EQ(Wire(i).slider->value(), 0);
    EXPECT_TRUE(Wire(i).isIncreasing);
  }
}

TEST_F(BombPanel, WiresSweepUpAndBackDownAtTheirOwnPace) {
  Build();
  // The third wire (0.8 per second) reaches 1 after 1.25 s and comes back to 0 at 2.5 s.
  Frames(3, kDt);
  EXPECT_NEAR(Wire(0).slider->value(), 0.225f, 1e-5);
  EXPECT_NEAR(Wire(2).slider->value(), 0.6f, 1e-5);
  Frames(2, kDt);
  EXPECT_NEAR(Wire(2).slider->value(), 1, 1e-5);
  EXPECT_FALSE(Wire(2).isIncreasing);
  Frames(2, kDt);
  EXPECT_NEAR(Wire(2).slider->value(), 0.6f, 1e-5);
  Frames(4, kDt);  // 2.75 s: one step past 0, so it is held at 0 and turns up
  EXPECT_EQ(Wire(2).slider->value(), 0);
  EXPECT_TRUE(Wire(2).isIncreasing);
  Frame(kDt);
  EXPECT_NEAR(Wire(2).slider->value(), 0.2f, 1e-5);
  // The second wire (0.6 per second) overshot 1 at 1.75 s, was held there and has come
  // down 0.75 since.
  EXPECT_NEAR(Wire(1).slider->value(), 0.25f, 1e-5);
  EXPECT_FALSE(Wire(1).isIncreasing);
}

TEST_F(BombPanel, CutLandsOnlyInsideTheZoneBothEndsIncluded) {
  struct Case {
    int wire;
    float at;
    bool lands;
  } cases[] = {{0, 0.25f, true}, {0, 0.65f, true}, {0, 0.24f, false}, {0, 0.66f, false},
               {1, 0.35f, true}, {1, 0.34f, false}, {2, 0.5f, true},   {2, 0.56f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "wire " << c.wire << " at " << c.at);
    Log::ClearCapture();
    auto& m = Build();
    CutAt(c.wire, c.at);
    EXPECT_EQ(m.cuts, 1);
    EXPECT_TRUE(Wire(c.wire).isStopped);
    EXPECT_EQ(Wire(c.wire).isSuccess, c.lands);
    EXPECT_EQ(Log::Count(c.lands ? kCutOk : kCutBad), 1);
    EXPECT_FALSE(m.gameEnded);
    // The cut wire stands still while the others keep sweeping.
    float before = Wire((c.wire + 1) % 3).slider->value();
    Frames(2, kDt);
    EXPECT_EQ(Wire(c.wire).slider->value(), c.at);
    EXPECT_NE(Wire((c.wire + 1) % 3).slider->value(), before);
  }
}

TEST_F(BombPanel, LastCutJudgesTheBombInWhateverOrderTheWiresWereCut) {
  struct Case {
    std::vector<int> order;
    int missed;  // the wire cut outside its zone, -1 for none
  } cases[] = {{{0, 1, 2}, -1}, {{2, 0, 1}, -1}, {{1, 2, 0}, -1},
               {{0, 1, 2}, 2},  {{2, 1, 0}, 0},  {{1, 0, 2}, 1}};
  const float inZone[] = {0.3f, 0.5f, 0.5f};
  const float outOfZone[] = {0.9f, 0.1f, 0.6f};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "missed " << c.missed << " first " << c.order[0]);
    Log::ClearCapture();
    auto& m = Build();
    for (size_t k = 0; k < c.order.size(); ++k) {
      EXPECT_FALSE(m.gameEnded);
      int w = c.order[k];
      CutAt(w, w == c.missed ? outOfZone[w] : inZone[w]);
    }
    EXPECT_TRUE(m.gameEnded);
    EXPECT_EQ(m.cuts, 3);
    EXPECT_EQ(Log::Count(kDefused), c.missed < 0 ? 1 : 0);
    EXPECT_EQ(Log::Count(kFailedCuts), c.missed < 0 ? 0 : 1);
    // The ended attempt's fuse stands still and it judges nothing twice.
    float left = m.timeRemaining;
    Frames(4, kDt);
    EXPECT_EQ(m.timeRemaining, left);
    CutAt(0, inZone[0]);
    EXPECT_EQ(m.cuts, 3);
    EXPECT_EQ(Log::Count(kDefused) + Log::Count(kFailedCuts), 1);
    EXPECT_FALSE(Log::Contains(kTimeUp));
  }
}

TEST_F(BombPanel, EveryPressCountsSoThreePressesOnOneWireEndTheAttempt) {
  auto& m = Build();
  CutAt(1, 0.5f);
  Frames(2, kDt);
  buttons[1]->Press();  // judged again at the stopped 0.5
  EXPECT_EQ(Log::Count(kCutOk), 2);
  EXPECT_FALSE(m.gameEnded);
  buttons[1]->Press();
  EXPECT_EQ(m.cuts, 3);
  EXPECT_TRUE(m.gameEnded);
  // Wires 1 and 3 were never cut, so the bomb goes off.
  EXPECT_EQ(Log::Count(kFailedCuts), 1);
}

TEST_F(BombPanel, PressesForWiresThatDoNotExistAreIgnored) {
  auto& m = Build();
  for (int i : {-1, 3, 100}) m.OnCutPressed(i);
  EXPECT_EQ(m.cuts, 0);
  EXPECT_FALSE(Log::Contains(kCutOk) || Log::Contains(kCutBad));

  // A wire slot the scene left empty has no button effect and can never count as landed.
  m.sliders[2] = nullptr;
  m.OnCutPressed(2);
  EXPECT_EQ(m.cuts, 0);
  CutAt(0, 0.3f);
  CutAt(1, 0.5f);
  m.OnCutPressed(0);
  EXPECT_TRUE(m.gameEnded);
  EXPECT_EQ(Log::Count(kFailedCuts), 1);
}

TEST_F(BombPanel, EnablingThePanelAgainStartsAFreshAttempt) {
  auto& m = Build();
  Frames(8, kDt);
  CutAt(0, 0.3f);
  CutAt(1, 0.1f);
  CutAt(2, 0.5f);
  ASSERT_TRUE(m.gameEnded);
  timerBar->SetValue(0.2f);
  Wire(2).greenZoneMin = 0.0f;  // a changed setting is put back by the new attempt

  m.gameObject().SetActive(false);
  m.gameObject().SetActive(true);
  EXPECT_FALSE(m.gameEnded);
  EXPECT_EQ(m.cuts, 0);
  EXPECT_EQ(m.timeRemaining, 15);
  EXPECT_EQ(timerBar->value(), 1);
  EXPECT_EQ(Wire(2).greenZoneMin, 0.45f);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(Wire(i).isStopped);
    EXPECT_FALSE(Wire(i).isSuccess);
    EXPECT_TRUE(Wire(i).isIncreasing);
    EXPECT_EQ(Wire(i).slider->value(), 0);
  }
  Frame(kDt);
  EXPECT_GT(Wire(0).slider->value(), 0);  // sweeping again
}

}  // namespace
