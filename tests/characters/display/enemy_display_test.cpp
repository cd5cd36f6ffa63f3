// The enemy overlay: bars for enemies on screen, edge arrows for the rest, and the bar itself.
#include <gtest/gtest.h>

#include "characters/actors/base_actor.h"
#include "characters/display/enemy_display.h"
#include "characters/health/character_health.h"
#include "content/characters/humanoid_content.h"
#include "content/registry.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "tests/support/engine_test.h"

namespace {

using Ostrim::EnemyDisplayManager;

TEST(EnemyArrows, AngleByViewportRegion) {
  struct Case {
    float x, y, angle;
  };
  // Angles are in degrees, counterclockwise from up: left is 90, right is -90 and down is 180. The
  // region alone decides, so (-0.4, 1.7) gives exactly 45 however far off it is, and a point
  // inside the screen gives 0. Points just within an edge, such as x = 0.01, already belong to
  // that edge.
  for (Case c : {Case{0.5f, 0.995f, 0}, Case{-0.4f, 1.7f, 45}, Case{1.2f, 1.2f, -45}, Case{0.01f, 0.5f, 90},
                 Case{0.99f, 0.5f, -90}, Case{0.5f, 0.5f, 0}, Case{0.0f, 0.0f, 135}, Case{0.5f, -1, 180},
                 Case{2, 0.01f, -135}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(EnemyDisplayManager::ArrowAngle(c.x, c.y), c.angle);
  }
}

class Display : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterAll();
    // The size is fixed because the arrow test expects the middle of the screen at (960, 540).
    eng::Screen::SetResolution(1920, 1080);
    eng::GameObject& cam = eng::GameObject::Create("MainCamera");
    cam.SetTag("MainCamera");
    cam.AddComponent<eng::Camera>();
    eng::Transform& canvas = eng::ui::CreateCanvas("Overlay").transform();
    eng::GameObject& barTpl = eng::ui::CreateRect("BarTemplate", canvas);
    barTpl.AddComponent<Ostrim::HealthBar>();
    // Both templates stay switched off, so they never show up on the canvas themselves.
    barTpl.SetActive(false);
    eng::GameObject& arrowTpl = eng::ui::CreateRect("ArrowTemplate", canvas);
    arrowTpl.SetActive(false);
    manager = &eng::ui::CreateRect("Display", canvas).AddComponentWith<EnemyDisplayManager>([&](EnemyDisplayManager& m) {
      m.HealthPrototype = barTpl.GetComponent<eng::ui::RectTransform>();
      m.ArrowPrototype = arrowTpl.GetComponent<eng::ui::RectTransform>();
    });
  }
  EnemyDisplayManager* manager = nullptr;
};

TEST_F(Display, OnScreenEnemiesGetBarsOthersArrowsAndAllLeaveInTheSameFrame) {
  std::vector<eng::GameObject*> ahead;
  // The four stand at x = -3, -1, 1 and 3, all in view 15 ahead of the camera.
  for (int i = 0; i < 4; ++i) ahead.push_back(&content::SpawnHumanoid({-3.0f + 2 * i, 0, 15}, 1));
  eng::GameObject& behind = content::SpawnHumanoid({0, 0, -15}, 1);
  Frame();
  EXPECT_EQ(manager->barCount(), 4);
  EXPECT_EQ(manager->arrowCount(), 1);
  ASSERT_TRUE(manager->ArrowOf(&behind));
  const eng::Vec3 at = manager->ArrowOf(&behind)->transform().position();
  // Straight behind the camera at eye level: mirrored to the middle of the screen.
  EXPECT_NEAR(at.x, 960, 1.0f);
  EXPECT_NEAR(at.y, 540, 1.0f);
  // Every bar goes in the frame its character turns off the screen.
  for (eng::GameObject* g : ahead) g->transform().SetPosition(g->transform().position() + eng::Vec3{0, 0, -30});
  // Only one frame passes, so a pass that dropped a single bar at a time would leave three. The
  // five arrows are these four and the one that was behind from the start.
  Frame();
  EXPECT_EQ(manager->barCount(), 0);
  EXPECT_EQ(manager->arrowCount(), 5);
}

TEST_F(Display, ABarShowsHealthAndNameAndHidesWhenDeadOrWithoutMaximum) {
  eng::GameObject& target = eng::GameObject::Create("Gunman");
  auto& health = target.AddComponent<Ostrim::CharacterHealth>();
  target.AddComponent<Ostrim::CharacterName>().Name = "Rico";
  eng::Transform& canvas = eng::ui::CreateCanvas("Bars").transform();
  eng::GameObject& bar = eng::ui::CreateRect("Bar", canvas);
  eng::GameObject& fill = eng::ui::CreateRect("Fill", bar.transform());
  auto& label = eng::ui::CreateRect("Name", bar.transform()).AddComponent<eng::ui::Text>();
  auto& b = bar.AddComponentWith<Ostrim::HealthBar>([&](Ostrim::HealthBar& h) {
    h.Target = &target;
    h.FillRect = fill.GetComponent<eng::ui::RectTransform>();
    h.Name = &label;
  });
  // The maximum is left at its default of 100, which makes the value 25 / 100 = 0.25. The fill
  // shows it through its right anchor.
  health.Health = 25;
  Frame();
  EXPECT_FLOAT_EQ(b.Value, 0.25f);
  EXPECT_FLOAT_EQ(fill.GetComponent<eng::ui::RectTransform>()->anchorMax().x, 0.25f);
  EXPECT_EQ(label.text, "Rico");
  health.Health = 0;
  Frame();
  // At zero health the fill is switched off, not just shrunk to no width.
  EXPECT_FALSE(fill.activeSelf());
  health.Health = 50;
  // Health is above zero here, so it is the zero maximum alone that must give a value of 0,
  // without dividing by it.
  health.MaxHealth = 0;
  Frame();
  EXPECT_EQ(b.Value, 0);  // not NaN
  EXPECT_FALSE(fill.activeSelf());
}

}  // namespace
