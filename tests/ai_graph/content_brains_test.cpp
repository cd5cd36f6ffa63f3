// The shipped brains and the AIGraphTest scene.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ai_graph/ai_controller.h"
#include "ai_graph/brain_storage.h"
#include "app/autoplay.h"
#include "characters/player/character_inventory.h"
#include "characters/weapons/weapons.h"
#include "content/ai/ai_content.h"
#include "content/characters/humanoid_content.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "characters/actors/actor.h"
#include "characters/actors/waypoints.h"
#include "characters/health/character_health.h"
#include "content/registry.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "tests/support/engine_test.h"
#include "tests/support/script_play.h"

namespace Ostrim::AI {
namespace {

// The shipped content is registered before each test, so brains and characters can be loaded and
// spawned by name.
class ContentBrains : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterAll();
  }
  // Gives the name of the action current in the first layer, or an empty string when there is
  // none, so that comparing it with an expected name fails instead of crashing.
  static std::string NodeOf(const AIController& d) {
    const ActionNode* a = d.State->Brain()->GetAction(d.State->GetCurrentNode(0));
    return a ? a->Name : "";
  }
};

TEST_F(ContentBrains, BothBrainsLoadWithTheirSuperActions) {
  // The names are compared as ordered lists, so moving a super action or a layer within a brain
  // fails the test too.
  struct Row {
    const char* brain;
    std::vector<std::string> supers;
    std::vector<std::string> layers;
  };
  for (const Row& row : {Row{"Gunman", {"Patrol", "Engage", "Investigate", "Search", "Alerted"}, {"Main", "Alarm"}},
                         Row{"Officer", {"Patrol", "Engage", "Investigate", "Search"}, {"Main"}}}) {
    SCOPED_TRACE(row.brain);
    auto* b = eng::Resources::Load<Brain>(row.brain);
    ASSERT_NE(b, nullptr);
    std::vector<std::string> layers;
    for (const Layer& l : b->Layers) layers.push_back(l.Name);
    EXPECT_EQ(layers, row.layers);
    std::vector<std::string> names;
    int inner = 0;
    for (int32_t id : b->Layers[0].Actions) {
      const ActionNode* a = b->GetAction(id);
      // The layer lists nested actions beside top-level ones, and a parent of 0 marks the top
      // level. Only those are compared with the expected names.
      if (a->Parent != 0) {
        // The actions inside the super actions, every one of a class the program has.
        EXPECT_NE(a->Action(), nullptr) << a->Name;
        ++inner;
        continue;
      }
      names.push_back(a->Name);
      // A super action only groups others and has no behaviour object of its own.
      EXPECT_EQ(a->Action(), nullptr);
      EXPECT_EQ(b->GetNodeTrigger(a->SuccessTrigger)->Name, "Done");  // from the fix-up
      EXPECT_EQ(b->GetNodeTrigger(a->FailureTrigger)->Name, "Failure");
    }
    EXPECT_EQ(names, row.supers);
    EXPECT_GE(inner, 3);
    // Stored again and read back, the graph is the same.
    std::string error;
    // The graphs are compared through their written JSON, which covers everything that is stored,
    // including the order of the lists.
    auto again = ReadBrain(WriteBrain(*b), row.brain, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(WriteBrain(*again), WriteBrain(*b));
  }
}

TEST_F(ContentBrains, AGunmanOnHisRoundTakesTheAlarmToAnArmedSearchWhereItCameFrom) {
  // The actor layers are defined before anything is spawned into the scene.
  content::DefineActorLayers();
  // The box is 1 high and centred at -0.5, so its top lies at height 0, exactly where the gunman
  // is placed.
  content::BuildStaticBox("Ground", {0, -0.5f, 0}, {60, 1, 60});
  AIController* d = content::SpawnAIHumanoid("Gunman", "Gunman", {0, 0, 0}, 1, 0).GetComponent<AIController>();
  // Two points six units apart give the patrol a route to walk. They are added right after
  // spawning, before the first frame runs.
  d->gameObject().AddComponent<Waypoints>().Points = {{{0, 0, 0}, false, 0}, {{0, 0, 6}, false, 0}};
  Seconds(0.5);
  ASSERT_EQ(NodeOf(*d), "FollowWaypoints");
  EventDesc alarm;
  alarm.Name = "Alarm";  // by name, as a friend's graph sends it
  alarm.Value0 = Value(eng::Vec3(5, 0, -5));
  d->State->Feed(alarm, false);
  Seconds(1.0);
  const ActionNode* a = d->State->Brain()->GetAction(d->State->GetCurrentNode(0));
  ASSERT_NE(a, nullptr);
  // The current node is an action inside a super action, so the state of the gunman is read from
  // its parent.
  EXPECT_EQ(d->State->Brain()->GetAction(a->Parent)->Name, "Alerted");
  WeaponDescription w = d->GetComponent<Actor>()->Weapon();
  ASSERT_NE(w.Gun(), nullptr);
  EXPECT_EQ(w.Gun()->Type, WeaponType::Rifle);
  const Brain& b = *d->State->Brain();
  bool raised = false;
  // Ids belong to the stored graph and may change when it is edited, so the variable is looked up
  // by name. Its value comes from this gunman's state, not from the shared brain.
  for (int32_t id : b.Variables.Order())
    if (b.GetVariable(id)->Name == "AlarmRaised") raised = d->State->GetValue(id).Bool();
  EXPECT_TRUE(raised) << "the second layer heard it too, so this one never raises it again";
  // The alarm's position reached the variable the search starts from.
  int taken = 0;
  // Every custom trigger that carries values is checked, and the first value has to be the
  // position sent with the alarm. A custom event added to this brain for another purpose would
  // fail here.
  for (const NodeTrigger* t : b.AllNodeTriggers()) {
    if (t->Type != NodeTriggerType::Custom || t->Values.empty()) continue;
    EXPECT_EQ(d->State->GetValue(t->Values[0]).Vector3(), eng::Vec3(5, 0, -5));
    ++taken;
  }
  // Without this count the test would pass even if the loop had found no trigger to check.
  EXPECT_GT(taken, 0);
}

// The run of the scene with its script: squads patrol, see each other and fight it out.
class AIGraphTestRun : public ContentBrains {
 protected:
  // The scene's script uses action kinds of its own, which have to be registered before the script
  // is played.
  void SetUp() override {
    ContentBrains::SetUp();
    for (const auto& [kind, handler] : content::AIGraphAutoplayActions()) patrol::Autoplay::RegisterAction(kind, handler);
  }
  static std::vector<AIController*> Side(int side) {
    std::vector<AIController*> out;
    for (AIController* d : AIController::All())
      if (d->GetComponent<Actor>()->Side == side) out.push_back(d);
    return out;
  }
  // Gives the super action around the current action. The result is empty when nothing is current
  // or when the action has no parent action.
  static std::string SuperOf(const AIController& d) {
    const Brain* b = d.State->Brain();
    const ActionNode* a = b->GetAction(d.State->GetCurrentNode(0));
    const ActionNode* super = a ? b->GetAction(a->Parent) : nullptr;
    return super ? super->Name : "";
  }
  // Shots are summed over all guns carried, so those fired from a gun that has since been put away
  // still count.
  static int Shots(const AIController& d) {
    int shots = 0;
    for (WeaponDescription w : d.GetComponent<CharacterInventory>()->Weapons)
      if (BaseGun* g = w.Gun()) shots += g->ShotsFired();
    return shots;
  }
};

TEST_F(AIGraphTestRun, GunmenRaiseTheAlarmOnceAndFireFromCoverOfficersFireBackAndOneFalls) {
  // These states come and go while the script plays, so each is remembered once seen and judged
  // after the run.
  bool engaged = false, rifles = false, burstInCover = false;
  std::set<std::string> reloaded;
  const std::string failure = patrol::test::PlayScript("ai_graph_test.json", "AIGraphTest", 11.0, [&] {
    // Until all five characters exist there is nothing to judge. With an empty list the loops
    // below would leave both flags true and report success too early.
    if (AIController::All().size() < 5) return;
    bool all = true, armed = true;
    // All five have to be engaged in the same call. Characters that engage one after another, with
    // no overlap, do not count.
    for (AIController* d : AIController::All()) all = all && SuperOf(*d) == "Engage";
    for (AIController* g : Side(1)) {
      WeaponDescription w = g->GetComponent<Actor>()->Weapon();
      armed = armed && w.Gun() && w.Gun()->Type == WeaponType::Rifle;
      // The three conditions are tested on one gunman at one moment: in the burst action, in
      // cover, and with at least one shot fired so far.
      if (NodeOf(*g) == "BurstFire" && g->GetComponent<Actor>()->GetCover() && Shots(*g) > 0) burstInCover = true;
      if (g->GetComponent<Actor>()->IsReloading()) reloaded.insert(g->gameObject().name());
    }
    engaged = engaged || all;
    rifles = rifles || armed;
  });
  ASSERT_EQ(failure, "");
  EXPECT_TRUE(engaged) << "both squads engage";
  EXPECT_TRUE(rifles) << "every gunman holds his rifle";
  EXPECT_TRUE(burstInCover);
  // The alarm went up once, however many gunmen saw the officers; every gunman heard it.
  EXPECT_EQ(eng::AudioLog::Count(content::kAlarmClip), 1);
  EXPECT_EQ(eng::Log::Count("[AI] Alarm! Gunmen under attack"), 1);
  const Brain* gunman = eng::Resources::Load<Brain>("Gunman");
  // Every gunman runs the same brain, so one id found in the asset serves to read the variable in
  // each gunman's own state. 0 means that it was not found.
  int32_t raised = 0;
  for (int32_t id : gunman->Variables.Order())
    if (gunman->GetVariable(id)->Name == "AlarmRaised") raised = id;
  ASSERT_GT(raised, 0);
  for (AIController* g : Side(1)) EXPECT_TRUE(g->State->GetValue(raised).Bool()) << g->gameObject().name();
  // Both sides shot, and it told.
  int gunmenShots = 0, officerShots = 0;
  float gunmenHealth = 0, officerHealth = 0, officerMax = 0;
  for (AIController* g : Side(1)) gunmenShots += Shots(*g), gunmenHealth += g->GetComponent<CharacterHealth>()->Health;
  for (AIController* o : Side(0)) {
    officerShots += Shots(*o);
    officerHealth += o->GetComponent<CharacterHealth>()->Health;
    officerMax += o->GetComponent<CharacterHealth>()->MaxHealth;
  }
  EXPECT_GT(gunmenShots, 8);
  EXPECT_GT(officerShots, 0);
  EXPECT_LT(officerHealth, officerMax);
  EXPECT_LT(gunmenHealth, 300.0f) << "the script's hit at least";

  // The fight goes on to the officers' end: one falls and his partner hears of it; the
  // gunmen reload between bursts, then search and walk their rounds again.
  std::map<std::string, int> searched;
  // The handlers are attached after the script has played, so a search that ended before this
  // point is not counted.
  for (AIController* d : Side(1)) {
    // The name is copied into the handler because this variable ends with each turn of the loop,
    // while the map is shared by reference and lives as long as the test body.
    const std::string who = d->gameObject().name();
    d->State->OnResult = [&searched, who](const ActionNode& source, const NodeTrigger& t) {
      if (source.Name == "Search") ++searched[who];
    };
  }
  bool friendDead = false;
  // The event is watched on both officers because it isn't known beforehand which one falls. The
  // one left standing is the one that is told.
  for (AIController* o : Side(0))
    o->State->OnFeed = [&friendDead](const EventDesc& e) { friendDead = friendDead || e.Type == AIEvent::FriendDead; };
  // 750 frames of a thirtieth of a second make 25 seconds, enough for the fight to end, the search
  // to run and the patrol to start again.
  for (int i = 0; i < 30 * 25; ++i) {
    Frame(1.0f / 30.0f);
    for (AIController* g : Side(1))
      if (g->GetComponent<Actor>()->IsReloading()) reloaded.insert(g->gameObject().name());
  }
  EXPECT_TRUE(friendDead);
  int dead = 0;
  for (AIController* o : Side(0)) dead += o->GetComponent<Actor>()->IsAlive() ? 0 : 1;
  EXPECT_GE(dead, 1);
  EXPECT_FALSE(reloaded.empty());
  for (AIController* g : Side(1)) {
    SCOPED_TRACE(g->gameObject().name());
    // Reading a missing name from the map gives 0, so a gunman who never finished a search fails
    // here, just as one who searched twice does.
    EXPECT_EQ(searched[g->gameObject().name()], 1);
    EXPECT_EQ(NodeOf(*g), "FollowWaypoints") << "back on its round";
  }
  EXPECT_EQ(eng::AudioLog::Count(content::kAlarmClip), 1) << "the alarm never went again";
}

}  // namespace
}  // namespace Ostrim::AI
