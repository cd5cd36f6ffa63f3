/*
 * Builds, compares, extends and prints the tagged value. The constructors set a kind and put
 * numbers, flags, enumerated values and an array's count into Vector, so one float field serves
 * many kinds. IsEqual and Equals are two strengths of comparison: they treat numbers and vectors
 * differently, share SameNonNumeric for the simpler kinds and walk arrays through SameElements,
 * which calls the same rule again for each element. Add works on a bare storage and count rather
 * than on a Value. GetText turns constants into text here and leaves references to the Brain.
 */
#include "ai_graph/value.h"

#include "ai_graph/brain.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

#include "engine/audio/audio.h"
#include "engine/core/component.h"

namespace Ostrim::AI {

namespace {

// The square of 1e-5 in single precision: the tolerance of vector equality.
constexpr float kSqrEpsilon = 9.9999994e-11f;

// A number outside the table and a slot that holds nullptr give the same result, so callers test
// only for nullptr.
const char* NameAt(const char* const* names, int count, int number) {
  return number >= 0 && number < count ? names[number] : nullptr;
}

// Compares squared lengths, which needs no square root. The test is strict, and a not-a-number
// component makes it false, so such a vector is unequal even to itself.
bool CloseVectors(const eng::Vec3& a, const eng::Vec3& b) {
  const eng::Vec3 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z < kSqrEpsilon;
}

// Leaves z out because SetVector2 does not write it: a two-component value may still carry a z
// from earlier use.
bool CloseVectors2(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy < kSqrEpsilon;
}

// Pairwise comparison of the first `count` elements. A count beyond either storage is a
// malformed value; it compares unequal rather than reading past the elements.
template <class Cmp>
bool SameElements(const Value& a, const Value& b, Cmp cmp) {
  const int count = a.Count();
  if (count != b.Count()) return false;
  // Two empty arrays are equal whatever their storage, so this comes before the storage is looked
  // at. Storage lengths need not match: a count of 2 in a storage of 3 can equal a count of 2 in a
  // storage of 2.
  if (count <= 0) return true;
  if (!a.Array || !b.Array) return false;
  if (static_cast<size_t>(count) > a.Array->size() || static_cast<size_t>(count) > b.Array->size()) return false;
  for (int i = 0; i < count; ++i)
    if (!cmp((*a.Array)[i], (*b.Array)[i])) return false;
  return true;
}

// Whole numbers below 1e15 in size go through an integer, which fits long long there: 3.0 gives
// "3" and -0.0 gives "0". Fractions, larger numbers, infinities and not-a-number are left to fmt.
std::string NumberText(float f) {
  if (std::isfinite(f) && f == std::trunc(f) && std::fabs(f) < 1e15f) return fmt::format("{}", static_cast<long long>(f));
  return fmt::format("{}", f);
}

std::string EnumText(const char* name, int number) { return name ? std::string(name) : fmt::format("{}", number); }

}  // namespace

// The table position is the BuiltinValue number, so the order must follow that enum; slot 0 is
// empty because its numbers start at 1. A reference stores the number negated, so ID -6 is looked
// up as 6, "Target". The count passed to NameAt must match the table, as it is the only bound on
// the read.
const char* BuiltinName(int number) {
  static const char* const names[] = {
      nullptr,           "Self",          "SelfPosition",        "AliveTime",         "ViewDistance",
      "FieldOfView",     "Target",        "TargetPosition",      "AimTarget",         "IsTargetVisible",
      "HasTarget",       "HasNoTarget",   "TargetInvisibleTime", "TargetVisibleTime", "HealthFraction",
      "IsArmed",         "EquipppedWeaponType", "TotalBulletsLeft", "LoadedBulletsLeft", "IsAlive",
      "HasMelee",        "IsInCover"};
  return NameAt(names, 22, number);
}

// The position is the number: 2 gives "Right", while 8 or -1 gives nullptr.
const char* DirectionName(int number) {
  static const char* const names[] = {"Forward",  "ForwardRight", "Right", "BackwardRight",
                                      "Backward", "BackwardLeft", "Left",  "ForwardLeft"};
  return NameAt(names, 8, number);
}

const char* SpeedName(int number) {
  static const char* const names[] = {"Walk", "Run", "Sprint"};
  return NameAt(names, 3, number);
}

const char* FacingName(int number) {
  static const char* const names[] = {"None", "Front", "Back", "Left", "Right"};
  return NameAt(names, 5, number);
}

const char* TeamName(int number) {
  static const char* const names[] = {"All", "Friendly", "Enemy"};
  return NameAt(names, 3, number);
}

Value::Value(const eng::Vec3& v, ValueType type) : Type(type), Vector(v) {}
Value::Value(const eng::GameObject* obj) : Type(ValueType::SceneObject) { SetSceneObject(obj); }
Value::Value(const eng::AudioClip* clip) : Type(ValueType::AudioClip) { SetAudioClip(clip); }
Value::Value(std::string text) : Type(ValueType::Text), Text(std::move(text)) {}
// A null pointer becomes an empty text, since building a std::string from null is undefined.
Value::Value(const char* text) : Type(ValueType::Text), Text(text ? text : "") {}
// The count lives in Vector.x and is the used length, which may be below the storage size. The
// check reads the member Array because the parameter has already been moved from.
Value::Value(std::shared_ptr<ValueArray> array, int count, ValueType subtype)
    : Type(ValueType::Array), Vector(static_cast<float>(count), 0.0f, 0.0f), Array(std::move(array)), SubType(subtype) {
  if (!Array) throw std::invalid_argument("an array value needs its element storage");
}
Value::Value(const eng::Vec2& v) : Type(ValueType::Vector2), Vector(v.x, v.y, 0.0f) {}
Value::Value(float f) : Type(ValueType::Float), Vector(f, 0.0f, 0.0f) {}
Value::Value(bool b) : Type(ValueType::Boolean), Vector(b ? 1.0f : 0.0f, 0.0f, 0.0f) {}
// Enumerated values are kept as floats, which hold whole numbers exactly up to 16777216; Int()
// turns them back.
Value::Value(Ostrim::Direction d) : Type(ValueType::RelativeDirection), Vector(static_cast<float>(d), 0.0f, 0.0f) {}
Value::Value(CharacterSpeed s) : Type(ValueType::Speed), Vector(static_cast<float>(s), 0.0f, 0.0f) {}
Value::Value(CharacterFacing f) : Type(ValueType::Facing), Vector(static_cast<float>(f), 0.0f, 0.0f) {}
Value::Value(ActorTeam t) : Type(ValueType::Team), Vector(static_cast<float>(t), 0.0f, 0.0f) {}
Value::Value(WeaponType w) : Type(ValueType::Weapon), Vector(static_cast<float>(w), 0.0f, 0.0f) {}

Value Value::Variable(ValueType type, int32_t id) {
  Value v;
  v.Type = type;
  v.ID = id;
  return v;
}

// Type stays Unknown, so only the negative ID marks this as a reference: Self, number 1, becomes
// ID -1.
Value Value::Builtin(BuiltinValue b) {
  Value v;
  v.ID = -static_cast<int32_t>(b);
  return v;
}

// Object holds either kind of object, so the cast gives nullptr when it is empty or holds the
// other kind.
eng::GameObject* Value::SceneObject() const { return dynamic_cast<eng::GameObject*>(Object.get()); }
// Changes only the payload; Type is left to the caller. It also replaces a clip held before, as
// both setters write Object.
void Value::SetSceneObject(const eng::GameObject* obj) { Object = obj; }
eng::AudioClip* Value::AudioClip() const { return dynamic_cast<eng::AudioClip*>(Object.get()); }
void Value::SetAudioClip(const eng::AudioClip* clip) { Object = clip; }

// The kinds both equality rules compare alike (of the same type already).
bool Value::SameNonNumeric(const Value& a, const Value& b) {
  switch (a.Type) {
    case ValueType::Boolean:
      return a.Bool() == b.Bool();
    case ValueType::SceneObject:
    case ValueType::AudioClip:
      // Identity decides: two different objects are unequal however alike their contents.
      return a.Object.get() == b.Object.get();
    case ValueType::Text:
      return a.Text == b.Text;
    case ValueType::RelativeDirection:
    case ValueType::Speed:
    case ValueType::Facing:
    case ValueType::Team:
    case ValueType::Weapon:
      // Compares after truncation, so payloads 1.0 and 1.9 count as the same member.
      return a.Int() == b.Int();
    default:
      return false;
  }
}

bool Value::IsEqual(const Value& other) const {
  // A variable reference is settled by its number before kinds or payloads are read. Zero and
  // negative IDs go on to the comparison below.
  if (ID > 0) return other.ID == ID;
  if (Type != other.Type) return false;
  switch (Type) {
    case ValueType::Unknown:
      // An Unknown value has no kind to pick one payload field, so several must agree. Arrays
      // match here only if they share the same storage, not by their elements.
      return CloseVectors(Vector, other.Vector) && SceneObject() == other.SceneObject() && Array == other.Array;
    case ValueType::Float:
      return Vector.x == other.Vector.x;
    case ValueType::Vector2:
      return CloseVectors2(Vector, other.Vector);
    case ValueType::Vector3:
      return CloseVectors(Vector, other.Vector);
    case ValueType::Array:
      return SameElements(*this, other, [](const Value& a, const Value& b) { return a.IsEqual(b); });
    default:
      return SameNonNumeric(*this, other);
  }
}

bool Value::Equals(const Value& other) const {
  if (Type != other.Type) return false;
  switch (Type) {
    case ValueType::Float:
      return eq(Vector.x, other.Vector.x);
    case ValueType::Vector2:
      return eq(Vector.x, other.Vector.x) && eq(Vector.y, other.Vector.y);
    case ValueType::Vector3:
      return eq(Vector.x, other.Vector.x) && eq(Vector.y, other.Vector.y) && eq(Vector.z, other.Vector.z);
    case ValueType::Array:
      return SameElements(*this, other, [](const Value& a, const Value& b) { return a.Equals(b); });
    case ValueType::Unknown:
      // Unknown never matches, not even itself, so references made by Builtin are never equal
      // under this rule.
      return false;
    default:
      return SameNonNumeric(*this, other);
  }
  return false;
}

// Both array and count are updated in place, so the caller must pass the pair that belongs
// together.
void Value::Add(std::shared_ptr<ValueArray>& array, int& count, const Value& value) {
  if (!array) {
    array = std::make_shared<ValueArray>(1, value);
    count = 1;
    return;
  }
  // With 4 slots and a count of 2, slot 2 is overwritten and the count becomes 3. Copies sharing
  // the storage see the write, but it lies beyond a count of 2 that they hold.
  if (count >= 0 && static_cast<size_t>(count) < array->size()) {
    (*array)[count] = value;
    ++count;
    return;
  }
  // Full: a new storage one slot longer, so copies that share the old one keep what they saw.
  auto grown = std::make_shared<ValueArray>(*array);
  // The old storage is still held here, so value may refer to one of its own elements.
  grown->push_back(value);
  array = std::move(grown);
  count = static_cast<int>(array->size());
}

std::string Value::GetText(const Brain& brain) const {
  // Must come before the switch: a reference has an empty payload, and a builtin would print as
  // "Unknown".
  if (ID != 0) return brain.GetText(ID);
  switch (Type) {
    case ValueType::Float:
      return NumberText(Vector.x);
    case ValueType::Vector2:
      return fmt::format("[{}, {}]", NumberText(Vector.x), NumberText(Vector.y));
    case ValueType::Vector3:
      return fmt::format("[{}, {}, {}]", NumberText(Vector.x), NumberText(Vector.y), NumberText(Vector.z));
    case ValueType::Boolean:
      return Bool() ? "True" : "False";
    case ValueType::SceneObject:
      return "Object";
    case ValueType::Text:
      return Text;
    case ValueType::RelativeDirection:
      // A number without a name is shown as digits, so direction 9 prints "9".
      return EnumText(DirectionName(Int()), Int());
    case ValueType::Speed:
      return EnumText(SpeedName(Int()), Int());
    case ValueType::Facing:
      return EnumText(FacingName(Int()), Int());
    case ValueType::Team:
      return EnumText(TeamName(Int()), Int());
    case ValueType::AudioClip:
      return "AudioClip";
    default:
      return "Unknown";
  }
}

}  // namespace Ostrim::AI
