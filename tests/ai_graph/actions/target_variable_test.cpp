// Target, sight and variable actions on the interpreter state.
#include <gtest/gtest.h>

#include "ai_graph/actions/target_variable.h"
#include "tests/ai_graph/actions/action_fixture.h"

namespace Ostrim::AI {
namespace {

using test::ActionTest;

// Runs actions that change variables, the target and the sight settings, then reads the
// interpreter state they leave. Variable actions name an entry of Values by id and rewrite it in
// Update, with id 0 meaning no variable. An array value is a count and an element type over shared
// storage, so the tests check the count, the contents and the storage pointer apart from each
// other. Target actions run on a real actor's state. Sight settings need a driven character,
// because they are put back from one frame to the next.
class TargetVariable : public ActionTest {
 protected:
  // A bare state with no actor behind it, which is enough for the variable actions.
  State s;
  ActionState v;
  // Reads as many elements as the count says, not as many as the storage holds, so spare slots
  // stay out of the result. The count must not exceed the storage.
  static std::vector<float> Floats(const Value& arr) {
    std::vector<float> out;
    for (int i = 0; i < arr.Count(); ++i) out.push_back((*arr.Array)[i].Float());
    return out;
  }
  // The length must be at least the number of floats, as the writes are not checked. Slots beyond
  // them stay empty and serve as spare room.
  static Value FloatArray(std::vector<float> fs, int length) {
    auto storage = std::make_shared<ValueArray>(length);
    for (size_t i = 0; i < fs.size(); ++i) (*storage)[i] = Value(fs[i]);
    return Value(storage, static_cast<int>(fs.size()), ValueType::Float);
  }
};

TEST_F(TargetVariable, AddToGrowsByOneSlotOrWritesInPlace) {
  // No run-time value: a one-element array.
  AddTo add(7);
  add.Value = Value(4.0f);
  EXPECT_EQ(add.Update(s, 0, v).Type, AIResultType::Finish);
  EXPECT_EQ(s.Values[7].Type, ValueType::Array);
  EXPECT_EQ(Floats(s.Values[7]), std::vector<float>{4.0f});
  EXPECT_EQ(s.Values[7].SubType, ValueType::Float);

  // A Float 2 held: count 3, two empty elements before the new one.
  s.Values[8] = Value(2.0f);
  AddTo add8(8);
  add8.Value = Value("x");
  // The number 2 is read as a count, so the new element goes to index 2 and the array ends up with
  // three.
  add8.Update(s, 0, v);
  ASSERT_EQ(s.Values[8].Count(), 3);
  EXPECT_EQ((*s.Values[8].Array)[0].Type, ValueType::Unknown);
  EXPECT_EQ((*s.Values[8].Array)[2].Text, "x");
  // The element type follows the value just added, whatever was held before.
  EXPECT_EQ(s.Values[8].SubType, ValueType::Text);

  // Count 2 in storage of 4: in place, shared with other holders.
  const Value held = FloatArray({1, 2}, 4);
  s.Values[9] = held;
  AddTo add9(9);
  add9.Value = Value(3.0f);
  add9.Update(s, 0, v);
  // The same storage is written at index 2, so the new element is also in what held points to,
  // although the count of held remains 2.
  EXPECT_EQ(s.Values[9].Array, held.Array);
  EXPECT_EQ(s.Values[9].Array->size(), 4u);
  EXPECT_EQ(Floats(s.Values[9]), (std::vector<float>{1, 2, 3}));

  // Full storage: one slot more, the old elements copied.
  s.Values[10] = FloatArray({1, 2}, 2);
  AddTo add10(10);
  add10.Value = Value(5.0f);
  add10.Update(s, 0, v);
  // Growth is by exactly one slot, from 2 to 3, so the next addition has to grow the storage
  // again.
  EXPECT_EQ(s.Values[10].Array->size(), 3u);
  EXPECT_EQ(Floats(s.Values[10]), (std::vector<float>{1, 2, 5}));

  // A negative count reads as empty; a count past the storage grows it rather than writing past it.
  s.Values[11] = Value(-1.0f);
  AddTo add11(11);
  add11.Value = Value(6.0f);
  add11.Update(s, 0, v);
  EXPECT_EQ(Floats(s.Values[11]), std::vector<float>{6.0f});
  s.Values[12] = Value(std::make_shared<ValueArray>(1), 3, ValueType::Float);
  AddTo add12(12);
  add12.Value = Value(6.0f);
  // With a count of 3 over one slot, the new element belongs at index 3, so the storage grows to
  // 4.
  add12.Update(s, 0, v);
  ASSERT_EQ(s.Values[12].Count(), 4);
  EXPECT_EQ(s.Values[12].Array->size(), 4u);
  EXPECT_FLOAT_EQ((*s.Values[12].Array)[3].Float(), 6.0f);

  AddTo none;  // id 0
  EXPECT_EQ(none.Update(s, 0, v).Type, AIResultType::Finish);
  // Looked up with count, since operator[] would create the very entry whose absence is being
  // checked.
  EXPECT_EQ(s.Values.count(0), 0u);
}

TEST_F(TargetVariable, RemoveFromDropsEveryTolerantlyEqualElementInPlace) {
  const Value held = FloatArray({5, 3, 5.0005f, 7}, 4);
  s.Values[3] = held;
  RemoveFrom rm(3);
  rm.Value = Value(5.0f);
  // 5.0005 is within the tolerance of 5, so both go. 3 and 7 move down to slots 0 and 1, the count
  // drops from 4 to 2, and the storage stays the same.
  EXPECT_EQ(rm.Update(s, 0, v).Type, AIResultType::Finish);
  EXPECT_EQ(Floats(s.Values[3]), (std::vector<float>{3, 7}));
  EXPECT_EQ(s.Values[3].Array, held.Array);
  EXPECT_EQ(s.Values[3].SubType, ValueType::Float);
  rm.Value = Value(42.0f);
  // No element equals 42, so the count is unchanged.
  rm.Update(s, 0, v);
  EXPECT_EQ(s.Values[3].Count(), 2);
  // A count past the storage's end stays within it.
  s.Values[4] = Value(FloatArray({5, 1}, 2).Array, 9, ValueType::Float);
  RemoveFrom rm4(4);
  rm4.Value = Value(5.0f);
  // The count of 9 is cut to the two stored elements. Removing the 5 then leaves a count of 1.
  rm4.Update(s, 0, v);
  EXPECT_EQ(Floats(s.Values[4]), std::vector<float>{1});
  // Nothing to remove from: unchanged.
  s.Values[5] = Value(2.0f);
  RemoveFrom rm5(5);
  rm5.Update(s, 0, v);
  EXPECT_EQ(s.Values[5].Type, ValueType::Float);
  RemoveFrom rm6(6);
  // Removing from a variable that does not exist must not create it.
  rm6.Update(s, 0, v);
  EXPECT_EQ(s.Values.count(6), 0u);

  SetValue set;  // id 0: nothing
  set.Value = Value(1.0f);
  EXPECT_EQ(set.Update(s, 0, v).Type, AIResultType::Finish);
  EXPECT_EQ(s.Values.count(0), 0u);
  SetValue set2(2);
  set2.Value = Value("as it comes");
  set2.Update(s, 0, v);
  EXPECT_EQ(s.Values[2].Text, "as it comes");
}

TEST_F(TargetVariable, TargetActions) {
  Direct me = Plain({0, 0, 0});
  Direct other = Plain({0, 0, 10}, 0, 1);
  State& st = *me.state;
  std::vector<AIEvent> fed;
  st.OnFeed = [&](const EventDesc& e) { fed.push_back(e.Type); };
  SetTargetAt at;
  at.Object = Value(&other.actor->gameObject());
  at.Position = Value(eng::Vec3(3, 0, 3));
  // The explicit position wins: the object stands at (0, 0, 10), yet the target position becomes
  // (3, 0, 3).
  at.Update(st, 0, v);
  EXPECT_EQ(st.Target.get(), &other.actor->gameObject());
  EXPECT_EQ(st.TargetPosition, eng::Vec3(3, 0, 3));
  // Kept for comparison, because moving the target position must leave visibility as it was,
  // whichever way it stood.
  const bool visible = st.IsTargetVisible;
  // Drops whatever setting the target fed, so the list shows only what the position change causes.
  fed.clear();
  SetTargetPosition pos;
  pos.Position = Value(eng::Vec3(8, 0, 3));
  pos.Update(st, 0, v);
  EXPECT_EQ(st.TargetPosition, eng::Vec3(8, 0, 3));
  EXPECT_TRUE(fed.empty());
  EXPECT_EQ(st.IsTargetVisible, visible);
  SetTarget drop;  // empty: drops the target
  drop.Update(st, 0, v);
  EXPECT_EQ(st.Target.get(), nullptr);
  SetTarget set;
  set.Object = Value(&other.actor->gameObject());
  set.Update(st, 0, v);
  EXPECT_EQ(st.Target.get(), &other.actor->gameObject());
  UnsetTarget unset;
  unset.Update(st, 0, v);
  EXPECT_EQ(st.Target.get(), nullptr);
}

TEST_F(TargetVariable, SightSettingsLastForTheFrameInWhichTheyAreSet) {
  auto fov = std::make_shared<SetFieldOfView>();
  fov->Value = Value(360.0f);
  AIController& d = Drive(fov, {0, 0, 0});
  Frame();
  ASSERT_EQ(d.State->GetCurrentNode(0), node);
  EXPECT_FLOAT_EQ(d.State->FieldOfView, 360.0f);
  // The action does not run a second time, so the field of view returns to the controller's own
  // setting. A longer effect would need the action to run in each frame.
  Frame();
  EXPECT_FLOAT_EQ(d.State->FieldOfView, d.FieldOfView);
  SetViewDistance dist;
  // No distance is given, so the action's default of 90 is applied.
  dist.Update(*d.State, 0, v);
  EXPECT_FLOAT_EQ(d.State->ViewDistance, 90.0f);
}

}  // namespace
}  // namespace Ostrim::AI
