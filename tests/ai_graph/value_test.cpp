/*
 * Pins down the behaviour of the AI graph's Value: how constructors fill it, how it is read,
 * written, compared, copied and turned into text. A Value is a kind tag, an id and a payload;
 * numbers, flags, enum values and an array's element count share Vector.x, so many checks look
 * there. An id of 0 marks a constant, while variables and built-ins carry only an id. The
 * comparison tests set the strict IsEqual against the tolerant Equals, and the array tests keep
 * the element count apart from the size of the shared storage.
 */
#include "ai_graph/value.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "ai_graph/brain.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "tests/support/engine_test.h"

namespace Ostrim::AI {
namespace {


// Sets only the shared number slot and leaves the kind as default-constructed, so the integer
// readers are tested on the raw number without a matching kind.
Value WithX(float x) {
  Value v;
  v.Vector.x = x;
  return v;
}

using ValueTest = patrol::test::EngineTest;

TEST_F(ValueTest, ConstructorsSetKindAndPayloadAndLeaveTheRestEmpty) {
  auto& go = eng::GameObject::Create("crate");
  auto& clip = eng::AudioClip::Create("shot", 1.0f);
  auto elements = std::make_shared<ValueArray>(3);

  // The expected vector holds the whole numeric payload. Enums appear as their number in x, such
  // as 5 for BackwardLeft, and an array puts its count there: the storage below has 3 elements,
  // but the value made with count 2 expects x = 2.
  struct Case {
    Value v;
    ValueType type;
    eng::Vec3 vector;
  };
  const Case cases[] = {
      {Value(eng::Vec3(1, 2, 3)), ValueType::Vector3, {1, 2, 3}},
      {Value(eng::Vec3(4, 0, 0), ValueType::Float), ValueType::Float, {4, 0, 0}},
      {Value(eng::Vec2(1, 2)), ValueType::Vector2, {1, 2, 0}},
      {Value(2.5f), ValueType::Float, {2.5f, 0, 0}},
      {Value(true), ValueType::Boolean, {1, 0, 0}},
      {Value(false), ValueType::Boolean, {0, 0, 0}},
      {Value("hello"), ValueType::Text, {0, 0, 0}},
      {Value(&go), ValueType::SceneObject, {0, 0, 0}},
      {Value(&clip), ValueType::AudioClip, {0, 0, 0}},
      {Value(elements, 2, ValueType::Float), ValueType::Array, {2, 0, 0}},
      {Value(Direction::BackwardLeft), ValueType::RelativeDirection, {5, 0, 0}},
      {Value(CharacterSpeed::Sprint), ValueType::Speed, {2, 0, 0}},
      {Value(CharacterFacing::Right), ValueType::Facing, {4, 0, 0}},
      {Value(ActorTeam::Enemy), ValueType::Team, {2, 0, 0}},
      {Value(WeaponType::Machete), ValueType::Weapon, {5, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    EXPECT_EQ(c.v.Type, c.type);
    EXPECT_EQ(c.v.ID, 0);
    EXPECT_TRUE(c.v.IsConstant());
    EXPECT_EQ(c.v.Vector, c.vector);
    // The element kind is kept for arrays alone; every other constructor must leave it Unknown.
    EXPECT_EQ(c.v.SubType, c.type == ValueType::Array ? ValueType::Float : ValueType::Unknown);
    EXPECT_EQ(c.v.Array != nullptr, c.type == ValueType::Array);
    EXPECT_EQ(c.v.Object.get() != nullptr, c.type == ValueType::SceneObject || c.type == ValueType::AudioClip);
  }
  EXPECT_EQ(Value("hello").Text, "hello");
  EXPECT_EQ(Value(&go).SceneObject(), &go);
  // Scene objects and audio clips share one Object field, so asking for the other class has to
  // give null and not a wrongly typed pointer.
  EXPECT_EQ(Value(&go).AudioClip(), nullptr);
  EXPECT_EQ(Value(&clip).AudioClip(), &clip);
  EXPECT_EQ(Value(&clip).SceneObject(), nullptr);
  EXPECT_EQ(Value(elements, 2, ValueType::Float).Array, elements);
  // A null array is refused even with a count of 0, so an empty array still needs storage behind
  // it.
  EXPECT_THROW(Value(nullptr, 0, ValueType::Float), std::invalid_argument);
}

TEST_F(ValueTest, ReferencesCarryTheirIdAndNoPayload) {
  const Value var = Value::Variable(ValueType::Vector3, 12);
  EXPECT_EQ(var.Type, ValueType::Vector3);
  EXPECT_EQ(var.ID, 12);
  EXPECT_FALSE(var.IsConstant());
  EXPECT_EQ(var.Vector, eng::Vec3(0));

  // Built-ins use negative ids, which keeps them apart from variables (positive) and constants
  // (0). The kind stays Unknown because only the id is given.
  const Value self = Value::Builtin(BuiltinValue::SelfPosition);
  EXPECT_EQ(self.Type, ValueType::Unknown);
  EXPECT_EQ(self.ID, -2);
  EXPECT_FALSE(self.IsConstant());
}

// Truncation differs from rounding and from floor: 0.7 becomes 0 and reads as false, -1.2 becomes
// -1 and reads as true, and -1.9 becomes -1 where floor would give -2. Enum readers follow the
// same path, so 6.5 reads as direction 6.
TEST_F(ValueTest, IntegerReadersTruncateTowardZero) {
  EXPECT_FALSE(WithX(0.7f).Bool());
  EXPECT_FALSE(WithX(0.5f).Bool());
  EXPECT_TRUE(WithX(-1.2f).Bool());
  EXPECT_EQ(WithX(-1.9f).Int(), -1);
  EXPECT_EQ(WithX(3.99f).Count(), 3);
  EXPECT_EQ(WithX(2.9f).Weapon(), WeaponType::Shotgun);
  EXPECT_EQ(WithX(6.5f).Direction(), Direction::Left);
  EXPECT_EQ(WithX(1.2f).Team(), ActorTeam::Friendly);
}

TEST_F(ValueTest, WritersTouchOnlyTheirPayloadFields) {
  Value v(eng::Vec3(7, 8, 3));
  // A two-component write keeps the old z, here 3. The later bool and speed writes go to x alone
  // and both store 1, so the vector stays (1, 2, 3).
  v.SetVector2({1, 2});
  EXPECT_EQ(v.Vector, eng::Vec3(1, 2, 3));
  v.SetBool(true);
  EXPECT_EQ(v.Vector.x, 1.0f);
  v.SetSpeed(CharacterSpeed::Run);
  EXPECT_EQ(v.Vector, eng::Vec3(1, 2, 3));
  EXPECT_EQ(v.Type, ValueType::Vector3) << "accessors never retag the value";
}

TEST_F(ValueTest, StrictAndTolerantEqualityDifferAsDocumented) {
  struct Case {
    const char* what;
    Value a, b;
    // isEqual is the result wanted from the strict IsEqual, equals the one wanted from both Equals
    // and operator==.
    bool isEqual, equals;
  };
  auto empty = std::make_shared<ValueArray>(ValueArray{Value(1.0f)});
  auto other = std::make_shared<ValueArray>(ValueArray{Value("x"), Value(true)});
  // Neither comparison implies the other. IsEqual accepts two references with the same positive id
  // whatever their kinds, and also two Unknown constants, which Equals rejects. Equals looks at
  // kind and payload, so variable 4 matches the constant 0.0 because a reference has an empty
  // payload. Its float tolerance lies between the two rows around it: a difference of 0.0005
  // passes and 0.0011 fails.
  const Case cases[] = {
      {"same positive id, other kinds", Value::Variable(ValueType::Float, 4), Value::Variable(ValueType::Text, 4), true,
       false},
      {"same id and kind, empty payloads", Value::Variable(ValueType::Float, 4), Value::Variable(ValueType::Float, 4),
       true, true},
      {"positive id against a constant", Value::Variable(ValueType::Float, 4), Value(0.0f), false, true},
      {"floats 1 and 1.0005", Value(1.0f), Value(1.0005f), false, true},
      {"floats 1 and 1.0011", Value(1.0f), Value(1.0011f), false, false},
      {"floats exactly equal", Value(2.0f), Value(2.0f), true, true},
      {"kinds differ", Value(1.0f), Value(true), false, false},
      {"vector3 within 1e-5", Value(eng::Vec3(1, 2, 3)), Value(eng::Vec3(1, 2, 3.000001f)), true, true},
      {"vector3 apart", Value(eng::Vec3(1, 2, 3)), Value(eng::Vec3(1, 2, 3.0005f)), false, true},
      {"vector2 ignores z", Value(eng::Vec3(1, 2, 0), ValueType::Vector2), Value(eng::Vec3(1, 2, 9), ValueType::Vector2),
       true, true},
      {"booleans read alike", Value(true), Value(eng::Vec3(3, 0, 0), ValueType::Boolean), true, true},
      {"texts", Value("a"), Value("a"), true, true},
      {"texts differ", Value("a"), Value("A"), false, false},
      {"enums truncate", Value(eng::Vec3(2.7f, 0, 0), ValueType::Weapon), Value(WeaponType::Shotgun), true, true},
      {"unknown constants", Value(), Value(), true, false},
      {"arrays of count 0", Value(empty, 0, ValueType::Float), Value(other, 0, ValueType::Text), true, true},
      {"arrays of different counts", Value(empty, 1, ValueType::Float), Value(other, 2, ValueType::Float), false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a.IsEqual(c.b), c.isEqual);
    EXPECT_EQ(c.a.Equals(c.b), c.equals);
    EXPECT_EQ(c.a == c.b, c.equals);
  }
}

TEST_F(ValueTest, ArraysCompareTheirFirstCountElementsOnly) {
  // The second elements differ by 0.0004, enough for the strict comparison but within the tolerant
  // one. The third differ in kind, which shows only once the count is raised from 2 to 3.
  auto a = std::make_shared<ValueArray>(ValueArray{Value(1.0f), Value(2.0f), Value("tail")});
  auto b = std::make_shared<ValueArray>(ValueArray{Value(1.0f), Value(2.0004f), Value(99.0f)});
  EXPECT_FALSE(Value(a, 2, ValueType::Float).IsEqual(Value(b, 2, ValueType::Float)));
  EXPECT_TRUE(Value(a, 2, ValueType::Float).Equals(Value(b, 2, ValueType::Float)));
  EXPECT_FALSE(Value(a, 3, ValueType::Float).Equals(Value(b, 3, ValueType::Float)));
  // A count beyond the storage is malformed; it compares unequal instead of reading past it.
  EXPECT_FALSE(Value(a, 5, ValueType::Float).IsEqual(Value(a, 5, ValueType::Float)));
}

TEST_F(ValueTest, ObjectsCompareByIdentityAndDestroyedOnesEqualNone) {
  auto& a = eng::GameObject::Create("a");
  auto& b = eng::GameObject::Create("b");
  EXPECT_TRUE(Value(&a).IsEqual(Value(&a)));
  EXPECT_FALSE(Value(&a).IsEqual(Value(&b)));
  EXPECT_FALSE(Value(&a).Equals(Value(&b)));
  const Value held(&a);
  eng::Destroy(a);
  // The frame lets the requested destruction take effect before the held value is read again.
  Frame();
  EXPECT_EQ(held.SceneObject(), nullptr);
  // The cast picks the game-object constructor, giving a null of the same kind as held. A value
  // whose object has died must compare equal to it.
  EXPECT_TRUE(held.IsEqual(Value(static_cast<const eng::GameObject*>(nullptr))));
  EXPECT_TRUE(held.Equals(Value(static_cast<const eng::GameObject*>(nullptr))));
}

TEST_F(ValueTest, AddFillsFreeSlotsAndGrowsByOneWhenFull) {
  std::shared_ptr<ValueArray> array;
  int count = 0;
  // Add creates the storage when the pointer is null, and updates the caller's pointer and count
  // by reference.
  Value::Add(array, count, Value(1.0f));
  ASSERT_TRUE(array);
  EXPECT_EQ(array->size(), 1u);
  EXPECT_EQ(count, 1);

  Value::Add(array, count, Value(2.0f));
  Value::Add(array, count, Value(3.0f));
  EXPECT_EQ(array->size(), 3u);
  EXPECT_EQ(count, 3);
  EXPECT_EQ((*array)[2].Float(), 3.0f);

  auto roomy = std::make_shared<ValueArray>(4, Value(9.0f));
  auto same = roomy;
  // One of four slots is in use, so Add must write index 1 and leave the size at 4. Index 2 keeps
  // its old 9 because it lies beyond the count.
  int used = 1;
  Value::Add(roomy, used, Value("x"));
  EXPECT_EQ(roomy, same) << "a free slot is filled in place";
  EXPECT_EQ(roomy->size(), 4u);
  EXPECT_EQ(used, 2);
  EXPECT_EQ((*roomy)[1].Text, "x");
  EXPECT_EQ((*roomy)[2].Float(), 9.0f);
}

TEST_F(ValueTest, CopiesShareTheirElements) {
  // Two slots with a count of 0 leave room, so Add writes slot 0 of the storage that both values
  // point to. Only the local count is advanced, which is why the element is read straight from the
  // array.
  Value list(std::make_shared<ValueArray>(2), 0, ValueType::Float);
  Value copy = list;
  int count = list.Count();
  Value::Add(list.Array, count, Value(5.0f));
  EXPECT_EQ((*copy.Array)[0].Float(), 5.0f);
}

TEST_F(ValueTest, TextForms) {
  // A graph whose id 5 is the variable "Health".
  Brain brain;
  while (brain._id < 4) brain.generateId();
  brain.AddVariable(ValueType::Float, "Health", VariableClass::Listed);
  auto& go = eng::GameObject::Create("thing");
  auto& clip = eng::AudioClip::Create("bang", 1.0f);
  struct Case {
    Value v;
    const char* text;
  };
  // Text depends on the kind and then on the id. A boolean of 0.6 truncates to 0 and prints False,
  // and a facing of 11 has no name, so its number is printed. Weapons and arrays have no text form
  // and give Unknown, while a variable id that the graph does not hold, here 6, gives None.
  const Case cases[] = {
      {Value(3.0f), "3"},
      {Value(-2.0f), "-2"},
      {Value(0.25f), "0.25"},
      {Value(eng::Vec2(1, 2.5f)), "[1, 2.5]"},
      {Value(eng::Vec3(1, -2, 0.5f)), "[1, -2, 0.5]"},
      {Value(true), "True"},
      {Value(eng::Vec3(0.6f, 0, 0), ValueType::Boolean), "False"},
      {Value(&go), "Object"},
      {Value(&clip), "AudioClip"},
      {Value("said"), "said"},
      {Value(Direction::ForwardLeft), "ForwardLeft"},
      {Value(CharacterSpeed::Walk), "Walk"},
      {Value(CharacterFacing::Back), "Back"},
      {Value(ActorTeam::Friendly), "Friendly"},
      {Value(eng::Vec3(11, 0, 0), ValueType::Facing), "11"},
      {Value(WeaponType::Rifle), "Unknown"},
      {Value(std::make_shared<ValueArray>(), 0, ValueType::Float), "Unknown"},
      {Value(), "Unknown"},
      {Value::Builtin(BuiltinValue::TargetPosition), "TargetPosition"},
      {Value::Variable(ValueType::Float, 5), "Health"},
      {Value::Variable(ValueType::Float, 6), "None"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.v.GetText(brain), c.text);
}

}  // namespace
}  // namespace Ostrim::AI
