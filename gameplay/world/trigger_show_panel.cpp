/*
 * Filters trigger entries and exits by tag and passes them on as events, while ShowPanel and
 * HidePanel switch a panel together with the shared anyPanelActive flag and the global time scale.
 * The trigger handlers do not call the panel methods themselves; that link comes from what is
 * bound to the events.
 */
#include "gameplay/world/trigger_show_panel.h"

#include "engine/core/ops.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"

ENG_OP(TriggerShowPanel, ShowPanel);
ENG_OP(TriggerShowPanel, HidePanel);

void TriggerShowPanel::Awake() {
  if (panelToShow) panelToShow->SetActive(false);
}

void TriggerShowPanel::Start() { gameManager = GameManager::instance(); }

bool TriggerShowPanel::HasValidTag(const eng::Collider& other) const {
  // One match is enough. An empty list matches nothing, so the trigger then raises neither event.
  for (const std::string& tag : allowedTags)
    if (other.CompareTag(tag)) return true;
  return false;
}

void TriggerShowPanel::OnTriggerEnter(eng::Collider& other) {
  GameManager* gm = GameManager::instance();
  if (gm && gm->isMissionStarted) return;
  if (triggerOnce && hasTriggered) return;
  if (!HasValidTag(other)) return;
  eng::Log::Info("[TriggerShowPanel] " + gameObject().name() + " entered by " + other.gameObject().name());
  onTriggerEnterEvent.Invoke();
  // Set only after the filters pass, so an entry during a mission or with a wrong tag does not use
  // up the single shot.
  if (triggerOnce) hasTriggered = true;
}

void TriggerShowPanel::OnTriggerExit(eng::Collider& other) {
  if (!hideOnExit || !HasValidTag(other)) return;
  eng::Log::Info("[TriggerShowPanel] " + gameObject().name() + " left by " + other.gameObject().name());
  onTriggerExitEvent.Invoke();
}

void TriggerShowPanel::ShowPanel() {
  if (panelToShow && !panelToShow->activeSelf()) panelToShow->SetActive(true);
  if (GameManager* gm = GameManager::instance()) gm->anyPanelActive = true;
  eng::Time::SetTimeScale(kPanelTimeScale);
}

void TriggerShowPanel::HidePanel() {
  if (panelToShow && panelToShow->activeSelf()) panelToShow->SetActive(false);
  if (GameManager* gm = GameManager::instance()) gm->anyPanelActive = false;
  eng::Time::SetTimeScale(1);
}
