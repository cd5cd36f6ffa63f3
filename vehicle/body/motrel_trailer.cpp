/*
 * Hitches a trailer to a vehicle by connecting the trailer's joint to the vehicle's body, and
 * releases it by clearing that body and freeing the joint. A vehicle's attacher starts the hitch
 * when it touches a trailer's attacher. Start must save the joint's motions before it detaches,
 * because detaching frees them and each hitch restores the saved ones. While hitched, FixedUpdate
 * feeds the wheels and limits the angle to the vehicle, and Update counts down the hitch delay,
 * aligns the wheels and tells the lights their vehicle.
 */
#include "vehicle/body/motrel_trailer.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "vehicle/camera/motrel_get_bounds.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/parts/motrel_lights.h"
#include "vehicle/core/parts/motrel_other_addons.h"

using eng::Vec3;

namespace {

// Answers null when the vehicle or its add-on hub is missing, so DetachTrailer can run with
// nothing hitched.
Motrel_TrailerAttacher* AttacherOf(Motrel_CarController* vehicle) {
  Motrel_OtherAddons* hub = vehicle ? vehicle->OtherAddonsManager() : nullptr;
  return hub ? hub->TrailAttacher() : nullptr;
}

}  // namespace

// --- wheels and joint motions ---

void Motrel_TrailerController::TrailerWheel::Torque(float torque) {
  if (eng::WheelCollider* w = wheelCollider.get()) w->motorTorque = torque;
}
void Motrel_TrailerController::TrailerWheel::Brake(float brakeTorque) {
  if (eng::WheelCollider* w = wheelCollider.get()) w->brakeTorque = brakeTorque;
}

void Motrel_TrailerController::JointRestrictions::Get(const eng::ConfigurableJoint& j) {
  motionX = j.xMotion;
  motionY = j.yMotion;
  motionZ = j.zMotion;
  angularMotionX = j.angularXMotion;
  angularMotionY = j.angularYMotion;
  angularMotionZ = j.angularZMotion;
}
void Motrel_TrailerController::JointRestrictions::Set(eng::ConfigurableJoint& j) const {
  j.xMotion = motionX;
  j.yMotion = motionY;
  j.zMotion = motionZ;
  j.angularXMotion = angularMotionX;
  j.angularYMotion = angularMotionY;
  j.angularZMotion = angularMotionZ;
}
void Motrel_TrailerController::JointRestrictions::Reset(eng::ConfigurableJoint& j) {
  using M = eng::ConfigurableJointMotion;
  j.xMotion = j.yMotion = j.zMotion = M::Free;
  j.angularXMotion = j.angularYMotion = j.angularZMotion = M::Free;
}

// --- trailer ---

eng::Rigidbody* Motrel_TrailerController::Rigid() {
  if (!*rigid_) *rigid_ = GetComponent<eng::Rigidbody>();
  return rigid_->get();
}

eng::ConfigurableJoint* Motrel_TrailerController::Joint() {
  if (!*joint_) *joint_ = GetComponent<eng::ConfigurableJoint>();
  return joint_->get();
}

void Motrel_TrailerController::Start() {
  if (eng::ConfigurableJoint* j = Joint()) {
    jointRestrictions.Get(*j);
    j->configuredInWorldSpace = true;
    j->autoConfigureConnectedAnchor = false;
    j->connectedAnchor = Vec3(0);
    j->SetConnectedBody(nullptr);
  }
  // Also sets timer to 1, so hitches are refused for about the first second.
  DetachTrailer();
  GetAllLights();
}

void Motrel_TrailerController::GetAllLights() {
  allLights.clear();
  for (Motrel_Light* l : GetComponentsInChildren<Motrel_Light>(true)) allLights.emplace_back(l);
}

void Motrel_TrailerController::AttachTrailer(Motrel_CarController* vehicle) {
  // The timer is set on both hitch and release and runs down in Update, so a trailer released
  // while still touching the vehicle is not caught again at once.
  if (attached || timer > 0 || !vehicle) return;
  carController = vehicle;
  timer = 1;
  if (Motrel_TrailerAttacher* a = AttacherOf(vehicle)) a->attachedTrailer = this;
  if (eng::ConfigurableJoint* j = Joint()) {
    j->connectedBody = vehicle->Rigid();
    j->autoConfigureConnectedAnchor = false;
    const eng::Transform* point = TrailerConnectionPoint();
    // Only the point's z in vehicle space is kept: a point at (0.1, 0.5, -2.4) gives the anchor
    // (0, 0, -2.4).
    const float z = point ? vehicle->transform().InverseTransformPoint(point->position()).z : 0;
    j->connectedAnchor = Vec3(0, 0, z);
    jointRestrictions.Set(*j);
    j->Rebuild();
    // Until the next physics step reports the connected body, the trailer counts as hitched.
    attached = j->connectedBody.get() != nullptr;
  }
  if (legs) legs->SetActive(false);
  if (eng::Rigidbody* rb = Rigid()) rb->SetIsKinematic(false);
  eng::Log::Infof("[Trailer] {} hitched to {}", gameObject().name(), vehicle->gameObject().name());
}

void Motrel_TrailerController::DetachTrailer() {
  // Must come before carController is cleared, since the attacher is reached through it.
  if (Motrel_TrailerAttacher* a = AttacherOf(carController.get())) a->attachedTrailer = nullptr;
  const bool was = attached;
  carController = nullptr;
  timer = 1;
  if (eng::ConfigurableJoint* j = Joint()) {
    j->SetConnectedBody(nullptr);
    j->autoConfigureConnectedAnchor = false;
    j->connectedAnchor = Vec3(0);
    JointRestrictions::Reset(*j);
  }
  attached = false;
  if (legs) legs->SetActive(true);
  if (was) eng::Log::Infof("[Trailer] {} released", gameObject().name());
}

void Motrel_TrailerController::FixedUpdate() {
  eng::ConfigurableJoint* j = Joint();
  // The joint has the last word: each physics step replaces the flag with whether a body is
  // connected.
  attached = j && j->connectedBody.get() != nullptr;
  eng::Rigidbody* rb = Rigid();
  if (attached && COM && rb) {
    const Vec3 com = transform().InverseTransformPoint(COM->position());
    // The limit is squared, so only a shift of 0.00001 units or more is written.
    if (eng::SqrMagnitude(rb->centerOfMass() - com) >= 1e-10f) rb->SetCenterOfMass(com);
  }
  Motrel_CarController* cc = carController.get();
  for (TrailerWheel& w : trailerWheels) {
    w.Torque(cc ? cc->throttleInput_V : 0);
    // Without a vehicle the wheels get no torque and are held by the brake.
    w.Brake(cc ? 0 : 5000);
  }
  if (!cc || !rb) return;
  const Vec3 f = cc->transform().InverseTransformDirection(transform().forward());
  // Signed yaw of the trailer relative to the vehicle: a forward of (0.5, 0, 0.866) in vehicle
  // space gives 30 degrees, and negative x gives a negative angle.
  const float a = std::atan2(f.x, f.z) * eng::Rad2Deg;
  if (std::fabs(a) > maxAngle) {
    float e = std::fabs(a) - maxAngle;
    if (a < 0) e = -e;
    // Turns the trailer back in proportion to the excess. With maxAngle 60, an angle of 70 gives
    // -50 about up and -70 gives 50. Acceleration mode makes the effect independent of the
    // trailer's mass.
    rb->AddRelativeTorque(eng::vec3::up * (-5 * e), eng::ForceMode::Acceleration);
    // Damps the spin on every step spent beyond the limit; ten such steps alone leave about 60
    // percent of it.
    rb->SetAngularVelocity(rb->angularVelocity() * 0.95f);
  }
}

void Motrel_TrailerController::Update() {
  // Both limits are squared: below 0.1 in linear and in angular speed the trailer counts as
  // asleep, and WheelAlign skips its work.
  if (eng::Rigidbody* rb = Rigid())
    isSleeping = eng::SqrMagnitude(rb->velocity()) < 0.01f && eng::SqrMagnitude(rb->angularVelocity()) < 0.01f;
  if (timer > 0) timer -= eng::Time::deltaTime();
  timer = eng::Clamp(timer, 0.0f, 1.0f);
  WheelAlign();
  // Repeated each frame so the lights follow a hitch or release; with no vehicle they are given
  // null.
  for (eng::Ref<Motrel_Light>& l : allLights)
    if (l) l->SetCarController(carController.get());
}

// Works in two passes: the first poses the wheel models and sums the sideways slip of the steering
// wheels, the second turns each of those wheels by the shared average.
void Motrel_TrailerController::WheelAlign() {
  if (isSleeping || trailerWheels.empty()) return;
  float sum = 0;
  int count = 0;
  eng::Rigidbody* rb = Rigid();
  for (TrailerWheel& w : trailerWheels) {
    eng::WheelCollider* wc = w.wheelCollider.get();
    if (!w.wheelModel || !wc) continue;
    Vec3 p;
    eng::Quat q;
    wc->GetWorldPose(p, q);
    w.wheelModel->SetPositionAndRotation(p, q);
    if (!w.steering) continue;
    eng::WheelHit hit;
    wc->GetGroundHit(hit);
    const Vec3 v = rb ? transform().InverseTransformDirection(rb->velocity()) : Vec3(0);
    // The slip's sign flips when the trailer stands or rolls backwards: 0.2 counts as 0.2 going
    // forwards and as -0.2 in reverse.
    sum += v.z <= 0 ? -hit.sidewaysSlip : hit.sidewaysSlip;
    ++count;
  }
  const float average = count > 0 ? sum / count : 0;
  for (TrailerWheel& w : trailerWheels) {
    eng::WheelCollider* wc = w.wheelCollider.get();
    if (!w.steering || !wc) continue;
    eng::Transform& t = wc->transform();
    // The rest position is taken while the stored one is still zero; later shifts start from it
    // and so do not accumulate.
    if (eng::SqrMagnitude(w.localPosition) < 1e-10f) w.localPosition = t.localPosition();
    // The average is added to the current angle, so steering builds up over frames until the
    // limit: with a limit of 20, 19.9 plus 0.3 stays at 20.
    const float s = eng::Clamp(wc->steerAngle + average, -w.maxSteerAngle, w.maxSteerAngle);
    wc->steerAngle = s;
    const Vec3 p = w.localPosition;
    const float k = p.x >= 0 ? 0.015f : -0.015f;
    // Shifts the wheel with its steering angle. At 10 degrees a wheel at x 1 moves to 0.9 and back
    // by 0.15, while one at x -1 moves to -1.1 and forward by 0.15.
    t.SetLocalPosition({p.x - 0.01f * s, p.y, p.z - k * s});
  }
}

Vec3 Motrel_TrailerController::CenterPosition() {
  // The bounds are measured once, on the first call; the marker is a child of the trailer and
  // carries that centre along afterwards.
  if (!_centerPosition) {
    eng::GameObject& go = eng::GameObject::Create("_CenterPosition");
    go.transform().SetParent(&transform(), false);
    go.transform().SetPosition(Motrel_GetBounds::GetBoundsCenter(transform()));
    go.transform().SetRotation(transform().rotation());
    _centerPosition = &go.transform();
  }
  return _centerPosition->position();
}

eng::Transform* Motrel_TrailerController::TrailerConnectionPoint() {
  if (!trailerConnectionPoint) {
    eng::GameObject& go = eng::GameObject::Create("Motrel_TrailerConnectionPoint");
    go.transform().SetParent(&transform(), false);
    trailerConnectionPoint = &go.transform();
  }
  // A point at the local origin counts as not yet placed and is moved to the attacher when there
  // is one.
  if (eng::SqrMagnitude(trailerConnectionPoint->localPosition()) < 1e-10f && attacher)
    trailerConnectionPoint->SetPosition(attacher->transform().position());
  return trailerConnectionPoint.get();
}

// --- attacher ---

Motrel_TrailerController* Motrel_TrailerAttacher::Trailer() {
  if (!*trailer_) *trailer_ = GetComponentInParent<Motrel_TrailerController>(true);
  return trailer_->get();
}

void Motrel_TrailerAttacher::OnTriggerEnter(eng::Collider& other) {
  Motrel_TrailerAttacher* o = other.GetComponent<Motrel_TrailerAttacher>();
  // Only the vehicle's side goes on: the other attacher must have a trailer among its parents, and
  // this one needs a car controller.
  Motrel_TrailerController* trailer = o ? o->Trailer() : nullptr;
  if (!trailer) return;
  Motrel_CarController* cc = CarController();
  if (!cc) return;
  // Taken only when the hitch succeeds: a refused hitch must not claim another car's trailer.
  trailer->AttachTrailer(cc);
  // Also true when the trailer already hung on this vehicle and AttachTrailer returned early.
  if (trailer->carController.get() == cc) attachedTrailer = trailer;
}
