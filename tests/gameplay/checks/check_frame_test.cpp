/*
 * Checks how a civilian check is offered, opened, closed and ended: the button and marker, the
 * officer parked and released, and the results kept between visits. Scene() has to run first,
 * because Officer(), Enter() and Exit() go through the game manager it stores. Entering a zone
 * sets the manager's aIController, and the panel calls that follow act on that civilian. Enter()
 * and Exit() send the zone's callbacks directly, while one test moves the officer and leaves the
 * delivery to physics.
 */
#include "tests/gameplay/checks/checks_test_support.h"

#include "engine/core/log.h"
#include "engine/core/math.h"

namespace {

using checks_test::ChecksScene;

TEST_F(ChecksScene, TheOfficerOnFootInReachShowsTheButtonAndHidesTheMarker) {
  GameManager& gm = Scene();
  GeneralAIController& drugged = Civilian("CivilianDrugged");
  EXPECT_TRUE(Shown(drugged.Marker));
  EXPECT_FALSE(Shown(gm.CheckUpPanelBtn));
  Enter(drugged);
  EXPECT_EQ(gm.aIController.get(), &drugged);
  EXPECT_TRUE(Shown(gm.CheckUpPanelBtn));
  EXPECT_FALSE(Shown(drugged.Marker));
  Exit(drugged);
  EXPECT_FALSE(Shown(gm.CheckUpPanelBtn));
  EXPECT_TRUE(Shown(drugged.Marker));
  EXPECT_EQ(gm.aIController.get(), &drugged);  // kept after leaving
}

TEST_F(ChecksScene, ACarTaggedPlayerShowsNoButtonButItsExitShowsTheMarker) {
  GameManager& gm = Scene();
  GeneralAIController& clean = Civilian("CivilianClean");
  eng::GameObject& car = eng::GameObject::Create("Car");
  car.SetTag("Player");
  auto& box = car.AddComponent<eng::BoxCollider>();
  clean.Marker->SetActive(false);  // say the marker was hidden
  // The tag alone is not enough: a tagged box that is not the officer must neither show the button
  // nor become the reason a civilian is stored.
  clean.OnTriggerEnter(box);
  EXPECT_FALSE(Shown(gm.CheckUpPanelBtn));
  EXPECT_FALSE(gm.aIController);
  // Switched on by hand so that the exit has something to hide. Leaving works for a collider that
  // entering turned down.
  gm.CheckUpPanelBtn->SetActive(true);
  clean.OnTriggerExit(box);
  EXPECT_FALSE(Shown(gm.CheckUpPanelBtn));
  EXPECT_TRUE(Shown(clean.Marker));
}

TEST_F(ChecksScene, TheOfficerWalkingIntoTheZoneOffersTheCheckThroughPhysics) {
  GameManager& gm = Scene();
  GeneralAIController& drugged = Civilian("CivilianDrugged");
  // 1.5 units away is inside the zone, and the frames give physics time to find the overlap and
  // send the callback.
  Officer().transform().SetPosition(drugged.transform().position() + eng::Vec3{0, 0, 1.5f});
  Frames(5);
  EXPECT_TRUE(Shown(gm.CheckUpPanelBtn));
  EXPECT_EQ(gm.aIController.get(), &drugged);
  Officer().transform().SetPosition({30, 0, 30});
  Frames(5);
  EXPECT_FALSE(Shown(gm.CheckUpPanelBtn));
}

TEST_F(ChecksScene, OpeningParksTheOfficerUnderTheCheckCameraAndClosingUndoesAll) {
  GameManager& gm = Scene();
  eng::GameObject& hidden = eng::GameObject::Create("MissionHidden");
  // Objects in this list are hidden while a check is open, so it has to be in the list before the
  // panel opens.
  gm.HidenObject.push_back(&hidden);
  GeneralAIController& drugged = Civilian("CivilianDrugged");
  Enter(drugged);
  gm.OpenCheckUpPanel();

  auto* motor = Officer().GetComponent<Ostrim::CharacterMotor>();
  auto* body = Officer().GetComponent<eng::Rigidbody>();
  PlayerThingsCivilianCheck& p = gm.playerThings[0];
  EXPECT_TRUE(gm.isMissionStarted);
  EXPECT_FALSE(hidden.activeSelf());
  EXPECT_TRUE(Shown(gm.CheckUpPanel));
  EXPECT_FALSE(Shown(gm.CheckUpPanelBtn));
  EXPECT_LT(eng::Distance(Officer().transform().position(), drugged.PoliceStandPos->position()), 1e-3f);
  EXPECT_LT(eng::Angle(Officer().transform().rotation(), drugged.PoliceStandPos->rotation()), 0.1f);
  // The officer is held in two ways: a kinematic body is not pushed by physics, and the disabled
  // motor cannot walk it off the stand point.
  EXPECT_TRUE(body->isKinematic());
  EXPECT_FALSE(motor->enabled());
  EXPECT_FALSE(Shown(gm.PlayerControls));
  EXPECT_TRUE(Shown(p.CheckUpCamera));
  EXPECT_FALSE(Shown(gm.PlayerCamera));

  // Brings up a result card, so that closing has more than the main panel to hide.
  gm.CivilianSearch();
  Seconds(2.1);
  EXPECT_TRUE(Shown(gm.SearchResultCard));
  gm.CloseCheckUpPanel();
  EXPECT_FALSE(gm.isMissionStarted);
  EXPECT_TRUE(hidden.activeSelf());
  EXPECT_TRUE(Shown(gm.PlayerCamera));
  EXPECT_FALSE(Shown(p.CheckUpCamera));
  EXPECT_FALSE(body->isKinematic());
  EXPECT_TRUE(motor->enabled());
  EXPECT_TRUE(Shown(gm.PlayerControls));
  for (auto* panel : {&gm.CheckUpPanel, &gm.AlcoholTestResultCard, &gm.DrugTestResultCard, &gm.IDCardResultCard,
                      &gm.SearchResultCard, &gm.CheckUpActionPanel})
    EXPECT_FALSE(Shown(*panel));
}

TEST_F(ChecksScene, TheButtonGoesTwoSecondsAfterClosingEvenWhenTheZoneShowedItAgain) {
  GameManager& gm = Scene();
  GeneralAIController& drugged = Civilian("CivilianDrugged");
  Enter(drugged);
  gm.OpenCheckUpPanel();
  // Closing starts a 2 s timer that hides the button, and entering the zone again does not cancel
  // it. The button is therefore still there at 1.9 s and gone at 2.1 s.
  gm.CloseCheckUpPanel();
  Enter(drugged);  // still standing in the zone
  EXPECT_TRUE(Shown(gm.CheckUpPanelBtn));
  Seconds(1.9);
  EXPECT_TRUE(Shown(gm.CheckUpPanelBtn));
  Seconds(0.2);
  EXPECT_FALSE(Shown(gm.CheckUpPanelBtn));
}

TEST_F(ChecksScene, WalkingOutAndBackKeepsEveryResult) {
  GameManager& gm = Scene();
  GeneralAIController& drugged = Civilian("CivilianDrugged");
  Enter(drugged);
  gm.OpenCheckUpPanel();
  gm.CivilianDrugTest();
  gm.CivilianSearch();
  Seconds(2.1);
  // Copied before the panel closes. The readings are drawn at random, so finding the same texts on
  // the second visit shows that they were kept and not drawn again.
  const std::string cocaine = TextOf(gm.DrugTestValue1), meth = TextOf(gm.DrugTestValue2);
  const std::string item = TextOf(gm.itemSlots[0].ItemName);
  gm.CloseCheckUpPanel();
  Exit(drugged);
  // Outlasts the 2 s button timer started by closing, so it cannot interfere with the second
  // visit.
  Seconds(3);
  Enter(drugged);
  gm.OpenCheckUpPanel();
  gm.CivilianDrugTest();
  gm.CivilianSearch();
  Seconds(2.1);
  EXPECT_EQ(TextOf(gm.DrugTestValue1), cocaine);
  EXPECT_EQ(TextOf(gm.DrugTestValue2), meth);
  EXPECT_EQ(TextOf(gm.itemSlots[0].ItemName), item);
}

TEST_F(ChecksScene, DuringAnOpenCheckAnotherCivilianCannotTakeOverTheCheck) {
  GameManager& gm = Scene();
  GeneralAIController& drugged = Civilian("CivilianDrugged");
  GeneralAIController& clean = Civilian("CivilianClean");
  Enter(drugged);
  gm.OpenCheckUpPanel();
  // The open check keeps its civilian, and the clean one's marker stays up because her zone did
  // not accept the officer.
  Enter(clean);
  EXPECT_EQ(gm.aIController.get(), &drugged);
  EXPECT_FALSE(Shown(gm.CheckUpPanelBtn));
  EXPECT_TRUE(Shown(clean.Marker));
}

TEST_F(ChecksScene, ADecidedCivilianIgnoresTheOfficerAndLeavesTenSecondsLater) {
  GameManager& gm = Scene();
  GeneralAIController& clean = Civilian("CivilianClean");
  Enter(clean);
  gm.OpenCheckUpPanel();
  gm.LetGoCivilian();
  EXPECT_TRUE(clean.isCheckedCompletely);
  EXPECT_FALSE(clean.GetComponent<eng::BoxCollider>()->enabled());
  Seconds(2.1);
  EXPECT_FALSE(Shown(gm.CheckUpPanelBtn));
  // Cleared by hand, since the reference outlives the check and would hide whether the next entry
  // set it. Enter() calls the handler directly and so gets round the disabled box; the decided
  // flag has to turn the officer away.
  gm.aIController = nullptr;
  Enter(clean);
  EXPECT_FALSE(Shown(gm.CheckUpPanelBtn));
  EXPECT_FALSE(gm.aIController);
  EXPECT_FALSE(Shown(clean.Marker));
  // 2.1 + 7.5 = 9.6 s after the decision the civilian is still there; 0.6 s more makes 10.2 s,
  // past the ten seconds.
  Seconds(7.5);
  EXPECT_TRUE(clean.gameObject().activeSelf());
  Seconds(0.6);
  EXPECT_FALSE(clean.gameObject().activeSelf());

  // Enabled again (a mission ends): results and the decided flag are cleared, the box stays off.
  clean.gameObject().SetActive(true);
  EXPECT_FALSE(clean.isCheckedCompletely);
  EXPECT_FALSE(clean.idChecked);
  EXPECT_TRUE(Shown(clean.Marker));
  EXPECT_FALSE(clean.GetComponent<eng::BoxCollider>()->enabled());
}

}  // namespace
