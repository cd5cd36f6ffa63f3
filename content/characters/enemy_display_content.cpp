/*
 * Builds the enemy overlay and a small reporter that logs its counts. The health bar and arrow are
 * made once as inactive prototypes and handed to the EnemyDisplayManager, together with the
 * player. The reporter then reads the manager's bar and arrow counts each frame.
 */
#include "content/characters/enemy_display_content.h"

#include "characters/actors/base_actor.h"
#include "characters/display/enemy_display.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

namespace content {

namespace {

// One line when the count of bars or arrows changes, and both counts each second.
class EnemyDisplayReporter final : public eng::Component {
  // Runs in LateUpdate and does nothing once the display it refers to is gone.
  ENG_COMPONENT(EnemyDisplayReporter)
 public:
  eng::Ref<Ostrim::EnemyDisplayManager> display;
  void LateUpdate() override {
    Ostrim::EnemyDisplayManager* d = display.get();
    if (!d) return;
    if (d->barCount() != bars_ || d->arrowCount() != arrows_) {
      bars_ = d->barCount();
      arrows_ = d->arrowCount();
      eng::Log::Infof("[EnemyDisplay] {} bar(s), {} arrow(s)", bars_, arrows_);
    }
    // Uses unscaled time, so the status line keeps its pace when game time is slowed or paused.
    clock_ += eng::Time::unscaledDeltaTime();
    if (clock_ < 1) return;
    clock_ -= 1;
    eng::Log::Infof("[EnemyDisplay] status: bars {}, arrows {}", bars_, arrows_);
  }

 private:
  // Starting at -1, which no count equals, makes the first frame print even when there are no bars
  // or arrows.
  int bars_ = -1, arrows_ = -1;
  float clock_ = 0;
};

}  // namespace

void BuildEnemyDisplay(Ostrim::BaseActor* player) {
  // A camera is added only when the scene has no main one, so an existing view is left alone.
  if (!eng::Camera::main()) {
    eng::GameObject& cam = eng::GameObject::Create("MainCamera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 6, -16});
    cam.transform().SetRotation(eng::FromEuler(15, 0, 0));
    cam.AddComponent<eng::Camera>();
  }
  eng::Transform& canvas = eng::ui::CreateCanvas("EnemyOverlay").transform();
  eng::GameObject& bar = eng::ui::CreateRect("HealthBarTemplate", canvas, {0, 0}, {120, 16});
  eng::GameObject& fill = eng::ui::CreateRect("Fill", bar.transform());
  fill.AddComponent<eng::ui::Image>();
  auto& name = eng::ui::CreateRect("Name", bar.transform(), {0, 20}).AddComponent<eng::ui::Text>();
  bar.AddComponentWith<Ostrim::HealthBar>([&](Ostrim::HealthBar& h) {
    // The bar is handed its own rectangle as the background and its child as the fill.
    h.BackgroundRect = bar.GetComponent<eng::ui::RectTransform>();
    h.FillRect = fill.GetComponent<eng::ui::RectTransform>();
    h.Name = &name;
  });
  // The prototype itself must not show on screen; it only serves as a model for the manager.
  bar.SetActive(false);
  eng::GameObject& arrow = eng::ui::CreateRect("ArrowTemplate", canvas, {0, 0}, {40, 40});
  arrow.AddComponent<eng::ui::Image>();
  arrow.SetActive(false);
  auto& display = eng::ui::CreateRect("EnemyDisplay", canvas).AddComponentWith<Ostrim::EnemyDisplayManager>(
      [&](Ostrim::EnemyDisplayManager& m) {
        m.HealthPrototype = bar.GetComponent<eng::ui::RectTransform>();
        m.ArrowPrototype = arrow.GetComponent<eng::ui::RectTransform>();
        m.Player = player;
      });
  // Comes last because it needs the address of the finished display manager.
  eng::GameObject::Create("EnemyDisplayReporter").AddComponentWith<EnemyDisplayReporter>(
      [&](EnemyDisplayReporter& r) { r.display = &display; });
}

}  // namespace content
