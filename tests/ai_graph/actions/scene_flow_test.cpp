// Scene and flow-control actions: switching and copying objects, the sound at a point, waits,
// chance branches, restarts inside and outside super actions, and freezing the layers above.
#include <gtest/gtest.h>

#include "ai_graph/actions/scene_flow.h"
#include "ai_graph/brain.h"
#include "ai_graph/nodes.h"
#include "ai_graph/state.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "tests/ai_graph/graph_classes.h"
#include "tests/support/engine_test.h"

namespace Ostrim::AI {
namespace {

using namespace test;

// Actions are updated directly with a state that has no brain, which is enough for those that
// finish in one call. FlowGraph adds a brain for behaviour that depends on nodes following each
// other.
class SceneFlow : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterTestClasses();
  }
  void TearDown() override {
    // Draw is static and so outlives a test. Restoring it here works even after a failed
    // assertion, and later tests get real random numbers again.
    ChanceIf::Draw = &eng::Random::value;
    EngineTest::TearDown();
  }
  State s;
  ActionState v;
};

TEST_F(SceneFlow, ActivateWalksOnlyTheCountedElementsAndFailsOnNothing) {
  auto storage = std::make_shared<ValueArray>(8);
  std::vector<eng::GameObject*> objs;
  for (int i = 0; i < 8; ++i) {
    objs.push_back(&eng::GameObject::Create("o" + std::to_string(i)));
    objs.back()->SetActive(false);
    (*storage)[i] = Value(objs.back());
  }
  Activate act;
  // The array holds 8 elements but the list counts only 2, so objects from index 2 on must stay
  // inactive.
  act.Object = Value(storage, 2, ValueType::SceneObject);
  EXPECT_EQ(act.Update(s, 0, v).Type, AIResultType::Finish);
  EXPECT_TRUE(objs[0]->activeSelf());
  EXPECT_TRUE(objs[1]->activeSelf());
  EXPECT_FALSE(objs[2]->activeSelf());
  // One of the two missing: still done.
  (*storage)[0] = Value(static_cast<const eng::GameObject*>(nullptr));
  Deactivate off;
  off.Object = act.Object;
  EXPECT_EQ(off.Update(s, 0, v).Type, AIResultType::Finish);
  // The missing element is skipped and the walk goes on to the next one.
  EXPECT_FALSE(objs[1]->activeSelf());
  // A count past the storage's end stays within it.
  off.Object = Value(storage, 20, ValueType::SceneObject);
  EXPECT_EQ(off.Update(s, 0, v).Type, AIResultType::Finish);
  Deactivate empty;
  EXPECT_EQ(empty.Update(s, 0, v).Type, AIResultType::Failure);
  // A value that holds no objects fails just like an unset one. A list with some elements missing
  // still finishes.
  empty.Object = Value(3.0f);
  EXPECT_EQ(empty.Update(s, 0, v).Type, AIResultType::Failure);
}

TEST_F(SceneFlow, InstantiateAtPlacesTheCopyWithTheTemplatesRotation) {
  eng::GameObject& tpl = eng::GameObject::Create("Crate");
  tpl.transform().SetPositionAndRotation({1, 2, 3}, eng::Quat(eng::Vec3(0, 0.5f, 0)));
  eng::GameObject& spot = eng::GameObject::Create("Spot");
  spot.transform().SetPosition({10, 0, -4});
  InstantiateAt at;
  at.Object = Value(&tpl);
  // The position may be given as an object, whose place in the world is then used.
  at.Position = Value(&spot);
  const AIResult r = at.Update(s, 0, v);
  ASSERT_EQ(r.Type, AIResultType::Finish);
  // The copy is returned through Values, so the list has to exist and hold one element before it
  // is read.
  ASSERT_TRUE(r.Values && r.Values->size() == 1);
  eng::GameObject* copy = (*r.Values)[0].SceneObject();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &tpl);
  EXPECT_LT(glm::distance(copy->transform().position(), eng::Vec3(10, 0, -4)), 1e-4f);
  // A quaternion and its negative are the same rotation, so the absolute value of the dot product
  // is compared with 1.
  EXPECT_GT(std::abs(glm::dot(copy->transform().rotation(), tpl.transform().rotation())), 0.9999f);
  Instantiate in;
  EXPECT_EQ(in.Update(s, 0, v).Type, AIResultType::Failure);
  in.Object = Value(&tpl);
  // Without a position of its own the copy stays where the template is.
  const AIResult same = in.Update(s, 0, v);
  EXPECT_LT(glm::distance((*same.Values)[0].SceneObject()->transform().position(), eng::Vec3(1, 2, 3)), 1e-4f);
}

TEST_F(SceneFlow, PlayAudioAtLeavesATemporarySourceUntilTheClipEnds) {
  eng::AudioClip& clip = eng::AudioClip::Create("Alarm", 1.0f);
  PlayAudioAt play;
  EXPECT_EQ(play.Update(s, 0, v).Type, AIResultType::Finish);  // no clip: nothing, still done
  EXPECT_EQ(eng::AudioLog::Count("Alarm"), 0);
  play.Clip = Value(&clip);
  play.Position = Value(eng::Vec3(4, 0, 4));
  play.Volume = Value(0.5f);
  EXPECT_EQ(play.Update(s, 0, v).Type, AIResultType::Finish);
  EXPECT_EQ(eng::AudioLog::Count("Alarm"), 1);
  eng::GameObject* holder = eng::AudioLog::Entries().back().source.get();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->transform().position(), eng::Vec3(4, 0, 4));
  EXPECT_FLOAT_EQ(holder->GetComponent<eng::AudioSource>()->volume(), 0.5f);
  Seconds(1.2);
  // The clip lasts 1 second, so its object is gone after 1.2. The log entry's handle then reads as
  // null, while holder would dangle and must not be used any more.
  EXPECT_EQ(eng::AudioLog::Entries().back().source.get(), nullptr);
}

TEST_F(SceneFlow, LogAndChanceIfAtItsEdge) {
  Log log;
  log.Value = Value("Alarm raised");
  EXPECT_EQ(log.Update(s, 0, v).Type, AIResultType::Finish);
  EXPECT_TRUE(eng::Log::Contains("Alarm raised"));

  ChanceIf chance;
  // Fixed draws test the limit itself. The default fraction is 0.5 and a draw equal to it
  // succeeds, while 0.5001 fails.
  ChanceIf::Draw = [] { return 0.5f; };
  EXPECT_EQ(chance.Update(s, 0, v).Type, AIResultType::Success);
  ChanceIf::Draw = [] { return 0.5001f; };
  const AIResult no = chance.Update(s, 0, v);
  EXPECT_EQ(no.Type, AIResultType::Failure);
  EXPECT_TRUE(no.CanHold);
  // Comparing alone would let a draw of 0 pass a fraction of 0, so a zero chance has to fail
  // whatever is drawn.
  ChanceIf::Draw = [] { return 0.0f; };
  chance.Fraction = Value(0.0f);
  EXPECT_EQ(chance.Update(s, 0, v).Type, AIResultType::Failure);
  ChanceIf::Draw = [] { return 1.0f; };
  chance.Fraction = Value(1.0f);
  EXPECT_EQ(chance.Update(s, 0, v).Type, AIResultType::Success);
}

class FlowGraph : public SceneFlow {
 protected:
  void SetUp() override {
    SceneFlow::SetUp();
    b.AddLayer("Main");
  }
  int32_t Add(std::shared_ptr<BaseAction> a, int32_t parent = 0, int layer = 0) {
    return b.AddAction(layer, parent, std::move(a));
  }
  // The step holds unless a test changes its answer, so it stays current and its steps count the
  // updates it gets. The pointer handed out owns nothing: the brain keeps the node.
  int32_t Counter(TestStep** out, int32_t parent = 0, int layer = 0) {
    auto t = std::make_shared<TestStep>();
    t->answer = AIResult::Hold(0);
    *out = t.get();
    return b.AddAction(layer, parent, t);
  }
  // Nodes that answer Finish leave by this same success trigger.
  void Done(int32_t from, int32_t to) { b.GetNodeTrigger(b.GetAction(from)->SuccessTrigger)->Target = to; }
  void Start(int layer, int32_t first) { b.GetNodeTrigger(b.Layers[layer].Entry.Init)->Target = first; }
  // The state belongs to no object in the scene, so it is updated by hand, after the frame has
  // moved time on.
  void Tick() {
    Frame();
    s.Update();
  }
  Brain b;
};

TEST_F(FlowGraph, WaitFinishesTwoSecondsAfterEntryAndAgainOnReentry) {
  auto w = std::make_shared<Wait>();
  w->Duration = Value(2.0f);
  const int32_t wait = Add(w);
  TestStep* after = nullptr;
  const int32_t next = Counter(&after);
  Done(wait, next);
  Start(0, wait);
  s.Setup(&b, nullptr);
  Tick();
  ASSERT_EQ(s.GetCurrentNode(0), wait);
  // The first tick enters the node. The 2 seconds must then run out between 115 and 125 ticks
  // later, which leaves some room for rounding on both sides.
  for (int i = 0; i < 115; ++i) Tick();
  EXPECT_EQ(s.GetCurrentNode(0), wait);
  for (int i = 0; i < 10; ++i) Tick();
  EXPECT_EQ(s.GetCurrentNode(0), next);
  s.Go(0, wait);
  Tick();
  // Had the first start time been kept, the wait would be long over and the layer would have moved
  // on in this tick.
  EXPECT_EQ(s.GetCurrentNode(0), wait);
  EXPECT_TRUE(s.Layers[0].GetActionState(wait).Values.HasStarted);
}

TEST_F(FlowGraph, NextFrameFinishesInTheFollowingFrame) {
  const int32_t nf = Add(std::make_shared<NextFrame>());
  TestStep* after = nullptr;
  Done(nf, Counter(&after));
  Start(0, nf);
  s.Setup(&b, nullptr);
  Tick();
  EXPECT_EQ(s.GetCurrentNode(0), nf);
  Tick();
  EXPECT_NE(s.GetCurrentNode(0), nf);
  // The following node takes its first step in the same tick in which NextFrame finishes, so no
  // frame is lost between them.
  EXPECT_EQ(after->steps, 1);
}

TEST_F(FlowGraph, RestartNodeRestartsTheSuperActionOrTheLayer) {
  const int32_t sa = b.AddSuperAction(0, 0);
  TestStep* first = nullptr;
  const int32_t inner = Counter(&first, sa);
  // Success instead of the usual hold lets the chain run on to the restart within a single tick.
  first->answer = AIResult::Success();
  const int32_t restart = Add(std::make_shared<RestartNode>(), sa);
  // A super action has an entry of its own, which needs a target just as the layer's does.
  b.GetNodeTrigger(b.GetAction(sa)->Entry.Init)->Target = inner;
  Done(inner, restart);
  TestStep* top = nullptr;
  const int32_t before = Counter(&top);
  top->answer = AIResult::Success();
  Done(before, sa);
  Start(0, before);
  s.Setup(&b, nullptr);
  Tick();
  // Each pass enters the super action afresh; the node before it is not entered again.
  EXPECT_EQ(top->enters, 1);
  // Only a lower bound is checked, as the number of passes in one tick is not what matters here.
  EXPECT_GE(first->enters, 2);

  // At the top level the whole layer starts over from its entry.
  Brain flat;
  flat.AddLayer("Main");
  auto head = std::make_shared<TestStep>();
  head->answer = AIResult::Success();
  const int32_t h = flat.AddAction(0, 0, head);
  const int32_t r = flat.AddAction(0, 0, std::make_shared<RestartNode>());
  flat.GetNodeTrigger(flat.Layers[0].Entry.Init)->Target = h;
  flat.GetNodeTrigger(flat.GetAction(h)->SuccessTrigger)->Target = r;
  State st;
  st.Setup(&flat, nullptr);
  // Tick would update the fixture's state, so this separate one is advanced by hand.
  Frame();
  st.Update();
  EXPECT_GE(head->enters, 2);
}

TEST_F(FlowGraph, FreezingFromLayerTwoOfThreeStopsTheLowerLayersUntilUnfrozen) {
  b.AddLayer("Middle");
  b.AddLayer("Top");
  TestStep* low = nullptr;
  TestStep* mid = nullptr;
  Start(0, Counter(&low, 0, 0));
  Start(1, Counter(&mid, 0, 1));
  // Layer 2: freeze, wait one frame, then hold until unfrozen by hand below.
  const int32_t freeze = Add(std::make_shared<FreezeAboveLayers>(), 0, 2);
  // Holding keeps layer 2 busy while the freeze stays in force.
  const int32_t hold = Add(std::make_shared<Hold>(), 0, 2);
  // No trigger leads here; the test jumps to it with Go.
  const int32_t unfreeze = Add(std::make_shared<UnfreezeAboveLayers>(), 0, 2);
  Done(freeze, hold);
  Start(2, freeze);
  s.Setup(&b, nullptr);
  Tick();
  // The lower layers take no step even in the first tick, so the freeze already applies before
  // their turn. The layers above are the ones with smaller indices.
  EXPECT_EQ(low->steps, 0);
  EXPECT_EQ(mid->steps, 0);
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(low->steps + mid->steps, 0);
  s.Go(2, unfreeze);
  Tick();
  EXPECT_FALSE(s.Layers[2].IsFreezingAboveLayers);
  // Lifting the freeze clears one flag but leaves this one set, so a layer that has unfrozen can
  // be told from one that never set a value.
  EXPECT_TRUE(s.Layers[2].HasFreezeValue);
  Tick();
  EXPECT_GT(low->steps, 0);
  EXPECT_GT(mid->steps, 0);
}

}  // namespace
}  // namespace Ostrim::AI
