#pragma once
// The tagged value of the behaviour graph: every node parameter, variable, event value and
// action or expression result is one Value. It is a constant of one of fourteen kinds and,
// through the sign of ID, also a reference: ID > 0 names a variable or expression node of the
// same graph, ID < 0 a builtin quantity of the acting character (its BuiltinValue number,
// negated). References carry the kind their target is expected to produce (Unknown for
// builtins) and an empty payload; the interpreter resolves them before use.
//
// A Value is copied by value; copies share the element storage of an Array value.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "characters/actors/ai_util.h"
#include "characters/actors/character_enums.h"
#include "characters/weapons/weapons.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class GameObject;
class AudioClip;
}  // namespace eng

namespace Ostrim::AI {

class Brain;

enum class ValueType : int32_t {
  Unknown = 0,
  Float = 1,
  Vector2 = 2,
  Vector3 = 3,
  Boolean = 4,
  SceneObject = 5,
  Text = 6,
  Array = 7,
  RelativeDirection = 8,
  Speed = 9,
  Facing = 10,
  Team = 11,
  Weapon = 12,
  AudioClip = 13,
};

// Quantities of the acting character that a value can refer to (ID = minus the number).
enum class BuiltinValue : int32_t {
  Self = 1,
  SelfPosition = 2,
  AliveTime = 3,
  ViewDistance = 4,
  FieldOfView = 5,
  Target = 6,
  TargetPosition = 7,
  AimTarget = 8,
  IsTargetVisible = 9,
  HasTarget = 10,
  HasNoTarget = 11,
  TargetInvisibleTime = 12,
  TargetVisibleTime = 13,
  HealthFraction = 14,
  IsArmed = 15,
  EquipppedWeaponType = 16,  // the graph assets spell it so
  TotalBulletsLeft = 17,
  LoadedBulletsLeft = 18,
  IsAlive = 19,
  HasMelee = 20,
  IsInCover = 21,
};

// Member names for display; nullptr for a number that is no member.
const char* BuiltinName(int number);
const char* DirectionName(int number);
const char* SpeedName(int number);
const char* FacingName(int number);
const char* TeamName(int number);

struct Value;
using ValueArray = std::vector<Value>;

struct Value {
  ValueType Type = ValueType::Unknown;
  int32_t ID = 0;
  eng::Vec3 Vector{0.0f};
  // A scene object (eng::GameObject) or a sound clip (eng::AudioClip); reads empty once gone.
  eng::Ref<eng::Object> Object;
  std::string Text;
  // Element storage of an Array value, shared between copies; may be longer than the count
  // held in Vector.x.
  std::shared_ptr<ValueArray> Array;
  ValueType SubType = ValueType::Unknown;

  Value() = default;
  explicit Value(const eng::Vec3& v, ValueType type = ValueType::Vector3);
  explicit Value(const eng::GameObject* obj);
  explicit Value(const eng::AudioClip* clip);
  explicit Value(std::string text);
  explicit Value(const char* text);
  // Throws std::invalid_argument for a missing array: an Array value always has storage.
  Value(std::shared_ptr<ValueArray> array, int count, ValueType subtype);
  explicit Value(const eng::Vec2& v);
  explicit Value(float f);
  explicit Value(bool b);
  explicit Value(Ostrim::Direction d);
  explicit Value(CharacterSpeed s);
  explicit Value(CharacterFacing f);
  explicit Value(ActorTeam t);
  explicit Value(WeaponType w);

  // A reference to a variable or expression node expected to produce `type`.
  static Value Variable(ValueType type, int32_t id);
  static Value Builtin(BuiltinValue b);

  // Accessors read and write the payload fields whatever Type says.
  bool IsConstant() const { return ID == 0; }
  eng::GameObject* SceneObject() const;
  void SetSceneObject(const eng::GameObject* obj);
  eng::AudioClip* AudioClip() const;
  void SetAudioClip(const eng::AudioClip* clip);
  bool Bool() const { return Int() != 0; }
  void SetBool(bool b) { Vector.x = b ? 1.0f : 0.0f; }
  // Enumerated and integer payloads are held as floats and truncated toward zero on reading.
  // Readings beyond the 32-bit range saturate; not-a-number reads as the most negative.
  int Int() const {
    const float x = Vector.x;
    if (!(x > -2147483648.0f)) return INT32_MIN;
    if (x >= 2147483648.0f) return INT32_MAX;
    return static_cast<int>(x);
  }
  void SetInt(int i) { Vector.x = static_cast<float>(i); }
  int Count() const { return Int(); }
  void SetCount(int c) { SetInt(c); }
  float Float() const { return Vector.x; }
  void SetFloat(float f) { Vector.x = f; }
  eng::Vec2 Vector2() const { return {Vector.x, Vector.y}; }
  void SetVector2(const eng::Vec2& v) {  // z stays as it was
    Vector.x = v.x;
    Vector.y = v.y;
  }
  eng::Vec3 Vector3() const { return Vector; }
  void SetVector3(const eng::Vec3& v) { Vector = v; }
  Ostrim::Direction Direction() const { return static_cast<Ostrim::Direction>(Int()); }
  void SetDirection(Ostrim::Direction d) { SetInt(static_cast<int>(d)); }
  CharacterSpeed Speed() const { return static_cast<CharacterSpeed>(Int()); }
  void SetSpeed(CharacterSpeed s) { SetInt(static_cast<int>(s)); }
  CharacterFacing Facing() const { return static_cast<CharacterFacing>(Int()); }
  void SetFacing(CharacterFacing f) { SetInt(static_cast<int>(f)); }
  ActorTeam Team() const { return static_cast<ActorTeam>(Int()); }
  void SetTeam(ActorTeam t) { SetInt(static_cast<int>(t)); }
  WeaponType Weapon() const { return static_cast<WeaponType>(Int()); }
  void SetWeapon(WeaponType w) { SetInt(static_cast<int>(w)); }

  // Strict comparison of resolved values (equality, containment and index expressions):
  // a positive ID compares only IDs; otherwise kinds and payloads, floats exactly and vectors
  // within 1e-5.
  bool IsEqual(const Value& other) const;
  // Tolerant comparison (removal from lists): ignores ID, numbers within 0.001.
  bool Equals(const Value& other) const;
  bool operator==(const Value& other) const { return Equals(other); }

 private:
  static bool SameNonNumeric(const Value& a, const Value& b);

 public:
  static bool eq(float a, float b) { return a >= b - 0.001f && a <= b + 0.001f; }

  // Appends to a growable array whose used length is `count`: fills the next free slot, or
  // grows the storage by exactly one slot when it is full (a missing array becomes one).
  static void Add(std::shared_ptr<ValueArray>& array, int& count, const Value& value);

  // Display text for expression texts and logs; references ask the graph for their name.
  std::string GetText(const Brain& brain) const;
};

}  // namespace Ostrim::AI
