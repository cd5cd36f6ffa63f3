/*
 * Times a car standing in the spot, scores how it stands and opens the completion panel.
 * OnTriggerEnter stores the car and its body, Update advances timer while isInside is set, and
 * CompleteParking freezes the car, shows the stars and schedules FinishParking. isInside and
 * isCompleted decide which step may run: isCompleted blocks new entries and further timing until
 * FinishParking clears it. The hold on incoming calls is tracked apart from both, in holdsCalls_,
 * so that each registration is matched by one release.
 */
#include "gameplay/activities/parking_trigger.h"

#include <string>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/widgets.h"
#include "gameplay/activities/activity_common.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/missions/auto_call_manager.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "vehicle/core/motrel_car_controller.h"

ENG_OP(ParkingTrigger, FinishParking);

namespace {

void ShowObject(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
// Does nothing without a bar. The fill is set before the object is shown, so the bar does not
// appear with an old value.
void ShowBar(const eng::Ref<eng::ui::Image>& bar, bool on, float fill) {
  if (!bar) return;
  bar->SetFillAmount(fill);
  bar->gameObject().SetActive(on);
}
void Label(const eng::Ref<eng::ui::Text>& label, int value) {
  if (label) label->SetText(std::to_string(value));
}

}  // namespace

void ParkingTrigger::Info(const std::string& line) const {
  if (enableDebugLogs) eng::Log::Info(line);
}

void ParkingTrigger::Start() {
  ShowBar(fillParking, false, 0);
  ResetStars();
  Info("<color=yellow>[ParkingTrigger] Initialized on " + gameObject().name() + "</color>");
}

void ParkingTrigger::OnTriggerEnter(eng::Collider& other) {
  if (isCompleted || !other.CompareTag("Player")) return;
  GameManager* gm = GameManager::instance();
  if (!gm || !gm->CurrentPlayerVehicle) return;
  eng::Rigidbody* rb = nullptr;
  Motrel_CarController* car =
      activities::FindCar(other, "<color=yellow>[ParkingTrigger] Motrel_CarController not found!</color>", rb);
  // Nothing has been changed up to here, so a bike, a helicopter or a car without a body leaves
  // the spot as it was.
  if (!car) return;
  carController = car;
  carRb = rb;
  timer = 0;
  isInside = true;
  HoldCalls();
  ShowBar(fillParking, true, 0);
  Info("<color=yellow>[ParkingTrigger] Player entered parking zone</color>");
}

void ParkingTrigger::OnTriggerExit(eng::Collider& other) {
  GameManager* gm = GameManager::instance();
  // Once the player has no current vehicle, an exit counts whatever the collider's tag, so getting
  // out of the car inside the spot can still end the attempt and let the calls go.
  const bool onFoot = !gm || !gm->CurrentPlayerVehicle;
  if (!other.CompareTag("Player") && !onFoot) return;
  Info("<color=yellow>[ParkingTrigger] Player exited parking zone</color>");
  ResetParking();
  ReleaseCalls();
}

void ParkingTrigger::Update() {
  if (!isInside || isCompleted) return;
  Motrel_CarController* car = carController.get();
  if (!car) return;
  const float speed = car->absoluteSpeed();
  if (speed > maxParkingSpeed) {
    ResetParking();
    return;
  }
  timer += eng::Time::deltaTime();
  // The bar shows the share of the time served: 0.5 s of 2 s gives 0.25. A requiredTime of 0 shows
  // a full bar instead of dividing by zero, and the test below then completes at once.
  ShowBar(fillParking, true, requiredTime > 0 ? timer / requiredTime : 1);
  Info(fmt::format("<color=yellow>[ParkingTrigger] Parking... Speed: {:.2f}, Timer: {:.2f}/{}</color>", speed, timer,
                   requiredTime));
  if (timer >= requiredTime) CompleteParking();
}

// Both flags change first, so Update stops timing and a new entry is refused during the 1.5 s
// before FinishParking.
void ParkingTrigger::CompleteParking() {
  isInside = false;
  isCompleted = true;
  if (carRb) carRb->SetIsKinematic(true);
  // Hides the bar but passes its present fill back, so the value is kept.
  ShowBar(fillParking, false, fillParking ? fillParking->fillAmount() : 0);
  ShowObject(winFx, true);
  const int stars = CalculateStars();
  ShowStars(stars);
  Info(fmt::format("<color=yellow>[ParkingTrigger] Parking COMPLETE → Stars: {}</color>", stars));
  if (GameManager* gm = GameManager::instance()) gm->CloseObjectivePanel();
  Invoke("FinishParking", kFinishDelay);
}

// Works whether worst is above or below perfect, because numerator and denominator then change
// sign together. For a distance of 1.5 with worst 2.5 and perfect 0.5, (1.5 - 2.5) / (0.5 - 2.5)
// is 0.5, so the score is 50. The equality test prevents a division by zero.
float ParkingTrigger::Score(float value, float worst, float perfect) {
  if (worst == perfect) return 0;
  return 100 * eng::Clamp01((value - worst) / (perfect - worst));
}

// The limits are inclusive and tested from the highest down: 90 gives 3 stars, 89.9 gives 2.
int ParkingTrigger::StarsFor(float finalScore) {
  if (finalScore >= 90) return 3;
  if (finalScore >= 70) return 2;
  if (finalScore >= 50) return 1;
  return 0;
}

// Measured between the two transform positions. If the car is gone, maxDistance stands in for the
// distance, which scores 0.
float ParkingTrigger::CalculateDistanceScore() {
  const Motrel_CarController* car = carController.get();
  const float d = car ? eng::Distance(car->transform().position(), transform().position()) : maxDistance;
  const float score = Score(d, maxDistance, perfectDistance);
  Info(fmt::format("<color=yellow>[ParkingTrigger] Distance: {:.2f} → Score: {:.1f} </color>", d, score));
  return score;
}

// Compares forward directions, so a car parked back to front is about 180 degrees off and scores
// 0. A lost car counts as maxAngle, also 0.
float ParkingTrigger::CalculateAngleScore() {
  const Motrel_CarController* car = carController.get();
  const float a = car ? eng::Angle(car->transform().forward(), transform().forward()) : maxAngle;
  const float score = Score(a, maxAngle, perfectAngle);
  Info(fmt::format("<color=yellow>[ParkingTrigger] Angle: {:.1f}° → Score: {:.1f}</color>", a, score));
  return score;
}

// Standing still is perfect and the permitted maximum is worst: 1.25 with a limit of 2.5 scores
// 50.
float ParkingTrigger::CalculateSpeedScore() {
  const Motrel_CarController* car = carController.get();
  const float s = car ? car->absoluteSpeed() : maxParkingSpeed;
  const float score = Score(s, maxParkingSpeed, 0);
  Info(fmt::format("<color=yellow>[ParkingTrigger] Speed: {:.2f} → Score: {:.1f}</color>", s, score));
  return score;
}

// The weights add up to 1, so the result stays within 0 to 100. Distance 50, angle 50 and speed
// 100 give 20 + 20 + 20 = 60, which is one star; a perfect speed alone gives 20 and no star.
int ParkingTrigger::CalculateStars() {
  const float distance = CalculateDistanceScore();
  const float angle = CalculateAngleScore();
  const float speed = CalculateSpeedScore();
  const float final = angle * 0.4f + distance * 0.4f + speed * 0.2f;
  Info(fmt::format(
      "<color=yellow>[ParkingTrigger] Score Breakdown → </color><color=yellow>Distance: {:.1f}, </color>"
      "<color=yellow>Angle: {:.1f}, </color><color=yellow>Speed: {:.1f}, </color><color=yellow>Final: {:.1f}</color>",
      distance, angle, speed, final));
  return StarsFor(final);
}

// With the default values, 2 stars give a bonus of 50 and a total of 75. The total goes into the
// controller's parkingReward, while this spot's own parkingReward stays the base, so repeated
// parking does not pile up.
void ParkingTrigger::ShowStars(int count) {
  const int bonus = count * parkingScore;
  const int total = parkingReward + bonus;
  if (GameManager* gm = GameManager::instance()) gm->parkingReward = total;
  Label(parkingRewardText, parkingReward);
  Label(parkingScoreText, bonus);
  Label(totalRewardText, total);
  for (size_t i = 0; i < starImages.size(); ++i)
    if (starImages[i]) starImages[i]->gameObject().SetActive(static_cast<int>(i) < count);
  Info(fmt::format("<color=yellow>[ParkingTrigger] Showing {} star(s)</color>", count));
}

void ParkingTrigger::ResetStars() {
  for (auto& star : starImages)
    if (star) star->gameObject().SetActive(false);
}

// Ends the attempt only: isCompleted, the stored car and the hold on calls are left alone, which
// is why OnTriggerExit releases the calls separately.
void ParkingTrigger::ResetParking() {
  isInside = false;
  timer = 0;
  ShowBar(fillParking, false, 0);
}

void ParkingTrigger::FinishParking() {
  GameManager* gm = GameManager::instance();
  if (gm) gm->SetTrigeredParking(parkingPointRoot.get());
  eng::Time::SetTimeScale(GameManager::kParkingPanelScale);
  // The body stored at entry is used, so the car frozen in CompleteParking is the one set free.
  if (carRb) carRb->SetIsKinematic(false);
  ShowObject(winFx, false);
  // Lets the same spot be used again once it is shown.
  isCompleted = false;
  if (gm) ShowObject(gm->parkingCompletePanel, true);
  // Hiding the spot hides this trigger too: no exit will let the call countdown go.
  ReleaseCalls();
  ShowObject(parkingPointRoot, false);
  Info("<color=yellow>[ParkingTrigger] Parking point destroyed, flow complete</color>");
}

// The flag is set only after a manager took the registration, so a repeated entry adds no second
// hold and a missing manager leaves nothing to release.
void ParkingTrigger::HoldCalls() {
  if (holdsCalls_) return;
  if (AutoCallManager* calls = AutoCallManager::Instance()) {
    calls->RegisterPanelOpen();
    holdsCalls_ = true;
  }
}

// May be called when nothing is held, so both the exit and the completion can call it without
// closing twice.
void ParkingTrigger::ReleaseCalls() {
  if (!holdsCalls_) return;
  holdsCalls_ = false;
  if (AutoCallManager* calls = AutoCallManager::Instance()) calls->RegisterPanelClose();
}
