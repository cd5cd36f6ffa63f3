/*
 * Covers the ways a mission is offered: a trigger zone, a panel, and a call that rings after a
 * countdown and accepts itself if nobody answers. Build() comes first; a test then moves a
 * Visitor() into a Trigger(), or lets the call timer run down. Open offers slow the game, while
 * the wait for an answer runs in real seconds, so the two clocks drift apart. A panel or a running
 * mission holds the call countdown, and AutoCallManager keeps count of open panels to know when it
 * may go on.
 */
#include <string>

#include "aircraft_traffic/helicopter/helicopter_controller.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "gameplay/missions/mission_triggers.h"
#include "services/remote_config/firebase_data.h"
#include "tests/gameplay/missions/missions_fixture.h"

namespace missions_test {
namespace {

// The advert is observed through this log line, so the text has to match exactly.
constexpr const char* kInterstitial = "[Ads] ShowInterstitialWithMediation() called";

class OffersTest : public MissionsTest {
 protected:
  // A mission trigger at the origin offering mission 0 and something to drive into it.
  MissionTriggers& Trigger() {
    eng::GameObject& zone = eng::GameObject::Create("Trigger");
    // Under this parent the zone is switched off along with the other triggers while a mission
    // runs.
    zone.transform().SetParent(&gm->MissionTriggersParent->transform(), false);
    // The zone reaches 2 m from the origin, so a visitor at 20 m is clearly outside.
    zone.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) {
      b.size = {4, 4, 4};
      b.isTrigger = true;
    });
    auto& t = zone.AddComponent<MissionTriggers>();
    Frame();
    return t;
  }
  eng::GameObject& Visitor(const char* tag, const eng::Vec3& at) {
    eng::GameObject& go = eng::GameObject::Create("Visitor");
    go.SetTag(tag);
    go.transform().SetPosition(at);
    // Kinematic, so the visitor neither falls nor gets pushed, and moves only when a test sets its
    // position.
    go.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& b) {
      b.SetIsKinematic(true);
    });
    go.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.size = {1, 1, 1}; });
    return go;
  }
  void MoveTo(eng::GameObject& go, const eng::Vec3& at) {
    go.transform().SetPosition(at);
    // At 1 % speed these 3 s are just 0.03 s of game time.
    Seconds(3.0, 0.05f);  // a physics step or more even at 1 % speed
  }
};

TEST_F(OffersTest, TriggerOffersItsMissionAtOnePercentAndLeavingClosesIt) {
  Build();
  // Differs from the usual 200, so the panel has to read the reward from the mission entry.
  gm->Missions[0].Reward = 250;
  Trigger();
  eng::GameObject& officer = Visitor("Player", {20, 0, 0});
  // Lets the visitor exist outside the zone first, so that the move that follows counts as
  // entering it.
  Frames(2, 0.02f);
  MoveTo(officer, {0, 0, 0});
  EXPECT_TRUE(Shown(gm->MissionObjectivePanel));
  EXPECT_EQ(TextOf(gm->MissionObjectiveRewardText), "250 GOLD");
  EXPECT_EQ(TextOf(gm->MissionObjectiveDescriptionText), "Probe mission");
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.01f);
  EXPECT_EQ(gm->CurrentMission, 0);
  EXPECT_EQ(eng::Log::Count("Triggered Object: Visitor"), 1);

  MoveTo(officer, {20, 0, 0});
  EXPECT_FALSE(Shown(gm->MissionObjectivePanel));
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
}

TEST_F(OffersTest, AHelicopterOnlyGetsTheChangeVehicleHint) {
  Build();
  Trigger();
  eng::GameObject& heli = Visitor("Player", {20, 0, 0});
  // The tag is still "Player"; it is the helicopter component that turns the offer into a hint.
  heli.AddComponent<Rotavel::HelicopterController>();
  Frames(2, 0.02f);
  MoveTo(heli, {0, 0, 0});
  EXPECT_TRUE(Shown(gm->ChangeVehicleText));
  EXPECT_FALSE(Shown(gm->MissionObjectivePanel));
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
}

TEST_F(OffersTest, RandomPanelsAreRefusedDuringAMission) {
  Build();
  // The flag alone is enough to refuse the panels; no mission has to be running.
  gm->isMissionStarted = true;
  gm->TryShowObjectivePanel();
  gm->TryShowPoliceStationObjectivePanel();
  EXPECT_FALSE(Shown(gm->MissionObjectivePanel));
  EXPECT_FALSE(Shown(gm->PoliceStationMissionObjectivePanel));
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);

  gm->isMissionStarted = false;
  gm->TryShowPoliceStationObjectivePanel();
  EXPECT_TRUE(Shown(gm->PoliceStationMissionObjectivePanel));
  EXPECT_EQ(TextOf(gm->PoliceStationMissionObjectiveRewardText), "200 GOLD");
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.3f);
  gm->CloseObjectivePanel();
  EXPECT_FALSE(Shown(gm->PoliceStationMissionObjectivePanel));
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
}

TEST_F(OffersTest, TheFirstCallRingsThirtySecondsIntoFreePatrol) {
  Build();
  // The two steps enclose the 30 s at which the first call is due.
  Seconds(29.9);
  EXPECT_FALSE(calls->waitingForPlayerChoice);
  Seconds(0.2);
  EXPECT_TRUE(calls->waitingForPlayerChoice);
  EXPECT_TRUE(Shown(gm->AutoCallPanel));
  EXPECT_EQ(TextOf(gm->AutoCallDescriptionText), "Probe mission");
  EXPECT_EQ(TextOf(gm->CallObjectiveRewardText), "200");
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.9f);
  EXPECT_TRUE(calls->autoAcceptTimerText->gameObject().activeSelf());
}

TEST_F(OffersTest, CallsAreHeldByPanelsAndMissionsAndResumeWhereTheyStood) {
  Build();
  // Uses up 10 of the 30 s. Neither the 30 s with a panel open nor the 30 s in a mission counts,
  // so 20 s must be left at the end.
  Seconds(10);
  calls->RegisterPanelOpen();
  Seconds(30);
  EXPECT_FALSE(calls->waitingForPlayerChoice);
  EXPECT_FALSE(calls->isRunning);
  calls->RegisterPanelClose();
  calls->RegisterPanelClose();  // more closes than opens stay at 0
  EXPECT_EQ(calls->activePanelCount, 0);
  gm->isMissionStarted = true;
  Seconds(30);
  EXPECT_FALSE(calls->waitingForPlayerChoice);
  gm->isMissionStarted = false;
  Seconds(19.9);
  EXPECT_FALSE(calls->waitingForPlayerChoice);
  Seconds(0.2);
  EXPECT_TRUE(calls->waitingForPlayerChoice);
}

TEST_F(OffersTest, AfterAMissionTheNextCallRingsFortyFiveSecondsLater) {
  Build();
  Seconds(10);
  gm->StartMission();  // restarts the countdown at 30 s, then holds it
  Seconds(20);
  gm->MissionComplete(0);
  Frame();
  gm->MissionNextBtn();
  // The 30 s set at the start plus 15 s added at the end make 45. Had the start not reset the
  // countdown, the 10 s of patrol would bring the call at 35 s.
  Seconds(44.8);
  EXPECT_FALSE(calls->waitingForPlayerChoice);
  Seconds(0.3);
  EXPECT_TRUE(calls->waitingForPlayerChoice);
}

// One variant of the ringing call; behindCall is the time scale expected while it rings.
struct BannerCase {
  const char* name;
  bool withBanner;
  float behindCall;
};

class AutoAcceptTest : public OffersTest, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(AutoAcceptTest, AnUnansweredCallAcceptsItselfAfterSevenRealSeconds) {
  const BannerCase& c = GetParam();
  // Created and set before Build(), so that the value is in place when the call manager starts.
  // Without a value the plain panel is used.
  auto& remote = eng::GameObject::Create("FirebaseData").AddComponent<FirebaseData>();
  if (c.withBanner) remote.SetValue("police_showAutoCallWithBB", true);
  Build();
  Ads();
  // Less than one frame, so the call rings on the next Frame() instead of after 30 s.
  calls->timer = 0.01f;
  Frame();
  ASSERT_TRUE(calls->waitingForPlayerChoice);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), c.behindCall);
  EXPECT_EQ(Shown(gm->autoCallPanelWithBB), c.withBanner);
  EXPECT_EQ(Shown(gm->AutoCallPanel), !c.withBanner);
  // Each panel has its own label, so the text is checked on the one that is shown.
  eng::ui::Text& label = c.withBanner ? *calls->autoAcceptTimerWithBBText : *calls->autoAcceptTimerText;
  // 6.5 of the 7 s are left and round up to 7; after the next 6.4 s only 0.1 s is left, which
  // rounds up to 1.
  Seconds(0.5, 0.02f);
  EXPECT_EQ(label.text, "AUTO ACCEPTING IN 7s");
  // Adverts may have been requested before, so only the increase counts.
  const int adsBefore = eng::Log::Count(kInterstitial);
  Seconds(6.4, 0.02f);  // real seconds, although the game runs at 1 % or 90 %
  EXPECT_TRUE(calls->waitingForPlayerChoice);
  EXPECT_EQ(label.text, "AUTO ACCEPTING IN 1s");
  Seconds(0.2, 0.02f);
  EXPECT_FALSE(calls->waitingForPlayerChoice);
  EXPECT_EQ(eng::Log::Count("Mission auto-accepted"), 1);
  EXPECT_EQ(eng::Log::Count(kInterstitial), adsBefore + 1);
  EXPECT_TRUE(Shown(gm->AutoCallObjective));
  EXPECT_FALSE(Shown(gm->AutoCallPanel) || Shown(gm->autoCallPanelWithBB));
  // Objects are already hidden when the call is accepted, before the mission itself starts.
  EXPECT_FALSE(gm->HidenObject[0]->activeSelf());
  // The objective panel slows the game to 1 % in both variants, whatever the scale behind the call
  // was.
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.01f);
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Variants, AutoAcceptTest,
                         ::testing::Values(BannerCase{"PlainPanel", false, 0.9f}, BannerCase{"WithBanner", true, 0.01f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OffersTest, ClosingTheOffersSilencesARingingCall) {
  Build();
  calls->timer = 0.01f;
  Frame();
  ASSERT_TRUE(calls->waitingForPlayerChoice);
  gm->CloseObjectivePanel();  // e.g. a civilian check or a repair panel opening
  EXPECT_FALSE(calls->waitingForPlayerChoice);
  EXPECT_FALSE(calls->objectivePanelShown);
  EXPECT_FALSE(calls->autoAcceptTimerText->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(calls->timer, 30);
  // Longer than the 7 s wait, so an auto-accept that was still pending would have been logged.
  Seconds(8);
  EXPECT_EQ(eng::Log::Count("Mission auto-accepted"), 0);
}

TEST_F(OffersTest, AcceptingStartsTheMissionAndDecliningCountsDownAgain) {
  Build();
  calls->timer = 0.01f;
  Frame();
  calls->OnDeclinePressed();
  EXPECT_FALSE(Shown(gm->AutoCallPanel));
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
  EXPECT_FLOAT_EQ(calls->timer, 30);
  Seconds(8);
  EXPECT_EQ(eng::Log::Count("Mission auto-accepted"), 0);

  calls->timer = 0.01f;
  Frame();
  calls->OnAcceptPressed();
  // Pressing accept writes the same log line as the timeout, so the line alone does not tell the
  // two apart.
  EXPECT_EQ(eng::Log::Count("Mission auto-accepted"), 1);
  EXPECT_TRUE(Shown(gm->AutoCallObjective));
  calls->OnCallObjectivePanelClosed();
  gm->StartMission();  // the objective's start button
  EXPECT_TRUE(gm->isMissionStarted);
  EXPECT_FALSE(Shown(gm->AutoCallObjective));
  EXPECT_TRUE(Shown(gm->Missions[0].MissionObject));
}

TEST_F(OffersTest, AddTimeIsCappedAtThreeDurations) {
  Build();
  // 30 + 100 would be 130, but the limit is 3 x 30 = 90.
  calls->AddTime(100);
  EXPECT_FLOAT_EQ(calls->timer, 90);
  // A negative amount is ignored: the timer stays at 90 and does not drop to 85.
  calls->AddTime(-5);
  EXPECT_FLOAT_EQ(calls->timer, 90);
  // A minimum only raises the timer: 3 becomes 10, and the later minimum of 5 leaves the 10 alone.
  calls->timer = 3;
  calls->EnsureMinimumTime(10);
  EXPECT_FLOAT_EQ(calls->timer, 10);
  calls->EnsureMinimumTime(5);
  EXPECT_FLOAT_EQ(calls->timer, 10);
}

TEST_F(OffersTest, PauseStopsAndResumeRestartsOnlyWhenNothingBlocks) {
  Build();
  calls->OnApplicationPause(true);
  EXPECT_FALSE(calls->isRunning);
  calls->OnApplicationPause(false);
  EXPECT_TRUE(calls->isRunning);
  // The panel stays open to the end of the test, so neither the return from pause nor a direct
  // ResumeTimer() may start the countdown.
  calls->RegisterPanelOpen();
  calls->OnApplicationPause(true);
  calls->OnApplicationPause(false);
  EXPECT_FALSE(calls->isRunning);  // blocked: the resume leaves it held
  calls->ResumeTimer();
  EXPECT_FALSE(calls->isRunning);
}

TEST_F(OffersTest, ASecondManagerRemovesItselfAndWithoutAControllerNoCallRings) {
  Build();
  eng::GameObject& second = eng::GameObject::Create("SecondCalls");
  second.AddComponent<AutoCallManager>();
  const eng::Ref<eng::GameObject> secondRef(&second);  // taken while the object still lives
  // The second manager needs this frame to find the first one in place and be destroyed.
  Frame();
  EXPECT_EQ(AutoCallManager::Instance(), calls);
  EXPECT_FALSE(static_cast<bool>(secondRef));

  // Without a controller there is no mission to offer, so this counts as blocked and the countdown
  // is held, even for longer than its 30 s.
  calls->gameManager = nullptr;
  EXPECT_TRUE(calls->IsMissionBlocked());
  Seconds(40);
  EXPECT_FALSE(calls->waitingForPlayerChoice);
}

}  // namespace
}  // namespace missions_test
