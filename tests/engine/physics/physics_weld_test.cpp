// Welding: a body held by a joint locked in every motion to another dynamic body rides on it
// (out of the solver) and goes back to a jointed body of its own the moment the joint could move.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/physics/physics.h"
#include "engine/physics/world_internal.h"
#include "tests/support/engine_test.h"

using namespace eng;

namespace {

class HitListener final : public Component {
  ENG_COMPONENT(HitListener)
  int enters = 0;
  const Collider* self = nullptr;
  const Collider* other = nullptr;
  void OnCollisionEnter(const Collision& c) override {
    ++enters;
    other = c.collider;
    if (!c.contacts.empty()) self = c.contacts[0].thisCollider;
  }
};

class RelativeSpeed final : public Component {
  ENG_COMPONENT(RelativeSpeed)
  std::vector<Vec3> heard;
  void OnCollisionEnter(const Collision& c) override { heard.push_back(c.relativeVelocity); }
};

class TriggerListener final : public Component {
  ENG_COMPONENT(TriggerListener)
  std::vector<const Collider*> entered;
  void OnTriggerEnter(Collider& other) override { entered.push_back(&other); }
};

class WeldTest : public patrol::test::EngineTest {
 public:
  static constexpr float kDt = 0.02f;
  void Steps(int n) { Frames(n, kDt); }
  Rigidbody& Body(const char* name, const Vec3& at, const Vec3& size, float mass) {
    auto& g = GameObject::Create(name);
    g.transform().SetPosition(at);
    g.AddComponent<BoxCollider>().size = size;
    return g.AddComponentWith<Rigidbody>([&](Rigidbody& r) { r.SetMass(mass); });
  }
  // A 100 kg car with a 10 kg hood 1 m above and ahead of it, a child of the car, locked to it.
  void MakePair(bool gravity = false) {
    car = &Body("Car", Vec3(0, 5, 0), Vec3(2, 1, 4), 100);
    car->SetUseGravity(gravity);
    part = &Body("Hood", Vec3(0, 6, 1), Vec3(1.6f, 0.1f, 1.4f), 10);
    part->SetUseGravity(gravity);
    part->transform().SetParent(&car->transform(), true);
    joint = &part->gameObject().AddComponentWith<ConfigurableJoint>([&](ConfigurableJoint& c) {
      c.connectedBody = car;
      c.anchor = Vec3(0, 0, -0.7f);
      c.xMotion = c.yMotion = c.zMotion = ConfigurableJointMotion::Locked;
      c.angularXMotion = c.angularYMotion = c.angularZMotion = ConfigurableJointMotion::Locked;
    });
  }
  void AddWheelUnder(Rigidbody& body) {
    auto& g = GameObject::Create("Wheel");
    g.transform().SetParent(&body.transform(), false);
    g.AddComponent<WheelCollider>();
  }
  bool Welded() const { return part->rec() && car->rec() && part->rec()->weldHost == car->rec(); }
  int HostChildren() const { return car->rec()->compound->getNumChildShapes(); }
  Vec3 LocalPosition() const { return car->transform().InverseTransformPoint(part->transform().position()); }

  Rigidbody* car = nullptr;
  Rigidbody* part = nullptr;
  ConfigurableJoint* joint = nullptr;
};

TEST_F(WeldTest, AWeldedPairMovesAsOneBody) {
  MakePair();
  Steps(1);
  ASSERT_TRUE(Welded());
  EXPECT_EQ(HostChildren(), 2) << "the hood's box rides in the car's compound";
  car->SetVelocity(Vec3(0, 0, 20));
  car->SetAngularVelocity(Vec3(0, 2, 0));
  for (int i = 0; i < 50; ++i) {
    Steps(1);
    ASSERT_LT(Distance(LocalPosition(), Vec3(0, 1, 1)), 1e-3f) << "step " << i;
  }
  EXPECT_LT(Angle(part->transform().rotation(), car->transform().rotation()), 0.1f);
  // The hood moves as the point of the car it sits on.
  const Vec3 expected = car->GetPointVelocity(part->worldCenterOfMass());
  EXPECT_LT(Distance(part->velocity(), expected), 0.05f);
  EXPECT_GT(car->transform().position().z, 5) << "the car itself went on moving";
  // A teleport of the car carries the hood.
  car->transform().SetPosition(Vec3(50, 5, 0));
  Steps(2);
  EXPECT_LT(Distance(LocalPosition(), Vec3(0, 1, 1)), 1e-3f);
  EXPECT_GT(part->transform().position().x, 49);
  // The host keeps its own mass and inertia (the hood's box in its compound changes neither),
  // also when its mass is set while it carries the hood.
  Rigidbody& twin = Body("Twin", Vec3(0, 50, 0), Vec3(2, 1, 4), 150);
  twin.SetUseGravity(false);
  car->SetMass(150);
  Steps(1);
  ASSERT_TRUE(Welded());
  EXPECT_FLOAT_EQ(car->rec()->bt->getInvMass(), twin.rec()->bt->getInvMass());
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(car->rec()->bt->getInvInertiaDiagLocal()[i], twin.rec()->bt->getInvInertiaDiagLocal()[i], 1e-6f);
}

TEST_F(WeldTest, UnweldedAfterARideTheBodyGoesOnAsTheHostCarriedIt) {
  // Welded while at rest, then carried a long way at speed and turning: queries find it where
  // it was carried, and once unwelded it starts from there, moving as that point of the host
  // moved.
  MakePair();
  Steps(1);
  ASSERT_TRUE(Welded());
  car->SetVelocity(Vec3(3, 0, 20));
  car->SetAngularVelocity(Vec3(0, 1.5f, 0));
  Steps(40);
  ASSERT_TRUE(Welded());
  // Queries find the hood where it was carried to.
  const Vec3 at = part->transform().position();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(at + Vec3(0, 5, 0), Vec3(0, -1, 0), hit, 10));
  EXPECT_EQ(hit.collider, part->GetComponent<Collider>());
  EXPECT_NEAR(part->transform().InverseTransformPoint(hit.point).y, 0.05f, 1e-3f) << "on its top face";
  const Vec3 carried = car->GetPointVelocity(part->worldCenterOfMass());
  const Vec3 local = LocalPosition();
  joint->zMotion = ConfigurableJointMotion::Limited;  // could move now: back in the solver
  Steps(1);
  ASSERT_FALSE(Welded());
  EXPECT_LT(Distance(LocalPosition(), local), 0.01f);
  EXPECT_LT(Distance(part->velocity(), carried), 0.5f);
  EXPECT_LT(Distance(part->angularVelocity(), car->angularVelocity()), 0.05f) << "turning with it";
}

TEST_F(WeldTest, EveryPushOnAWeldedBodyMovesItsHost) {
  struct Case {
    const char* what;
    std::function<void(Rigidbody&)> push;
    bool turns;  // a torque (else a push along z)
  };
  const Case cases[] = {
      {"force", [](Rigidbody& r) { r.AddForce(Vec3(0, 0, 2000)); }, false},
      {"acceleration", [](Rigidbody& r) { r.AddForce(Vec3(0, 0, 200), ForceMode::Acceleration); }, false},
      {"impulse", [](Rigidbody& r) { r.AddForce(Vec3(0, 0, 40), ForceMode::Impulse); }, false},
      {"velocity change", [](Rigidbody& r) { r.AddForce(Vec3(0, 0, 4), ForceMode::VelocityChange); }, false},
      {"relative force", [](Rigidbody& r) { r.AddRelativeForce(Vec3(0, 0, 2000)); }, false},
      {"force at a point", [](Rigidbody& r) { r.AddForceAtPosition(Vec3(0, 0, 2000), r.worldCenterOfMass()); }, false},
      {"torque", [](Rigidbody& r) { r.AddTorque(Vec3(0, 500, 0)); }, true},
      {"angular acceleration", [](Rigidbody& r) { r.AddTorque(Vec3(0, 50, 0), ForceMode::Acceleration); }, true},
      {"angular impulse", [](Rigidbody& r) { r.AddTorque(Vec3(0, 10, 0), ForceMode::Impulse); }, true},
      {"angular velocity change", [](Rigidbody& r) { r.AddTorque(Vec3(0, 1, 0), ForceMode::VelocityChange); }, true},
      {"relative torque", [](Rigidbody& r) { r.AddRelativeTorque(Vec3(0, 500, 0)); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Reset();
    MakePair();
    Steps(2);
    ASSERT_TRUE(Welded());
    c.push(*part);
    Steps(1);
    ASSERT_TRUE(Welded());
    const Vec3 v = car->velocity(), w = car->angularVelocity();
    if (c.turns) {
      EXPECT_GT(std::fabs(w.y), 1e-3f) << "the host turns";
    } else {
      EXPECT_GT(v.z, 1e-3f) << "the host moves";
    }
  }
}

// A push given in the frame the body gets welded (before the step that welds it) still
// reaches the host, as one on a body welded earlier does.
TEST_F(WeldTest, APushBeforeTheWeldingStepMovesTheHost) {
  MakePair();
  ASSERT_NE(part->rec(), nullptr) << "the push is gathered on the body's record";
  ASSERT_FALSE(Welded());
  part->AddForce(Vec3(0, 0, 2000));
  Steps(1);
  ASSERT_TRUE(Welded());
  EXPECT_GT(car->velocity().z, 1e-3f) << "the host moves";
}

TEST_F(WeldTest, TheHostCarriesTheWeightTheJointWouldHaveCarried) {
  // The car floats; only the hood falls: the joint must bring the pair down together at
  // 10 / 110 g, and report the hood's weight as its force.
  MakePair();
  part->SetUseGravity(true);
  Steps(50);
  ASSERT_TRUE(Welded());
  const float a = 9.81f * 10 / 110;
  EXPECT_NEAR(car->velocity().y, -a * 50 * kDt, 0.1f);
  EXPECT_NEAR(joint->currentForce().y, 10 * 9.81f * 100 / 110, 10) << "what holds the hood up against its fall";
}

TEST_F(WeldTest, LooseningDetachingAndRelocking) {
  MakePair(true);
  auto& ground = GameObject::Create("Ground");
  ground.transform().SetPosition(Vec3(0, -0.5f, 0));
  ground.AddComponent<BoxCollider>().size = Vec3(100, 1, 100);
  car->transform().SetPosition(Vec3(0, 0.5f, 0));
  Steps(30);
  ASSERT_TRUE(Welded());
  // Loosened into an upright hinge at its rear edge: back in the solver, it swings under a kick
  // and is stopped by its limit.
  joint->angularYMotion = ConfigurableJointMotion::Limited;
  joint->angularYLimit.limit = 45;
  part->AddTorque(Vec3(0, 4, 0), ForceMode::VelocityChange);
  Steps(1);
  EXPECT_FALSE(Welded());
  EXPECT_EQ(HostChildren(), 1);
  float swung = 0;
  for (int i = 0; i < 40; ++i) {
    Steps(1);
    swung = std::max(swung, Angle(part->transform().rotation(), car->transform().rotation()));
  }
  EXPECT_GT(swung, 25);
  EXPECT_LT(swung, 55) << "held by its limit";
  // Relocked where it is now (rest taken again): welded again, and it stays in that pose.
  joint->angularYMotion = ConfigurableJointMotion::Locked;
  joint->Rebuild();
  Steps(1);
  EXPECT_TRUE(Welded());
  const float relocked = Angle(part->transform().rotation(), car->transform().rotation());
  const Vec3 at = LocalPosition();
  Steps(20);
  EXPECT_NEAR(Angle(part->transform().rotation(), car->transform().rotation()), relocked, 0.5f);
  EXPECT_LT(Distance(LocalPosition(), at), 1e-3f);
  // Detached: every motion free and unparented: it falls off on its own.
  joint->xMotion = joint->yMotion = joint->zMotion = ConfigurableJointMotion::Free;
  joint->angularXMotion = joint->angularYMotion = joint->angularZMotion = ConfigurableJointMotion::Free;
  part->transform().SetParent(nullptr, true);
  Steps(1);
  EXPECT_FALSE(Welded());
  part->SetUseGravity(false);
  part->SetVelocity(Vec3(5, 0, 0));
  Steps(50);
  EXPECT_GT(Distance(part->transform().position(), car->transform().position()), 3);
}

TEST_F(WeldTest, EveryChangeTheJointWouldNotSurviveUnweldsIt) {
  struct Case {
    const char* what;
    std::function<void(WeldTest&)> change;
    bool weldsAgain;  // the change left it locked between two dynamic bodies
  };
  const Case cases[] = {
      {"a motion made limited", [](WeldTest& t) { t.joint->zMotion = ConfigurableJointMotion::Limited; }, false},
      {"a finite break force", [](WeldTest& t) { t.joint->breakForce = 1e6f; }, false},
      {"collision between the bodies", [](WeldTest& t) { t.joint->enableCollision = true; }, false},
      {"the joint switched off", [](WeldTest& t) { t.joint->SetEnabled(false); }, false},
      {"the joint destroyed", [](WeldTest& t) { Destroy(t.joint); }, false},
      {"the host made kinematic", [](WeldTest& t) { t.car->SetIsKinematic(true); }, false},
      {"the body made kinematic", [](WeldTest& t) { t.part->SetIsKinematic(true); }, false},
      {"the body switched off", [](WeldTest& t) { t.part->SetEnabled(false); }, false},
      {"the host switched off", [](WeldTest& t) { t.car->SetEnabled(false); }, false},
      {"another joint on the body", [](WeldTest& t) {
         t.part->gameObject().AddComponent<FixedJoint>();
       }, false},
      {"a wheel under the body", [](WeldTest& t) { t.AddWheelUnder(*t.part); }, false},
      {"the joint rebuilt", [](WeldTest& t) { t.joint->Rebuild(); }, true},
      {"the body's centre of mass moved", [](WeldTest& t) { t.part->SetCenterOfMass(Vec3(0.1f, 0, 0)); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Reset();
    MakePair();
    Steps(1);
    ASSERT_TRUE(Welded());
    c.change(*this);
    // The body is a body of its own (or gone), or welded again from a fresh rest.
    Steps(2);
    if (c.weldsAgain) {
      EXPECT_TRUE(Welded());
      EXPECT_EQ(HostChildren(), 2);
    } else {
      EXPECT_FALSE(Welded());
      if (car->rec() && car->rec()->compound) { EXPECT_EQ(HostChildren(), 1); }
      if (part->rec() && part->rec()->bt) { EXPECT_TRUE(part->rec()->inWorld); }
    }
    Steps(5);  // and the world goes on stepping without it
  }
  // A body with a wheel under it from the start is never welded.
  Engine::Reset();
  MakePair();
  AddWheelUnder(*part);
  Steps(2);
  EXPECT_FALSE(Welded());
}

// Freezing a welded body's axes or making it kinematic gives it back a simulation of its own;
// undoing it welds it again.
TEST_F(WeldTest, FrozenOrKinematicBodyLeavesTheWeldUntilUndone) {
  struct Case {
    const char* what;
    std::function<void(Rigidbody&, bool)> set;
  };
  const Case cases[] = {
      {"rotation frozen", [](Rigidbody& r, bool on) { r.SetFreezeRotation(on); }},
      {"a position axis frozen",
       [](Rigidbody& r, bool on) { r.SetConstraints(on ? RigidbodyConstraints::FreezePositionY : RigidbodyConstraints::None); }},
      {"kinematic", [](Rigidbody& r, bool on) { r.SetIsKinematic(on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Reset();
    MakePair();
    Steps(1);
    ASSERT_TRUE(Welded());
    c.set(*part, true);
    Steps(2);
    EXPECT_FALSE(Welded());
    c.set(*part, false);
    Steps(2);
    EXPECT_TRUE(Welded());
  }
}

// The step after its last wheel is switched off or destroyed, a body is welded again.
TEST_F(WeldTest, ABodyWhoseWheelGoesIsWeldedAtTheNextStep) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "switched off");
    Engine::Reset();
    MakePair();
    AddWheelUnder(*part);
    Steps(2);
    ASSERT_FALSE(Welded());
    auto* wheel = part->gameObject().GetComponentInChildren<WheelCollider>();
    ASSERT_NE(wheel, nullptr);
    if (destroy) DestroyImmediate(&wheel->gameObject());
    else wheel->SetEnabled(false);
    Steps(1);
    EXPECT_TRUE(Welded());
  }
}

TEST_F(WeldTest, AWeldedBodyStillHearsAndAnswersForItsOwnCollider) {
  MakePair(true);
  auto& listener = part->gameObject().AddComponent<HitListener>();
  auto& wall = GameObject::Create("Wall");
  wall.transform().SetPosition(Vec3(0, 6.3f, 4));  // above the car: only the hood reaches it
  wall.AddComponent<BoxCollider>().size = Vec3(10, 1, 1);
  // A ray at the hood finds the hood's own collider and body.
  RaycastHit hit;
  Steps(1);
  ASSERT_TRUE(Welded());
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 10, 1), Vec3(0, -1, 0), hit, 20));
  EXPECT_EQ(hit.collider, part->GetComponent<Collider>());
  EXPECT_EQ(hit.rigidbody, part);
  // Driven into the wall, the hood's front edge touches it first.
  car->SetUseGravity(false);
  part->SetUseGravity(false);
  car->SetVelocity(Vec3(0, 0, 3));
  for (int i = 0; i < 60 && !listener.enters; ++i) Steps(1);
  ASSERT_EQ(listener.enters, 1);
  EXPECT_EQ(listener.self, part->GetComponent<Collider>());
  EXPECT_EQ(listener.other, wall.GetComponent<Collider>());
  EXPECT_TRUE(Welded());
  EXPECT_LT(car->velocity().z, 3) << "the hit slowed the car it sits on";
}

// Triggers keep their pairs: the host's trigger hears the welded hood, and a trigger on the hood
// does not hear the hood's own box now riding in the host's compound.
TEST_F(WeldTest, TriggersOnTheHostAndOnTheWeldedBodyHearWhatTheyDidBefore) {
  MakePair();
  auto& onCar = GameObject::Create("CarSensor");
  onCar.transform().SetParent(&car->transform(), false);
  onCar.transform().SetLocalPosition(Vec3(0, 1, 1.6f));  // over the hood's front edge only
  onCar.AddComponentWith<BoxCollider>([](BoxCollider& b) {
    b.isTrigger = true;
    b.size = Vec3(0.5f, 0.5f, 0.5f);
  });
  auto& carHears = onCar.AddComponent<TriggerListener>();
  auto& onHood = GameObject::Create("HoodSensor");
  onHood.transform().SetParent(&part->transform(), false);
  onHood.AddComponentWith<BoxCollider>([](BoxCollider& b) {
    b.isTrigger = true;
    b.size = Vec3(0.5f, 0.5f, 0.5f);
  });
  auto& hoodHears = onHood.AddComponent<TriggerListener>();
  Steps(3);
  ASSERT_TRUE(Welded());
  ASSERT_EQ(carHears.entered.size(), 1u);
  EXPECT_EQ(carHears.entered[0], part->GetComponent<Collider>());
  EXPECT_TRUE(hoodHears.entered.empty());
}

// A contact reports the velocities the two had before the step: a welded body's is the one its
// host carried it at (it has none of its own while it rides).
TEST_F(WeldTest, AWeldedBodysContactsReportTheVelocityItWasCarriedAt) {
  MakePair();
  auto& hoodHears = part->gameObject().AddComponent<RelativeSpeed>();
  auto wall = [&](float z) -> RelativeSpeed& {
    auto& w = GameObject::Create("Wall");
    w.transform().SetPosition(Vec3(0, 6.3f, z));  // above the car: only the hood reaches it
    w.AddComponent<BoxCollider>().size = Vec3(10, 1, 1);
    return w.AddComponent<RelativeSpeed>();
  };
  RelativeSpeed& first = wall(4);
  Steps(1);
  ASSERT_TRUE(Welded());
  car->SetVelocity(Vec3(0, 0, 3));
  for (int i = 0; i < 60 && first.heard.empty(); ++i) Steps(1);
  ASSERT_EQ(first.heard.size(), 1u);
  EXPECT_TRUE(Welded());
  // Slowed a little already by the contact's first touch in the step before.
  EXPECT_GT(first.heard[0].z, 2) << "the hood's speed, seen from the wall";
  ASSERT_EQ(hoodHears.heard.size(), 1u);
  EXPECT_EQ(hoodHears.heard[0], -first.heard[0]);
}

}  // namespace
