// The driver and the interpreter's sensing with real characters.
#include <gtest/gtest.h>

#include "ai_graph/ai_controller.h"
#include "characters/actors/actor.h"
#include "characters/actors/alerts.h"
#include "characters/weapons/weapons.h"
#include "characters/health/character_health.h"
#include "characters/motor/character_motor.h"
#include "content/ai/ai_content.h"
#include "content/characters/humanoid_content.h"
#include "tests/ai_graph/graph_classes.h"
#include "tests/support/engine_test.h"

namespace Ostrim::AI {
namespace {

using namespace test;

class Driver : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterTestClasses();
    content::DefineActorLayers();
    content::BuildStaticBox("Ground", {0, -0.5f, 0}, {60, 1, 60});
    brain = MakeBrain();
  }
  // One layer: the entry leads to an idle super action, which a "Lost" event leaves.
  std::shared_ptr<Brain> MakeBrain() {
    auto b = std::make_shared<Brain>();
    b->AddLayer("Main");
    idle = b->AddSuperAction(0, 0);
    b->GetNodeTrigger(b->Layers[0].Entry.Init)->Target = idle;
    return b;
  }
  AIController& Spawn(const char* name, const eng::Vec3& p, int side, float yaw, Brain* b = nullptr) {
    AIController* d = nullptr;
    {
      eng::BuildBatch batch;  // wakes with its brain set
      d = content::SpawnAIHumanoid(name, "", p, side, yaw).GetComponent<AIController>();
      d->Brain = b ? b : brain.get();
    }
    Record(*d);
    return *d;
  }
  void Record(AIController& d) {
    const std::string who = d.gameObject().name();
    d.State->OnFeed = [this, who](const EventDesc& e) {
      if (e.Type == AIEvent::NewTargetPosition) return;
      std::string line = who + " " + AIEventName(e.Type);
      if (auto* o = e.Value0.SceneObject()) line += " " + o->name();
      log.push_back(line);
    };
  }
  int Count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }
  static void Kill(AIController& d) { d.GetComponent<CharacterHealth>()->Deal(1000); }
  // Dies without the death noise, so that only the driver's own report tells the others.
  static void KillSilently(AIController& d) {
    d.GetComponent<CharacterMotor>()->AlertRanges.Death = 0;
    Kill(d);
  }

  std::shared_ptr<Brain> brain;
  int32_t idle = 0;
  std::vector<std::string> log;
};

TEST_F(Driver, SameFrameSpawnsReachEveryDriverOnce) {
  AIController& a = Spawn("A", {0, 0, 0}, 0, 0);
  AIController& c = Spawn("C", {2, 0, 0}, 0, 0);
  Frame();
  EXPECT_EQ(Count("A Spawned A"), 1);
  EXPECT_EQ(Count("A Spawned C"), 1);
  EXPECT_EQ(Count("C Spawned A"), 1);
  EXPECT_EQ(Count("C Spawned C"), 1);
  EXPECT_EQ(Count("A SelfSpawned"), 1);
  EXPECT_EQ(Count("A FriendSpawned C"), 1);
  EXPECT_EQ(AIController::Get(&a.gameObject()), &a);
  a.SetEnabled(false);
  EXPECT_EQ(AIController::Get(&a.gameObject()), nullptr);
  a.SetEnabled(true);
  Frames(3);
  EXPECT_EQ(std::count(AIController::All().begin(), AIController::All().end(), &a), 1);
  EXPECT_EQ(Count("C Spawned A"), 1);  // no second spawn
  (void)c;
}

TEST_F(Driver, HitMakesTheAttackerTheTarget) {
  brain->SetVisibleTargetIfNone = false;  // only the hit chooses the target
  AIController& target = Spawn("T", {0, 0, 0}, 0, 0);
  AIController& enemy = Spawn("E", {0, 0, 6}, 1, 180);
  Frame();
  Hit hit;
  hit.Position = {0, 1.2f, 0};
  hit.Normal = {0, 0, 1};
  hit.Attacker = &enemy.gameObject();
  EventDesc got;
  target.State->OnFeed = [&](const EventDesc& e) {
    if (e.Type == AIEvent::GetHit) got = e;
  };
  target.gameObject().SendMessage("OnHit", hit);
  EXPECT_EQ(got.Type, AIEvent::GetHit);
  EXPECT_EQ(got.Value0.Vector3(), hit.Position);
  EXPECT_EQ(got.Value1.Vector3(), hit.Normal);
  EXPECT_EQ(got.Value2.SceneObject(), &enemy.gameObject());
  EXPECT_EQ(target.State->Target.get(), &enemy.gameObject());
  EXPECT_EQ(target.Threat(), enemy.GetComponent<Actor>());
  // A hit without attacker makes a character without target search the hit position.
  AIController& lone = Spawn("L", {20, 0, 20}, 0, 0);
  Frame();
  lone.OnHit(Hit{});
  EXPECT_TRUE(lone.State->WasSearchTriggered);
}

TEST_F(Driver, RealGunfireReachesTheDriverOfTheCharacterHit) {
  brain->SetVisibleTargetIfNone = false;
  AIController& target = Spawn("T", {0, 0, 6}, 0, 0);  // facing away from the shooter
  AIController& shooter = Spawn("S", {0, 0, 0}, 1, 0);
  Frame();
  auto* motor = shooter.GetComponent<CharacterMotor>();
  ASSERT_FALSE(motor->Weapons.empty());
  auto* gun = motor->Weapons.at(0).RightItem->GetComponent<Gun>();
  ASSERT_NE(gun, nullptr);
  gun->SetCharacter(motor);
  gun->Error = 0;
  gun->Damage = 5;
  gun->transform().SetPosition({0, 1.2f, 0.5f});
  ASSERT_TRUE(gun->TryFire({0, 1.2f, 6}, false, 0));
  EXPECT_EQ(Count("T GetHit"), 1) << "the bullet's hit reaches the driver by name";
  ASSERT_NE(target.State->Target.get(), nullptr);
  EXPECT_EQ(target.State->Target->name(), "S") << "the attacker of another side is the target";
}

TEST_F(Driver, AnEnemyNoiseInRangeIsHeardAndOneBeyondIsNot) {
  brain->SetVisibleTargetIfNone = false;
  AIController& near = Spawn("N", {0, 0, 0}, 0, 0);
  AIController& far = Spawn("F", {40, 0, 0}, 0, 0);
  AIController& enemy = Spawn("E", {0, 0, -8}, 1, 0);
  Frame();
  auto* actor = enemy.GetComponent<Actor>();
  Alerts::Broadcast({0, 1, -8}, 15, AlertType::GunFire, true, actor, false);
  EXPECT_EQ(Count("N HearEnemySound"), 1);
  EXPECT_EQ(Count("F HearEnemySound"), 0);
  EXPECT_EQ(near.State->Target.get(), &enemy.gameObject()) << "an unseen enemy heard becomes the target";
  EXPECT_EQ(far.State->Target.get(), nullptr);
  // A friend's noise is no enemy sound.
  Alerts::Broadcast({40, 1, 2}, 15, AlertType::GunFire, true, near.GetComponent<Actor>(), false);
  EXPECT_EQ(Count("F HearEnemySound"), 0);
}

TEST_F(Driver, AStruckWallNearbyIsNeverTakenForAVeryCloseTarget) {
  AIController& me = Spawn("N", {0, 0, 0}, 0, 0);
  AIController& far = Spawn("E", {0, 0, 14}, 1, 0);
  eng::GameObject& wall = content::BuildStaticBox("Wall", {2, 1, 2}, {1, 2, 0.3f});
  Frames(3);
  ASSERT_EQ(me.State->Target.get(), &far.gameObject());
  ASSERT_TRUE(me.State->IsTargetVisible);
  // The far enemy's bullet strikes the wall 3 m away: the noise comes from the wall.
  Alerts::Broadcast({2, 1, 1.8f}, 10, AlertType::Hit, true, &wall, far.GetComponent<Actor>(), true);
  EXPECT_EQ(me.State->Target.get(), &far.gameObject());
  // An enemy firing from close by does take over.
  AIController& close = Spawn("C", {-3, 0, 2}, 1, 0);
  Frame();
  Alerts::Broadcast({-3, 1, 2}, 10, AlertType::GunFire, true, close.GetComponent<Actor>(), true);
  EXPECT_EQ(me.State->Target.get(), &close.gameObject());
}

TEST_F(Driver, AHeardDeathIsDeliveredOutOfSightAndAHitNeverMakesItsVictimATarget) {
  brain->SetVisibleTargetIfNone = false;
  AIController& watcher = Spawn("W", {0, 0, 0}, 0, 180);  // facing away from both
  AIController& victim = Spawn("V", {0, 0, 8}, 0, 180);
  AIController& enemy = Spawn("E", {0, 0, 30}, 1, 180);
  Frames(2);
  log.clear();
  // The victim's hurt noise comes from the victim, caused by the enemy: no friend is targeted.
  Hit hit;
  hit.Attacker = &enemy.gameObject();
  hit.Damage = 1000;
  DeliverHit(victim.gameObject(), hit);
  EXPECT_EQ(Count("W Dead V"), 1) << "the death noise is heard at once";
  EXPECT_TRUE(watcher.State->DeathCheck().empty());
  EXPECT_NE(watcher.State->Target.get(), &victim.gameObject());
  EXPECT_NE(victim.State->Target.get(), &victim.gameObject());
}

TEST_F(Driver, DeathOfTheTargetInSightGivesEventsInOrder) {
  AIController& watcher = Spawn("W", {0, 0, 0}, 0, 0);
  AIController& enemy = Spawn("E", {0, 0, 8}, 1, 180);
  AIController& mate = Spawn("M", {3, 0, 8}, 1, 180);
  Frames(2);
  ASSERT_EQ(watcher.State->Target.get(), &enemy.gameObject());  // the nearer one
  log.clear();
  KillSilently(enemy);
  const std::vector<std::string> expected = {"W Dead E", "W TargetDead", "W NoTarget", "W EnemyDead E"};
  std::vector<std::string> w;
  for (auto& l : log)
    if (l[0] == 'W') w.push_back(l);
  ASSERT_GE(w.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(w.begin(), w.begin() + 4), expected);
  EXPECT_EQ(Count("E SelfDead"), 1);  // its own state sees its own body
  EXPECT_EQ(Count("M FriendDead E"), 1);
  // StopOnDeath: the dead state consumes nothing and its alive time reads 0.
  Frames(5);
  EXPECT_EQ(enemy.State->TimeAlive(), 0);
  enemy.State->Feed(AIEvent::Search, Value(eng::Vec3(0)), false);
  Frames(2);
  const auto& waiting = enemy.State->Layers[0].CurrentEvents;
  EXPECT_TRUE(std::any_of(waiting.begin(), waiting.end(), [](const EventDesc& e) { return e.Type == AIEvent::Search; }));
  (void)mate;
}

TEST_F(Driver, RevivalRestartsLayersAndKeepsWaitingEvents) {
  brain->ContinueOnResurrection = false;
  auto step = std::make_shared<TestStep>();
  const int32_t inner = brain->AddAction(0, idle, step);
  brain->GetNodeTrigger(brain->GetAction(idle)->Entry.Init)->Target = inner;
  AIController& d = Spawn("D", {0, 0, 0}, 0, 0);
  Frames(2);
  EXPECT_EQ(d.State->GetCurrentNode(0), inner);
  Kill(d);
  Frames(2);
  d.State->Feed(AIEvent::Search, Value(eng::Vec3(1, 0, 1)), false);
  d.GetComponent<CharacterHealth>()->Heal(50);
  const int exits = step->exits;
  Frame();
  EXPECT_EQ(step->exits, exits + 1);  // the node was escaped
  EXPECT_EQ(d.State->GetCurrentNode(0), inner);  // and the layer started again from its entry
  EXPECT_EQ(step->enters, 2);
}

TEST_F(Driver, DeathOutOfSightWaitsUntilTheBodyIsSeen) {
  AIController& watcher = Spawn("W", {0, 0, 0}, 0, 180);  // facing away from the victim
  AIController& victim = Spawn("V", {0, 0, 10}, 0, 180);
  Frames(2);
  log.clear();
  KillSilently(victim);
  EXPECT_EQ(Count("W Dead V"), 0);
  ASSERT_EQ(watcher.State->DeathCheck().size(), 1u);
  victim.transform().SetPosition({0, 0, -10});  // the body is carried into sight
  Seconds(1.0);
  EXPECT_EQ(Count("W Dead V"), 1);
  EXPECT_EQ(Count("W FriendDead V"), 1);
  EXPECT_TRUE(watcher.State->DeathCheck().empty());
}

TEST_F(Driver, DeathSeenLowButNotAtBodyHeightKeepsWaiting) {
  AIController& watcher = Spawn("W", {0, 0, 0}, 0, 0);
  AIController& victim = Spawn("V", {0, 0, 10}, 0, 180);
  // A beam just above the line to the body's point at 1.0 and across the line at 1.25.
  const eng::Vec3 top = watcher.GetComponent<Actor>()->StandingTopPosition();
  // The lines fall from the watcher's eyes towards the body; the beam spans z 8.5 to 9.5.
  const float low = 1.0f + (top.y - 1.0f) * 0.15f, high = 1.25f + (top.y - 1.25f) * 0.05f;
  ASSERT_LT(low + 0.03f, high);
  auto& beam = content::BuildStaticBox("Beam", {0, low + 0.03f + 0.6f, 9}, {4, 1.2f, 1});
  Frames(2);
  ASSERT_TRUE(watcher.State->isVisible(&victim.gameObject(), 1.0f));
  ASSERT_FALSE(watcher.State->isVisible(&victim.gameObject(), 1.25f));
  log.clear();
  KillSilently(victim);
  Seconds(2.0);  // several checks see it at 1.0, and each holds the death back again
  EXPECT_EQ(Count("W Dead V"), 0);
  EXPECT_EQ(watcher.State->DeathCheck().size(), 1u);
  eng::Destroy(beam);
  Seconds(1.0);
  EXPECT_EQ(Count("W Dead V"), 1);
  EXPECT_TRUE(watcher.State->DeathCheck().empty());
}

TEST_F(Driver, TargetBookkeeping) {
  brain->UncoveredInvestigationTimer = 1;
  AIController& d = Spawn("D", {0, 0, 0}, 0, 0);
  AIController& far = Spawn("Far", {0, 0, 15}, 1, 180);
  AIController& near = Spawn("Near", {4, 0, 9}, 1, 180);
  Frames(3);
  EXPECT_EQ(d.State->Target.get(), &near.gameObject());
  EXPECT_TRUE(d.State->IsTargetVisible);
  EXPECT_EQ(Count("D NewTarget"), 1);
  // Behind the character, 3 m away: out of sight and too close, then investigated after 1 s.
  brain->SetVeryCloseTargets = false;
  near.transform().SetPosition({0, 0, -3});
  Seconds(0.5);
  EXPECT_FALSE(d.State->IsTargetVisible);
  EXPECT_EQ(Count("D TargetInvisible"), 1);
  EXPECT_EQ(Count("D TargetTooClose"), 1);
  EXPECT_EQ(Count("D Investigate"), 0);
  Seconds(1.0);
  EXPECT_EQ(Count("D Investigate"), 1);
  Seconds(2.0);
  EXPECT_EQ(Count("D Investigate"), 1);
  EXPECT_EQ(Count("D TargetTooClose"), 1);
  // SetTarget with the current target feeds no second NewTarget.
  d.State->SetTarget(&near.gameObject());
  EXPECT_EQ(Count("D NewTarget"), 1);
  // A target destroyed while in sight is seen no more, and its last position stays known.
  d.State->SetTarget(&far.gameObject());
  Frames(2);
  ASSERT_TRUE(d.State->IsTargetVisible);
  eng::Destroy(far.gameObject());
  Frames(2);
  EXPECT_FALSE(d.State->Target);
  EXPECT_FALSE(d.State->IsTargetVisible);
}

TEST_F(Driver, BrainSwitchKeepsListedNodesAndNoneStops) {
  AIController& d = Spawn("D", {0, 0, 0}, 0, 0);
  Frames(2);
  EXPECT_EQ(d.State->GetCurrentNode(0), idle);
  // Same layer count, node listed: kept without entering again.
  auto same = std::make_shared<Brain>(*brain);
  d.Brain = same.get();
  Frame();
  EXPECT_EQ(d.State->Brain(), same.get());
  EXPECT_EQ(d.State->GetCurrentNode(0), idle);
  // A different layer count starts every layer from its entry.
  auto two = std::make_shared<Brain>(*brain);
  two->AddLayer("Second");
  d.Brain = two.get();
  Frame();
  EXPECT_EQ(d.State->Layers.size(), 2u);
  // None: the state idles and ignores events.
  d.Brain = nullptr;
  Frame();
  EXPECT_EQ(d.State->Brain(), nullptr);
  const float alive = d.State->TimeAlive();
  d.State->Feed(AIEvent::Search, false);
  Frames(3);
  EXPECT_EQ(d.State->TimeAlive(), alive);
  EXPECT_FALSE(d.State->WasSearchTriggered);
}

}  // namespace
}  // namespace Ostrim::AI
