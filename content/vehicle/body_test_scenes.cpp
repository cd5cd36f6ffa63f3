/*
 * Builds a trailer template and two test scenes that exercise body damage, detachable parts,
 * lamps, repair and trailer hitching, and logs the results. BodyReporter queues hits from the
 * collision event and prints them in LateUpdate, where it also compares parts and lamps with their
 * last known state. SnapshotDirector clears, saves, repairs and loads the damage at set times.
 * Both look the car up through the scene manager at each use, so they stay idle while there is no
 * active player car. The trailer template has to be registered before the trailer scene is built,
 * because the scene loads it by name.
 */
#include "content/vehicle/body_test_scenes.h"

#include <cmath>
#include <map>
#include <tuple>

#include "content/vehicle/vehicle_camera_content.h"
#include "content/vehicle/vehicle_content.h"
#include "content/vehicle/vehicle_input_actions.h"
#include "content/vehicle/vehicle_test_driver.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle/body/motrel_damage.h"
#include "vehicle/body/motrel_detachable_part.h"
#include "vehicle/body/motrel_trailer.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_events.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/parts/motrel_lights.h"

namespace content {
namespace {

using Motion = eng::ConfigurableJointMotion;

// The parent is set without keeping the world position, so localPosition counts from the parent.
// The layer is copied once, at creation; a child that needs another one, such as the trailer
// coupling, sets it afterwards.
eng::GameObject& Child(eng::Transform& parent, const char* name, const eng::Vec3& localPosition) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&parent, false);
  go.transform().SetLocalPosition(localPosition);
  go.SetLayer(parent.gameObject().layer());
  return go;
}

// The box has a collider but no mesh, so cars hit it although nothing is drawn.
eng::GameObject& StaticBox(const char* name, const eng::Vec3& at, const eng::Vec3& size) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.isStatic = true;
  go.transform().SetPosition(at);
  go.AddComponentWith<eng::BoxCollider>([&](eng::BoxCollider& c) { c.size = size; });
  return go;
}

// Returns null while there is no scene manager or no active player vehicle, so callers test the
// result before use.
Motrel_CarController* PlayerCar() {
  Motrel_SceneManager* m = Motrel_SceneManager::Instance();
  return m ? m->activePlayerVehicle.get() : nullptr;
}

// Finds the largest distance between a damaged vertex and its original place. A vertex moved by
// (0.3, 0, 0.4) counts as 0.5. Both loops stop at the shorter array, so data that is not filled in
// yet gives 0 instead of an overrun. It walks through the whole mesh data, so it is called on
// hits, on repairs and once a second rather than each frame.
float WorstOffset(const Motrel_Damage& d) {
  float worst = 0;
  for (size_t i = 0; i < d.damagedMeshData.size() && i < d.originalMeshData.size(); ++i) {
    const auto& a = d.damagedMeshData[i].meshVerts;
    const auto& b = d.originalMeshData[i].meshVerts;
    for (size_t j = 0; j < a.size() && j < b.size(); ++j) worst = std::max(worst, eng::Distance(a[j], b[j]));
  }
  return worst;
}

const char* PartState(const Motrel_DetachablePart& p) {
  // Tested before the strength, so a part that has come off is not reported as merely loose.
  if (p.broken) return "detached";
  return p.strength <= p.loosePoint ? "loose" : "intact";
}

// Reports the player car's body each second and every change of it as it happens.
class BodyReporter : public eng::Component {
  ENG_COMPONENT(BodyReporter)
 public:
  const char* tag = "[Body]";
  eng::Ref<eng::Transform> prop;  // a crash prop whose place the report shows too

  void Start() override {
    // The handler captures this, so its id is kept for OnDestroy to remove it.
    hitHandler_ = Motrel_Events::OnMotrelCollision.Add([this](Motrel_CarController* car, const eng::Collision& c) {
      Motrel_Damage* d = car ? car->Damage() : nullptr;
      // The event is static and reports collisions of other cars too; hits that are not the player
      // car's are dropped.
      if (!d || car != PlayerCar()) return;
      // Uses the car's own minimum impulse, so contacts that scale to zero or less stay out of the
      // log.
      const float impulse = Motrel_Damage::ScaledImpulse(c, d->minimumCollisionImpulse);
      if (impulse > 0 && !c.contacts.empty())
        pendingHits_.push_back({impulse, c.gameObject ? c.gameObject->name() : std::string("?")});
    });
  }
  // Without this the event would go on calling into a destroyed component.
  void OnDestroy() override { Motrel_Events::OnMotrelCollision.Remove(hitHandler_); }

  void LateUpdate() override {
    Motrel_CarController* car = PlayerCar();
    Motrel_Damage* d = car ? car->Damage() : nullptr;
    if (!d) return;
    for (const Hit& h : pendingHits_)
      eng::Log::Infof("{} hit by {}: scaled impulse {:.2f}, worst vertex offset {:.3f} m", tag, h.with, h.impulse,
                      WorstOffset(*d));
    // Cleared after printing, so each hit is logged once. The early return above leaves the queue
    // untouched while the car has no damage component.
    pendingHits_.clear();
    for (const eng::Ref<Motrel_DetachablePart>& p : d->parts) {
      if (!p) continue;
      const std::string state = PartState(*p);
      // Looking up a new name creates an empty string, which marks a part seen for the first time:
      // its state is stored without a message. The key is the object's name, so parts need
      // distinct names or they would overwrite each other's state.
      std::string& last = partStates_[p->gameObject().name()];
      if (!last.empty() && last != state)
        eng::Log::Infof("{} part {} {} (strength {:.0f})", tag, p->gameObject().name(), state, p->strength);
      last = state;
    }
    for (const eng::Ref<Motrel_Light>& l : d->lights) {
      if (!l) continue;
      // A new entry starts as false, so a lamp that is already broken when first seen is reported,
      // unlike a part in the same position.
      bool& last = lampBroken_[l->gameObject().name()];
      if (l->broken != last) eng::Log::Infof("{} lamp {} {}", tag, l->gameObject().name(), l->broken ? "broken" : "restored");
      last = l->broken;
    }
    // The repaired flag alone is not enough, since a background pass may still be working on the
    // mesh. Rest means that the flag is set and no pass is running.
    const bool atRest = d->repaired && !*d->passRunning;
    // Fires on the change from busy to rest. wasAtRest_ starts as true, so a car that begins
    // intact is not announced as repaired.
    if (!wasAtRest_ && atRest) eng::Log::Infof("{} repaired: worst vertex offset {:.3f} m", tag, WorstOffset(*d));
    wasAtRest_ = atRest;
    if (eng::Time::time() >= nextReport_) {
      // Counts from the current time, not from the missed deadline: a report due at 5.00 s but
      // reached at 5.02 s puts the next one at 6.02 s. A long frame therefore causes no burst of
      // reports.
      nextReport_ = eng::Time::time() + 1;
      int loose = 0, off = 0, lamps = 0;
      for (const auto& p : d->parts) {
        if (!p) continue;
        // Broken is tested first, so a detached part adds to the off count and not to the loose
        // count as well.
        if (p->broken) ++off;
        else if (p->strength <= p->loosePoint) ++loose;
      }
      for (const auto& l : d->lights)
        if (l && l->broken) ++lamps;
      const eng::Vec3 pos = car->transform().position();
      eng::Log::Infof("{} t={:.0f}s at ({:.1f}, {:.1f}), {:.0f} km/h, worst offset {:.3f} m, parts loose {} off {}, "
                      "lamps broken {}, {}",
                      tag, eng::Time::time(), pos.x, pos.z, car->absoluteSpeed(), WorstOffset(*d), loose, off, lamps,
                      d->repaired ? "intact" : (d->deformed ? "damage applied" : "damage pending"));
      if (eng::Transform* t = prop.get())
        eng::Log::Infof("{} {} at ({:.1f}, {:.1f}, {:.1f})", tag, t->gameObject().name(), t->position().x,
                        t->position().y, t->position().z);
    }
  }

 private:
  struct Hit {
    float impulse;
    // A copy of the name, because the object that was hit may be destroyed between the collision
    // and LateUpdate.
    std::string with;
  };
  std::vector<Hit> pendingHits_;
  std::map<std::string, std::string> partStates_;
  std::map<std::string, bool> lampBroken_;
  bool wasAtRest_ = true;
  float nextReport_ = 0;
  decltype(Motrel_Events::OnMotrelCollision)::Id hitHandler_{};
};

// Saves the car's damage snapshot and loads it back at set times.
class SnapshotDirector : public eng::Component {
  ENG_COMPONENT(SnapshotDirector)
 public:
  // Seconds from the start of the routine, not pauses. Run waits for the differences: 10, then
  // 1.5, then 1.5. The values must therefore stay in rising order.
  float saveAt = 10, repairAt = 11.5f, loadAt = 13;
  eng::Ref<eng::Transform> station;
  void Start() override { StartRoutine(Run()); }

 private:
  // The order matters: the snapshot is taken while the car is damaged, the repair removes the
  // damage, and the load brings it back, which shows that the snapshot holds it.
  eng::Routine Run() {
    // A snapshot left by an earlier run must not stand in for this run's.
    Act(Step::Clear);
    co_await eng::Wait(saveAt);
    Act(Step::Save);
    co_await eng::Wait(repairAt - saveAt);
    Act(Step::Repair);
    co_await eng::Wait(loadAt - repairAt);
    // The repair may still run as background tasks.
    co_await eng::Until([] {
      // Looked up again on each check, so no car pointer is held while waiting. A missing car or
      // damage component also ends the wait, and Act then does nothing.
      Motrel_CarController* car = PlayerCar();
      Motrel_Damage* d = car ? car->Damage() : nullptr;
      return !d || (d->repaired && !*d->passRunning);
    });
    Act(Step::Load);
  }

  enum class Step { Clear, Save, Repair, Load };
  // Plain calls outside the routine body (locals across suspensions are kept out of it).
  void Act(Step step) {
    Motrel_CarController* car = PlayerCar();
    Motrel_Damage* d = car ? car->Damage() : nullptr;
    // Each step is skipped quietly when the car or its damage component is missing, and the
    // schedule simply runs on.
    if (!d) return;
    switch (step) {
      case Step::Clear:
        d->Delete();
        break;
      case Step::Save:
        eng::Log::Info("[CrashTest] saving the damage snapshot");
        // The direct variant: the runner steps frames faster than real time, so a background
        // save would land at a game time that depends on the machine.
        Motrel_DamageData::SaveDamageRaw(car, d->saveName);
        break;
      case Step::Repair:
        // The car stays at the wall, so the station is brought to it.
        if (!station) break;
        eng::Log::Info("[CrashTest] repair station moved onto the car");
        // Raised by a metre: the trigger is 3 m high, so it reaches from 0.5 m below the car's
        // origin to 2.5 m above it and takes in the body.
        station->SetPosition(car->transform().position() + eng::Vec3(0, 1, 0));
        break;
      case Step::Load:
        eng::Log::Info("[CrashTest] loading the damage snapshot");
        // Uses the same saveName as the save step; a different name would load some other
        // snapshot.
        Motrel_DamageData::LoadDamageRaw(car, d->saveName);
        break;
    }
  }
};

// Reports the trailer each second: hitched or not, yaw to the towing car, speed.
class TrailerReporter : public eng::Component {
  ENG_COMPONENT(TrailerReporter)
 public:
  eng::Ref<Motrel_TrailerController> trailer;
  void Update() override {
    if (eng::Time::time() < next_) return;
    next_ = eng::Time::time() + 1;
    Motrel_TrailerController* t = trailer.get();
    if (!t) return;
    const eng::Vec3 p = t->transform().position();
    Motrel_CarController* car = t->carController.get();
    // Stays 0 while no car is attached, so a yaw of 0 says something about alignment only when a
    // towing car is set.
    float yaw = 0;
    if (car) {
      // Turns the trailer's forward direction into the car's space, where straight behind gives
      // (0, 0, 1) and a yaw of 0. A direction of (0.5, 0, 0.87) gives about 30 degrees, with the
      // trailer's nose pointing to the car's right.
      const eng::Vec3 f = car->transform().InverseTransformDirection(t->transform().forward());
      yaw = std::atan2(f.x, f.z) * eng::Rad2Deg;
    }
    eng::Log::Infof("[Trailer] t={:.0f}s {} at ({:.1f}, {:.1f}), yaw to car {:.1f} deg, cooldown {:.2f}, legs {}",
                    eng::Time::time(), t->attached ? "hitched" : "unhitched", p.x, p.z, yaw, t->timer,
                    t->legs && t->legs->activeSelf() ? "down" : "up");
  }

 private:
  float next_ = 0;
};

// Makes two objects with the same name and local place, one holding the wheel collider and one
// standing in as the visible wheel, and registers them as a pair with the controller. The two
// parent objects both sit at the trailer's origin, which is what makes equal local places line up.
void AddTrailerWheel(eng::GameObject& colliders, eng::GameObject& models, Motrel_TrailerController& trailer,
                     const char* name, float x) {
  eng::GameObject& w = Child(colliders.transform(), name, {x, 0.45f, -1.2f});
  eng::WheelCollider& wc = w.AddComponentWith<eng::WheelCollider>([](eng::WheelCollider& c) {
    c.radius = 0.4f;
    c.mass = 30;
    c.suspensionDistance = 0.15f;
    eng::JointSpring spring;
    spring.spring = 35000;
    spring.damper = 2500;
    c.SetSuspensionSpring(spring);
  });
  eng::GameObject& m = Child(models.transform(), name, {x, 0.45f, -1.2f});
  Motrel_TrailerController::TrailerWheel tw;
  tw.wheelCollider = &wc;
  tw.wheelModel = &m.transform();
  trailer.trailerWheels.push_back(tw);
}

}  // namespace

// Returns a template, not a trailer in the scene; BuildTrailerTestScene instantiates it. The joint
// has no connected body here, since the towing car is not known until hitching.
eng::GameObject& BuildTrailerTemplate() {
  eng::GameObject& root = eng::GameObject::CreateTemplate(kTrailerTemplate);
  root.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& rb) {
    rb.SetMass(1000);
    rb.SetDrag(0.025f);
    rb.SetAngularDrag(0.5f);
    rb.SetInterpolation(eng::RigidbodyInterpolation::Interpolate);
  });
  root.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) {
    c.center = {0, 0.95f, 0};
    // With its centre at y 0.95 the box spans y 0.5 to 1.4 and z -2 to 2, which puts the coupling
    // at z 2.5 half a metre in front of it.
    c.size = {2.0f, 0.9f, 4.0f};
  });
  // The joint as the authoring set-up leaves it; its anchor sits at the coupling.
  root.AddComponentWith<eng::ConfigurableJoint>([](eng::ConfigurableJoint& j) {
    j.axis = {1, 0, 0};
    j.secondaryAxis = {0, 0, 0};
    j.anchor = {0, 0, 2.5f};
    // With the position locked, the trailer can only turn about the coupling: pitch up to 20
    // degrees either way, roll up to 10 degrees, and yaw without a limit from the joint.
    j.xMotion = j.yMotion = j.zMotion = Motion::Locked;
    j.angularXMotion = Motion::Limited;
    j.angularYMotion = Motion::Free;
    j.angularZMotion = Motion::Limited;
    j.lowAngularXLimit.limit = -20;
    j.highAngularXLimit.limit = 20;
    j.angularZLimit.limit = 10;
    j.autoConfigureConnectedAnchor = false;
    j.configuredInWorldSpace = true;
  });
  Motrel_TrailerController& trailer = root.AddComponent<Motrel_TrailerController>();
  eng::GameObject& com = Child(root.transform(), "COM", {0, 0.6f, -0.3f});
  trailer.COM = &com.transform();
  // The coupling: a trigger box on the tongue, which a car's hitch box meets when backing up.
  eng::GameObject& coupling = Child(root.transform(), "Motrel_TrailerAttacher", {0, 0.5f, 2.5f});
  coupling.SetLayer(2);  // "Ignore Raycast"
  coupling.transform().SetLocalScale({1, 0.5f, 0.1f});
  eng::BoxCollider& box = coupling.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) {
    b.isTrigger = true;
    // The object's scale multiplies this size, so the trigger is really 0.2 x 0.375 x 0.01 m.
    // Change either one with the other in mind.
    b.size = {0.2f, 0.75f, 0.1f};
  });
  Motrel_TrailerAttacher& attacher =
      coupling.AddComponentWith<Motrel_TrailerAttacher>([&](Motrel_TrailerAttacher& a) { a.trigger = &box; });
  trailer.attacher = &attacher;
  // Lies exactly at the joint's anchor, while the trigger above sits half a metre higher. A longer
  // or shorter tongue means moving all three.
  eng::GameObject& point = Child(root.transform(), "Motrel_TrailerConnectionPoint", {0, 0, 2.5f});
  trailer.trailerConnectionPoint = &point.transform();
  // Legs under the tongue hold the front up while unhitched.
  eng::GameObject& legs = Child(root.transform(), "Legs", {0, 0.3f, 1.9f});
  // Reaches from the trailer's origin height up to 0.6 m, so it meets the box body, whose
  // underside is at 0.5 m.
  legs.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) { c.size = {0.8f, 0.6f, 0.2f}; });
  trailer.legs = &legs;
  eng::GameObject& colliders = Child(root.transform(), "Wheel Colliders", {0, 0, 0});
  eng::GameObject& models = Child(root.transform(), "Wheel Models", {0, 0, 0});
  AddTrailerWheel(colliders, models, trailer, "Wheel_L", -0.9f);
  AddTrailerWheel(colliders, models, trailer, "Wheel_R", 0.9f);
  trailer.manualSetCameraDistanceAndHeight = false;
  trailer.TPSDistance = 20;
  trailer.TPSHeight = 6;
  trailer.maxAngle = 90;
  // Rear lamps that follow the towing car's lamps.
  eng::GameObject& lamps = Child(root.transform(), "Lights", {0, 0, 0});
  for (auto [name, kind, x] : {std::tuple{"Brakelight_L", Motrel_Light::LightType::Brakelight, -0.8f},
                               std::tuple{"Brakelight_R", Motrel_Light::LightType::Brakelight, 0.8f},
                               std::tuple{"Taillight_L", Motrel_Light::LightType::Taillight, -0.6f},
                               std::tuple{"Taillight_R", Motrel_Light::LightType::Taillight, 0.6f}}) {
    // The box ends at z -2, so the lamps sit 5 cm behind it and are not buried in the body.
    eng::GameObject& go = Child(lamps.transform(), name, {x, 0.9f, -2.05f});
    go.transform().SetLocalRotation(eng::FromEuler(0, 180, 0));
    go.AddComponentWith<eng::Light>([](eng::Light& l) {
      l.type = eng::LightType::Point;
      // Starts dark; the light shows nothing until its intensity is raised.
      l.intensity = 0;
      l.range = 4;
      l.color = eng::Color::red();
    });
    // Copies the structured binding under a new name, because such bindings cannot be captured
    // directly before C++20.
    go.AddComponentWith<Motrel_Light>([k = kind](Motrel_Light& m) { m.lightType = k; });
  }
  return root;
}

namespace {

// Returns null after logging when the template is missing. Both scenes carry on without using the
// result, so they are still built, just with no car. Player input is added on request: the trailer
// scene asks for it, while the crash scene leaves the driving to its test driver.
Motrel_CarController* SpawnPoliceCar(const eng::Vec3& at, bool playerInput) {
  eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(kPoliceCarTemplate);
  if (!tpl) {
    eng::Log::Error("[Body] the police car template is missing");
    return nullptr;
  }
  eng::GameObject& car = eng::Instantiate(*tpl, at, eng::QuatIdentity());
  car.SetName("PoliceCar");
  if (playerInput) AddVehicleInput(car);
  return car.GetComponent<Motrel_CarController>();
}

// Both scenes call this first, so the scene manager exists before a car is spawned; PlayerCar
// finds the car through that manager.
void SceneBasics() {
  BuildVehicleTestGround(300.0f);
  eng::GameObject::Create("Motrel_SceneManager").AddComponent<Motrel_SceneManager>();
  AddVehicleCameraToScene();
}

}  // namespace

void BuildCrashTestScene() {
  SceneBasics();
  SpawnPoliceCar({0, 0.6f, 0}, false);
  // The wall is 1 m thick, so the face that the car meets is at z 74.5.
  StaticBox("Wall", {0, 1.5f, 75}, {12, 3, 1});
  // A hammer beside the wall: a 1.5 t head on a 3 m arm that swings across the car's path.
  eng::GameObject& hammer = eng::GameObject::Create("CrashHammer");
  // Hanging straight down, the head spans x 1.8 to 2.6, clear of the car's half width of about 0.9
  // m, so it has to swing in to strike. Its far side at z 71.9 leaves 2.6 m to the wall.
  hammer.transform().SetPosition({2.2f, 0.8f, 71.5f});
  hammer.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& rb) { rb.SetMass(1500); });
  hammer.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) { c.size = {0.8f, 0.8f, 0.8f}; });
  // The same point as the joint's anchor, so this marker stays in place while the head swings
  // below it.
  eng::GameObject& hinge = Child(hammer.transform(), "Hinge Point", {0, 3, 0});
  hammer.AddComponentWith<eng::ConfigurableJoint>([](eng::ConfigurableJoint& j) {
    j.axis = {0, 0, 1};  // swings about the z axis, across the lane
    j.anchor = {0, 3, 0};
    j.xMotion = j.yMotion = j.zMotion = Motion::Locked;
    j.angularXMotion = Motion::Free;
    j.angularYMotion = j.angularZMotion = Motion::Locked;
  });
  hammer.AddComponentWith<Motrel_CrashHammer>([&](Motrel_CrashHammer& h) {
    h.hingePoint = &hinge.transform();
    h.torque = {-6, 0, 0};
    h.length = 1;
    h.speed = 1.8f;
  });
  // The repair station, brought to the car after the crash.
  eng::GameObject& station = eng::GameObject::Create("RepairStation");
  // Waits 20 m behind the start, away from the run towards the wall, until SnapshotDirector moves
  // it.
  station.transform().SetPosition({0, 1.5f, -20});
  station.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) {
    c.isTrigger = true;
    c.size = {6, 3, 4};
  });
  station.AddComponent<Motrel_RepairStation>();
  eng::GameObject::Create("CrashTestDriver").AddComponentWith<VehicleTestDriver>([](VehicleTestDriver& d) {
    // Into the wall beside the hammer, then standing on the brake.
    d.phases = {{10, 1, 0, 0, 0}, {15, 0, 1, 0, 0}};
    d.logInterval = 0;
  });
  eng::GameObject::Create("CrashTestReporter").AddComponentWith<BodyReporter>([&](BodyReporter& r) {
    r.tag = "[CrashTest]";
    r.prop = &hammer.transform();
  });
  // Sets just the station; the times keep their defaults of 10, 11.5 and 13 seconds, which have to
  // suit the driver's phases above.
  eng::GameObject::Create("SnapshotDirector").AddComponentWith<SnapshotDirector>([&](SnapshotDirector& d) {
    d.station = &station.transform();
  });
}

void BuildTrailerTestScene() {
  SceneBasics();
  Motrel_CarController* car = SpawnPoliceCar({0, 0.6f, 0}, true);
  eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(kTrailerTemplate);
  if (!tpl) {
    eng::Log::Error("[Trailer] the trailer template is missing");
    return;
  }
  // The coupling, 2.5 m ahead of the trailer's origin, starts at z -3.5. The car's rear bumper
  // ends at z -2.42, so the car has to back up about a metre before the two can hitch.
  eng::GameObject& trailer = eng::Instantiate(*tpl, eng::Vec3{0, 0.5f, -6.0f}, eng::QuatIdentity());
  (void)car;
  eng::GameObject::Create("TrailerReporter").AddComponentWith<TrailerReporter>([&](TrailerReporter& r) {
    r.trailer = trailer.GetComponent<Motrel_TrailerController>();
  });
  eng::GameObject::Create("TrailerTestDriver").AddComponentWith<VehicleTestDriver>([](VehicleTestDriver& d) {
    d.phases.clear();  // the player or the autoplay script drives; the driver starts the engine
    d.logInterval = 0;
  });
  // No prop is set here, so the extra position line is left out of the reports.
  eng::GameObject::Create("BodyReporter").AddComponentWith<BodyReporter>([](BodyReporter& r) { r.tag = "[TrailerTest]"; });
}

void RegisterBodyTestScenes() {
  eng::Resources::RegisterTemplate(kTrailerTemplate, []() -> eng::GameObject& { return BuildTrailerTemplate(); });
  eng::SceneManager::Register("CrashTest", -1, [] { BuildCrashTestScene(); });
  eng::SceneManager::Register("TrailerTest", -1, [] { BuildTrailerTestScene(); });
}

}  // namespace content
