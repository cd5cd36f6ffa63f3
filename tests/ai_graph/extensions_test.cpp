// Extensions: names and classes from the registration, how an action node runs them, and the
// inputs each gives a real character.
#include <gtest/gtest.h>

#include "ai_graph/actions/destination.h"
#include "ai_graph/actions/movement.h"
#include "ai_graph/brain.h"
#include "ai_graph/class_registry.h"
#include "ai_graph/extensions/extensions.h"
#include "ai_graph/state.h"
#include "characters/actors/actor.h"
#include "characters/motor/character_motor.h"
#include "characters/weapons/weapons.h"
#include "content/characters/humanoid_content.h"
#include "tests/ai_graph/graph_classes.h"
#include "tests/support/engine_test.h"

namespace Ostrim::AI {
namespace {

using namespace test;

// Counts its updates; registered without a class mark.
struct CountingExtension : BaseExtension {
  // This counter lives on the extension object and keeps growing across entries, while Count and
  // Time live in the record passed to Update, so comparing the two shows whether the record was
  // reset.
  int updates = 0;
  std::vector<Field> Fields() override { return {}; }
  void Update(State&, int, ExtensionState& values) override {
    ++updates;
    values.Count += 1;
    values.Time += 1;
  }
};

TEST(ExtensionNames, GetNameCutsOnlyATrailingExtension) {
  // The suffix goes only when something is left in front of it: a bare "Extension" stays whole
  // instead of becoming an empty name, and the word at the front or in the middle is no suffix.
  EXPECT_EQ(BaseExtension::GetName("BurstFireExtension"), "BurstFire");
  EXPECT_EQ(BaseExtension::GetName("Extension"), "Extension");
  EXPECT_EQ(BaseExtension::GetName("ExtensionPlus"), "ExtensionPlus");
  EXPECT_EQ(BaseExtension::GetName("MoveExtensionX"), "MoveExtensionX");
  EXPECT_EQ(BaseExtension::GetName("Hit"), "Hit");
  ClassRegistry::Register<CountingExtension>("CountingExtension", BehaviourKind::Extension, Marks());
  CountingExtension counting;
  EXPECT_EQ(counting.Name(), "Counting");
  EXPECT_EQ(counting.Class(), ExtensionClass::Move);  // no class mark
  // int has no registration at all, and the readers still answer: Move as the class, and no
  // permission to fire.
  EXPECT_EQ(BaseExtension::GetClass(typeid(int)), ExtensionClass::Move);
  EXPECT_FALSE(BaseExtension::AllowsFire(typeid(int)));
}

// The readers take an action class's allow marks: the first mark of a side decides, and
// AimAndFire stands for both aim and fire.
TEST(ExtensionNames, AllowReadersFollowTheActionsMarks) {
  EXPECT_FALSE(BaseExtension::AllowsMove(typeid(Approach)));
  EXPECT_TRUE(BaseExtension::AllowsAim(typeid(Approach)));
  EXPECT_TRUE(BaseExtension::AllowsFire(typeid(Approach)));
  EXPECT_TRUE(BaseExtension::AllowsCrouch(typeid(Approach)));
  EXPECT_TRUE(BaseExtension::AllowsMove(typeid(Crouch)));
  EXPECT_FALSE(BaseExtension::AllowsCrouch(typeid(Crouch)));
  struct AimOnly final : BaseAction {
    std::vector<Field> Fields() override { return {}; }
    AIResult Update(State&, int, ActionState&) override { return {}; }
  };
  // The order of the marks is what is tested. For fire, AllowAimAndFire(false) comes before
  // AllowFire(true), so fire is refused; for aim, AllowAim(true) comes first, so aim is allowed.
  // No mark speaks of moving, which counts as refused.
  ClassRegistry::Register<AimOnly>("AimOnlyAction", BehaviourKind::Action,
                                   Marks().AllowAim(true).AllowAimAndFire(false).AllowFire(true));
  EXPECT_TRUE(BaseExtension::AllowsAim(typeid(AimOnly)));
  EXPECT_FALSE(BaseExtension::AllowsFire(typeid(AimOnly)));
  EXPECT_FALSE(BaseExtension::AllowsMove(typeid(AimOnly)));
  // Register took the short name, but removal needs the full one with the namespace prefix.
  // AimOnly is local to this test, so its entry is taken out again before other tests look at the
  // registry.
  ClassRegistry::Unregister("Ostrim.AI.AimOnlyAction");
}

TEST(ExtensionRegistry, EveryExtensionClassWithItsClassNameAndOperands) {
  using Names = std::vector<std::string>;
  struct Row {
    const char* cls;
    ExtensionClass side;
    const char* name;
    Names fields;
  };
  const Row rows[] = {
      {"AimExtension", ExtensionClass::Aim, "Aim", {"Target"}},
      {"TurnExtension", ExtensionClass::Aim, "Turn", {"Direction"}},
      {"TurnFromExtension", ExtensionClass::Aim, "TurnFrom", {"Position"}},
      {"TurnTowardsExtension", ExtensionClass::Aim, "TurnTowards", {"Position"}},
      {"BlockExtension", ExtensionClass::Fire, "Block", {}},
      {"HitExtension", ExtensionClass::Fire, "Hit", {}},
      {"FireExtension", ExtensionClass::AimAndFire, "Fire", {"Target"}},
      {"BurstFireExtension", ExtensionClass::AimAndFire, "BurstFire", {"Target", "Wait", "Duration"}},
      {"CrouchExtension", ExtensionClass::Crouch, "Crouch", {}},
      {"MoveExtension", ExtensionClass::Move, "Move", {"Direction", "Speed"}},
      {"MoveToExtension", ExtensionClass::Move, "MoveTo", {"Position", "Speed"}},
      {"MoveFromExtension", ExtensionClass::Move, "MoveFrom", {"Position", "Speed"}},
      {"MoveTowardsExtension", ExtensionClass::Move, "MoveTowards", {"Position", "Speed"}},
      {"MaintainDistanceExtension", ExtensionClass::Move, "MaintainDistance",
       {"Position", "MinDistance", "MaxDistance", "ChargeDistance", "AvoidSpeed", "FollowSpeed", "ChargeSpeed"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.cls);
    // Lookup uses the full name, so the prefix is added to the short class name of the row.
    const ClassInfo* info = ClassRegistry::Find(std::string("Ostrim.AI.") + r.cls);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Kind, BehaviourKind::Extension);
    auto e = std::dynamic_pointer_cast<BaseExtension>(info->Make());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Class(), r.side);
    EXPECT_EQ(e->Name(), r.name);
    // Dereferencing gives typeid the dynamic type, so the lookup by type must agree with what the
    // object itself answers from Class().
    EXPECT_EQ(BaseExtension::GetClass(typeid(*e)), r.side);
    Names fields;
    for (const Field& f : e->Fields()) fields.push_back(f.Name);
    // Vectors compare element by element, so the order of the operands matters as well as their
    // names.
    EXPECT_EQ(fields, r.fields);
  }
  BurstFireExtension burst;
  EXPECT_FLOAT_EQ(burst.Wait.Float(), 0.25f);
  EXPECT_FLOAT_EQ(burst.Duration.Float(), 1.0f);
  EXPECT_EQ(burst.Target.Type, ValueType::Vector3);
  // MaintainDistanceChargesFollowsHoldsAndBacksAway sets no distances or speeds and so depends on
  // these defaults; changing one means changing its table too.
  MaintainDistanceExtension keep;
  EXPECT_FLOAT_EQ(keep.MinDistance.Float(), 1);
  EXPECT_FLOAT_EQ(keep.MaxDistance.Float(), 2.5f);
  EXPECT_FLOAT_EQ(keep.ChargeDistance.Float(), 6);
  EXPECT_EQ(keep.AvoidSpeed.Speed(), CharacterSpeed::Walk);
  EXPECT_EQ(keep.FollowSpeed.Speed(), CharacterSpeed::Run);
  EXPECT_EQ(keep.ChargeSpeed.Speed(), CharacterSpeed::Sprint);
  EXPECT_EQ(TurnExtension().Direction.Direction(), Direction::Forward);
  EXPECT_EQ(MoveExtension().Speed.Type, ValueType::Speed);
}

class ExtensionRun : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterTestClasses();
    b.AddLayer("Main");
  }
  // Setup hands the state a pointer to this brain. Members are destroyed in reverse order, so
  // declaring the brain first makes it outlive the state.
  Brain b;
  State s;
};

TEST_F(ExtensionRun, AMissingIdIsSkippedAndRecordsStartAtZeroOnEachEntry) {
  auto counting = std::make_shared<CountingExtension>();
  auto step = std::make_shared<TestStep>();  // answers Nothing: stays
  const int32_t action = b.AddAction(0, 0, step);
  const int32_t ext = b.AddExtension(0, action, counting);
  ActionNode* node = b.GetAction(action);
  // No node has the id 999. It stands before the real id on purpose: a loop that stopped at the
  // missing one would leave the counter at 0.
  node->Extensions = {999, ext};
  s.Setup(&b, nullptr);
  for (int entry = 0; entry < 2; ++entry) {
    node->Enter(s, 0, action);
    EXPECT_EQ(s.Layers[0].GetExtensionState(ext).Count, 0);
    NodeState ns;
    for (int i = 0; i < 3; ++i) node->Update(s, 0, action, ns);
    // Holding skips the action but not its extensions.
    ns.IsHolding = true;
    // This fourth update raises Count from 3 to 4 but leaves the action's step count at 3.
    node->Update(s, 0, action, ns);
    EXPECT_EQ(s.Layers[0].GetExtensionState(ext).Count, 4);
    node->Escape(s, 0, action);
    EXPECT_EQ(s.Layers[0].ExtensionStates.count(ext), 0u);
  }
  // Two entries of three normal updates and one held update give 2 * (3 + 1) = 8 for the
  // extension, but 2 * 3 = 6 for the action.
  EXPECT_EQ(counting->updates, 8);
  EXPECT_EQ(step->steps, 6);
}

class ExtensionInputs : public ExtensionRun {
 protected:
  void SetUp() override {
    ExtensionRun::SetUp();
    content::DefineActorLayers();
    content::BuildStaticBox("Ground", {0, -0.5f, 0}, {80, 1, 80});
    self = &content::SpawnHumanoid({0, 0, 0}, 0, 0);
    actor = self->GetComponent<Actor>();
    motor = self->GetComponent<CharacterMotor>();
    motor->Weapon = motor->Weapons[0];  // the pistol
    s.Setup(&b, actor);
    Frame();
  }
  // Needs a weapon with a right-hand item, because both pointers are followed unchecked. SetUp
  // provides the pistol; a test that clears motor->Weapon must not call this afterwards.
  Gun* Pistol() const { return motor->Weapon.RightItem->GetComponent<Gun>(); }
  // Taking the gun in hand spans several frames, so this steps until the actor reports it, at most
  // 300 frames. It returns void because ASSERT_TRUE can be used only in such a function.
  void Equip() {
    actor->InputEquip();
    for (int i = 0; i < 300 && !actor->IsEquipped(); ++i) Frame();
    ASSERT_TRUE(actor->IsEquipped());
  }
  eng::GameObject* self = nullptr;
  Actor* actor = nullptr;
  CharacterMotor* motor = nullptr;
};

TEST_F(ExtensionInputs, MaintainDistanceChargesFollowsHoldsAndBacksAway) {
  MaintainDistanceExtension keep;
  ExtensionState rec;
  struct Case {
    float distance;
    bool moveTo;
    float speed;  // of the move-to, or of the direct movement backing away
    bool backs;
  };
  // With the default limits 1, 2.5 and 6: 7 is beyond 6 and charges at sprint (2.0), 4 is beyond
  // 2.5 and follows at run (1.0), 2 lies in the band and holds, 0.5 is under 1 and backs away at
  // walk (0.5). 0 is under 1 too but expects no movement, since a target at the character's own
  // place gives no direction to back away along.
  const Case cases[] = {{7, true, 2.0f, false}, {4, true, 1.0f, false}, {2, false, 0, false},
                        {0.5f, false, 0.5f, true}, {0, false, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    Frames(2);  // last frame's inputs are spent
    keep.Position = Value(eng::Vec3(0, 0, c.distance));
    keep.Update(s, 0, rec);
    EXPECT_EQ(actor->HasMoveTarget(), c.moveTo);
    if (c.moveTo) {
      EXPECT_EQ(actor->MoveTarget(), eng::Vec3(0, 0, c.distance));
      EXPECT_FLOAT_EQ(actor->MoveSpeed(), c.speed);
    }
    // Approaching sets a move target on the actor, while backing away writes straight to the
    // motor's movement input, so the two are read from different places.
    const CharacterMovement& m = motor->InputMovementValue();
    if (c.backs) {
      // The target lies towards +z, so away from it is -z.
      EXPECT_NEAR(m.Direction.z, -1.0f, 1e-4f);
      EXPECT_FLOAT_EQ(m.Magnitude, c.speed);
    } else if (!c.moveTo) {
      EXPECT_FLOAT_EQ(m.Magnitude, 0.0f);  // no input at all
    }
  }
}

TEST_F(ExtensionInputs, MovesTurnsAndTheObjectPayloadOfMoveTowards) {
  eng::GameObject& post = eng::GameObject::Create("Post");
  post.transform().SetPosition({10, 0, 0});
  ExtensionState rec;

  MoveTowardsExtension towards;
  towards.Position = Value(&post);  // counts by its payload: the world origin
  // From here the origin lies straight along -z while the post lies off to +x, so the two readings
  // of an object value give different directions. No frame runs in this test, so the character
  // stays at z = 5 for all the checks.
  self->transform().SetPosition({0, 0, 5});
  towards.Update(s, 0, rec);
  // Heading for the post itself would give about (0.89, 0, -0.45), not a z of -1.
  EXPECT_NEAR(motor->InputMovementValue().Direction.z, -1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(motor->InputMovementValue().Magnitude, 0.5f);

  MoveToExtension to;
  // The same object value here resolves to where the post stands, unlike in MoveTowards.
  to.Position = Value(&post);
  to.Speed = Value(CharacterSpeed::Run);
  to.Update(s, 0, rec);
  EXPECT_EQ(actor->MoveTarget(), eng::Vec3(10, 0, 0));
  EXPECT_FLOAT_EQ(actor->MoveSpeed(), 1.0f);

  MoveFromExtension away;
  away.Position = Value(eng::Vec3(0, 0, 0));
  away.Speed = Value(CharacterSpeed::Sprint);
  away.Update(s, 0, rec);
  // Seen from the origin the character is at +z, so moving away keeps going that way. This input
  // replaces the one MoveTowards left.
  EXPECT_NEAR(motor->InputMovementValue().Direction.z, 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(motor->InputMovementValue().Magnitude, 2.0f);

  TurnExtension turn;
  turn.Direction = Value(Direction::Backward);
  turn.Update(s, 0, rec);
  EXPECT_NEAR(glm::length(actor->BodyLookTarget() - eng::Vec3(0, 0, -95)), 0, 1e-3f);  // 100 behind
  TurnTowardsExtension towardPost;
  towardPost.Position = Value(&post);
  towardPost.Update(s, 0, rec);
  // Look targets are world points, so the character's own position is taken off to leave the
  // offset.
  const eng::Vec3 look = actor->BodyLookTarget() - eng::Vec3(0, 0, 5);
  EXPECT_NEAR(glm::length(look), 100, 1e-3f);
  // Reading the post as the world origin would leave x at 0, so a positive x shows that its real
  // position is used.
  EXPECT_GT(look.x, 0);
  TurnFromExtension fromSelf;
  fromSelf.Position = Value(self);  // at the character: a zero direction
  fromSelf.Update(s, 0, rec);
  // A zero direction puts the look target on the character itself rather than 100 away.
  EXPECT_EQ(actor->BodyLookTarget(), eng::Vec3(0, 0, 5));
}

TEST_F(ExtensionInputs, FireEquipsFirstThenFires) {
  eng::GameObject& target = eng::GameObject::Create("Target");
  target.transform().SetPosition({0, 1.2f, 8});
  FireExtension fire;
  fire.Target = Value(&target);
  ExtensionState rec;
  // motor->IsEquipped is the wish, actor->IsEquipped() the state reached. Clearing the wish and
  // running 30 frames makes sure the gun is out of hand before the test starts.
  motor->IsEquipped = false;
  Frames(30);
  ASSERT_FALSE(actor->IsEquipped());
  const int full = Pistol()->LoadedBulletsLeft;
  fire.Update(s, 0, rec);
  EXPECT_TRUE(motor->IsEquipped);  // the wish to take the gun in hand
  int framesToEquip = 0;
  // The ammunition is checked before the frame and the update, so the pass in which the gun
  // arrives in hand may already fire without failing the check.
  for (; framesToEquip < 300 && !actor->IsEquipped(); ++framesToEquip) {
    EXPECT_EQ(Pistol()->LoadedBulletsLeft, full);  // no shot while not in hand
    Frame();
    fire.Update(s, 0, rec);
  }
  ASSERT_TRUE(actor->IsEquipped());
  // Fire is asked for again after each frame because inputs last for one frame.
  for (int i = 0; i < 120; ++i) {
    Frame();
    fire.Update(s, 0, rec);
  }
  EXPECT_LT(Pistol()->LoadedBulletsLeft, full);
}

TEST_F(ExtensionInputs, BurstFireTimingPausesAndADryMagazine) {
  BurstFireExtension burst;
  burst.Target = Value(eng::Vec3(0, 1.2f, 8));
  ExtensionState rec;
  // The gun is in hand before the first update, so drawing it takes no time from the burst's
  // clock.
  Equip();
  const float dt = 1.0f / 60.0f;
  // The first burst starts once the time exceeds Wait, then lasts Duration, then Wait again.
  std::vector<std::pair<int, int>> changes;  // (frame, new Count)
  // Even counts are pauses and odd counts are bursts, and the time restarts from zero at each
  // change. 15 frames make exactly 0.25 s, which does not exceed Wait, so frame 16 starts the
  // burst; 60 more make 1 s, so it ends after 61, at frame 77.
  for (int frame = 1; frame <= 200; ++frame) {
    // Shots would otherwise drain the magazine and cut a burst short, shifting the frames
    // recorded.
    Pistol()->LoadedBulletsLeft = 10;  // keep it loaded
    Frame(dt);
    const int before = rec.Count;
    burst.Update(s, 0, rec);
    if (rec.Count != before) changes.emplace_back(frame, rec.Count);
  }
  ASSERT_GE(changes.size(), 3u);
  EXPECT_EQ(changes[0], std::make_pair(16, 1));   // 16 / 60 s > 0.25
  EXPECT_EQ(changes[1], std::make_pair(77, 2));   // 61 frames of the burst > 1 s
  EXPECT_EQ(changes[2], std::make_pair(93, 3));   // 16 frames of pause again

  // A magazine emptied in a burst ends it at once; the pause reloads and waits for the reload.
  ASSERT_EQ(rec.Count % 2, 1);
  // The pattern goes on with changes at frames 154 and 170, so frame 200 is about half a second
  // into a burst of one second. The next update cannot end it by time, which leaves the empty
  // magazine as the cause.
  Pistol()->LoadedBulletsLeft = 0;
  Frame(dt);
  burst.Update(s, 0, rec);
  EXPECT_EQ(rec.Count % 2, 0);
  const int pause = rec.Count;
  bool sawReload = false;
  // Stops at the first change of Count, or after 600 frames (10 s) if the reload never finishes.
  for (int i = 0; i < 600 && rec.Count == pause; ++i) {
    Frame(dt);
    burst.Update(s, 0, rec);
    sawReload |= actor->IsReloading();
    if (actor->IsReloading()) EXPECT_EQ(rec.Count, pause);  // a pause never ends while reloading
  }
  // Without this, a pause that simply ran out its 0.25 s would pass as well.
  EXPECT_TRUE(sawReload);
  EXPECT_EQ(rec.Count, pause + 1);
  EXPECT_GT(Pistol()->LoadedBulletsLeft, 0);

  // Dry with nothing to load: nothing is counted.
  Pistol()->LoadedBulletsLeft = 0;
  // With the reserve at zero too, no reload can refill the magazine.
  Pistol()->BulletInventory = 0;
  Frames(5);
  ExtensionState dry;
  // 30 frames are 0.5 s, twice the default Wait, so a running clock would have started a burst.
  // The fresh record makes any counting visible from zero.
  for (int i = 0; i < 30; ++i) {
    Frame(dt);
    burst.Update(s, 0, dry);
  }
  EXPECT_EQ(dry.Count, 0);
  EXPECT_FLOAT_EQ(dry.Time, 0.0f);
}

TEST_F(ExtensionInputs, WeaponExtensionsWithoutTheWeaponTheyNeed) {
  // The wish to equip is cleared as well, so finding it true later could come only from one of the
  // extensions.
  motor->Weapon = WeaponDescription();  // nothing in hand
  motor->IsEquipped = false;
  ExtensionState rec;
  BurstFireExtension burst;
  burst.Target = Value(eng::Vec3(3, 1, 3));
  burst.Update(s, 0, rec);
  EXPECT_EQ(rec.Count, 0);
  EXPECT_FALSE(motor->IsEquipped);  // only aimed
  BlockExtension block;
  block.Update(s, 0, rec);  // no melee part: nothing
  EXPECT_FALSE(motor->IsEquipped);
  FireExtension fire;
  fire.Update(s, 0, rec);
  EXPECT_FALSE(motor->IsEquipped);
}

}  // namespace
}  // namespace Ostrim::AI
