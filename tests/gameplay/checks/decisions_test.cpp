/*
 * Plays the decisions on civilians and parked cars and checks the verdict, its timing and the XP
 * paid. Two tables name the manager's method as a string, which eng::Ops::Call runs. A civilian
 * decision closes the check, may wait for its exchange and then judges the civilian chosen at the
 * press; a car choice is judged at once. Both leave the subject marked as checked, and a right
 * decision pays its XP within the 2.6 s that follow the verdict.
 */
#include "gameplay/checks/general_car_check.h"
#include "content/gameplay/checks_content.h"
#include "engine/core/ops.h"
#include "tests/gameplay/checks/checks_test_support.h"

namespace {

using checks_test::ChecksScene;

struct DecisionCase {
  // Method name handed to Ops::Call and printed when an expectation fails; a call that does not
  // succeed ends the test at the assertion.
  const char* decision;
  bool guilty;
  float delay;  // seconds from the press to the verdict
  // True when a guilty civilian is warned, arrested or fined, or an innocent one is let go.
  bool right;
};

class Decisions : public ChecksScene, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(Decisions, EachDecisionJudgesAfterItsExchange) {
  const DecisionCase& k = GetParam();
  GameManager& gm = Scene();
  GeneralAIController& c = Civilian("CivilianClean");
  c.hasExpiredID = k.guilty;  // guilty of an expired ID only, decided without any test
  Enter(c);
  gm.OpenCheckUpPanel();
  ASSERT_TRUE(eng::Ops::Call(gm, k.decision));
  EXPECT_FALSE(gm.isMissionStarted);  // the check closes first
  // With no delay the verdict is already due, so there is no earlier moment to look at. For a
  // delay of 2 the test waits 1.95 s, finds no verdict, and 0.1 s later, at 2.05 s, expects it.
  if (k.delay > 0) {
    Seconds(k.delay - 0.05f);
    EXPECT_FALSE(Shown(gm.DecisionPanel)) << k.decision;
    EXPECT_FALSE(c.isCheckedCompletely);
  }
  Seconds(0.1);
  EXPECT_TRUE(Shown(gm.DecisionPanel)) << k.decision;
  EXPECT_EQ(gm.DecisionText->text, k.right ? "Good Decision!" : "Bad Decision!");
  EXPECT_TRUE(c.isCheckedCompletely);
  EXPECT_FALSE(Shown(c.Marker));
  EXPECT_FALSE(Shown(gm.CheckUpPanelBtn));
  EXPECT_EQ(gm.isAIGuilty, k.guilty);
  // Set to the wrong value on purpose: CheckIfAIGuilty has to work the guilt out again and store
  // it, not return what the flag said.
  gm.isAIGuilty = !k.guilty;
  EXPECT_EQ(gm.CheckIfAIGuilty(), k.guilty);
  EXPECT_EQ(gm.isAIGuilty, k.guilty);
  Seconds(2.6);
  EXPECT_EQ(eng::SettingsStore::GetInt("PlayerXP", 0), k.right ? GameManager::kDecisionXP : 0);
  // The std::string makes this compare the characters; two const char pointers would compare
  // addresses.
  EXPECT_EQ(Shown(gm.IssueVoilationText), std::string(k.decision) == "IssueFineCivilian");
  EXPECT_EQ(eng::SettingsStore::GetInt("coins", 0), 0);  // no decision pays or takes cash
}

// Each decision appears with a guilty and an innocent civilian, and the two outcomes are opposite.
INSTANTIATE_TEST_SUITE_P(Table, Decisions,
                         ::testing::Values(DecisionCase{"LetGoCivilian", false, 0, true},
                                           DecisionCase{"LetGoCivilian", true, 0, false},
                                           DecisionCase{"VerbalWarningCivilian", true, 0.5f, true},
                                           DecisionCase{"VerbalWarningCivilian", false, 0.5f, false},
                                           DecisionCase{"ArrestCivilian", true, 1, true},
                                           DecisionCase{"ArrestCivilian", false, 1, false},
                                           DecisionCase{"IssueFineCivilian", true, 2, true},
                                           DecisionCase{"IssueFineCivilian", false, 2, false}));

TEST_F(ChecksScene, TheFineParksTheOfficerAgainAndReleasesItBeforeJudging) {
  GameManager& gm = Scene();
  GeneralAIController& c = Civilian("CivilianDrugged");
  Enter(c);
  gm.OpenCheckUpPanel();
  gm.IssueFineCivilian();
  auto* motor = Officer().GetComponent<Ostrim::CharacterMotor>();
  auto* body = Officer().GetComponent<eng::Rigidbody>();
  EXPECT_TRUE(Shown(gm.PlayerControls));
  // The controls are visible again because the check has closed, but the body and motor are still
  // held for the 2 s of the fine.
  EXPECT_TRUE(body->isKinematic());
  EXPECT_FALSE(motor->enabled());
  Seconds(2.05);
  EXPECT_FALSE(body->isKinematic());
  EXPECT_TRUE(motor->enabled());
  EXPECT_EQ(gm.DecisionText->text, "Good Decision!");
}

TEST_F(ChecksScene, TheVerdictIsAboutTheCivilianOfThePress) {
  GameManager& gm = Scene();
  GeneralAIController& drugged = Civilian("CivilianDrugged");
  GeneralAIController& clean = Civilian("CivilianClean");
  Enter(drugged);
  gm.OpenCheckUpPanel();
  gm.ArrestCivilian();
  // The arrest is judged after 1 s, so this is halfway. The stored civilian now changes to the
  // clean one, for whom an arrest would be a bad decision; the verdict at 1.1 s must still be the
  // good one for the drugged civilian.
  Seconds(0.5);
  Enter(clean);  // the released officer walks into the clean civilian's zone
  ASSERT_EQ(gm.aIController.get(), &clean);
  Seconds(0.6);
  EXPECT_EQ(gm.DecisionText->text, "Good Decision!");
  EXPECT_TRUE(drugged.isCheckedCompletely);
  EXPECT_FALSE(clean.isCheckedCompletely);
}

// The three flags are the violations the car is built with, and several may be set at once. The
// choice is the method called, and right is the verdict expected for it.
struct CarCase {
  bool sidewalk, direction, noParking;
  const char* choice;
  bool right;
};

class CarChecks : public ChecksScene, public ::testing::WithParamInterface<CarCase> {};

TEST_P(CarChecks, NamingAViolationIsRightOnlyWhenTheCarHasIt) {
  const CarCase& k = GetParam();
  GameManager& gm = Scene();
  GeneralCarCheck& car = content::BuildParkedCar("TestCar", {40, 0, 40}, 0, k.sidewalk, k.direction, k.noParking);
  // Entering the zone stores the car in aiParkedCar, which the panel and the choices below work
  // on.
  car.OnTriggerEnter(OfficerCollider());
  ASSERT_TRUE(Shown(gm.CheckUpCarPanelBtn));
  ASSERT_EQ(gm.aiParkedCar.get(), &car);
  gm.OpenCheckUpCarPanel();
  EXPECT_TRUE(Shown(gm.CheckUpCarPanel));
  EXPECT_FALSE(Shown(gm.CheckUpCarPanelBtn));
  EXPECT_FALSE(Shown(gm.PlayerControls));
  EXPECT_FALSE(gm.isMissionStarted);  // unlike a civilian check
  // Opened by hand, so that the choice can be seen to close it together with the main panel.
  gm.CheckUpCarActionPanel->SetActive(true);
  ASSERT_TRUE(eng::Ops::Call(gm, k.choice));
  EXPECT_TRUE(Shown(gm.DecisionPanel));
  EXPECT_EQ(gm.DecisionText->text, k.right ? "Good Decision!" : "Bad Decision!");
  EXPECT_FALSE(Shown(gm.CheckUpCarPanel));
  EXPECT_FALSE(Shown(gm.CheckUpCarActionPanel));
  EXPECT_TRUE(Shown(gm.PlayerControls));
  EXPECT_TRUE(car.isCheckedCompletely);
  Seconds(2.6);
  EXPECT_EQ(eng::SettingsStore::GetInt("PlayerXP", 0), k.right ? GameManager::kDecisionXP : 0);
  car.OnTriggerExit(OfficerCollider());
  car.OnTriggerEnter(OfficerCollider());  // checked once: no button when walking back
  EXPECT_FALSE(Shown(gm.CheckUpCarPanelBtn));
}

// The first car has two violations and naming either is right, while naming the third or letting
// it go is wrong. The car with none is judged right when it is let go.
INSTANTIATE_TEST_SUITE_P(
    Table, CarChecks,
    ::testing::Values(CarCase{true, false, true, "OnSelectViolationCloseToSidewalk", true},
                      CarCase{true, false, true, "OnSelectViolationNoParkingZone", true},
                      CarCase{true, false, true, "OnSelectViolationWrongDirection", false},
                      CarCase{true, false, true, "LetGoCar", false},
                      CarCase{false, true, false, "OnSelectViolationWrongDirection", true},
                      CarCase{false, false, false, "OnSelectViolationCloseToSidewalk", false},
                      CarCase{false, false, false, "OnSelectViolationNoParkingZone", false},
                      CarCase{false, false, false, "LetGoCar", true}));

TEST_F(ChecksScene, CarChoicesWithoutACarInReachDoNothing) {
  GameManager& gm = Scene();
  // No zone was entered, so no car is stored; the choice has to stop before it opens the panel or
  // writes a verdict.
  gm.OnSelectViolationNoParkingZone();
  gm.LetGoCar();
  EXPECT_FALSE(Shown(gm.DecisionPanel));
  EXPECT_EQ(gm.DecisionText->text, "");
}

TEST_F(ChecksScene, AVehicleAtTheParkedCarShowsNoCarCheckButton) {
  GameManager& gm = Scene();
  GeneralCarCheck& car = content::BuildParkedCar("TestCar", {40, 0, 40}, 0, true, false, false);
  eng::GameObject& vehicle = eng::GameObject::Create("Vehicle");
  vehicle.SetTag("Player");
  // The box carries the Player tag but is not the officer on foot, so the car must not be stored
  // either.
  car.OnTriggerEnter(vehicle.AddComponent<eng::BoxCollider>());
  EXPECT_FALSE(Shown(gm.CheckUpCarPanelBtn));
  EXPECT_FALSE(gm.aiParkedCar);
}

}  // namespace
