// Expressions: arithmetic and logic over plain values, lists and stored values, and the
// position and world queries with real characters, covers and grenades.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ai_graph/brain_storage.h"
#include "ai_graph/class_registry.h"
#include "ai_graph/expressions/queries.h"
#include "ai_graph/state.h"
#include "characters/actors/actor.h"
#include "characters/actors/grenade_path.h"
#include "characters/cover/cover.h"
#include "characters/motor/character_motor.h"
#include "characters/player/character_inventory.h"
#include "characters/weapons/weapons.h"
#include "content/characters/humanoid_content.h"
#include "engine/core/random.h"
#include "tests/ai_graph/graph_classes.h"
#include "tests/support/engine_test.h"

namespace Ostrim::AI {
namespace {

using namespace test;
using List = std::shared_ptr<ValueArray>;

// An empty call gives a list that exists but holds nothing. That is a different case from the null
// list a fresh expression starts with, and the tests check both.
List L(std::initializer_list<Value> values) { return std::make_shared<ValueArray>(values); }
Value V2(float x, float y) { return Value(eng::Vec2(x, y)); }
Value V3(float x, float y, float z) { return Value(eng::Vec3(x, y, z)); }
Value T(const char* text) { return Value(text); }

// Works for each expression class that keeps its operands in a Values list. The list is shared
// rather than copied, so a caller that keeps its pointer sees the same entries as the expression.
template <class E>
std::shared_ptr<E> ListOf(List values) {
  auto e = std::make_shared<E>();
  e->Values = std::move(values);
  return e;
}

// Fixture with one brain and one state that runs it without a character. The state keeps working
// on the brain it was set up with, so expressions and variables added during a test are found
// without another Setup. The brain is declared first and therefore outlives the state that refers
// to it.
class Expressions : public patrol::test::EngineTest {
 protected:
  // The layer exists before Setup because Place puts its expressions into layer 0. The null second
  // argument means there is no character; the fixture further down calls Setup again with one.
  void SetUp() override {
    EngineTest::SetUp();
    RegisterTestClasses();
    b.AddLayer("Main");
    s.Setup(&b, nullptr);
  }
  // Places `e` in the graph and answers a reference to it.
  Value Place(std::shared_ptr<BaseExpression> e) {
    // The brain and the test share the expression, so a test can still change its operands or read
    // its evaluation counter after placing it. The return type is fixed in the reference at this
    // moment, from the operands set so far.
    const int32_t id = b.AddExpression(0, 0, e);
    return Value::Variable(e->GetReturnType(b), id);
  }
  // Runs an expression without placing it in the graph. Dereference is needed because Evaluate may
  // hand back a reference, as Conditional does. The id is the key under which an array result
  // keeps its storage in the state, so tests of array results pass one of their own.
  Value Eval(BaseExpression& e, int id = 0) { return s.Dereference(e.Evaluate(id, s)); }
  // The initial number is the brain's default for the variable. A state that has stored nothing
  // under the id reads this default.
  int32_t FloatVariable(const char* name, float initial) {
    const int32_t id = b.AddVariable(ValueType::Float, name, VariableClass::Listed);
    b.GetVariable(id)->Value = Value(initial);
    return id;
  }

  Brain b;
  State s;
};

// Compares the kind and all three components, because a Float lives in the same vector payload as
// the larger kinds. Text is not compared, so text results need a check of their own.
void ExpectValue(const Value& got, const Value& want, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(got.Type, want.Type);
  for (int i = 0; i < 3; ++i) {
    // NaN is unequal even to itself and the difference of two infinities is NaN, so a tolerance
    // check would fail on both. NaN is therefore only tested for being NaN, while infinities must
    // match exactly, sign included.
    if (std::isnan(want.Vector[i])) EXPECT_TRUE(std::isnan(got.Vector[i]));
    else if (std::isinf(want.Vector[i])) EXPECT_EQ(got.Vector[i], want.Vector[i]);
    else EXPECT_NEAR(got.Vector[i], want.Vector[i], 1e-4f) << "component " << i;
  }
}

TEST_F(Expressions, ArithmeticComparisonAndLogicTable) {
  auto wrap = [](Value v, Value count) {
    auto e = std::make_shared<WrapOver>();
    e->Value = v;
    e->Count = count;
    return e;
  };
  auto clamp = [](float v) {
    auto e = std::make_shared<Clamp>();
    e->Value = Value(v);
    return e;
  };
  // Fits the classes whose single operand is called Value, here Inc, Dec and Not.
  auto unary = [](auto e, Value v) {
    e->Value = v;
    return e;
  };
  auto cond = [](bool c) {
    auto e = std::make_shared<Conditional>();
    e->Condition = Value(c);
    e->IfTrue = T("yes");
    e->IfFalse = V3(1, 2, 3);
    return e;
  };
  // An array of count 2 kept in a storage of 4.
  const Value longStorage(std::make_shared<ValueArray>(4), 2, ValueType::Float);
  // One row is a label for the failure trace, an expression ready to run, and the value it must
  // answer in kind and components.
  struct Case {
    const char* what;
    std::shared_ptr<BaseExpression> e;
    Value want;
  };
  // Add spreads a Float, so 5 plus (1, 2, 3) is (6, 7, 8). Subtract and Divide take their first
  // entry as stored, with zeros behind the number: 5 is (5, 0, 0), which gives (4, -2, -3), and 1
  // / 0 gives infinity, then 0 / 0 twice. NotEqual on 1, 2, 1 is false because 1 repeats, although
  // no two neighbours are equal. WrapOver leaves 3 alone for the array because its storage of 4
  // counts, not its count of 2.
  const Case cases[] = {
      {"Add promotes to the widest kind", ListOf<Add>(L({Value(1.0f), V2(2, 3)})), V2(3, 4)},
      {"Add spreads a Float over all components", ListOf<Add>(L({Value(5.0f), V3(1, 2, 3)})), V3(6, 7, 8)},
      {"Add skips other kinds", ListOf<Add>(L({Value(1.0f), T("x"), Value(true)})), Value(1.0f)},
      {"Subtract's first entry is taken as stored", ListOf<Subtract>(L({Value(5.0f), V3(1, 2, 3)})), V3(4, -2, -3)},
      {"Subtract of one vector", ListOf<Subtract>(L({V3(1, 2, 3)})), V3(1, 2, 3)},
      {"Subtract after a text", ListOf<Subtract>(L({T("x"), Value(2.0f)})), Value(-2.0f)},
      {"Multiply component-wise", ListOf<Multiply>(L({V3(1, 2, 3), Value(2.0f)})), V3(2, 4, 6)},
      {"Multiply of nothing", ListOf<Multiply>(L({})), Value(0.0f)},
      {"Divide a vector", ListOf<Divide>(L({V3(2, 4, 6), Value(2.0f)})), V3(1, 2, 3)},
      {"Divide keeps the first kind", ListOf<Divide>(L({Value(6.0f), V3(3, 9, 9)})), Value(2.0f)},
      {"Divide of no list", std::make_shared<Divide>(), Value(0.0f)},
      {"Divide by zero follows floating point", ListOf<Divide>(L({Value(1.0f), Value(0.0f)})),
       Value(eng::Vec3(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::quiet_NaN()),
             ValueType::Float)},
      {"Inc", unary(std::make_shared<Inc>(), Value(2.0f)), Value(3.0f)},
      {"Dec", unary(std::make_shared<Dec>(), Value(2.0f)), Value(1.0f)},
      {"Clamp above", clamp(5), Value(1.0f)},
      {"Clamp below", clamp(-1), Value(0.0f)},
      {"Clamp within", clamp(0.5f), Value(0.5f)},
      {"Max", ListOf<Max>(L({Value(1.0f), V3(4, 0, 0), Value(3.0f)})), Value(4.0f)},
      {"Min of nothing", ListOf<Min>(L({})), Value(0.0f)},
      {"WrapOver at the count", wrap(Value(3.0f), Value(3.0f)), Value(0.0f)},
      {"WrapOver counts an array's storage", wrap(Value(3.0f), longStorage), Value(3.0f)},
      {"Greater chain", ListOf<Greater>(L({Value(3.0f), Value(2.0f), Value(1.0f)})), Value(true)},
      {"Greater of equals", ListOf<Greater>(L({Value(3.0f), Value(3.0f)})), Value(false)},
      {"GreaterEqual of equals", ListOf<GreaterEqual>(L({Value(3.0f), Value(3.0f)})), Value(true)},
      {"Greater against a vector", ListOf<Greater>(L({Value(3.0f), V3(1, 0, 0)})), Value(false)},
      {"Greater of one", ListOf<Greater>(L({Value(3.0f)})), Value(true)},
      {"Greater of none", ListOf<Greater>(L({})), Value(false)},
      {"LessEqual chain", ListOf<LessEqual>(L({Value(1.0f), Value(1.0f), Value(2.0f)})), Value(true)},
      {"Less", ListOf<Less>(L({Value(2.0f), Value(1.0f)})), Value(false)},
      {"Equal of one", ListOf<Equal>(L({Value(1.0f)})), Value(true)},
      {"Equal of no list", std::make_shared<Equal>(), Value(false)},
      {"NotEqual of no list", std::make_shared<NotEqual>(), Value(true)},
      {"NotEqual 1, 2, 1", ListOf<NotEqual>(L({Value(1.0f), Value(2.0f), Value(1.0f)})), Value(false)},
      {"And of none", ListOf<And>(L({})), Value(false)},
      {"Or", ListOf<Or>(L({Value(false), Value(true)})), Value(true)},
      {"Xor true, false, true", ListOf<Xor>(L({Value(true), Value(false), Value(true)})), Value(false)},
      {"Xor false, true, false", ListOf<Xor>(L({Value(false), Value(true), Value(false)})), Value(true)},
      {"Xor all false", ListOf<Xor>(L({Value(false), Value(false), Value(false)})), Value(false)},
      {"Not 0.5 (reads false)", unary(std::make_shared<Not>(), Value(0.5f)), Value(true)},
      {"Conditional false branch", cond(false), V3(1, 2, 3)},
  };
  for (const Case& c : cases) ExpectValue(Eval(*c.e), c.want, c.what);
  EXPECT_EQ(Eval(*cond(true)).Text, "yes");

  // Return types: promotion over the operands as the graph types them.
  EXPECT_EQ(ListOf<Add>(L({Value(1.0f), V3(0, 0, 0), V2(0, 0)}))->GetReturnType(b), ValueType::Vector3);
  // The text takes no part in the sum, so it does not affect the declared type either.
  EXPECT_EQ(ListOf<Add>(L({Value(1.0f), T("x")}))->GetReturnType(b), ValueType::Float);
  EXPECT_EQ(Add().GetReturnType(b), ValueType::Float);
  // The declared type is promoted over both operands, while the value keeps the kind of the first:
  // the table above evaluates the same division to the Float 2. Code that relies on the declared
  // type has to allow for this.
  EXPECT_EQ(ListOf<Divide>(L({Value(6.0f), V3(3, 9, 9)}))->GetReturnType(b), ValueType::Vector3);
  EXPECT_EQ(cond(true)->GetReturnType(b), ValueType::Text);
}

TEST_F(Expressions, ReferencesAreEvaluatedAfreshAndAndStopsEarly) {
  auto inner = std::make_shared<TestConst>();
  inner->Answer = Value(2.0f);
  // The same reference is used twice in the sum below, so a result cached within one evaluation
  // would show in the counter as well as one cached between evaluations.
  const Value ref = Place(inner);
  auto sum = ListOf<Add>(L({ref, ref}));
  ExpectValue(Eval(*sum), Value(4.0f), "a reference resolves to the expression's result");
  Eval(*sum);
  // Two evaluations with two references each make 2 x 2 = 4 runs of the inner expression.
  EXPECT_EQ(inner->evaluations, 4);  // nothing cached between reads

  // The probe counts its runs. Placed behind an operand that already settles the answer, it must
  // stay at 0: a false entry ends And, a true entry ends Or. Side effects in later operands
  // therefore cannot be relied on.
  auto probe = std::make_shared<TestConst>();
  probe->Answer = Value(true);
  auto both = ListOf<And>(L({Value(false), Place(probe)}));
  EXPECT_FALSE(Eval(*both).Bool());
  EXPECT_EQ(probe->evaluations, 0);
  auto either = ListOf<Or>(L({Value(true), Place(probe)}));
  EXPECT_TRUE(Eval(*either).Bool());
  EXPECT_EQ(probe->evaluations, 0);

  // Conditional passes a reference on; the caller still receives a constant.
  auto pick = std::make_shared<Conditional>();
  // Two steps are resolved here: the reference to the Conditional gives the reference to the inner
  // expression, and that gives 2.
  pick->Condition = Value(true);
  pick->IfTrue = ref;
  ExpectValue(s.Dereference(Place(pick)), Value(2.0f), "chained through Conditional");
}

TEST_F(Expressions, ASelfReferringExpressionStopsAtTheResolutionDepth) {
  auto loop = std::make_shared<Add>();
  // The expression has to be placed before it can refer to itself, because the operand is its own
  // id. It has no operands yet at this point, so the reference is typed Float.
  const Value self = Place(loop);
  loop->Values = L({Value(1.0f), self});
  const Value v = s.Dereference(self);
  EXPECT_EQ(v.Type, ValueType::Float);
  // Each level adds its 1 to the result of the level below, and the level at which resolution
  // gives up adds 0. The sum therefore equals the number of levels: a limit of 3 would give 1 + 1
  // + 1 = 3.
  EXPECT_FLOAT_EQ(v.Float(), static_cast<float>(State::kMaxResolveDepth));
}

TEST_F(Expressions, DisplayTexts) {
  // Nests one expression in another to show that the operand's text is inserted without brackets,
  // as "1 + 2 < 3".
  auto less = ListOf<Less>(L({Place(ListOf<Add>(L({Value(1.0f), Value(2.0f)}))), Value(3.0f)}));
  auto clamp = std::make_shared<Clamp>();
  clamp->Value = Value(5.0f);
  auto wrap = std::make_shared<WrapOver>();
  wrap->Value = Value(1.0f);
  wrap->Count = Value(3.0f);
  auto no = std::make_shared<Not>();
  no->Value = Value(true);
  auto inc = std::make_shared<Inc>();
  inc->Value = Value(1.0f);
  auto cond = std::make_shared<Conditional>();
  cond->Condition = Value(true);
  auto chance = std::make_shared<ChanceConditional>();
  chance->IfGreater = T("a");
  chance->IfLesser = T("b");
  auto save = std::make_shared<SaveValue>();
  save->Value = Value::Builtin(BuiltinValue::SelfPosition);
  auto valid = std::make_shared<IsCoverValidAgainst>();
  auto raycast = std::make_shared<IsRaycastObstructed>();
  auto range = std::make_shared<IsWithinRange>();
  auto distance = std::make_shared<Distance>();
  auto relative = std::make_shared<RelativeDirection>();
  // The strings must match exactly, spaces included. The number of operands picks the form: Add
  // shows empty brackets for none, the bare operand for one and "..." for three, while two
  // operands of Divide or NotEqual are joined by their sign. Operands not set above appear with
  // their defaults, such as 0.5 for the chance or [0, 0, 0] for a point.
  const std::pair<std::shared_ptr<BaseExpression>, const char*> cases[] = {
      {std::make_shared<Add>(), "Add()"},
      {std::make_shared<Subtract>(), "Subract()"},
      {ListOf<Subtract>(L({Value(1.0f), Value(2.0f), Value(3.0f)})), "Subtract(...)"},
      {ListOf<Add>(L({Value(1.0f), Value(2.0f), Value(3.0f)})), "Add(...)"},
      {ListOf<Add>(L({V3(1, 2, 3)})), "[1, 2, 3]"},
      {ListOf<Divide>(L({Value(1.0f), Value(2.0f)})), "1 / 2"},
      {less, "1 + 2 < 3"},
      {ListOf<NotEqual>(L({Value(1.0f), Value(2.0f)})), "1 != 2"},
      {ListOf<And>(L({Value(true), Value(false)})), "True and False"},
      {ListOf<Xor>(L({})), "Xor()"},
      {ListOf<Equal>(L({Value(1.0f), Value(2.0f), Value(3.0f)})), "Equal(...)"},
      {ListOf<GreaterEqual>(L({Value(1.0f), Value(2.0f)})), "GreaterEqual()"},
      {ListOf<Max>(L({Value(1.0f), Value(2.0f)})), "Max(1, 2)"},
      {ListOf<Min>(L({})), "Min()"},
      {clamp, "Clamp( 5)"},
      {wrap, "WrapOver( 3)"},
      {no, "Not True"},
      {inc, "Inc(1)"},
      {cond, "Conditional(True)"},
      {chance, "0.5 ? a : b"},
      {save, "SaveValue(SelfPosition)"},
      {ListOf<Average>(L({Value(1.0f), Value(2.0f)})), "Average(1, 2)"},
      {ListOf<Count>(L({Value(1.0f)})), "Count()"},
      {valid, "IsCoverValidAgainst(Unknown, [0, 0, 0])"},
      {raycast, "IsRaycastObstructed([0, 0, 0], [0, 0, 0])"},
      {range, "IsWithinRange([0, 0, 0])"},
      {distance, "Distance([0, 0, 0], [0, 0, 0])"},
      {relative, "RelativeDirection(Forward)"},
      {std::make_shared<FindActors>(), "FindActors(SelfPosition)"},
      {std::make_shared<GetPositions>(), "GetPositions()"},
  };
  for (const auto& [e, want] : cases) EXPECT_EQ(e->GetText(b), want);
  // A reference shows the referenced expression's text.
  EXPECT_EQ(Place(less).GetText(b), "1 + 2 < 3");
}

TEST_F(Expressions, FlatteningWalksUnknownArraysAndTakesTypedOnesAsStored) {
  const int32_t two = FloatVariable("Two", 2), four = FloatVariable("Four", 4);
  // Both arrays below share this one list of references, so the element type they declare is the
  // only difference between them.
  const List refs = L({Value::Variable(ValueType::Float, two), Value::Variable(ValueType::Float, four)});
  const Value unknownArray(refs, 2, ValueType::Unknown);
  const Value floatArray(refs, 2, ValueType::Float);
  // With the element type Unknown each entry is resolved first, which gives (2 + 4) / 2 = 3.
  ExpectValue(Eval(*ListOf<Average>(L({unknownArray}))), Value(3.0f), "Unknown-typed: elements resolved");
  // With a declared element type the entries are read as they are stored. A reference carries no
  // number of its own, so the average is 0 and not 3.
  ExpectValue(Eval(*ListOf<Average>(L({floatArray}))), Value(0.0f), "Float-typed: stored payloads");

  const Value floats(L({Value(1.0f), Value(2.0f), Value(3.0f)}), 3, ValueType::Float);
  ExpectValue(Eval(*ListOf<Average>(L({floats}))), Value(2.0f), "Average of a Float array");
  // The Float is spread over the components before averaging: (1 + 2) / 2 = 1.5, (1 + 4) / 2 = 2.5
  // and (1 + 6) / 2 = 3.5.
  ExpectValue(Eval(*ListOf<Average>(L({Value(1.0f), V3(2, 4, 6)}))), V3(1.5f, 2.5f, 3.5f), "mixed kinds");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // An average over nothing is NaN and not 0, so whoever uses the result must be ready for it.
  ExpectValue(Eval(*ListOf<Average>(L({}))), Value(nan), "Average over nothing");
  // An empty typed array still raises the kind.
  const Value emptyVectors(std::make_shared<ValueArray>(), 0, ValueType::Vector3);
  EXPECT_EQ(Eval(*ListOf<Average>(L({Value(1.0f), emptyVectors}))).Type, ValueType::Vector3);

  eng::GameObject& obj = eng::GameObject::Create("Thing");
  // The object counts 1, the empty value counts 0 and the array counts its 3 elements, which makes
  // 4.
  ExpectValue(Eval(*ListOf<Count>(L({Value(&obj), Value(), floats}))), Value(4.0f), "Count walks typed arrays");
  ExpectValue(Eval(*ListOf<Count>(L({unknownArray}))), Value(2.0f), "Count resolves the elements");
  // Three slots of storage but a count of 0: for IsEmpty and IsNotEmpty the count decides, not the
  // size of the storage.
  const Value empty(std::make_shared<ValueArray>(3), 0, ValueType::Float);
  EXPECT_TRUE(Eval(*ListOf<IsEmpty>(L({empty, Value()}))).Bool());
  EXPECT_FALSE(Eval(*ListOf<IsNotEmpty>(L({empty}))).Bool());
  EXPECT_TRUE(Eval(*ListOf<IsNotEmpty>(L({floats}))).Bool());
  EXPECT_TRUE(Eval(*std::make_shared<IsEmpty>()).Bool());  // no list
}

TEST_F(Expressions, IndexContainsAndIndexOf) {
  const Value vectors(L({V3(1, 0, 0), V3(2, 0, 0), V3(3, 0, 0)}), 3, ValueType::Vector3);
  // Fetches one element of the three vectors. The float index is passed on unrounded, so the
  // expression's own conversion is what gets tested.
  auto index = [&](float at) {
    auto e = std::make_shared<Index>();
    e->Array = vectors;
    e->Value = Value(at);
    return Eval(*e);
  };
  const float inf = std::numeric_limits<float>::infinity();
  ExpectValue(index(1.9f), V3(2, 0, 0), "1.9 truncates to 1");
  // 3 is the first index past the end. Infinities and NaN have no integer counterpart, and
  // converting them in C++ is undefined, so the range has to be settled on the float before any
  // cast.
  for (float outside : {-1.0f, 3.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN()})
    ExpectValue(index(outside), V3(0, 0, 0), "outside: a zero of the element kind");
  // Without an array there is no element kind to make a zero of, so the result is Unknown with a
  // zero payload.
  Index noArray;
  const Value none = Eval(noArray);
  EXPECT_EQ(none.Type, ValueType::Unknown);
  EXPECT_EQ(none.Vector, eng::Vec3(0.0f));

  // Count 1, but the storage still holds an older match at index 2.
  const Value stale(L({Value(1.0f), Value(5.0f), Value(7.0f)}), 1, ValueType::Float);
  auto contains = std::make_shared<Contains>();
  contains->Array = stale;
  contains->Value = Value(7.0f);
  // Contains searches the whole storage and finds the 7 at index 2 although the count is 1. An
  // array that has shrunk can thus still report elements from an earlier, longer result.
  EXPECT_TRUE(Eval(*contains).Bool());
  contains->Value = Value(8.0f);
  EXPECT_FALSE(Eval(*contains).Bool());

  auto indexOf = std::make_shared<IndexOf>();
  indexOf->Array = Value(L({Value(1.0f), Value(2.0f), Value(2.0f)}), 3, ValueType::Float);
  // The 2 stands at indices 1 and 2, and the lower one is answered. A missing value gives -1,
  // which Index in turn treats as outside.
  indexOf->Value = Value(2.0f);
  ExpectValue(Eval(*indexOf), Value(1.0f), "first match");
  indexOf->Value = Value(5.0f);
  ExpectValue(Eval(*indexOf), Value(-1.0f), "no match");
}

TEST_F(Expressions, ChanceAtTheEndsAndTheChosenBranchOnly) {
  // A fixed seed makes each run draw the same numbers, so a failure can be repeated.
  eng::Random::InitState(7);
  // The two ends must hold for every draw, not just nearly always: 0 may never answer true and 1
  // may never answer false, even if the generator returns one of its own limits.
  Chance never, always;
  never.Fraction = Value(0.0f);
  always.Fraction = Value(1.0f);
  int trues = 0, alwaysTrues = 0;
  for (int i = 0; i < 500; ++i) {
    trues += Eval(never).Bool() ? 1 : 0;
    alwaysTrues += Eval(always).Bool() ? 1 : 0;
  }
  EXPECT_EQ(trues, 0);
  EXPECT_EQ(alwaysTrues, 500);

  auto lesser = std::make_shared<TestConst>();
  lesser->Answer = T("lesser");
  ChanceConditional pick;
  pick.Chance = Value(1.0f);
  pick.IfGreater = T("greater");
  // The branch not chosen is a counting expression, which proves that it is not evaluated at all.
  // Setting the chance to 0 afterwards shows that the same reference does work when chosen.
  pick.IfLesser = Place(lesser);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Eval(pick).Text, "greater");
  EXPECT_EQ(lesser->evaluations, 0);
  pick.Chance = Value(0.0f);
  EXPECT_EQ(Eval(pick).Text, "lesser");

  Random r;
  r.Min = Value(2.0f);
  r.Max = Value(2.5f);
  for (int i = 0; i < 50; ++i) {
    const float f = Eval(r).Float();
    EXPECT_GE(f, 2.0f);
    EXPECT_LE(f, 2.5f);
  }
}

TEST_F(Expressions, SaveValueStoresIntoTheCharacterAndSurvivesStorage) {
  const int32_t var = b.AddVariable(ValueType::Vector3, "Spot", VariableClass::Listed);
  b.GetVariable(var)->Value = V3(9, 9, 9);
  // Built for an existing variable, the save copies that variable's default as its own value. An
  // id the brain does not know, such as 999, leaves the value Unknown.
  SaveValue made(b, var);
  EXPECT_EQ(made.Variable.ID, var);
  ExpectValue(made.Value, V3(9, 9, 9), "starts from the variable's default");
  EXPECT_EQ(SaveValue(b, 999).Value.Type, ValueType::Unknown);

  auto save = std::make_shared<SaveValue>();
  save->Variable.ID = var;
  save->Value = V3(1, 2, 3);
  const int32_t id = b.AddExpression(0, 0, save);
  b.RebuildSaveDatabase();  // a save that reads no transition value runs every frame
  std::string error;
  // Sends the brain through its written form and back. The ids must survive this, because the save
  // names its variable by id and the layer lists the save by id.
  auto loaded = ReadBrain(WriteBrain(b), "save.json", error);
  ASSERT_TRUE(loaded) << error;
  // The cast succeeds only if the reader created the actual class again rather than some general
  // expression.
  const auto* restored = dynamic_cast<SaveValue*>(loaded->GetExpression(id)->Expression());
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->Variable.ID, var);
  EXPECT_TRUE(restored->IsSave());
  EXPECT_EQ(loaded->Layers[0].GlobalSaves, std::vector<int32_t>{id});

  // A second state runs the loaded brain, so a stored value can only come from the restored save.
  // The loaded brain must stay alive as long as this state uses it.
  State t;
  t.Setup(loaded.get(), nullptr);
  t.EvaluateSave(id);
  ExpectValue(t.GetValue(var), V3(1, 2, 3), "stored under the variable");
  ExpectValue(t.Dereference(Value::Variable(ValueType::Vector3, var)), V3(1, 2, 3), "read back");

  // An Unknown value, or no variable, stores nothing and still answers the value.
  SaveValue nothing;
  nothing.Variable.ID = var;
  EXPECT_EQ(Eval(nothing).Type, ValueType::Unknown);
  SaveValue noVariable;
  noVariable.Value = Value(4.0f);
  ExpectValue(Eval(noVariable), Value(4.0f), "answered");
  // Both evaluations above ran in this state and left nothing behind. The value saved earlier went
  // into the other state, since stored values belong to a state and not to the brain.
  EXPECT_EQ(s.Values.size(), 0u);
}

TEST_F(Expressions, AnimatorAndObjectsWithoutCharacters) {
  GetAnimatorBool flag;
  flag.Name = T("IsAiming");
  // The state has no character and so nothing to read the flag from. The answer is a Float and not
  // a Bool, but it still reads as false.
  ExpectValue(Eval(flag), Value(0.0f), "no animation controller: the Float 0");
  EXPECT_FALSE(Eval(flag).Bool());

  eng::GameObject& obj = eng::GameObject::Create("Thing");
  IsNull isNull;
  IsNotNull isNotNull;
  isNull.Object = isNotNull.Object = Value(&obj);
  EXPECT_FALSE(Eval(isNull).Bool());
  EXPECT_TRUE(Eval(isNotNull).Bool());
  // A value of another kind holds no object, so it counts as null instead of raising an error.
  isNull.Object = isNotNull.Object = T("not an object");
  EXPECT_TRUE(Eval(isNull).Bool());
  EXPECT_FALSE(Eval(isNotNull).Bool());
  IsActor isActor;
  isActor.Object = Value(&obj);
  EXPECT_FALSE(Eval(isActor).Bool());
}

// ---- with characters

class WorldExpressions : public Expressions {
 protected:
  // The base fixture sets the state up without a character, so Setup runs a second time once the
  // actor exists. The ground box is 1 high and centred at -0.5, which puts its surface at y = 0,
  // where the characters stand. The frame at the end lets the new objects start before the test
  // body runs.
  void SetUp() override {
    Expressions::SetUp();
    content::DefineActorLayers();
    content::BuildStaticBox("Ground", {0, -0.5f, 0}, {80, 1, 80});
    self = &content::SpawnHumanoid({0, 0, 0}, 0, 0);
    actor = self->GetComponent<Actor>();
    s.Setup(&b, actor);
    Frame();
  }
  // Makes a bare object without an actor, for queries that need only a position or that must tell
  // objects from characters.
  eng::GameObject& At(const char* name, const eng::Vec3& p) {
    auto& go = eng::GameObject::Create(name);
    go.transform().SetPosition(p);
    return go;
  }
  eng::GameObject* self = nullptr;
  Actor* actor = nullptr;
};

TEST_F(WorldExpressions, PositionsDirectionsAndDistances) {
  eng::GameObject& a = At("A", {0, 0, 0});
  eng::GameObject& c = At("C", {2, 0, 2});
  eng::GameObject& gone = At("Gone", {50, 0, 50});
  // The value is taken while the object still lives. After the destruction and one frame it stands
  // for an object that has gone, which the queries below must handle.
  const Value goneValue(&gone);
  eng::Destroy(&gone);
  Frame();

  AveragePosition average;
  // Only the two remaining objects are counted: (0 + 2) / 2 = 1. Dividing by all three entries
  // would give about 0.67.
  average.Objects = L({goneValue, Value(&a), Value(&c)});
  ExpectValue(Eval(average), V3(1, 0, 1), "missing objects are skipped");

  GetPosition position;
  position.Object = goneValue;
  ExpectValue(Eval(position), V3(0, 0, 0), "no fall-back to the character");
  GetTopPosition top;
  top.Object = Value(&c);
  ExpectValue(Eval(top), V3(2, 0, 2), "no actor: the object's own position");
  top.Object = Value(self);
  EXPECT_GT(Eval(top).Vector.y, 1.0f);

  DirectionTo to;
  to.Target = goneValue;  // a missing object stands for the character itself
  ExpectValue(Eval(to), V3(0, 0, 0), "direction to oneself");
  to.Target = Value(&c);
  ExpectValue(Eval(to), V3(0.7071f, 0, 0.7071f), "unit direction");
  DirectionFrom from;
  from.Target = V3(0, 0, 5);
  ExpectValue(Eval(from), V3(0, 0, -1), "away from the point");

  Distance between;
  between.A = Value(&a);
  between.B = Value(&c);
  // The objects are really about 2.83 apart, but Distance reads the vector payload of its
  // operands, which is zero for an object. DistanceTo below looks up the object's position and
  // gets the square root of 8.
  ExpectValue(Eval(between), Value(0.0f), "objects count by their zero payload");
  DistanceTo distanceTo;
  distanceTo.Target = Value(&c);
  ExpectValue(Eval(distanceTo), Value(std::sqrt(8.0f)), "real distance");
  IsWithinRange range;
  // The default Max is 10 and the limit itself is included, so 10 passes and 10.01 does not.
  range.Position = V3(0, 0, 10);
  EXPECT_TRUE(Eval(range).Bool());  // exactly at Max
  range.Position = V3(0, 0, 10.01f);
  EXPECT_FALSE(Eval(range).Bool());
}

TEST_F(WorldExpressions, RelativeDirectionFollowsTheBodyLook) {
  auto rel = [&](Direction d) {
    RelativeDirection e;
    e.Direction = Value(d);
    return Eval(e);
  };
  // The character stands at the origin, so this point makes north, the positive z axis, its
  // forward direction. The expected vectors below follow from that.
  actor->InputLook({0, 0, 10});
  ExpectValue(rel(Direction::Backward), V3(0, 0, -1), "Backward");
  ExpectValue(rel(Direction::Right), V3(1, 0, 0), "Right");
  ExpectValue(rel(Direction::ForwardRight), V3(0.7071f, 0, 0.7071f), "ForwardRight");
  ExpectValue(rel(Direction::ForwardLeft), V3(-0.7071f, 0, 0.7071f), "ForwardLeft is normalised here");
  // Looking straight up: forward is up and the right-hand side vanishes.
  actor->InputLook({0, 10, 0});
  ExpectValue(rel(Direction::Forward), V3(0, 1, 0), "Forward looking up");
  // With forward along the vertical there is no sideways direction left. The result must be a
  // clean zero, because normalising a zero vector by plain division would give NaN.
  ExpectValue(rel(Direction::Right), V3(0, 0, 0), "Right looking up");
  ExpectValue(rel(Direction::Backward), V3(0, -1, 0), "Backward looking up");
}

TEST_F(WorldExpressions, ArrayResultsReuseTheNodeStorage) {
  eng::GameObject& a = At("A", {1, 0, 0});
  eng::GameObject& c = At("C", {2, 0, 0});
  eng::GameObject& d = At("D", {3, 0, 0});
  GetPositions positions;
  // A single object next to an array of two: the array is walked in place, so the result holds 1 +
  // 2 = 3 positions in that order.
  positions.Objects = L({Value(&a), Value(L({Value(&c), Value(&d)}), 2, ValueType::SceneObject)});
  const Value three = Eval(positions, 40);
  EXPECT_EQ(three.Count(), 3);
  EXPECT_EQ(three.SubType, ValueType::Vector3);
  ExpectValue((*three.Array)[2], V3(3, 0, 0), "third position");
  EXPECT_EQ(s.Arrays.at(40), three.Array);

  positions.Objects = L({Value(&d)});
  const Value one = Eval(positions, 40);
  EXPECT_EQ(one.Count(), 1);
  // The earlier result shares this storage, so its first element has changed as well. A caller
  // that wants to keep an array result must copy it before the same node runs again, and must read
  // no further than Count.
  EXPECT_EQ(one.Array, three.Array);  // the same storage, overwritten from index 0
  ExpectValue((*one.Array)[0], V3(3, 0, 0), "rewritten");
  ExpectValue((*one.Array)[1], V3(2, 0, 0), "left from before");
}

TEST_F(WorldExpressions, RaycastIgnoresHitsInsideMinDistance) {
  Raycast ray;
  ray.Origin = V3(0, 1, -10);
  ray.Target = V3(0, 1, 10);
  ExpectValue(Eval(ray), V3(0, 1, 10), "nothing in between: the target");
  // The box spans z from -9.9 to -9.7, which is 0.1 to 0.3 from the origin and below the default
  // MinDistance of 0.5. The ray must go on past it instead of ending there.
  content::BuildStaticBox("Near", {0, 1, -9.8f}, {2, 2, 0.2f});  // its far face 0.1 from the origin
  content::BuildStaticBox("Wall", {0, 1, 5}, {4, 2, 1});
  Frame();
  ExpectValue(Eval(ray), V3(0, 1, 4.5f), "the wall's face, past the near box");
  // The wall's face is 14.5 from the origin, so at 20 it is ignored too and the target is the
  // answer, as with a free line.
  ray.MinDistance = Value(20.0f);
  ExpectValue(Eval(ray), V3(0, 1, 10), "every hit inside MinDistance");
}

TEST_F(WorldExpressions, ActorQueries) {
  // The others stand at least 1.4 away, outside the radius of 0.5 used first but well inside the
  // default radius of 30 of FindActors.
  auto* friendA = content::SpawnHumanoid({1, 0, 1}, 0, 0).GetComponent<Actor>();
  auto* enemy = content::SpawnHumanoid({-1, 0, 1}, 1, 0).GetComponent<Actor>();
  auto* deadEnemy = content::SpawnHumanoid({0, 0, 2}, 1, 0).GetComponent<Actor>();
  deadEnemy->OnDead();
  Frames(2);

  AnyActorsAt any;
  any.Radius = Value(0.5f);
  any.Team = Value(ActorTeam::Friendly);
  EXPECT_FALSE(Eval(any).Bool());
  any.IncludeSelf = Value(true);
  EXPECT_TRUE(Eval(any).Bool());  // only the character itself in range

  FindActors find;
  find.Team = Value(ActorTeam::Enemy);
  // Sides are judged from the state's own character, which is on side 0, so both characters on
  // side 1 are enemies. The dead one is left out until IncludeDead is set.
  const Value enemies = Eval(find, 50);
  ASSERT_EQ(enemies.Count(), 1);
  EXPECT_EQ((*enemies.Array)[0].SceneObject(), &enemy->gameObject());
  find.IncludeDead = Value(true);
  EXPECT_EQ(Eval(find, 50).Count(), 2);
  find.Team = Value(ActorTeam::All);
  find.IncludeDead = Value(false);
  const Value all = Eval(find, 50);
  EXPECT_EQ(all.Count(), 2);  // the friend and the living enemy; not itself
  for (int i = 0; i < all.Count(); ++i) EXPECT_NE((*all.Array)[i].SceneObject(), self);
  (void)friendA;

  IsActor isActor;
  isActor.Object = Value(&enemy->gameObject());
  EXPECT_TRUE(Eval(isActor).Bool());
}

TEST_F(WorldExpressions, CoverValidityAgainstAnEnemyAtTheDistanceLimits) {
  // A low cover north of the character's spot, facing north (its forward points into it).
  Ostrim::Cover& cover = content::BuildCover("Low", {0, 0, 1}, 3, 1, 0.5f, 0);
  Frame();
  IsCoverValidAgainst valid;
  valid.Cover = Value(&cover.gameObject());
  // Distances are measured from this point in the cover, so the helper below adds its z of 0.5 to
  // place the enemy exactly as far away as asked.
  valid.PositionInCover = V3(0, 0, 0.5f);
  auto at = [&](float distance) {
    valid.Enemy = V3(0, 0, 0.5f + distance);
    return Eval(valid).Bool();
  };
  // The defaults are 4 and 30. At the far end there is some slack, as 30.4 still passes and 30.6
  // does not, while 3.9 is already too close.
  EXPECT_TRUE(at(30.4f));
  EXPECT_FALSE(at(30.6f));
  EXPECT_FALSE(at(3.9f));
  EXPECT_TRUE(at(10));
  // An enemy given as an object counts from the origin: 0.5 away, below MinDistance.
  eng::GameObject& far = At("Far", {0, 0, 20});
  // The object is 19.5 from the cover position, which would be valid. Its zero payload is read as
  // the enemy's position instead, and 0.5 is less than 4.
  valid.Enemy = Value(&far);
  EXPECT_FALSE(Eval(valid).Bool());
  // With no cover the answer is false, even though the enemy is now 9.5 away and within the
  // limits.
  valid.Cover = Value();
  valid.Enemy = V3(0, 0, 10);
  EXPECT_FALSE(Eval(valid).Bool());

  IsCoverFree free;
  free.Cover = Value(&cover.gameObject());
  free.PositionInCover = V3(0, 0, 0.5f);
  EXPECT_TRUE(Eval(free).Bool());
  AnyCoverAt anyCover;
  anyCover.Position = V3(0, 0, 1);
  EXPECT_TRUE(Eval(anyCover).Bool());
  anyCover.Position = V3(20, 0, 20);
  EXPECT_FALSE(Eval(anyCover).Bool());
  AnyInvisibleCoverAt invisible;
  invisible.Position = V3(0, 0, 1);
  EXPECT_FALSE(Eval(invisible).Bool());  // the character stands in front of it
  self->transform().SetPosition({0, 0, 3});  // behind it
  EXPECT_TRUE(Eval(invisible).Bool());
}

TEST_F(WorldExpressions, GrenadesAtTheirBoundaries) {
  // Activation enters the grenade in the list of live grenades, whose count is checked below
  // before any query runs. The returned pointer stays valid only while its object exists.
  auto grenade = [&](const char* name, const eng::Vec3& p) {
    eng::GameObject& go = At(name, p);
    auto& g = go.AddComponent<Grenade>();
    g.ExplosionRadius = 5;
    g.Activate(nullptr);
    return &g;
  };
  Grenade* edge = grenade("Edge", {5, 0, 0});
  ASSERT_EQ(GrenadeList::Count(), 1);
  AnyGrenadesAt any;
  // The limit is exclusive here: a grenade exactly 5 away with an explosion radius of 5 is no
  // threat, and at 4.9 it is.
  EXPECT_FALSE(Eval(any).Bool());  // exactly at its explosion radius
  edge->transform().SetPosition({4.9f, 0, 0});
  EXPECT_TRUE(Eval(any).Bool());

  grenade("Three", {3, 0, 0});
  FindGrenades find;  // around the character, radius 3
  // FindGrenades includes its limit, so the grenade exactly 3 away is found with radius 3, while
  // the one at 4.9 is not. The grenade's explosion radius plays no part.
  const Value found = Eval(find, 60);
  ASSERT_EQ(found.Count(), 1);
  EXPECT_EQ((*found.Array)[0].SceneObject()->name(), "Three");
  find.Radius = Value(2.9f);
  EXPECT_EQ(Eval(find, 60).Count(), 0);
}

TEST_F(WorldExpressions, EquippingAndThrowing) {
  auto* motor = self->GetComponent<CharacterMotor>();
  ASSERT_FALSE(motor->Weapons.empty());
  motor->Weapon = motor->Weapons[0];  // the pistol
  auto* inventory = self->GetComponent<CharacterInventory>();
  if (!inventory) inventory = &self->AddComponent<CharacterInventory>();
  // Emptied so that only the pistol in hand can satisfy the first two checks, whatever the
  // character was created with.
  inventory->Weapons.clear();
  CanEquip canEquip;
  EXPECT_FALSE(Eval(canEquip).Bool());  // Rifle
  canEquip.Weapon = Value(WeaponType::Pistol);
  EXPECT_TRUE(Eval(canEquip).Bool());

  // The weapon type comes from the Gun on the item, so a carried description needs an item with
  // that component to count. The rifle is never put in the hand.
  eng::GameObject& rifle = eng::GameObject::Create("Rifle");
  rifle.AddComponent<Gun>().Type = WeaponType::Rifle;
  WeaponDescription carried;
  carried.RightItem = &rifle;
  inventory->Weapons.push_back(carried);
  canEquip.Weapon = Value(WeaponType::Rifle);
  EXPECT_TRUE(Eval(canEquip).Bool());  // in the inventory
  canEquip.Weapon = Value(WeaponType::Sniper);
  EXPECT_FALSE(Eval(canEquip).Bool());

  CanThrowAt throwAt;
  throwAt.Target = V3(0, 0, 6);
  EXPECT_TRUE(Eval(throwAt).Bool());
  throwAt.Target = V3(0, 0, 60);  // beyond the throw
  EXPECT_FALSE(Eval(throwAt).Bool());
  motor->Grenade.Left = motor->Grenade.Right = nullptr;
  // The target returns to the distance that worked before, so the refusal can only come from the
  // missing grenades.
  throwAt.Target = V3(0, 0, 6);
  EXPECT_FALSE(Eval(throwAt).Bool());  // nothing to throw
}

TEST_F(WorldExpressions, SightAndLines) {
  content::BuildStaticBox("Wall", {0, 1, 5}, {4, 4, 1});
  // The wall covers x from -2 to 2. The line to the open object passes it at x between about 3.4
  // and 4.1, clear of the edge, while the hidden object lies straight behind.
  eng::GameObject& open = At("Open", {6, 0, 8});
  eng::GameObject& hidden = At("Hidden", {0, 0, 10});
  Frame();
  IsObjectVisible visible;
  IsObjectObstructed obstructed;
  visible.Target = obstructed.Target = Value(&open);
  EXPECT_TRUE(Eval(visible).Bool());
  EXPECT_FALSE(Eval(obstructed).Bool());
  visible.Target = obstructed.Target = Value(&hidden);
  EXPECT_FALSE(Eval(visible).Bool());
  EXPECT_TRUE(Eval(obstructed).Bool());
  // Without a target both queries answer false, so for objects one is not simply the opposite of
  // the other.
  visible.Target = obstructed.Target = Value();
  EXPECT_FALSE(Eval(visible).Bool());
  EXPECT_FALSE(Eval(obstructed).Bool());

  // For positions the two queries are exact opposites. The last point lies behind the character,
  // to cover the case where no wall is involved.
  for (const Value& p : {V3(6, 1, 8), V3(0, 1, 10), V3(0, 1, -10)}) {
    IsPositionVisible pv;
    IsPositionObstructed po;
    pv.Target = po.Target = p;
    EXPECT_NE(Eval(pv).Bool(), Eval(po).Bool());
  }
  // These two take both ends as operands, so the result depends on the scene alone and not on
  // where the character stands.
  IsRaycastObstructed line;
  IsRaycastNotObstructed clear;
  line.Origin = clear.Origin = V3(0, 1, 0);
  line.Target = clear.Target = V3(0, 1, 10);
  EXPECT_TRUE(Eval(line).Bool());
  EXPECT_FALSE(Eval(clear).Bool());
  line.Target = clear.Target = V3(6, 1, 0);
  EXPECT_FALSE(Eval(line).Bool());
  EXPECT_TRUE(Eval(clear).Bool());
}

TEST(ExpressionRegistry, EveryExpressionClassWithItsFolderAndOperands) {
  using Names = std::vector<std::string>;
  // The name is given without its namespace prefix. The fields are the operand names in the order
  // the expression lists them.
  struct Row {
    const char* name;
    const char* folder;
    Names fields;
  };
  const Row rows[] = {
      {"Add", "Arithmetic", {"Values"}},
      {"Subtract", "Arithmetic", {"Values"}},
      {"Multiply", "Arithmetic", {"Values"}},
      {"Divide", "Arithmetic", {"Values"}},
      {"Inc", "Arithmetic", {"Value"}},
      {"Dec", "Arithmetic", {"Value"}},
      {"Clamp", "Clamping", {"Value", "Min", "Max"}},
      {"Max", "Clamping", {"Values"}},
      {"Min", "Clamping", {"Values"}},
      {"WrapOver", "Clamping", {"Value", "Count"}},
      {"Equal", "Comparison", {"Values"}},
      {"NotEqual", "Comparison", {"Values"}},
      {"Greater", "Comparison", {"Values"}},
      {"GreaterEqual", "Comparison", {"Values"}},
      {"Less", "Comparison", {"Values"}},
      {"LessEqual", "Comparison", {"Values"}},
      {"And", "Boolean", {"Values"}},
      {"Or", "Boolean", {"Values"}},
      {"Xor", "Boolean", {"Values"}},
      {"Not", "Boolean", {"Value"}},
      {"Conditional", "", {"Condition", "IfTrue", "IfFalse"}},
      {"Chance", "Random", {"Fraction"}},
      {"ChanceConditional", "Random", {"Chance", "IfGreater", "IfLesser"}},
      {"Random", "Random", {"Min", "Max"}},
      {"Average", "Array", {"Values"}},
      {"Count", "Array", {"Values"}},
      {"IsEmpty", "Array", {"Values"}},
      {"IsNotEmpty", "Array", {"Values"}},
      {"Contains", "Array", {"Value", "Array"}},
      {"IndexOf", "Array", {"Value", "Array"}},
      {"Index", "Array", {"Value", "Array"}},
      {"IsNull", "Object", {"Object"}},
      {"IsNotNull", "Object", {"Object"}},
      {"IsActor", "Object", {"Object"}},
      {"GetAnimatorBool", "Animator", {"Name"}},
      {"GetAnimatorFloat", "Animator", {"Name"}},
      {"SaveValue", "", {"Variable", "Value"}},
      {"GetPosition", "Position", {"Object"}},
      {"GetTopPosition", "BaseActor", {"Object"}},
      {"GetStandingTopPosition", "BaseActor", {"Object"}},
      {"GroundPositionAt", "Position", {"Position"}},
      {"GetPositions", "Position", {"Objects"}},
      {"AveragePosition", "Array", {"Objects"}},
      {"DirectionTo", "Direction", {"Target"}},
      {"DirectionFrom", "Direction", {"Target"}},
      {"RelativeDirection", "Direction", {"Direction"}},
      {"Distance", "Distance", {"A", "B"}},
      {"DistanceTo", "Distance", {"Target"}},
      {"IsWithinRange", "Distance", {"Position", "Min", "Max"}},
      {"Raycast", "Raycasting", {"Origin", "Target", "MinDistance"}},
      {"AnyActorsAt", "Any At", {"Position", "Radius", "Team", "IncludeSelf"}},
      {"FindActors", "Find", {"Position", "Radius", "Team", "IncludeDead", "IncludeSelf"}},
      {"AnyCoverAt", "Any At", {"Position", "Radius"}},
      {"AnyInvisibleCoverAt", "Any At", {"Position", "Radius"}},
      {"AnyGrenadesAt", "Any At", {"Position"}},
      {"FindGrenades", "Find", {"Position", "Radius"}},
      {"IsCoverFree", "Cover", {"Cover", "PositionInCover", "Threshold"}},
      {"IsCoverValidAgainst", "Cover", {"Cover", "PositionInCover", "Enemy", "MinDistance", "MaxDistance"}},
      {"CanEquip", "Weapon", {"Weapon"}},
      {"CanThrowAt", "", {"Target", "ExplosionRadius"}},
      {"IsObjectVisible", "Raycasting", {"Target"}},
      {"IsObjectObstructed", "Raycasting", {"Target"}},
      {"IsPositionVisible", "Raycasting", {"Target"}},
      {"IsPositionObstructed", "Raycasting", {"Target"}},
      {"IsRaycastObstructed", "Raycasting", {"Origin", "Target"}},
      {"IsRaycastNotObstructed", "Raycasting", {"Origin", "Target"}},
  };
  // Guards the table against lost rows. Adding or removing an expression means changing this
  // number along with its row.
  EXPECT_EQ(std::size(rows), 66u);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const ClassInfo* info = ClassRegistry::Find(std::string("Ostrim.AI.") + r.name);
    // A missing class ends the test here, since the lines below read through the pointer.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Kind, BehaviourKind::Expression);
    EXPECT_EQ(info->Folder, r.folder);
    EXPECT_FALSE(info->Success.has_value());
    // A fresh instance shows its class's default text or its own, never the placeholder.
    auto e = std::dynamic_pointer_cast<BaseExpression>(info->Make());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->IsSave(), std::string(r.name) == "SaveValue");
    Names fields;
    for (const Field& f : e->Fields()) fields.push_back(f.Name);
    // The comparison covers order as well as names, so reordering the operands of a class fails
    // here too.
    EXPECT_EQ(fields, r.fields);
  }

  // Defaults, a sample of each kind.
  FindActors find;
  // Built-in values are referred to by the negated number of the enumeration, which keeps them
  // apart from the ids the brain gives to its nodes and variables. 0 stands for no variable, as
  // the last check shows.
  EXPECT_EQ(find.Position.ID, -static_cast<int32_t>(BuiltinValue::SelfPosition));
  EXPECT_FLOAT_EQ(find.Radius.Float(), 30);
  EXPECT_EQ(FindGrenades().Position.ID, -static_cast<int32_t>(BuiltinValue::SelfPosition));
  EXPECT_FLOAT_EQ(Raycast().MinDistance.Float(), 0.5f);
  EXPECT_FLOAT_EQ(IsWithinRange().Max.Float(), 10);
  EXPECT_EQ(CanEquip().Weapon.Weapon(), WeaponType::Rifle);
  EXPECT_EQ(RelativeDirection().Direction.Type, ValueType::RelativeDirection);
  EXPECT_EQ(GetAnimatorFloat().Name.Type, ValueType::Text);
  EXPECT_FALSE(Add().Values);  // lists are absent by default
  EXPECT_EQ(Not().Value.Type, ValueType::Unknown);
  EXPECT_FLOAT_EQ(Clamp().Min.Float(), 0);
  EXPECT_FLOAT_EQ(Clamp().Max.Float(), 1);
  EXPECT_FLOAT_EQ(Chance().Fraction.Float(), 0.5f);
  EXPECT_FLOAT_EQ(ChanceConditional().Chance.Float(), 0.5f);
  EXPECT_FLOAT_EQ(Random().Max.Float(), 1);
  EXPECT_FLOAT_EQ(AnyActorsAt().Radius.Float(), 2);
  EXPECT_EQ(AnyActorsAt().Team.Team(), ActorTeam::All);
  EXPECT_FLOAT_EQ(FindGrenades().Radius.Float(), 3);
  EXPECT_FLOAT_EQ(IsCoverFree().Threshold.Float(), 2);
  EXPECT_FLOAT_EQ(IsCoverValidAgainst().MinDistance.Float(), 4);
  EXPECT_FLOAT_EQ(IsCoverValidAgainst().MaxDistance.Float(), 30);
  EXPECT_FLOAT_EQ(CanThrowAt().ExplosionRadius.Float(), 2);
  EXPECT_EQ(GroundPositionAt().Position.Type, ValueType::Vector3);
  EXPECT_EQ(SaveValue().Variable.ID, 0);
}

}  // namespace
}  // namespace Ostrim::AI

namespace Ostrim::AI {
namespace {

TEST_F(WorldExpressions, NotANumberFromAnAverageOverNothingIsNoInputToTheActor) {
  AveragePosition nothing;
  const eng::Vec3 nan = Eval(nothing).Vector;
  // Must hold before going on: with an ordinary vector the inputs below would be accepted and the
  // test would show nothing.
  ASSERT_TRUE(std::isnan(nan.x));
  // A valid look target is set first, so the check below can tell that the NaN input was dropped
  // and did not replace it.
  actor->InputLook({0, 0, 10});
  actor->InputLook(nan);
  actor->InputAim(nan);
  actor->InputMoveTo(nan, 1);
  actor->InputMovement(CharacterMovement(nan, 1));
  EXPECT_EQ(actor->BodyLookTarget(), eng::Vec3(0, 0, 10));
  EXPECT_FALSE(actor->HasMoveTarget());
  // Gives the motor time to act on the inputs. A NaN that got through would spread to the position
  // within these frames and stay there, since any sum with NaN is NaN.
  Seconds(0.5);
  const eng::Vec3 p = self->transform().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
  // Only the horizontal distance counts, so settling on the ground does no harm. Staying within 5
  // cm shows that neither the move target nor the movement was taken up.
  EXPECT_LT(glm::length(eng::Vec3(p.x, 0, p.z)), 0.05f);
}

}  // namespace
}  // namespace Ostrim::AI
