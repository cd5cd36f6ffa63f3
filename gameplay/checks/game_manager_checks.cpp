// The gameplay controller's civilian and parked-car checks: opening and closing the check
// with the officer parked at the civilian, the four tests, the four decisions and their
// verdict, and the car-check panel with its violation choices.
#include <fmt/format.h>

#include "characters/motor/character_motor.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/widgets.h"
#include "gameplay/checks/general_ai_controller.h"
#include "gameplay/checks/general_car_check.h"
#include "gameplay/controller/game_manager.h"
#include "services/ads/auto_ads_manager.h"

// Buttons of the check panels and the delayed call that hides the check button.
ENG_OP(GameManager, OpenCheckUpPanel);
ENG_OP(GameManager, CloseCheckUpPanel);
// CloseCheckUpPanel schedules this one by its name as a string, so a rename has to change both
// places.
ENG_OP(GameManager, Off_CivilianCheckBtn);
ENG_OP(GameManager, CivilianSearch);
ENG_OP(GameManager, CivilianDrugTest);
ENG_OP(GameManager, CivilianAlcoholTest);
ENG_OP(GameManager, CivilianIDCheck);
ENG_OP(GameManager, ShowIDCardDetails);
ENG_OP(GameManager, ArrestCivilian);
ENG_OP(GameManager, VerbalWarningCivilian);
ENG_OP(GameManager, IssueFineCivilian);
ENG_OP(GameManager, LetGoCivilian);
ENG_OP(GameManager, OpenCheckUpCarPanel);
ENG_OP(GameManager, CloseCarCheckPanel);
ENG_OP(GameManager, OnSelectViolationCloseToSidewalk);
ENG_OP(GameManager, OnSelectViolationWrongDirection);
ENG_OP(GameManager, OnSelectViolationNoParkingZone);
ENG_OP(GameManager, LetGoCar);

namespace {

// Empty references are skipped, so a panel that the scene leaves unassigned does not stop the
// steps after it.
void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

void Trigger(eng::Component* on, const char* trigger) {
  if (!on) return;
  if (auto* animator = on->GetComponent<eng::Animator>()) animator->SetTrigger(trigger);
  eng::Log::Infof("[Check] {} plays \"{}\"", on->gameObject().name(), trigger);
}

}  // namespace

// Answers null when the index is outside playerThings, so callers test the result. The pointer
// leads into the vector and holds only until that vector is resized.
PlayerThingsCivilianCheck* GameManager::CurrentPlayerThings() {
  const int i = CurrentPlayerIndex;
  if (i < 0 || i >= static_cast<int>(playerThings.size())) return nullptr;
  return &playerThings[i];
}

// --- the frame of a check ---

void GameManager::OpenCheckUpPanel() {
  GeneralAIController* civilian = aIController.get();
  if (!civilian || isMissionStarted) return;  // the button only shows for a civilian in reach
  // Besides blocking a second opening, this flag makes the trigger zones of other civilians return
  // early, so aIController stays on this civilian during the tests.
  isMissionStarted = true;
  HideObjectInMIssion(false);
  CloseObjectivePanel();
  SetActive(CheckUpPanel, true);
  SetActive(CheckUpPanelBtn, false);
  if (civilian->PoliceStandPos)
    SetPlayerTransform(civilian->PoliceStandPos->position(), civilian->PoliceStandPos->rotation());
  SetActive(PlayerControls, false);
  if (PlayerThingsCivilianCheck* p = CurrentPlayerThings()) SetActive(p->CheckUpCamera, true);
  SetActive(PlayerCamera, false);
  eng::Log::Infof("[Check] check of {} opened", civilian->gameObject().name());
}

// Pins the officer to a spot: the motor is set to idle while still enabled, then physics and motor
// are switched off so that neither moves him from the position set last. ReleasePlayer undoes
// this.
void GameManager::SetPlayerTransform(const eng::Vec3& pos, const eng::Quat& rot) {
  PlayerThingsCivilianCheck* p = CurrentPlayerThings();
  if (!p || !p->Player) return;
  eng::Transform& body = *p->Player;
  auto* motor = body.GetComponent<Ostrim::CharacterMotor>();
  if (motor) motor->SetPlayerToIdle();
  if (auto* rb = body.GetComponent<eng::Rigidbody>()) rb->SetIsKinematic(true);
  if (motor) motor->SetEnabled(false);
  body.SetPositionAndRotation(pos, rot);
}

// Gives the officer back to physics and to his motor. The idle step comes after the motor is
// enabled again, and IssueFine passes false to leave it out.
void GameManager::ReleasePlayer(bool idle) {
  PlayerThingsCivilianCheck* p = CurrentPlayerThings();
  if (!p || !p->Player) return;
  if (auto* rb = p->Player->GetComponent<eng::Rigidbody>()) rb->SetIsKinematic(false);
  auto* motor = p->Player->GetComponent<Ostrim::CharacterMotor>();
  if (!motor) return;
  motor->SetEnabled(true);
  if (idle) motor->SetPlayerToIdle();
}

// Undoes OpenCheckUpPanel and is also the first stage of each decision. The decisions call it
// before their waits, so the player has camera and controls back while the animations run.
void GameManager::CloseCheckUpPanel() {
  isMissionStarted = false;
  if (AutoAdsManager* autoAds = AutoAdsManager::Instance()) autoAds->StartTimer();
  HideObjectInMIssion(true);
  SetActive(PlayerCamera, true);
  if (PlayerThingsCivilianCheck* p = CurrentPlayerThings()) SetActive(p->CheckUpCamera, false);
  ReleasePlayer(true);
  SetActive(PlayerControls, true);
  // The check can be closed from the main panel or from one of the cards, so all of these are
  // hidden without asking which is open. DecisionPanel is not among them, because the verdict is
  // shown after closing.
  for (auto* panel : {&CheckUpPanel, &AlcoholTestResultCard, &DrugTestResultCard, &IDCardResultCard,
                      &SearchResultCard, &CheckUpActionPanel})
    SetActive(*panel, false);
  // The trigger may show the button again while the officer still stands in the zone.
  Invoke("Off_CivilianCheckBtn", kCheckButtonOffDelay);
  eng::Log::Info("[Check] check closed");
}

void GameManager::Off_CivilianCheckBtn() { SetActive(CheckUpPanelBtn, false); }

// --- the tests ---

void GameManager::CivilianSearch() { StartRoutine(Search()); }
void GameManager::CivilianDrugTest() { StartRoutine(DrugTest()); }
void GameManager::CivilianAlcoholTest() { StartRoutine(AlcoholTest()); }

eng::Routine GameManager::Search() {
  PlayerThingsCivilianCheck* p = CurrentPlayerThings();
  // The result card is passed twice: as the object to hide first, so an earlier result is gone
  // during the animation, and as the card to show at the end.
  return RunTest(SearchResultCard, p ? p->SearchAnim : eng::Ref<eng::GameObject>{}, SearchResultCard,
                 &GeneralAIController::PerformSearchAndDisplay);
}

eng::Routine GameManager::DrugTest() {
  PlayerThingsCivilianCheck* p = CurrentPlayerThings();
  return RunTest({}, p ? p->DrugTestAnim : eng::Ref<eng::GameObject>{}, DrugTestResultCard,
                 &GeneralAIController::PerformDrugTest);
}

eng::Routine GameManager::AlcoholTest() {
  PlayerThingsCivilianCheck* p = CurrentPlayerThings();
  return RunTest({}, p ? p->DrugTestAnim : eng::Ref<eng::GameObject>{}, AlcoholTestResultCard,
                 &GeneralAIController::PerformAlcoholTest);
}

// Common course of the three animated tests; the member pointer selects which result is produced.
// The references are taken by value because the coroutine goes on after its caller has returned,
// when a reference to a temporary argument would dangle.
eng::Routine GameManager::RunTest(eng::Ref<eng::GameObject> hideFirst, eng::Ref<eng::GameObject> anim,
                                  eng::Ref<eng::GameObject> card, void (GeneralAIController::*perform)()) {
  SetActive(hideFirst, false);
  SetActive(CheckUpPanel, false);
  SetActive(anim, true);
  co_await eng::Wait(kTestAnimTime);
  SetActive(anim, false);
  // The result is written before the card is shown, so the card does not appear with the texts of
  // an earlier test.
  if (GeneralAIController* civilian = aIController.get()) (civilian->*perform)();
  SetActive(card, true);
}

// Needs no routine, as there is no animation to wait for. PerformIDCardCheck fills both views of
// the card at once, which is why ShowIDCardDetails only has to switch from one to the other.
void GameManager::CivilianIDCheck() {
  SetActive(CheckUpPanel, false);
  if (GeneralAIController* civilian = aIController.get()) civilian->PerformIDCardCheck();
  SetActive(IDCard, true);
}

void GameManager::ShowIDCardDetails() {
  SetActive(IDCard, false);
  SetActive(IDCardResultCard, true);
}

// --- decisions on a civilian ---
// Each decision judges the civilian the button was pressed for: the released officer may
// walk into another civilian's zone during the waits.

void GameManager::LetGoCivilian() {
  GeneralAIController* civilian = aIController.get();
  if (!civilian) return;
  // Has to be set before Judge, which compares it with the civilian's guilt.
  isPunishedByUser = false;
  CloseCheckUpPanel();
  Trigger(civilian, "Victory");
  Judge(civilian);
}

void GameManager::VerbalWarningCivilian() { StartRoutine(VerbalWarning(aIController)); }
void GameManager::ArrestCivilian() { StartRoutine(Arrest(aIController)); }
void GameManager::IssueFineCivilian() { StartRoutine(IssueFine(aIController)); }

eng::Routine GameManager::VerbalWarning(eng::Ref<GeneralAIController> civilian) {
  return Exchange(civilian, "Pointing", 0.5f, "Sad");
}

eng::Routine GameManager::Arrest(eng::Ref<GeneralAIController> civilian) {
  return Exchange(civilian, "Arrest", 1.0f, "Arrested");
}

eng::Routine GameManager::Exchange(eng::Ref<GeneralAIController> civilian, const char* officerTrigger, float wait,
                                   const char* civilianTrigger) {
  if (!civilian) co_return;
  isPunishedByUser = true;
  CloseCheckUpPanel();
  PlayerThingsCivilianCheck* p = CurrentPlayerThings();
  eng::Ref<eng::Transform> officer = p ? p->Player : eng::Ref<eng::Transform>{};
  Trigger(officer.get(), officerTrigger);
  co_await eng::Wait(wait);
  Trigger(civilian.get(), civilianTrigger);
  Judge(civilian.get());
}

eng::Routine GameManager::IssueFine(eng::Ref<GeneralAIController> civilian) {
  if (!civilian) co_return;
  isPunishedByUser = true;
  // Closing comes before the officer is placed, because it releases him: in the other order it
  // would undo the pinning at once. With a stand position set, he is held there for the whole
  // exchange.
  CloseCheckUpPanel();
  if (civilian->PoliceStandPos)
    SetPlayerTransform(civilian->PoliceStandPos->position(), civilian->PoliceStandPos->rotation());
  PlayerThingsCivilianCheck* p = CurrentPlayerThings();
  eng::Ref<eng::Transform> officer = p ? p->Player : eng::Ref<eng::Transform>{};
  Trigger(officer.get(), "Pointing");
  co_await eng::Wait(1.0f);
  Trigger(civilian.get(), "Arrested");
  // The gesture starts at 0 s, the civilian reacts at 1 s, and the officer is released and the
  // verdict given at 2 s.
  co_await eng::Wait(1.0f);
  ReleasePlayer(false);
  SetActive(IssueVoilationText, true);
  Judge(civilian.get());
}

// Judges whichever civilian aIController holds now, using the last value of isPunishedByUser.
void GameManager::CheckForUserDecision() { Judge(aIController.get()); }

// Final step of every decision on a civilian. It relies on isPunishedByUser being set already and
// does nothing for a null civilian.
void GameManager::Judge(GeneralAIController* civilian) {
  if (!civilian) return;
  if (auto* box = civilian->GetComponent<eng::BoxCollider>()) box->SetEnabled(false);
  // From here the civilian's enter and exit handlers return at once, so they no longer touch the
  // check button or the marker; both are hidden below for that reason.
  civilian->isCheckedCompletely = true;
  // Only a request: the civilian's next Update takes it and starts the delayed deactivation.
  civilian->DeactivationTimer = true;
  // The verdict is about the judged civilian, whichever one is in reach by now.
  isAIGuilty = civilian->IsGuilty();
  // Right means that both flags agree. Guilty and punished is right, innocent and let go is right,
  // while guilty and let go gives true against false and is wrong.
  const bool right = isAIGuilty == isPunishedByUser;
  eng::Log::Infof("[Check] {} {} {}", civilian->gameObject().name(), isAIGuilty ? "guilty," : "innocent,",
                  isPunishedByUser ? "punished" : "let go");
  ShowVerdict(right);
  SetActive(CheckUpPanelBtn, false);
  SetActive(DecisionPanel, true);
  SetActive(civilian->Marker, false);
}

// Stores and returns the guilt of the civilian in reach, false when there is none. Judge does not
// use it, since its civilian may be a different one.
bool GameManager::CheckIfAIGuilty() {
  isAIGuilty = aIController && aIController->IsGuilty();
  return isAIGuilty;
}

// Shared by civilian and car checks. Every verdict raises the first counter and a right one also
// the second, so two right decisions out of three leave 3 and 2. Showing DecisionPanel is left to
// the callers.
void GameManager::ShowVerdict(bool right) {
  const char* text = right ? "Good Decision!" : "Bad Decision!";
  if (DecisionText) DecisionText->SetText(text);
  eng::Log::Info(std::string("[Check] ") + text);
  ++*checksDecided_;
  if (right) ++*rightDecisions_;
  if (right) AddXP(kDecisionXP);
}

// --- parked-car checks ---

void GameManager::OpenCheckUpCarPanel() {
  // Lighter than a civilian check: isMissionStarted stays as it is, the camera does not change and
  // the officer is not moved. He is only set to idle before the controls disappear.
  SetActive(CheckUpCarPanel, true);
  SetActive(CheckUpCarPanelBtn, false);
  if (PlayerThingsCivilianCheck* p = CurrentPlayerThings(); p && p->Player)
    if (auto* motor = p->Player->GetComponent<Ostrim::CharacterMotor>()) motor->SetPlayerToIdle();
  SetActive(PlayerControls, false);
  eng::Log::Infof("[CarCheck] car check of {} opened", aiParkedCar ? aiParkedCar->gameObject().name() : "");
}

void GameManager::CloseCarCheckPanel() {
  SetActive(CheckUpCarPanel, false);
  SetActive(CheckUpCarActionPanel, false);
  SetActive(PlayerControls, true);
  SetActive(CheckUpCarPanelBtn, false);
}

void GameManager::OnSelectViolationCloseToSidewalk() {
  OnPlayerFineCar(aiParkedCar.get(), ViolationType::CloseToSidewalk);
}
void GameManager::OnSelectViolationWrongDirection() {
  OnPlayerFineCar(aiParkedCar.get(), ViolationType::WrongDirection);
}
void GameManager::OnSelectViolationNoParkingZone() {
  OnPlayerFineCar(aiParkedCar.get(), ViolationType::NoParkingZone);
}

void GameManager::OnPlayerFineCar(GeneralCarCheck* car, ViolationType selectedViolation) {
  if (!car) return;  // no car was ever in reach
  // Indexed by the enum's numeric value, so the entries must keep the order of ViolationType and a
  // new violation needs a name here.
  static constexpr const char* kNames[] = {"none", "close to sidewalk", "wrong direction", "no-parking zone"};
  eng::Log::Infof("[CarCheck] {} named: {}", car->gameObject().name(), kNames[static_cast<int>(selectedViolation)]);
  ShowVerdict(car->EvaluateViolation(selectedViolation));
  SetActive(DecisionPanel, true);
  // Hides only the car panels and restores the controls, so the verdict opened just before stays
  // on screen.
  CloseCarCheckPanel();
  car->isCheckedCompletely = true;
}

void GameManager::LetGoCar() {
  GeneralCarCheck* car = aiParkedCar.get();
  if (!car) return;
  eng::Log::Infof("[CarCheck] {} let go", car->gameObject().name());
  // Letting the car go is right exactly when it is parked validly.
  ShowVerdict(car->IsValidParking());
  SetActive(DecisionPanel, true);
  CloseCarCheckPanel();
  car->isCheckedCompletely = true;
}
