// Every action class of the movement, cover, search, destination and turn families: its marks,
// its extension flags and its parameters in declaration order with their defaults.
#include <gtest/gtest.h>

#include "ai_graph/class_registry.h"
#include "tests/support/engine_test.h"

namespace Ostrim::AI {
namespace {

// One expected parameter: its field name and the default a newly made action must hold.
struct Param {
  const char* name;
  Value value;
};
// One expected registration. The four flags after immediate say which extensions the action
// accepts, and successSlots may be left out by rows whose success passes no values.
struct Row {
  const char* name;
  const char* folder;
  const char* success;  // "" for none
  const char* failure;
  bool immediate;
  bool move, aim, fire, crouch;
  std::vector<Param> params;
  std::vector<ResultParameter> successSlots = {};
};

// These short makers keep the table readable. Each builds the typed Value a default is compared
// with, so F(0) and V3() are different defaults although both are zero.
Value V3() { return Value(eng::Vec3(0.0f)); }
Value F(float f) { return Value(f); }
Value Walk() { return Value(CharacterSpeed::Walk); }
Value None() { return Value(CharacterFacing::None); }
Value Forward() { return Value(Ostrim::Direction::Forward); }

// FindCoverAgainst and FindCoverFrom share these seven parameters and differ in one default, the
// largest enemy distance: 30 for the first and 90 for the second.
std::vector<Param> FinderParams(float maxEnemy) {
  return {{"EnemyPosition", Value()}, {"MinDistance", F(0)},       {"MaxDistance", F(30)},
          {"MinEnemyDistance", F(5)}, {"MaxEnemyDistance", F(maxEnemy)}, {"AvoidDistance", F(5)},
          {"TakenThreshold", F(2)}};
}
// What the three finders hand on when they succeed: the cover's object first, then the position.
// The order matters because the slots are compared by index.
const std::vector<ResultParameter> kFound = {{"Object", ValueType::SceneObject, false},
                                             {"Position", ValueType::Vector3, false}};

// Walks the table and looks each class up in the registry, then makes an instance and checks that
// too. The walk starts from the rows, so a newly added action class is checked only once it has a
// row here.
TEST(ActionClassTable, EveryClassIsRegisteredWithItsRow) {
  // In most movement rows the flags read false, true, true, true: no move extension, but aim, fire
  // and crouch are accepted. The turn rows read true, false, false, true, since they already steer
  // the aim. Parameters must stand in the order the class declares them. The "None" of
  // FollowWaypoints is compared as the literal name of its failure.
  const std::vector<Row> rows = {
      {"Move", "Move", "Done", "", false, false, true, true, true,
       {{"Direction", Forward()}, {"Speed", Walk()}, {"Distance", F(1)}, {"Facing", None()}}},
      {"MoveTowards", "Move", "Done", "", false, false, true, true, true,
       {{"Position", V3()}, {"Speed", Walk()}, {"Distance", F(1)}, {"Facing", None()}}},
      {"MoveFrom", "Move", "Done", "", false, false, true, true, true,
       {{"Position", V3()}, {"Speed", Walk()}, {"Facing", None()}}},
      {"MoveDistanceFrom", "Move", "Done", "", false, false, true, true, true,
       {{"Position", V3()}, {"Speed", Walk()}, {"Distance", F(1)}, {"Facing", None()}}},
      {"MoveTo", "Move", "Done", "", false, false, true, true, true,
       {{"Position", V3()}, {"Speed", Walk()}, {"Facing", None()}}},
      {"MaintainDistance", "Move", "", "", false, false, true, true, true,
       {{"Position", V3()},
        {"MinDistance", F(1)},
        {"MaxDistance", F(2.5f)},
        {"ChargeDistance", F(6)},
        {"AvoidSpeed", Walk()},
        {"FollowSpeed", Value(CharacterSpeed::Run)},
        {"ChargeSpeed", Value(CharacterSpeed::Sprint)},
        {"Facing", None()}}},
      {"Crouch", "", "", "", false, true, true, true, false, {}},
      {"FindClosestCover", "Find", "Found", "Failed", true, false, false, false, false,
       {{"MaxDistance", F(30)}, {"TakenThreshold", F(2)}}, kFound},
      {"FindCoverAgainst", "Find", "Found", "Failed", true, false, false, false, false, FinderParams(30), kFound},
      {"FindCoverFrom", "Find", "Found", "Failed", true, false, false, false, false, FinderParams(90), kFound},
      {"TakeCover", "Cover", "Done", "Failed", false, false, true, true, true,
       {{"Cover", Value()}, {"Speed", Walk()}, {"Facing", None()}}},
      {"LeaveCover", "Cover", "Done", "", true, false, false, false, false, {}},
      {"Search", "Complex", "Done", "", false, false, false, false, true,
       {{"InitialPosition", Value()}, {"VerifyHeight", F(0.7f)}, {"FieldOfView", F(90)}, {"WalkDistance", F(8)}}},
      {"Approach", "Move", "Done", "", false, false, true, true, true,
       {{"Position", V3()},
        {"StopDistance", F(0)},
        {"WalkDistance", F(6)},
        {"CoverSideDistance", F(3)},
        {"Facing", None()}}},
      {"MoveToRandomFrom", "Move", "Done", "Failure", false, false, true, true, true,
       {{"Target", V3()},
        {"MinDistance", F(2)},
        {"MaxDistance", F(10)},
        {"Speed", Value(CharacterSpeed::Run)},
        {"Facing", None()}}},
      {"MoveToRandomAgainst", "Move", "Done", "", false, false, true, true, true,
       {{"SightGround", Value()},
        {"MaintainSight", Value(true)},
        {"SightDistance", Value::Builtin(BuiltinValue::ViewDistance)},
        {"MinDistance", F(2)},
        {"MaxDistance", F(10)},
        {"AvoidRange", F(2)},
        {"Speed", Walk()},
        {"Facing", None()}}},
      {"FollowWaypoints", "Complex", "", "None", false, false, true, true, true, {{"Facing", None()}}},
      {"Turn", "Aim", "Done", "", false, true, false, false, true, {{"Direction", Forward()}}},
      {"TurnTowards", "Aim", "Done", "", false, true, false, false, true, {{"Position", V3()}}},
      {"TurnFrom", "Aim", "Done", "", false, true, false, false, true, {{"Position", V3()}}},
      {"Roll", "Roll", "Done", "", false, false, false, false, false, {{"Direction", Forward()}}},
      {"RollTowards", "Roll", "Done", "", false, false, false, false, false, {{"Position", V3()}}},
      {"RollFrom", "Roll", "Done", "", false, false, false, false, false, {{"Position", V3()}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The registry files classes under a prefixed name, so "Move" is looked up as
    // "Ostrim.AI.Move".
    const ClassInfo* info = ClassRegistry::Find(std::string("Ostrim.AI.") + r.name);
    // Fatal because info is dereferenced below. It ends the whole test, so the rows after a
    // missing class are not reached.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Kind, BehaviourKind::Action);
    EXPECT_EQ(info->Folder, r.folder);
    EXPECT_EQ(info->Success.value_or(""), r.success);
    EXPECT_EQ(info->Failure.value_or(""), r.failure);
    EXPECT_EQ(info->Immediate, r.immediate);
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(info->SuccessParameters.size(), r.successSlots.size());
    for (size_t i = 0; i < r.successSlots.size(); ++i) {
      EXPECT_EQ(info->SuccessParameters[i].Name, r.successSlots[i].Name);
      EXPECT_EQ(info->SuccessParameters[i].Type, r.successSlots[i].Type);
    }
    // None of the classes in the table passes values along with a failure.
    EXPECT_TRUE(info->FailureParameters.empty());
    // made owns the instance and action only borrows it, so made has to live until the end of the
    // row.
    auto made = info->Make();
    auto* action = dynamic_cast<BaseAction*>(made.get());
    ASSERT_NE(action, nullptr);
    // The same mark was read from the registry entry above; this time the instance has to report
    // it, as do the four extension flags.
    EXPECT_EQ(action->IsImmediate(), r.immediate);
    EXPECT_EQ(action->AllowMoveExtension(), r.move);
    EXPECT_EQ(action->AllowAimExtension(), r.aim);
    EXPECT_EQ(action->AllowFireExtension(), r.fire);
    EXPECT_EQ(action->AllowCrouchExtension(), r.crouch);
    // Nothing has been assigned to the instance yet, so its fields still hold the declared
    // defaults.
    const std::vector<Field> fields = action->Fields();
    ASSERT_EQ(fields.size(), r.params.size());
    for (size_t i = 0; i < fields.size(); ++i) {
      SCOPED_TRACE(r.params[i].name);
      EXPECT_EQ(fields[i].Name, r.params[i].name);
      const Value* v = fields[i].AsValue();
      // A field that is not a Value has no default to compare, so each parameter of these classes
      // must be one.
      ASSERT_NE(v, nullptr);
      // A default matches when type, ID and vector all agree. FindCoverFrom's MaxEnemyDistance,
      // for instance, must equal Value(90.0f) in these three parts.
      EXPECT_EQ(v->Type, r.params[i].value.Type);
      EXPECT_EQ(v->ID, r.params[i].value.ID);
      EXPECT_EQ(v->Vector, r.params[i].value.Vector);
    }
  }
}

}  // namespace
}  // namespace Ostrim::AI
