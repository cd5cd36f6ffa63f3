/*
 * Watches the mission state held by GameManager and writes what changes to the log, changing
 * nothing in the game itself. On each frame Update compares the panels, flags and texts with what
 * it remembered from the last one, and prints a line when a flag goes up or a text changes. Flags
 * are remembered by key in one map, texts and amounts in fields of their own. Once a second Update
 * also calls Status, which joins the current state into a single line.
 */
#include "content/gameplay/missions_reporter.h"

#include <cmath>

#include <fmt/format.h>

#include "aircraft_traffic/traffic/lanix_car_controller.h"
#include "engine/core/log.h"
#include "vehicle/core/motrel_car_controller.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/missions/auto_call_manager.h"
#include "gameplay/missions/car_chase_mission.h"
#include "gameplay/missions/chase_ai.h"
#include "gameplay/missions/follow_car_mission.h"
#include "gameplay/vehicles/player_vehicle.h"

namespace {

// An empty reference counts as hidden, and so does a panel that is active itself but sits under a
// hidden parent.
bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeInHierarchy(); }

std::string TextOf(const eng::Ref<eng::ui::Text>& t) { return t ? t->text : std::string(); }

// Walks the missions in order and answers the first active one that carries this component. An
// active mission of another kind is passed over, and null means that no follow mission is on.
FollowCarMission* ActiveFollow(const GameManager& gm) {
  for (const MissionThings& m : gm.Missions)
    if (Shown(m.MissionObject))
      if (auto* f = m.MissionObject->GetComponent<FollowCarMission>()) return f;
  return nullptr;
}

CarChaseMission* ActiveChase(const GameManager& gm) {
  for (const MissionThings& m : gm.Missions)
    if (Shown(m.MissionObject))
      if (auto* c = m.MissionObject->GetComponent<CarChaseMission>()) return c;
  return nullptr;
}

}  // namespace

// A key seen for the first time starts as false, so a flag that is already up at the first look
// counts as a rise. For the values false, true, true, false, true it answers true at the second
// and the fifth. The value is stored on every call, so a flag must also be passed while it is
// down, or its next rise goes unnoticed.
bool MissionsReporter::Rose(const std::string& key, bool now) {
  bool& was = seen_[key];
  const bool rose = now && !was;
  was = now;
  return rose;
}

void MissionsReporter::Update() {
  GameManager* gm = GameManager::instance();
  if (!gm) return;
  const float ts = eng::Time::timeScale();
  if (Rose("offer", Shown(gm->MissionObjectivePanel)))
    eng::Log::Infof("[Missions] offer: '{}' for {} (time scale {:.2f})", TextOf(gm->MissionObjectiveDescriptionText),
                    TextOf(gm->MissionObjectiveRewardText), ts);
  if (Rose("station", Shown(gm->PoliceStationMissionObjectivePanel)))
    eng::Log::Infof("[Missions] police-station offer: '{}' for {} (time scale {:.2f})",
                    TextOf(gm->PoliceStationMissionObjectiveDescriptionText),
                    TextOf(gm->PoliceStationMissionObjectiveRewardText), ts);
  if (Rose("call", Shown(gm->AutoCallPanel)))
    eng::Log::Infof("[Missions] incoming call: '{}' (time scale {:.2f})", TextOf(gm->AutoCallDescriptionText), ts);
  if (Rose("callBB", Shown(gm->autoCallPanelWithBB)))
    eng::Log::Infof("[Missions] incoming call with banner: '{}' (time scale {:.2f})",
                    TextOf(gm->autoCallWithBBDescriptionText), ts);
  if (Rose("objective", Shown(gm->AutoCallObjective)))
    eng::Log::Infof("[Missions] call objective: '{}', reward {} (time scale {:.2f})", TextOf(gm->CallObjectiveText),
                    TextOf(gm->CallObjectiveRewardText), ts);
  // Must be read before Rose overwrites the entry on the next line: the old value is what shows
  // the fall from started to not started.
  const bool wasBusy = seen_["started"];
  if (Rose("started", gm->isMissionStarted))
    eng::Log::Infof("[Missions] mission {} started", gm->CurrentMission);
  if (wasBusy && !gm->isMissionStarted) eng::Log::Info("[Missions] world restored");
  if (Rose("countdown", gm->isRunning && Shown(gm->timerObject)))
    eng::Log::Infof("[Missions] countdown started at {}", GameManager::FormatTime(gm->elapsedTime));
  // The colour is recognised by its green channel alone: white text has green at 1, pure red has
  // it at 0.
  if (Rose("red", gm->isRunning && gm->timerText && gm->timerText->color.g == 0))
    eng::Log::Infof("[Missions] countdown red at {}", TextOf(gm->timerText));
  // Compares the text rather than the visibility, so a prompt that changes while the pop-up stays
  // open gets its own line.
  if (Shown(gm->ObjectivePopUp) && TextOf(gm->ObjectivePopUpText) != prompt_) {
    prompt_ = TextOf(gm->ObjectivePopUpText);
    eng::Log::Infof("[Missions] prompt: {}", prompt_);
  }
  // Forgetting the text on hiding lets the same prompt be printed again when the pop-up comes
  // back.
  if (!Shown(gm->ObjectivePopUp)) prompt_.clear();
  CarChaseMission* chase = ActiveChase(*gm);
  // With no active chase the flag is passed as false, which arms the key again for the suspect of
  // the next chase.
  if (Rose("suspect", chase && chase->spawnedEnemyCar)) {
    const eng::Vec3 p = chase->spawnedEnemyCar->transform().position();
    eng::Log::Infof("[Missions] suspect car at ({:.1f}, {:.1f})", p.x, p.z);
  }
  FollowCarMission* follow = ActiveFollow(*gm);
  if (Rose("followed", follow && follow->SpawnedAICar)) {
    const eng::Vec3 p = follow->SpawnedAICar->transform().position();
    eng::Log::Infof("[Missions] suspect to follow at ({:.1f}, {:.1f})", p.x, p.z);
  }
  if (Shown(gm->GetBackTimer) && TextOf(gm->GetBackTimerText) != getBack_) {
    getBack_ = TextOf(gm->GetBackTimerText);
    eng::Log::Infof("[Missions] falling behind: {} left", getBack_);
  }
  if (!Shown(gm->GetBackTimer)) getBack_.clear();
  if (Rose("reached", follow && follow->hasReached)) eng::Log::Info("[Missions] the suspect reached its destination");
  // A newly shown bar is measured from zero, so the quarter left over from an earlier arrest
  // cannot swallow its first line.
  if (Rose("bar", Shown(gm->ChaseCarHealthBar))) barQuarter_ = 0;
  if (Shown(gm->ChaseCarHealthBar) && gm->ChaseCarHealthFillBar) {
    // Turns the fill into whole quarters: 0.60 gives 2.4, so 2, printed as 50 %. The small addend
    // absorbs rounding: 0.74999 gives 2.99996, which would be cut to 2, but with the addend it
    // reaches 3.
    const int q = static_cast<int>(std::floor(gm->ChaseCarHealthFillBar->fillAmount() * 4 + 1e-4f));
    if (q != barQuarter_) {
      eng::Log::Infof("[Missions] arrest bar {:.0f} %", q * 25.0f);
      barQuarter_ = q;
    }
  }
  // The search through the scene is made a single time, on the first update that finds a
  // controller, so the runner has to exist by then to be reported.
  if (!runnerLooked_) {
    runner_ = eng::FindObjectOfType<ChaseAI>();
    runnerLooked_ = true;
  }
  if (runner_ && Rose("runner", runner_->isChasing))
    eng::Log::Info("[Missions] the runner starts running");
  if (Rose("arrest", Shown(gm->ArrestAnimPanel))) eng::Log::Info("[Missions] suspect arrested");
  if (Rose("lose", Shown(gm->LoseAnimPanel))) eng::Log::Info("[Missions] mission lost");
  if (Rose("failed", Shown(gm->LevelFailedPanel))) eng::Log::Info("[Missions] mission failed panel");
  if (Rose("complete", Shown(gm->LevelCompletePanel)))
    eng::Log::Infof("[Missions] mission complete: reward {} + bonus {} = {}", TextOf(gm->MissionRewardText),
                    TextOf(gm->BonusRewardText), TextOf(gm->TotalRewardText));
  if (Rose("victory", Shown(gm->VictoryAnimPanel))) eng::Log::Info("[Missions] victory");
  if (Rose("skip", Shown(gm->SkipMissionText))) eng::Log::Info("[Missions] mission skipped");
  const int cash = eng::SettingsStore::GetInt(GameManager::kCoinsKey, 0);
  // The first pass only remembers the amount; without the flag the saved cash would be printed as
  // a change from 0.
  if (cashKnown_ && cash != cash_) eng::Log::Infof("[Missions] cash {} -> {}", cash_, cash);
  cash_ = cash;
  cashKnown_ = true;

  if (eng::Time::realtimeSinceStartup() >= nextStatus_) {
    // Aims at the next whole second instead of adding one to the old mark. After a stall from 3.4
    // to 7.2 seconds one line is printed and the next is due at 8, with no burst to catch up.
    nextStatus_ = std::floor(eng::Time::realtimeSinceStartup()) + 1;
    Status();
  }
}

void MissionsReporter::Status() {
  // Not checked for null here: Update has done so before it calls this.
  GameManager* gm = GameManager::instance();
  std::string line = fmt::format("[Missions] status: {}", gm->isMissionStarted ? "mission" : "patrol");
  if (gm->isRunning) line += " countdown " + GameManager::FormatTime(gm->elapsedTime);
  if (Shown(gm->ChaseCarHealthBar) && gm->ChaseCarHealthFillBar)
    line += fmt::format(" bar {:.2f}", gm->ChaseCarHealthFillBar->fillAmount());
  if (FollowCarMission* follow = ActiveFollow(*gm); follow && follow->SpawnedAICar) {
    const eng::Vec3 p = follow->SpawnedAICar->transform().position();
    line += fmt::format(" followed car at ({:.0f}, {:.0f}) {:.0f} km/h", p.x, p.z, follow->SpawnedAICar->speed);
  }
  if (PlayerVehicle* v = gm->CurrentPlayerVehicle.get()) {
    const eng::Vec3 p = v->transform().position();
    line += fmt::format(" car at ({:.0f}, {:.0f})", p.x, p.z);
    if (auto* car = v->GetComponent<Motrel_CarController>()) line += fmt::format(" {:.0f} km/h", car->speed);
  }
  if (CarChaseMission* chase = ActiveChase(*gm); chase && chase->spawnedEnemyCar) {
    const eng::Vec3 p = chase->spawnedEnemyCar->transform().position();
    line += fmt::format(" suspect at ({:.0f}, {:.0f})", p.x, p.z);
    if (auto* traffic = chase->spawnedEnemyCar->GetComponent<Lanix_CarController>())
      line += fmt::format(" {:.0f} km/h", traffic->currentSpeed);
    if (PlayerVehicle* v = gm->CurrentPlayerVehicle.get())
      line += fmt::format(" {:.1f} m away",
                          eng::Distance(v->transform().position(),
                                        chase->spawnedEnemyCar->transform().position()));
  }
  if (AutoCallManager* calls = AutoCallManager::Instance()) {
    // While a call rings, its remaining time to choose is held in a different timer from the wait
    // for the next call, so the state picks which one to print.
    line += calls->waitingForPlayerChoice ? fmt::format(" call ringing {:.1f}s", calls->autoAcceptTimer)
                                          : fmt::format(" next call {:.1f}s", calls->timer);
  }
  if (eng::Transform* cam = gm->GetActiveCamera())
    line += fmt::format(" view {} at ({:.0f}, {:.0f})", cam->gameObject().name(), cam->position().x, cam->position().z);
  line += fmt::format(" time scale {:.2f} cash {}", eng::Time::timeScale(),
                      eng::SettingsStore::GetInt(GameManager::kCoinsKey, 0));
  eng::Log::Info(line);
}
