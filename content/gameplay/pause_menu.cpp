/*
 * Builds the pause button and the three buttons of the pause panel, each calling a method of the
 * controller by its name. The controller's PausePanel must be set and have a parent beforehand.
 */
#include "content/gameplay/pause_menu.h"

#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"

namespace content {
namespace {

// The name in op is resolved against the controller, so renaming one of its methods means changing
// the string passed here too.
void ControllerButton(const char* name, eng::Transform& parent, eng::Vec2 at, const char* caption, GameManager& gm,
                      const char* op) {
  eng::GameObject& go = eng::ui::CreateRect(name, parent, at, {200, 70});
  go.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) { img.spriteName = "ButtonBackground"; });
  eng::GameObject& label = eng::ui::CreateRect(std::string(name) + "Label", go.transform(), {0, 0}, {200, 70});
  label.AddComponentWith<eng::ui::Text>([&](eng::ui::Text& t) {
    // The label covers the whole button, so it must let the pointer through to the image beneath.
    t.raycastTarget = false;
    t.text = caption;
  });
  go.AddComponent<eng::ui::Button>().onClick.AddPersistentCall(eng::ui::PersistentCall(&gm, op));
}

}  // namespace

void BuildPauseMenu(GameManager& gm) {
  eng::GameObject* panel = gm.PausePanel.get();
  // Without a panel, or a parent to hold the pause button, nothing is built at all.
  if (!panel || !panel->transform().parent()) return;
  // The pause button sits on the HUD beside the panel it opens.
  ControllerButton("PauseBtn", *panel->transform().parent(), {880, 480}, "II", gm, "Pause");
  ControllerButton("ResumeBtn", panel->transform(), {0, 120}, "RESUME", gm, "Resume");
  ControllerButton("RestartBtn", panel->transform(), {0, 0}, "RESTART", gm, "Restart");
  ControllerButton("HomeBtn", panel->transform(), {0, -120}, "HOME", gm, "Home");
}

}  // namespace content
