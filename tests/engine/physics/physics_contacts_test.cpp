// Contact and trigger callbacks: sequences, records, exits on disable/deactivate/destroy, filtering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/physics/physics.h"
#include "tests/support/engine_test.h"

using namespace eng;

namespace {

// Records every callback it hears as "Kind:OtherName".
class Recorder final : public Component {
  ENG_COMPONENT(Recorder)
  std::vector<std::string>* log = nullptr;
  // Written by the enter callback alone and kept as a copy, so a test can still read the entry
  // record after many later stays. A second enter overwrites it.
  Collision last;
  // Drops the entry while `log` is null, so a recorder added without Listen() stays quiet.
  void Note(const char* k, const std::string& other) {
    if (log) log->push_back(std::string(k) + ":" + other);
  }
  void OnCollisionEnter(const Collision& c) override {
    last = c;
    Note("CE", c.gameObject->name());
  }
  void OnCollisionStay(const Collision& c) override { Note("CS", c.gameObject->name()); }
  void OnCollisionExit(const Collision& c) override { Note("CX", c.gameObject->name()); }
  void OnTriggerEnter(Collider& c) override { Note("TE", c.gameObject().name()); }
  void OnTriggerStay(Collider& c) override { Note("TS", c.gameObject().name()); }
  void OnTriggerExit(Collider& c) override { Note("TX", c.gameObject().name()); }
};

// All recorders of a test append to the one `log`, which keeps the order of events across objects.
// An entry names the other side, not who heard it, so a count adds up every listener that met that
// name. The log belongs to the fixture and Engine::Reset() does not empty it: a test that loops
// over cases clears it itself.
class ContactTest : public patrol::test::EngineTest {
 protected:
  // At this frame length Steps(60) covers 1.2 s, and the heights and speeds the tests expect are
  // worked out from that.
  static constexpr float kDt = 0.02f;
  std::vector<std::string> log;
  void Steps(int n) { Frames(n, kDt); }
  // The box stays static until the caller adds a Rigidbody to the object or parents it under one.
  GameObject& Solid(const char* name, const Vec3& at, const Vec3& size) {
    auto& g = GameObject::Create(name);
    g.transform().SetPosition(at);
    g.AddComponentWith<BoxCollider>([&](BoxCollider& b) { b.size = size; });
    return g;
  }
  GameObject& Trigger(const char* name, const Vec3& at, const Vec3& size) {
    auto& g = Solid(name, at, size);
    g.GetComponent<BoxCollider>()->isTrigger = true;
    return g;
  }
  // Each call adds one more Recorder, so an object listened to n times logs n entries per event.
  Recorder& Listen(GameObject& g) { return g.AddComponentWith<Recorder>([&](Recorder& r) { r.log = &log; }); }
  int Count(const std::string& what) const { return static_cast<int>(std::count(log.begin(), log.end(), what)); }
  // True when nothing matching `later` comes after the first `first`.
  bool NoneAfter(const std::string& first, const std::string& later) const {
    auto it = std::find(log.begin(), log.end(), first);
    return it != log.end() && std::find(it, log.end(), later) == log.end();
  }
};

TEST_F(ContactTest, EnterStayExitWithContactRecord) {
  auto& ground = Solid("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  Listen(ground);
  // The box's bottom starts at 1.5 and the ground's top is at 0. That fall takes about 0.55 s, or
  // 28 steps, which leaves some 30 of the 60 steps for stays.
  auto& box = Solid("Box", Vec3(0, 2, 0), Vec3(1));
  Rigidbody& rb = box.AddComponent<Rigidbody>();
  Recorder& rec = Listen(box);
  Steps(60);
  ASSERT_EQ(Count("CE:Ground"), 1);
  EXPECT_EQ(Count("CE:Box"), 1) << "the static side hears it too";
  EXPECT_GT(Count("CS:Ground"), 10);
  EXPECT_EQ(log.front().substr(0, 3), "CE:");
  // The entry record: the other side, upward normals, a positive separation bound, approach speed.
  const Collision& c = rec.last;
  EXPECT_EQ(c.collider, ground.GetComponent<BoxCollider>());
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_EQ(c.transform, &ground.transform());
  ASSERT_GT(c.contactCount(), 0);
  for (const ContactPoint& p : c.contacts) {
    EXPECT_GT(p.normal.y, 0.99f);
    EXPECT_LE(p.separation, 0.01f);
    EXPECT_EQ(p.thisCollider, box.GetComponent<BoxCollider>());
    EXPECT_EQ(p.otherCollider, ground.GetComponent<BoxCollider>());
  }
  // Positive although the box moves down: it is the other side's velocity as seen from this one, 0
  // - (-5.4) after a 1.5 m fall at 9.81 m/s².
  EXPECT_GT(c.relativeVelocity.y, 4.0f) << "fell about 1.5 m";
  EXPECT_GT(c.impulse.y, 0);
  // Emptied so that the counts below cover the exit alone.
  log.clear();
  // Ten steps at 8 m/s upwards lift the box about 1.4 m, well clear of the ground and still
  // rising, so no second enter can mix in.
  rb.SetVelocity(Vec3(0, 8, 0));
  Steps(10);
  EXPECT_EQ(Count("CX:Ground"), 1);
  EXPECT_EQ(Count("CX:Box"), 1);
  EXPECT_TRUE(NoneAfter("CX:Ground", "CS:Ground")) << "no stay after the exit";
}

TEST_F(ContactTest, ChildCollidersReportToTheBodyObjectToo) {
  Solid("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  auto& car = GameObject::Create("Car");
  car.transform().SetPosition(Vec3(0, 2, 0));
  car.AddComponent<Rigidbody>();
  Listen(car);
  auto& bumper = Solid("Bumper", Vec3(0, 2, 0), Vec3(1));
  // The bumper's collider was added while it had no parent, so parenting must hand it over from a
  // static collider to the car's body. The car has no collider of its own: whatever it hears comes
  // through the bumper.
  bumper.transform().SetParent(&car.transform());
  Recorder& onChild = Listen(bumper);
  (void)onChild;
  Steps(60);
  // The ground has no recorder, so the two entries come from the bumper's and the car's.
  EXPECT_EQ(Count("CE:Ground"), 2) << "the child's object and the body's object";
  EXPECT_EQ(bumper.GetComponent<BoxCollider>()->attachedRigidbody(), car.GetComponent<Rigidbody>());
}

TEST_F(ContactTest, TriggerSequencesAndExitsOnDisableDeactivateDestroy) {
  struct Case {
    const char* how;
  };
  for (const char* how : {"leave", "disable", "deactivate", "destroy"}) {
    Engine::Reset();
    log.clear();
    auto& zone = Trigger("Zone", Vec3(0, 0, 0), Vec3(4));
    Listen(zone);
    auto& visitor = Solid("Visitor", Vec3(0, 0, 0), Vec3(1));
    Rigidbody& rb = visitor.AddComponent<Rigidbody>();
    rb.SetIsKinematic(true);  // a kinematic body inside a static trigger reports
    Listen(visitor);
    Steps(5);
    EXPECT_EQ(Count("TE:Visitor"), 1) << how;
    EXPECT_EQ(Count("TE:Zone"), 1) << how;
    // Asks for three stays out of five steps, which leaves room for the step that enters.
    EXPECT_GE(Count("TS:Visitor"), 3) << how;
    log.clear();
    // A std::string, because == between two char pointers would compare addresses instead of text.
    std::string h = how;
    if (h == "leave") visitor.transform().SetPosition(Vec3(10, 0, 0));
    if (h == "disable") visitor.GetComponent<BoxCollider>()->SetEnabled(false);
    if (h == "deactivate") visitor.SetActive(false);
    if (h == "destroy") Destroy(&visitor);
    Steps(3);
    // The zone is untouched in all four cases, so it must hear the exit however the visitor went.
    EXPECT_EQ(Count("TX:Visitor"), 1) << how;
    EXPECT_TRUE(NoneAfter("TX:Visitor", "TS:Visitor")) << how;
    // Disabling switches off just the visitor's collider and its recorder still listens;
    // deactivating or destroying takes the recorder away too.
    if (h == "leave" || h == "disable") EXPECT_EQ(Count("TX:Zone"), 1) << how << ": the visitor's other parts hear it";
    else EXPECT_EQ(Count("TX:Zone"), 0) << how << ": switched-off components hear nothing";
  }
}

// A trigger whose size, center or scale changes keeps its place in the world; what it reports
// must follow the new shape alone, with nothing else moving: points found against the old shape
// must not keep a pair alive. Both a free-standing zone and one carried ahead of a body (the way
// a car's look-ahead trigger grows and shrinks with its speed), also when some other object has
// just left the world.
TEST_F(ContactTest, AResizedTriggerReportsWhatItsNewShapeHolds) {
  // Bit 0 picks carried, bit 1 the removal, and variant / 4 the kind of change. Variant 7, for
  // example, is binary 111 with 7 / 4 = 1: "center carried after a removal".
  for (int variant = 0; variant < 12; ++variant) {
    const bool carried = variant & 1, removal = variant & 2;
    const std::string h = variant / 4 == 0 ? "size" : variant / 4 == 1 ? "center" : "scale";
    Engine::Reset();
    log.clear();
    const std::string at = h + (carried ? " carried" : " free") + (removal ? " after a removal" : "");
    GameObject& zone = Trigger("Zone", Vec3(0), Vec3(2));
    // At x = 40 it is out of reach of the zone at its largest, so removing it changes the world's
    // records but no overlap.
    GameObject& bystander = Solid("Bystander", Vec3(40, 0, 0), Vec3(1));
    // One side needs a body, since a static trigger reports no static collider. Carried, the car
    // has it and the wall is static; free, the wall has it.
    if (carried) {
      auto& car = Solid("Car", Vec3(0, 0, -3), Vec3(1));
      car.AddComponent<Rigidbody>().SetIsKinematic(true);
      // Keeps the zone's world position, so it stays at the origin, ahead of the car, and the
      // distances are the same as in the free case.
      zone.transform().SetParent(&car.transform(), true);
      Solid("Wall", Vec3(4, 0, 0), Vec3(1));
    } else {
      auto& visitor = Solid("Wall", Vec3(4, 0, 0), Vec3(1));
      visitor.AddComponent<Rigidbody>().SetIsKinematic(true);
    }
    Listen(zone);
    auto& box = *zone.GetComponent<BoxCollider>();
    // Near, the zone ends at x = 1, well short of the wall, which starts at 3.5. Far, all three
    // kinds end at x = 4: half of size 8, center 3 plus 1, or half of 2 scaled by 4. Each overlaps
    // the wall by half a metre.
    auto reach = [&](bool far) {
      if (h == "size") box.size = far ? Vec3(8, 2, 2) : Vec3(2);
      if (h == "center") box.center = far ? Vec3(3, 0, 0) : Vec3(0);
      if (h == "scale") zone.transform().SetLocalScale(far ? Vec3(4, 1, 1) : Vec3(1));
    };
    Steps(3);
    EXPECT_EQ(Count("TE:Wall"), 0) << at;
    reach(true);
    Steps(3);
    EXPECT_EQ(Count("TE:Wall"), 1) << at;
    EXPECT_GE(Count("TS:Wall"), 1) << at;
    // Growing further every step, as a car speeding up does, stays one touch.
    for (int i = 0; i < 5; ++i) {
      // After five rounds the size reaches 10.5, the center 3.5 or the scale 5. The zone then ends
      // at x = 5.25, 4.5 or 5, so the wall is overlapped throughout and no exit is due.
      if (h == "size") box.size.x += 0.5f;
      if (h == "center") box.center.x += 0.1f;
      if (h == "scale") zone.transform().SetLocalScale(Vec3(4 + 0.2f * (i + 1), 1, 1));
      Steps(1);
    }
    EXPECT_EQ(Count("TE:Wall"), 1) << at;
    EXPECT_EQ(Count("TX:Wall"), 0) << at;
    log.clear();
    // Done right before the shrink, with no step between, so one step has to deal with both the
    // removal and the new shape.
    if (removal) DestroyImmediate(&bystander);
    reach(false);
    Steps(3);
    EXPECT_EQ(Count("TX:Wall"), 1) << at << ": shrunk away with nothing moving";
    EXPECT_TRUE(NoneAfter("TX:Wall", "TS:Wall")) << at;
    RaycastHit hit;
    // x = 2.2 lies inside all three far shapes (the moved center covers 2 to 4), outside the near
    // one, which ends at 1, and short of the wall at 3.5. A hit here could come from the old shape
    // alone.
    EXPECT_FALSE(Physics::Raycast(Vec3(2.2f, 5, 0), Vec3(0, -1, 0), hit, 10, Physics::DefaultRaycastLayers(),
                                  QueryTriggerInteraction::Collide)) << at << ": queries see the new shape";
    reach(true);
    Steps(2);
    EXPECT_EQ(Count("TE:Wall"), 1) << at << ": and it comes back";
    EXPECT_TRUE(Physics::Raycast(Vec3(2.2f, 5, 0), Vec3(0, -1, 0), hit, 10, Physics::DefaultRaycastLayers(),
                                 QueryTriggerInteraction::Collide)) << at;
  }
}

TEST_F(ContactTest, OnlyEnabledComponentsHearAndStaticPairsStaySilent) {
  auto& zone = Trigger("Zone", Vec3(0, 0, 0), Vec3(4));
  Recorder& r = Listen(zone);
  // The recorder is off while the visitor enters. Once back on, the first thing it hears is a
  // stay, one for the single step run.
  r.SetEnabled(false);
  auto& visitor = Solid("Visitor", Vec3(0, 0, 0), Vec3(1));
  visitor.AddComponent<Rigidbody>().SetIsKinematic(true);
  Solid("StaticInside", Vec3(1, 0, 0), Vec3(0.5f));
  Steps(3);
  EXPECT_TRUE(log.empty());
  r.SetEnabled(true);
  Steps(1);
  EXPECT_EQ(Count("TS:Visitor"), 1);
  EXPECT_EQ(Count("TS:StaticInside"), 0) << "a static collider in a static trigger reports nothing";
}

TEST_F(ContactTest, LayerMatrixExcludedLayersAndIgnoredPairs) {
  Layers::Define(20, "PhysTestA");
  Layers::Define(21, "PhysTestB");
  const int a = Layers::NameToLayer("PhysTestA"), b = Layers::NameToLayer("PhysTestB");
  // Drops a box from y = 1 and returns its height after 1.2 s: 0.5 when it rests on the ground,
  // several metres below zero when the pair does not collide. `tweak` runs before the first step,
  // so its setting is in place when the two would first meet.
  auto dropOnto = [&](int groundLayer, int boxLayer, auto&& tweak) {
    // Leaves the layer collision matrix alone, which is why IgnoreLayerCollision() can be called
    // before dropOnto() and still count.
    Engine::Reset();
    auto& g = Solid("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    g.SetLayer(groundLayer);
    auto& box = Solid("Box", Vec3(0, 1, 0), Vec3(1));
    box.SetLayer(boxLayer);
    box.AddComponent<Rigidbody>();
    tweak(*g.GetComponent<BoxCollider>(), *box.GetComponent<BoxCollider>());
    Steps(60);
    return box.transform().position().y;
  };
  auto none = [](BoxCollider&, BoxCollider&) {};
  EXPECT_NEAR(dropOnto(a, b, none), 0.5f, 0.05f);
  Physics::IgnoreLayerCollision(a, b);
  // Asked with the layers swapped: the matrix has no direction.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(b, a));
  EXPECT_LT(dropOnto(a, b, none), -1) << "falls through";
  EXPECT_NEAR(dropOnto(a, a, none), 0.5f, 0.05f);
  // Must come before the cases below, or the box would fall through because of the matrix and they
  // would prove nothing about excludeLayers or IgnoreCollision().
  Physics::ResetLayerCollisionMatrix();
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(a, b));
  EXPECT_LT(dropOnto(a, b, [&](BoxCollider& g, BoxCollider&) { g.excludeLayers = LayerMask::FromLayer(b); }), -1)
      << "the ground excludes the box's layer";
  // The same exclusion set on the box instead: one side is enough.
  EXPECT_LT(dropOnto(a, b, [&](BoxCollider&, BoxCollider& x) { x.excludeLayers = LayerMask::FromLayer(a); }), -1);
  EXPECT_LT(dropOnto(a, b, [&](BoxCollider& g, BoxCollider& x) { Physics::IgnoreCollision(g, x); }), -1);
}

// The pair filter keeps each collider's layer between steps: a box resting on the ground falls
// through once its layer becomes one the ground does not collide with, and stops on it again
// when a later ground is on a layer it meets.
TEST_F(ContactTest, ALayerChangedAfterTouchingTakesEffect) {
  Layers::Define(22, "PhysTestResting");
  Layers::Define(27, "PhysTestGhost");
  const int resting = Layers::NameToLayer("PhysTestResting"), ghost = Layers::NameToLayer("PhysTestGhost");
  Physics::IgnoreLayerCollision(resting, ghost);
  auto& g = Solid("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  g.SetLayer(resting);
  auto& low = Solid("Low", Vec3(0, -10.5f, 0), Vec3(20, 1, 20));
  low.SetLayer(resting);
  auto& box = Solid("Box", Vec3(0, 1, 0), Vec3(1));
  box.SetLayer(resting);
  box.AddComponent<Rigidbody>();
  Steps(60);
  ASSERT_NEAR(box.transform().position().y, 0.5f, 0.05f) << "rests on the ground";
  // Changed while the two are touching, so a pair already in contact has to be let go too.
  box.SetLayer(ghost);
  Steps(40);
  EXPECT_LT(box.transform().position().y, -1) << "falls through";
  // By now the box has fallen about 3 m and is still far above the low ground, whose top is at
  // -10. Left on the resting layer, that ground would let it through as well.
  low.SetLayer(0);
  Steps(100);
  EXPECT_NEAR(box.transform().position().y, -9.5f, 0.05f) << "stops on the low ground";
  // Undone by hand, since the matrix outlives Engine::Reset() and would carry over.
  Physics::ResetLayerCollisionMatrix();
}

// Every enabled component of either side hears a contact, also on an object with more
// components than the delivery keeps at hand, and each once per event.
TEST_F(ContactTest, EveryComponentOfAManyComponentObjectHears) {
  for (int listeners : {3, 40}) {
    Engine::Reset();
    log.clear();
    Solid("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    auto& box = Solid("Box", Vec3(0, 1, 0), Vec3(1));
    box.AddComponent<Rigidbody>();
    std::vector<Recorder*> recorders;
    for (int i = 0; i < listeners; ++i) recorders.push_back(&Listen(box));
    // One from the middle of the list, so skipping it must not cost the recorders after it their
    // call.
    recorders[1]->SetEnabled(false);
    Steps(60);
    EXPECT_EQ(Count("CE:Ground"), listeners - 1) << listeners << " listeners, one switched off";
  }
}

// Contact delivery calls only components whose type declares a contact callback (here or in
// a base); the list of them follows adds, copies and destroys, in component order.
class Silent final : public Component {
  // Overrides a callback, but not a contact one, so it must stay off the list.
  ENG_COMPONENT(Silent)
  void Update() override {}
};
class TriggerOnlyBase : public Component {
 public:
  std::vector<std::string>* log = nullptr;
  void OnTriggerEnter(Collider& c) override {
    // Its own prefix keeps these entries apart from a Recorder's "TE:" on the same object.
    if (log) log->push_back("base:" + c.gameObject().name());
  }
};
// Declares no callback itself; it gets onto the list through its base alone.
class TriggerOnly final : public TriggerOnlyBase {
  ENG_COMPONENT(TriggerOnly)
};

TEST_F(ContactTest, ContactListenersFollowAddsCopiesAndDestroys) {
  auto& zone = Trigger("Zone", Vec3(0, 0, 0), Vec3(4));
  auto& box = Solid("Box", Vec3(10, 0, 0), Vec3(1));
  // Without gravity the box stays at y = 0, level with the zone it is moved into at the end.
  box.AddComponentWith<Rigidbody>([](Rigidbody& r) { r.SetUseGravity(false); });
  Silent& silent = box.AddComponent<Silent>();
  Recorder& first = Listen(box);
  TriggerOnly& inherited = box.AddComponentWith<TriggerOnly>([&](TriggerOnly& t) { t.log = &log; });
  auto listed = [](const GameObject& g) {
    std::vector<std::string> names;
    for (Component* c : g.contactListeners()) names.push_back(c->TypeName());
    return names;
  };
  EXPECT_EQ(listed(box), (std::vector<std::string>{"Recorder", "TriggerOnly"})) << "Transform, collider, body and Silent declare none";
  EXPECT_EQ(listed(zone), std::vector<std::string>{});
  (void)silent;

  GameObject& copy = Instantiate(box, Vec3(20, 0, 0), QuatIdentity());
  ASSERT_EQ(copy.contactListeners().size(), 2u);
  for (Component* c : copy.contactListeners()) EXPECT_EQ(&c->gameObject(), &copy) << "a copy lists its own components";

  // Immediate, so the list can be checked straight away with no step between.
  DestroyImmediate(&first);
  EXPECT_EQ(listed(box), std::vector<std::string>{"TriggerOnly"});
  Listen(box);
  // The new recorder goes to the end, so the order is now the reverse of the first check.
  EXPECT_EQ(listed(box), (std::vector<std::string>{"TriggerOnly", "Recorder"}));

  box.transform().SetPosition(Vec3(0, 0, 0));
  Steps(2);
  EXPECT_EQ(Count("base:Zone"), 1) << "a callback declared in a base class is heard";
  EXPECT_EQ(Count("TE:Zone"), 1) << "the listener added after the destroy hears";
  (void)inherited;
}

TEST_F(ContactTest, MaterialsCombineAndCompareByIdentity) {
  auto& bouncy = Engine::Get().NewAsset<PhysicMaterial>("Bouncy");
  bouncy.bounciness = 1;
  bouncy.bounceCombine = PhysicMaterialCombine::Maximum;
  // When the two sides' modes differ, the stronger one decides: Average, then Minimum, Multiply
  // and Maximum. These four give (0.2 + 0.6) / 2 = 0.4, the smaller 0.2, 0.2 * 0.6 = 0.12 and the
  // larger 0.6.
  EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, PhysicMaterialCombine::Average, 0.6f, PhysicMaterialCombine::Average), 0.4f);
  EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, PhysicMaterialCombine::Minimum, 0.6f, PhysicMaterialCombine::Average), 0.2f);
  EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, PhysicMaterialCombine::Minimum, 0.6f, PhysicMaterialCombine::Multiply), 0.12f);
  EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, PhysicMaterialCombine::Maximum, 0.6f, PhysicMaterialCombine::Multiply), 0.6f);
  auto& ground = Solid("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  auto& ball = GameObject::Create("Ball");
  ball.transform().SetPosition(Vec3(0, 3, 0));
  auto& sc = ball.AddComponentWith<SphereCollider>([&](SphereCollider& s) { s.sharedMaterial = &bouncy; });
  ball.AddComponent<Rigidbody>();
  float peakAfterBounce = 0;
  bool fell = false;
  for (int i = 0; i < 150; ++i) {
    Steps(1);
    float y = ball.transform().position().y;
    // Peaks count once the ball has come below 1; otherwise its starting height of 3 would pass
    // for a bounce. Falling 2.5 m and rising again takes about 1.4 s, well within the 3 s run.
    if (y < 1) fell = true;
    if (fell) peakAfterBounce = std::max(peakAfterBounce, y);
  }
  EXPECT_GT(peakAfterBounce, 2.0f) << "bounces back up";
  // material() makes a private copy; the shared one is untouched.
  auto& groundCol = *ground.GetComponent<BoxCollider>();
  EXPECT_EQ(groundCol.sharedMaterial.get(), nullptr);
  PhysicMaterial& own = sc.material();
  EXPECT_NE(&own, &bouncy);
  // The copy replaces the shared material in the collider's own field, which is why the second
  // material() call below returns the same object instead of copying again.
  EXPECT_EQ(sc.sharedMaterial.get(), &own);
  own.bounciness = 0;
  EXPECT_FLOAT_EQ(bouncy.bounciness, 1);
  EXPECT_EQ(&sc.material(), &own);
}

}  // namespace
