/*
 * Builds Brain graphs in memory, writes them to JSON, often edits that JSON, and reads it back to
 * check the graph or the error text. Loading is more than parsing: it rebuilds each node's
 * behaviour object from its stored class name and fits the result triggers to what that class
 * declares. Actions, triggers and variables draw their ids from one counter, so the tests hold on
 * to ids, which stay valid across a save and load, and look the objects up again. Test classes
 * have to be registered before a graph that names them is read, and the fixture does this for each
 * test.
 */
#include <gtest/gtest.h>

#include "ai_graph/brain.h"
#include "ai_graph/brain_storage.h"
#include "engine/core/log.h"
#include "tests/ai_graph/graph_classes.h"
#include "tests/support/engine_test.h"

namespace Ostrim::AI {
namespace {

using nlohmann::json;
using namespace test;

class BrainTest : public patrol::test::EngineTest {
 protected:
  // The engine is set up first, then the test classes are registered so that the reader can find
  // them by their stored names.
  void SetUp() override {
    EngineTest::SetUp();
    RegisterTestClasses();
  }
  // Stores and reads back; fails the test on refusal.
  std::shared_ptr<Brain> RoundTrip(Brain& b) {
    std::string error;
    auto loaded = ReadBrain(WriteBrain(b), "round.json", error);
    // The check does not stop the test, because the function returns a value and cannot use
    // ASSERT. A caller still has to test the result for null before using it.
    EXPECT_TRUE(loaded) << error;
    return loaded;
  }
};

TEST_F(BrainTest, NewAssetDefaultsAndFirstIds) {
  Brain b;
  EXPECT_TRUE(b.TriggerInvestigation && b.StopOnDeath && b.ContinueOnResurrection && b.SearchIfFindDeathWithNoTarget);
  EXPECT_EQ(b.CoverInvestigationTimer, 8);
  EXPECT_EQ(b.UncoveredInvestigationTimer, 1);
  EXPECT_EQ(b.CoverCheckRange, 2);
  EXPECT_EQ(b.SetCloseTargetThreshold, 8);
  EXPECT_EQ(b.TargetTooCloseThreshold, 4);
  EXPECT_EQ(b.CommunicationDistance, 20);
  EXPECT_EQ(b.CommunicateDelay, 1);
  EXPECT_EQ(b._id, 0);
  // AddLayer returns the index of the layer, not an id. The layer's entry does take an id, though:
  // its "Init" trigger is the first thing numbered in a new graph and gets 1.
  EXPECT_EQ(b.AddLayer("Main"), 0);
  EXPECT_EQ(b.Layers[0].Entry.Init, 1);
  EXPECT_EQ(b.GetNodeTrigger(1)->Name, "Init");
  // A repeated layer name is accepted and made unique with a numbered suffix, so the second "Main"
  // becomes "Main (1)" at index 1.
  EXPECT_EQ(b.AddLayer("Main"), 1);
  EXPECT_EQ(b.Layers[1].Name, "Main (1)");
  EXPECT_EQ(b.Layers[0].Any.EditorPosition, eng::Vec2(0, -200));
}

TEST_F(BrainTest, LookupsTextsAndEventSlots) {
  Brain b;
  b.AddLayer("L");
  // The first argument is the layer index and the second the parent action, where 0 means the top
  // level. The action added next sits inside this one.
  const int32_t s = b.AddSuperAction(0, 0);
  const int32_t a = b.AddAction(0, s, std::make_shared<TestAim>());
  const int32_t comment = b.AddComment(0, 0);
  EXPECT_EQ(b.GetRootActionId(a), s);
  // The climb stops at the node whose parent is the given id. From a up to 0 it stops at s, and
  // from a up to s it stops at a itself. Starting at the limit, as with s and s, gives 0.
  EXPECT_EQ(b.GetRootActionIdTill(a, 0), s);
  EXPECT_EQ(b.GetRootActionIdTill(s, s), 0);
  EXPECT_EQ(b.GetRootActionIdTill(a, s), a);
  EXPECT_EQ(b.GetRootActionId(0), 0);
  // Negative ids stand for built-in values with fixed names. One without a name is shown as its
  // digits without the sign, so -99 gives "99".
  EXPECT_EQ(b.GetText(-6), "Target");
  EXPECT_EQ(b.GetText(-99), "99");
  EXPECT_EQ(b.GetText(comment), "None");
  // Addresses are compared, not contents: GetEntry hands out the node's own entry, so edits
  // through it change the graph. Parent 0 leads to the layer's entry in the same way.
  EXPECT_EQ(&b.GetEntry(b.Layers[0], s), &b.GetAction(s)->Entry);
  EXPECT_EQ(&b.GetEntry(b.Layers[0], 0), &b.Layers[0].Entry);
  // The top level of a layer has no exit, so callers have to expect null for id 0.
  EXPECT_EQ(b.GetExit(0), nullptr);
  std::string name;
  ValueType type;
  // Slots count from 0, and GetInfo answers false for a slot the event doesn't have. The name and
  // type are used only after it has answered true.
  EXPECT_FALSE(Brain::GetInfo(AIEvent::Dead, 1, name, type));
  EXPECT_TRUE(Brain::GetInfo(AIEvent::SelfSpawned, 0, name, type));
  EXPECT_EQ(name, "Object");
  EXPECT_TRUE(Brain::GetInfo(AIEvent::HearFriendTarget, 2, name, type));
  EXPECT_EQ(name, "Is Visible");
  EXPECT_EQ(type, ValueType::Boolean);
  // Event triggers get their slot variables first, with smaller ids.
  const int32_t hit = b.AddNodeTrigger("Hit", AIEvent::GetHit);
  // The size is asserted because the next lines index the third slot directly.
  ASSERT_EQ(b.GetNodeTrigger(hit)->Values.size(), 3u);
  EXPECT_LT(b.GetNodeTrigger(hit)->Values[2], hit);
  EXPECT_EQ(b.GetVariable(b.GetNodeTrigger(hit)->Values[2])->Name, "Attacker");
}

// The fix-up over stored graphs: each row stores a node of `cls` whose success trigger
// carries `stored` parameter names, and expects the names after loading.
TEST_F(BrainTest, ResultTriggerFixUp) {
  // One stored graph and what loading makes of it. A null success or failure name means that the
  // node must end without that trigger.
  struct Row {
    const char* what;
    const char* cls;
    std::vector<std::string> stored;
    const char* success;  // expected success name; nullptr: none
    std::vector<std::string> expected;
    const char* failure;
  };
  const std::vector<Row> rows = {
      {"renames and adds", "Ostrim.AI.TestDetect", {"a", "b"}, "Found", {"All", "Closest", "Average Position"}, "None"},
      {"trims", "Ostrim.AI.TestDetect", {"a", "b", "c", "d"}, "Found", {"All", "Closest", "Average Position"}, "None"},
      {"removes an undeclared trigger", "Ostrim.AI.TestAim", {"x"}, nullptr, {}, nullptr},
      {"missing class is a super action", "Ostrim.AI.Gone", {"x", "y"}, "Done", {}, "Failure"},
      {"no class", "", {}, "Done", {}, "Failure"},
  };
  // As an example, the "trims" row stores a, b, c and d on a trigger named "Old". TestDetect
  // declares three parameters, so the first three are renamed in place and the fourth is dropped.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Brain b;
    b.AddLayer("L");
    const int32_t trigger = b.AddNodeTrigger("Old");
    for (const auto& n : row.stored) b.GetNodeTrigger(trigger)->AddValue(b, n, ValueType::Float);
    const int32_t id = b.generateId();
    // The node is put straight into the table instead of through AddAction, which would create
    // result triggers fitting its class and leave nothing for the load to repair.
    ActionNode& node = b.Actions[id];
    node.SuccessTrigger = trigger;
    b.Layers[0].AddAction(id);
    json doc = WriteBrain(b);
    // The class name is changed in the JSON, so the mismatch between class and triggers first
    // meets the reader.
    doc["Actions"]["values"][0]["_type"] = row.cls;
    std::string error;
    auto loaded = ReadBrain(doc, "fixup.json", error);
    ASSERT_TRUE(loaded) << error;
    const ActionNode* a = loaded->GetAction(id);
    const NodeTrigger* s = loaded->GetNodeTrigger(a->SuccessTrigger);
    if (!row.success) {
      EXPECT_EQ(a->SuccessTrigger, 0);
      EXPECT_EQ(loaded->GetNodeTrigger(trigger), nullptr);
      // Removing a trigger also has to remove the variables it carried. Every id given out so far
      // is tried, starting at 1 because 0 means none.
      for (int32_t v = 1; v <= b._id; ++v)
        if (auto* var = loaded->GetVariable(v)) { EXPECT_NE(var->Class, VariableClass::Parameter); }
    } else {
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->Name, row.success);
      std::vector<std::string> names;
      for (int32_t v : s->Values) names.push_back(loaded->GetVariable(v)->Name);
      EXPECT_EQ(names, row.expected);
    }
    // No failure trigger was stored in any row, so one that is found here was created while
    // loading.
    const NodeTrigger* f = loaded->GetNodeTrigger(a->FailureTrigger);
    if (row.failure) {
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->Name, row.failure);
    } else {
      EXPECT_EQ(a->FailureTrigger, 0);
    }
    // Idempotent: a second run changes nothing.
    const json once = WriteBrain(*loaded);
    // Repeating the fix-up on a graph already in order must leave the written JSON identical.
    // Otherwise each load and save would keep changing the file.
    loaded->OnAfterDeserialize();
    EXPECT_EQ(WriteBrain(*loaded), once);
  }
  // Kinds follow the class: the renamed "Closest" becomes a scene object.
  Brain b;
  b.AddLayer("L");
  // AddAction creates the class's result triggers at once, so these kinds can be checked without a
  // save and load.
  const int32_t id = b.AddAction(0, 0, std::make_shared<TestDetect>());
  const NodeTrigger* s = b.GetNodeTrigger(b.GetAction(id)->SuccessTrigger);
  EXPECT_EQ(b.GetVariable(s->Values[1])->Value.Type, ValueType::SceneObject);
  EXPECT_EQ(b.GetVariable(s->Values[2])->Value.Type, ValueType::Vector3);
}

// Parameter restore across class changes: each row edits the stored parameter arrays.
TEST_F(BrainTest, ParameterRestore) {
  // Every parameter gets a value different from its constructor default, so each check can tell a
  // restored value from one that was left alone.
  Brain b;
  b.AddLayer("L");
  auto p = std::make_shared<TestParams>();
  p->Speed = Value(3.0f);
  p->Where = Value(eng::Vec3(4, 5, 6));
  p->List = std::make_shared<ValueArray>(ValueArray{Value(1.0f), Value(2.0f)});
  p->Other = std::make_shared<ValueArray>(ValueArray{Value(9.0f)});
  p->Var.ID = 12;
  p->Trig.ID = 13;
  p->Event = AIEvent::GetHit;
  p->NotStored = 99;
  const int32_t id = b.AddAction(0, 0, p);
  const json stored = WriteBrain(b);
  json& node = const_cast<json&>(stored)["Actions"]["values"][0];
  // Only the last Value-array field is stored.
  EXPECT_EQ(node["_serializedValueArray"].size(), 1u);

  // The edit is given the stored JSON of the one action, and the check is given the parameters
  // that were rebuilt from it.
  struct Row {
    const char* what;
    std::function<void(json&)> edit;
    std::function<void(const TestParams&)> check;
  };
  const std::vector<Row> rows = {
      {"unchanged", [](json&) {},
       [](const TestParams& r) {
         EXPECT_EQ(r.Speed.Float(), 3);
         EXPECT_EQ(r.Where.Vector3(), eng::Vec3(4, 5, 6));
         EXPECT_EQ(r.Var.ID, 12);
         EXPECT_EQ(r.Trig.ID, 13);
         EXPECT_EQ(r.Event, AIEvent::GetHit);
         EXPECT_EQ(r.NotStored, 7);  // other types take the constructor's value
         // Both array fields hold the one stored array.
         ASSERT_TRUE(r.List && r.Other);
         EXPECT_EQ(r.List, r.Other);
         EXPECT_EQ((*r.List)[0].Float(), 9);
       }},
      {"renamed field keeps its default", [](json& n) { n["_fieldNames"][0] = "Velocity"; },
       [](const TestParams& r) {
         // The stored 3 now sits under the name "Velocity", which the class doesn't have, so Speed
         // keeps the constructor's 1. The other fields are matched by their own names and are
         // unaffected.
         EXPECT_EQ(r.Speed.Float(), 1);
         EXPECT_EQ(r.Where.Vector3(), eng::Vec3(4, 5, 6));
       }},
      {"new field (absent from the stored names) keeps its default",
       [](json& n) {
         // A field's name and its slots share one index across these arrays. Slot 1 is therefore
         // removed from each of them; dropping only the name would make all later fields read
         // their neighbour's slot.
         n["_fieldNames"].erase(1);
         for (const char* k : {"_serializedValues", "_serializedVariableReferences", "_serializedTriggerReferences",
                               "_serializedEvents"})
           n[k].erase(1);
       },
       [](const TestParams& r) {
         EXPECT_EQ(r.Where.Vector3(), eng::Vec3(1, 2, 3));
         EXPECT_EQ(r.Speed.Float(), 3);
         EXPECT_EQ(r.Var.ID, 12);  // later fields still matched by name
       }},
      {"retyped field reads its new type's slot",
       [](json& n) {
         // After the swap Speed points at slot 4, where only a variable reference was stored, and
         // Var points at slot 0, which holds only a value. Each reads its own kind of array there
         // and finds the empty entry.
         std::swap(n["_fieldNames"][0], n["_fieldNames"][4]);  // Speed stored where Var was
       },
       [](const TestParams& r) {
         EXPECT_EQ(r.Speed.Type, ValueType::Unknown);  // the Value slot there is zero
         EXPECT_EQ(r.Var.ID, 0);
       }},
      {"no field names: all defaults", [](json& n) { n["_fieldNames"] = nullptr; },
       [](const TestParams& r) {
         EXPECT_EQ(r.Speed.Float(), 1);
         EXPECT_EQ(r.Var.ID, 0);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row edits its own copy, so one row's damage cannot leak into the next.
    json doc = stored;
    row.edit(doc["Actions"]["values"][0]);
    std::string error;
    auto loaded = ReadBrain(doc, "params.json", error);
    ASSERT_TRUE(loaded) << error;
    auto* r = dynamic_cast<TestParams*>(loaded->GetAction(id)->Attachment());
    ASSERT_NE(r, nullptr);
    row.check(*r);
  }

  // An unknown class loads without attachment, warns, and keeps its storage as loaded.
  json doc = stored;
  doc["Actions"]["values"][0]["_type"] = "Ostrim.AI.Removed";
  eng::Log::ClearCapture();
  std::string error;
  auto loaded = ReadBrain(doc, "params.json", error);
  ASSERT_TRUE(loaded) << error;
  ActionNode* a = loaded->GetAction(id);
  EXPECT_EQ(a->Attachment(), nullptr);
  // The class name outlives the missing attachment, so the node still tells which class it was
  // stored with.
  EXPECT_EQ(a->_type, "Ostrim.AI.Removed");
  // A later save drops four storage fields and keeps the other three.
  const json again = WriteBrain(*loaded)["Actions"]["values"][0];
  EXPECT_TRUE(again["_fieldNames"].is_null());
  EXPECT_TRUE(again["_serializedValues"].is_null());
  EXPECT_TRUE(again["_serializedVariableReferences"].is_null());
  EXPECT_EQ(again["_serializedTriggerReferences"].size(), 8u);
  // The index is the field's position in the class: slot 6 is Event, still holding the value set
  // at the start.
  EXPECT_EQ(again["_serializedEvents"][6], static_cast<int>(AIEvent::GetHit));
}

TEST_F(BrainTest, EveryRegisteredClassSurvivesSaveAndLoad) {
  Brain b;
  b.AddLayer("L");
  std::vector<std::pair<int32_t, const ClassInfo*>> made;
  // The list comes from the registry itself, so a newly registered class is covered without
  // touching this test.
  for (const ClassInfo* info : ClassRegistry::All()) {
    auto obj = info->Make();
    int32_t id = 0;
    // Each kind lives in its own table and has its own add method, so the object is cast to the
    // matching base first. A registered Kind that didn't fit the class would hand over null.
    if (info->Kind == BehaviourKind::Action) id = b.AddAction(0, 0, std::dynamic_pointer_cast<BaseAction>(obj));
    else if (info->Kind == BehaviourKind::Expression)
      id = b.AddExpression(0, 0, std::dynamic_pointer_cast<BaseExpression>(obj));
    else id = b.AddExtension(0, 0, std::dynamic_pointer_cast<BaseExtension>(obj));
    made.emplace_back(id, info);
  }
  const json first = WriteBrain(b);
  auto loaded = RoundTrip(b);
  ASSERT_TRUE(loaded);
  for (auto [id, info] : made) {
    // The kind is not kept with the id, so the three tables are tried in turn. An id is in just
    // one of them, because they share the counter.
    const LayerNode* n = loaded->GetAction(id);
    if (!n) n = loaded->GetExpression(id);
    if (!n) n = loaded->GetExtension(id);
    ASSERT_NE(n, nullptr) << info->Name;
    ASSERT_NE(n->Attachment(), nullptr) << info->Name;
    // Comparing the registry entry shows that the object is of the exact class it was saved as,
    // not merely some class with the same base.
    EXPECT_EQ(ClassRegistry::Of(*n->Attachment()), info);
  }
  // Unchanged load and save writes the same lists in the same order.
  EXPECT_EQ(WriteBrain(*loaded), first);
}

TEST_F(BrainTest, ReaderRefusesMalformedFilesWithOneLine) {
  Brain b;
  b.AddLayer("L");
  // The super action is stored first and its child second, so the paths below mean the super
  // action by values[0] and the child by values[1].
  const int32_t s = b.AddSuperAction(0, 0);
  b.AddAction(0, s, std::make_shared<TestDetect>());
  const json good = WriteBrain(b);
  // The path is where the error must point: the reader's message has to begin with the file name
  // and then this path.
  struct Row {
    const char* what;
    std::function<void(json&)> edit;
    const char* path;
  };
  const std::vector<Row> rows = {
      {"wrong type", [](json& d) { d["StopOnDeath"] = "yes"; }, "$.StopOnDeath"},
      {"map without values", [](json& d) { d["Actions"].erase("values"); }, "$.Actions"},
      {"values shorter than keys", [](json& d) { d["Actions"]["values"].erase(1); }, "$.Actions"},
      {"repeated key", [](json& d) { d["Actions"]["keys"][1] = d["Actions"]["keys"][0]; }, "$.Actions"},
      {"dangling parent", [](json& d) { d["Actions"]["values"][1]["Parent"] = 500; }, "$.Actions.values[1].Parent"},
      {"looping parent", [s](json& d) { d["Actions"]["values"][0]["Parent"] = s; }, "$.Actions.values[0].Parent"},
      {"enumeration out of range", [](json& d) { d["NodeTriggers"]["values"][0]["Type"] = 9; },
       "$.NodeTriggers.values[0].Type"},
      {"bad object", [](json& d) { d["Actions"]["values"][0]["TimeLimit"]["Object"] = {{"file", "x"}}; },
       "$.Actions.values[0].TimeLimit.Object"},
      {"nested past 8",
       [](json& d) {
         json v = {{"Type", 1}};
         // Each turn wraps the value in one more array. Nine turns around the inner number pass
         // the limit of 8, while the seven turns further down stay within it and load.
         for (int i = 0; i < 9; ++i) v = {{"Type", 7}, {"Array", json::array({v})}};
         d["Actions"]["values"][0]["TimeLimit"] = v;
       },
       "$.Actions.values[0].TimeLimit"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    json doc = good;
    row.edit(doc);
    std::string error;
    EXPECT_EQ(ReadBrain(doc, "bad.json", error), nullptr);
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // Searching backwards from position 0 can only match at the start, so this tests that the
    // message begins with the expected text.
    EXPECT_EQ(error.rfind(std::string("bad.json: ") + row.path, 0), 0u) << error;
  }
  // Nesting up to the limit loads, and an Array count is clamped to its elements.
  json doc = good;
  json v = {{"Type", 1}};
  // The first Vector component of an array value carries its count. Here it claims 50 while one
  // element is present, so the loaded Count is 1.
  for (int i = 0; i < 7; ++i) v = {{"Type", 7}, {"Vector", {50, 0, 0}}, {"Array", json::array({v})}};
  doc["Actions"]["values"][0]["TimeLimit"] = v;
  std::string error;
  auto loaded = ReadBrain(doc, "deep.json", error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(loaded->GetAction(s)->TimeLimit.Count(), 1);
}

TEST_F(BrainTest, FuzzedFilesLoadOrRefuseWithoutCrashing) {
  Brain b;
  b.AddLayer("L");
  const int32_t s = b.AddSuperAction(0, 0);
  b.AddAction(0, s, std::make_shared<TestDetect>());
  b.AddAction(0, s, std::make_shared<TestParams>());
  b.AddNodeTrigger("Hit", AIEvent::GetHit);
  const std::string text = WriteBrain(b).dump();
  // A fixed seed makes all 400 damaged texts the same on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  // The unsigned arithmetic wraps at 32 bits by definition, which the generator relies on.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  int loaded = 0, refused = 0;
  for (int i = 0; i < 400; ++i) {
    std::string t = text;
    if (i % 2 == 0) {
      // The remainder is below the old size, so at least one character is always cut, and the text
      // may become empty.
      t.resize(next() % t.size());  // truncated
    } else {
      // The string holds 21 characters, most of them JSON punctuation and digits, so many changed
      // texts still parse and reach the checks behind the parser. The 21 has to follow the
      // string's length.
      for (int k = 0; k < 3; ++k) t[next() % t.size()] = "0123456789[]{}\",:-ntf"[next() % 21];  // mutated
    }
    std::string error;
    auto brain = ReadBrainText(t, "fuzz.json", error);
    if (brain) {
      ++loaded;
      WriteBrain(*brain);  // a loaded graph is whole enough to store again
    } else {
      ++refused;
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(error.find('\n'), std::string::npos);
    }
  }
  // Both outcomes must occur. If every text were refused, storing a damaged but loadable graph
  // would never be tried.
  EXPECT_GT(refused, 0);
  EXPECT_GT(loaded, 0);
}

TEST_F(BrainTest, ObjectsResolveByKindAndScenePath) {
  auto& root = eng::GameObject::Create("Yard");
  auto& post = eng::GameObject::Create("Post");
  // The parent link gives the object its scene path "Yard/Post", which is what gets stored in
  // place of the pointer.
  post.transform().SetParent(&root.transform());
  Brain b;
  const int32_t v = b.AddVariable(ValueType::SceneObject, "Where", VariableClass::Listed);
  b.GetVariable(v)->Value = Value(&post);
  json doc = WriteBrain(b);
  EXPECT_EQ(doc["Variables"]["values"][0]["Value"]["Object"]["scene"], "Yard/Post");
  std::string error;
  auto loaded = ReadBrain(doc, "objects.json", error);
  ASSERT_TRUE(loaded) << error;
  // The path is looked up in the scene during loading, so the object has to exist before the brain
  // is read. The result is the very same object.
  EXPECT_EQ(loaded->GetVariable(v)->Value.SceneObject(), &post);
  // A name that resolves to nothing loads as none.
  doc["Variables"]["values"][0]["Value"]["Object"] = {{"scene", "Yard/Gone"}};
  loaded = ReadBrain(doc, "objects.json", error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(loaded->GetVariable(v)->Value.SceneObject(), nullptr);
}

TEST_F(BrainTest, EditingRemovesEveryReference) {
  Brain b;
  b.AddLayer("L");
  const int32_t s = b.AddSuperAction(0, 0);
  const int32_t a = b.AddAction(0, s, std::make_shared<TestDetect>());
  const int32_t expr = b.AddExpression(0, s, std::make_shared<TestConst>());
  const int32_t go = b.AddNodeTrigger("Go");
  // This hangs the trigger on the layer's entry and points it at the super action, giving the
  // removal below an incoming reference to clear.
  b.Connect(0, 0, State::EntryID, go, s);
  EXPECT_TRUE(b.IsActionPlaced(a));
  // Removing the super action takes the action and the expression inside it along. The trigger
  // that led to it stays, with its target set back to 0.
  b.RemoveAction(s);
  EXPECT_EQ(b.GetAction(a), nullptr);
  EXPECT_EQ(b.GetExpression(expr), nullptr);
  EXPECT_EQ(b.GetNodeTrigger(go)->Target, 0);
  EXPECT_TRUE(b.Layers[0].Actions.empty());
  // An unplaced action and the triggers nothing holds are collected; the entry still holds "Go".
  const int32_t loose = b.AddAction(-1, 0, std::make_shared<TestStep>());
  // The trigger's id is read now because the action that holds it is gone after the collection.
  const int32_t done = b.GetAction(loose)->SuccessTrigger;
  EXPECT_TRUE(b.CollectGarbage());
  EXPECT_EQ(b.GetAction(loose), nullptr);
  EXPECT_EQ(b.GetNodeTrigger(done), nullptr);
  EXPECT_NE(b.GetNodeTrigger(go), nullptr);
  // The return value tells whether anything was removed, so a second pass over a clean graph gives
  // false.
  EXPECT_FALSE(b.CollectGarbage());
}

}  // namespace
}  // namespace Ostrim::AI
