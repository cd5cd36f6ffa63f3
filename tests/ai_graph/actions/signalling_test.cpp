// Signalling actions between driven characters: by id within a graph, by name across graphs,
// to named objects and to a team within a radius, with values sent as constants.
#include <gtest/gtest.h>

#include "ai_graph/actions/scene_flow.h"
#include "ai_graph/actions/signalling.h"
#include "ai_graph/nodes.h"
#include "tests/ai_graph/actions/action_fixture.h"

namespace Ostrim::AI {
namespace {

using test::ActionTest;

// Checks who receives the events that signalling actions send, and what those events carry. Most
// tests spawn listeners whose OnFeed hook copies incoming events into a vector owned by the test,
// call an action's Update with the sender's state, and then read the vectors. Logs are cleared
// after the first frames, so that only what the action sent is counted. The alarm test uses no
// log: it builds whole graphs and watches which node each receiver ends up on. Trigger ids belong
// to one graph, so events between graphs are matched by trigger name.
class Signalling : public ActionTest {
 protected:
  // A driven character holding forever, recording what it is fed.
  AIController& Listener(const eng::Vec3& p, int side, std::vector<EventDesc>& got, const char* name) {
    // Hold keeps the graph on its one node, so the character stays put while events come in.
    AIController& d = Drive(std::make_shared<Hold>(), p, 0, side, name);
    // The hook holds a reference to the caller's vector, which must therefore outlive any frame or
    // Update that can feed this character. Events fed before this line are not logged.
    d.State->OnFeed = [&got](const EventDesc& e) { got.push_back(e); };
    return d;
  }
  // Handed to each direct Update call. No Enter is called on these actions first.
  ActionState v;
};

TEST_F(Signalling, SendEventToReachesOnlyDrivenObjects) {
  std::vector<EventDesc> got, mine;
  AIController& me = Listener({0, 0, 0}, 0, mine, "Me");
  AIController& driven = Listener({3, 0, 0}, 0, got, "Other");
  Direct plain = Plain({-3, 0, 0});
  Frame();
  got.clear();
  // The driven object comes last, behind an undriven one and a null, so the action has to skip
  // those two rather than stop at them.
  auto storage = std::make_shared<ValueArray>(
      ValueArray{Value(&plain.actor->gameObject()), Value(static_cast<const eng::GameObject*>(nullptr)),
                 Value(&driven.gameObject())});
  SendEventTo send(AIEvent::Search);
  // The count is separate from the storage size, which lets the later cases reuse the same three
  // elements with counts of 2 and 40.
  send.Target = Value(storage, 3, ValueType::SceneObject);
  me.State->Values[77] = Value(3.0f);
  // A reference to variable 77 of the sender. The receiver has its own variables, so the action
  // must read the value on sending and pass on the plain 3.
  send.Value0 = Value::Variable(ValueType::Float, 77);
  EXPECT_EQ(send.Update(*me.State, 0, v).Type, AIResultType::Finish);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Type, AIEvent::Search);
  EXPECT_TRUE(got[0].Value0.IsConstant());
  EXPECT_FLOAT_EQ(got[0].Value0.Float(), 3.0f);
  me.State->Values[77] = Value(9.0f);  // later changes do not reach what was sent
  EXPECT_FLOAT_EQ(got[0].Value0.Float(), 3.0f);
  EXPECT_EQ(send.GetEvent(*me.Brain), AIEvent::Search);

  got.clear();
  send.Target = Value(storage, 2, ValueType::SceneObject);  // none and no driver only
  EXPECT_EQ(send.Update(*me.State, 0, v).Type, AIResultType::Failure);
  send.Target = Value(storage, 40, ValueType::SceneObject);  // a count past the storage
  // A count of 40 is held to the three stored elements, and the driven one among them is enough
  // for Finish.
  EXPECT_EQ(send.Update(*me.State, 0, v).Type, AIResultType::Finish);
  got.clear();
  // The driven character stands at this very position, but a position names no object, so nothing
  // is sent.
  send.Target = Value(eng::Vec3(3, 0, 0));
  EXPECT_EQ(send.Update(*me.State, 0, v).Type, AIResultType::Failure);
  EXPECT_TRUE(got.empty());
}

TEST_F(Signalling, SendEventInAreaByTeamRadiusAndSelf) {
  std::vector<EventDesc> self, friendNear, friendFar, enemy;
  AIController& me = Listener({0, 0, 0}, 0, self, "Me");
  Listener({4, 0, 0}, 0, friendNear, "Near");
  Listener({25, 0, 0}, 0, friendFar, "Far");
  Listener({0, 0, 5}, 1, enemy, "Enemy");
  // An undriven actor 2 away, on the sender's side and in range, which must not disturb the
  // sending.
  Direct plain = Plain({-2, 0, 0});
  Frame();
  self.clear(), friendNear.clear(), friendFar.clear(), enemy.clear();
  // Left at its defaults: it sends Investigate to the sender's own side, leaves the sender out,
  // and has a radius that takes in 4 but not 25.
  SendEventInArea area;
  EXPECT_EQ(area.Update(*me.State, 0, v).Type, AIResultType::Finish);
  EXPECT_EQ(friendNear.size(), 1u);
  EXPECT_EQ(friendNear[0].Type, AIEvent::Investigate);
  EXPECT_TRUE(self.empty());
  EXPECT_TRUE(friendFar.empty());
  EXPECT_TRUE(enemy.empty());
  area.IncludeSelf = Value(true);
  area.Update(*me.State, 0, v);
  EXPECT_EQ(self.size(), 1u);
  area.IncludeSelf = Value(false);
  area.Team = Value(ActorTeam::All);
  EXPECT_EQ(area.Update(*me.State, 0, v).Type, AIResultType::Finish);
  EXPECT_EQ(enemy.size(), 1u);
  // One event from each of the three calls so far, since this friend is in range and on the right
  // side each time.
  EXPECT_EQ(friendNear.size(), 3u);
  // The nearest other actor is 2 away, so a radius of 1 finds no one and the action fails.
  area.Radius = Value(1.0f);
  EXPECT_EQ(area.Update(*me.State, 0, v).Type, AIResultType::Failure);
}

TEST_F(Signalling, SetOffGoesByIdAtHomeAndByNameAbroad) {
  std::vector<EventDesc> mine, theirs;
  AIController& me = Listener({0, 0, 0}, 0, mine, "Me");
  AIController& other = Listener({3, 0, 0}, 0, theirs, "Other");
  Frame();
  theirs.clear();
  Brain& b = *me.Brain;
  const int32_t alarm = b.AddTrigger("Alarm");
  // The value must be declared before the action is built: the constructor takes the type of
  // Value0 from the trigger, and it is not updated here afterwards.
  b.GetTrigger(alarm)->AddValue("Where", ValueType::Vector3);
  SetOff home(b, alarm);
  EXPECT_EQ(home.Value0.Type, ValueType::Vector3);
  EXPECT_EQ(home.GetTrigger(b), b.GetTrigger(alarm));
  mine.clear();
  EXPECT_EQ(home.Update(*me.State, 0, v).Type, AIResultType::Finish);
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].Type, AIEvent::Trigger);
  EXPECT_EQ(mine[0].ID, alarm);

  SetOffFor abroad(b, alarm);
  abroad.Target = Value(&other.gameObject());
  EXPECT_EQ(abroad.Update(*me.State, 0, v).Type, AIResultType::Finish);
  ASSERT_EQ(theirs.size(), 1u);
  // Id 0 with a name makes the receiver look the trigger up by name. The sender's id could stand
  // for a different trigger in the other graph.
  EXPECT_EQ(theirs[0].ID, 0);
  EXPECT_EQ(theirs[0].Name, "Alarm");

  // A trigger the sender's graph lacks: nothing is sent.
  theirs.clear();
  SetOffFor unknown;
  unknown.Trigger.ID = 9999;
  // The target is the one that worked above, so the failure can only come from the trigger.
  unknown.Target = abroad.Target;
  EXPECT_EQ(unknown.Update(*me.State, 0, v).Type, AIResultType::Failure);
  SetOffInArea unknownArea;
  unknownArea.Trigger.ID = 9999;
  EXPECT_EQ(unknownArea.Update(*me.State, 0, v).Type, AIResultType::Failure);
  EXPECT_TRUE(theirs.empty());
  SetOffInArea area(b, alarm);
  EXPECT_EQ(area.Update(*me.State, 0, v).Type, AIResultType::Finish);
  ASSERT_EQ(theirs.size(), 1u);
  EXPECT_EQ(theirs[0].Name, "Alarm");
}

TEST_F(Signalling, AnAlarmSetOffInTheAreaMovesEveryGraphThatNamesIt) {
  // Each receiver waits on a node whose Custom trigger of its own "Alarm" leads to "Alerted".
  struct Receiver {
    AIController* driver;
    // Node ids belong to one graph, so each receiver keeps the id of its own target node.
    int32_t alerted;
  };
  // Builds a graph that enters at the waiting node and spawns a character to run it. Both nodes
  // are Hold actions, so only the custom trigger between them can move the layer on.
  auto receiver = [&](const char* name, const char* triggerName, int padding, const eng::Vec3& p) {
    auto b = std::make_shared<Brain>();
    b->AddLayer("Main");
    b->SetVisibleTargetIfNone = false;
    const int32_t wait = b->AddAction(0, 0, std::make_shared<Hold>());
    const int32_t alerted = b->AddAction(0, 0, std::make_shared<Hold>());
    b->GetNodeTrigger(b->Layers[0].Entry.Init)->Target = wait;
    for (int i = 0; i < padding; ++i) b->AddTrigger("Other");  // ids differ from the sender's
    const int32_t id = b->AddTrigger(triggerName);
    b->Connect(0, 0, wait, b->AddNodeCustomTrigger(triggerName, id), alerted);
    // The driver gets a bare pointer below. This shared copy keeps the graph alive after the
    // lambda returns.
    brains.push_back(b);
    // Spawning and the assignment of the graph share one batch, which closes at the end of the
    // block, before any frame is run.
    eng::BuildBatch batch;
    AIController* d = content::SpawnAIHumanoid(name, "", p, 0, 0).GetComponent<AIController>();
    d->Brain = b.get();
    return Receiver{d, alerted};
  };
  Receiver a = receiver("A", "Alarm", 3, {4, 0, 0});
  Receiver b = receiver("B", "Alarm", 7, {0, 0, 4});
  Receiver siren = receiver("S", "Siren", 0, {-4, 0, 0});
  auto sender = std::make_shared<Brain>();
  sender->AddLayer("Main");
  const int32_t alarm = sender->AddTrigger("Alarm");
  const int32_t send = sender->AddAction(0, 0, std::make_shared<SetOffInArea>(*sender, alarm));
  // The sending action is the entry node, so it goes off as soon as this graph runs. That is why
  // the sender is spawned last.
  sender->GetNodeTrigger(sender->Layers[0].Entry.Init)->Target = send;
  brains.push_back(sender);
  // Gives the receivers time to reach their waiting nodes. An alarm sent earlier could find them
  // not yet listening.
  Frames(3);
  auto current = [](const Receiver& r) { return r.driver->State->GetCurrentNode(0); };
  // Makes sure the receiver is not on the target node beforehand, or the check after the alarm
  // would prove nothing.
  ASSERT_NE(current(a), a.alerted);
  {
    eng::BuildBatch batch;
    AIController* me = content::SpawnAIHumanoid("Sender", "", {0, 0, 0}, 0, 0).GetComponent<AIController>();
    me->Brain = sender.get();
  }
  Frames(3);
  EXPECT_EQ(current(a), a.alerted);
  EXPECT_EQ(current(b), b.alerted);
  EXPECT_NE(current(siren), siren.alerted) << "a graph without a trigger of that name stays";
}

TEST_F(Signalling, SetOffInvestigateSendsThePositionAndSpreadNeedsATarget) {
  std::vector<EventDesc> mine;
  AIController& me = Listener({0, 0, 0}, 0, mine, "Me");
  eng::GameObject& spot = eng::GameObject::Create("Spot");
  spot.transform().SetPosition({6, 0, 2});
  Frame();
  mine.clear();
  SetOffInvestigate look;
  // An object is given where a position is wanted; the event has to carry the object's position,
  // (6, 0, 2).
  look.Position = Value(&spot);
  look.Update(*me.State, 0, v);
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].Type, AIEvent::Investigate);
  EXPECT_EQ(mine[0].Value0.Vector3(), eng::Vec3(6, 0, 2));
  EXPECT_TRUE(me.State->WasInvestigationTriggered);
  mine.clear();
  SpreadTargetToFriends spread;
  // This character has no target to pass on, so the action fails without feeding anything.
  EXPECT_EQ(spread.Update(*me.State, 0, v).Type, AIResultType::Failure);
  EXPECT_TRUE(mine.empty());
}

}  // namespace
}  // namespace Ostrim::AI
