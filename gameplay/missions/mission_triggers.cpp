/*
 * Opens and closes a mission offer as colliders enter and leave the zone. Entry slows the game and
 * records the mission index in the game manager before its panel is filled; exit restores normal
 * speed, hides the panel and asks for a banner ad. Both rely on the manager fetched in Start and
 * do nothing without it.
 */
#include "gameplay/missions/mission_triggers.h"

#include "aircraft_traffic/helicopter/helicopter_controller.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "services/ads/ads_calling.h"

void MissionTriggers::Start() { gameManager = GameManager::instance(); }

void MissionTriggers::OnTriggerEnter(eng::Collider& other) {
  GameManager* gm = gameManager.get();
  if (!gm) return;
  // Searching the parents finds the helicopter from a collider on one of its child objects. This
  // comes before the tag test, so a helicopter gets no offer even if its collider is tagged as the
  // player.
  if (other.GetComponentInParent<Rotavel::HelicopterController>()) {
    if (gm->ChangeVehicleText && !gm->ChangeVehicleText->activeSelf()) gm->ChangeVehicleText->SetActive(true);
    return;
  }
  if (!other.CompareTag("Player")) return;
  eng::Log::Info("[MissionTrigger] Player OR CurrentVehicle condition TRUE \u2192 Showing Objective Panel");
  eng::Log::Info("Triggered Object: " + other.gameObject().name());
  eng::Time::SetTimeScale(kOfferTimeScale);
  ShowObjectivePanel();
}

void MissionTriggers::OnTriggerExit(eng::Collider& other) {
  GameManager* gm = gameManager.get();
  if (!gm || !other.CompareTag("Player")) return;
  eng::Time::SetTimeScale(1);
  if (gm->MissionObjectivePanel) gm->MissionObjectivePanel->SetActive(false);
  if (AdsCalling* placement = AdsCalling::instance()) placement->ShowTopBannerWithMeditation();
}

void MissionTriggers::ShowObjectivePanel() {
  GameManager* gm = gameManager.get();
  // With three missions, indices 0 to 2 pass; for others CurrentMission keeps its value.
  if (!gm || MissionCaseIndex < 0 || MissionCaseIndex >= static_cast<int>(gm->Missions.size())) return;
  gm->CurrentMission = MissionCaseIndex;
  GameManager::ShowOfferPanel(gm->Missions[MissionCaseIndex], gm->MissionObjectivePanel.get(),
                              gm->MissionObjectiveIcon.get(), gm->MissionObjectiveDescriptionText.get(),
                              gm->MissionObjectiveRewardText.get());
  eng::Log::Info("---ShowObjectivePanel: Mission Trigger ---");
}
