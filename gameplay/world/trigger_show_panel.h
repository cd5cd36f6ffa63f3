#pragma once
// A tag-filtered trigger that raises the scene's entry and exit event lists; ShowPanel and
// HidePanel are what those lists usually call (a panel at half speed, and back).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/ui_event.h"

class GameManager;

class TriggerShowPanel : public eng::Component {
  ENG_COMPONENT(TriggerShowPanel)

  static constexpr float kPanelTimeScale = 0.5f;

  TriggerShowPanel() = default;
  TriggerShowPanel(const TriggerShowPanel&) = default;

  std::vector<std::string> allowedTags;
  eng::Ref<eng::GameObject> panelToShow;
  bool hideOnExit = true;
  bool triggerOnce = false;
  eng::ui::UiEvent<> onTriggerEnterEvent;  // bound by name in scene data
  eng::ui::UiEvent<> onTriggerExitEvent;
  bool hasTriggered = false;
  eng::Ref<GameManager> gameManager;

  void Awake() override;
  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  bool HasValidTag(const eng::Collider& other) const;
  void ShowPanel();
  void HidePanel();
};
