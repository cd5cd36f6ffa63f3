/*
 * Drives one vehicle wheel on top of the engine's physics wheel. Between physics steps other code
 * adds motor and brake torque and sets cut factors; FixedUpdate applies the cuts, hands the result
 * to the physics wheel and zeroes the requests, so they must be made anew for each step. The same
 * step then finds the ground record under the wheel, and from it derives slip and friction, then
 * marks, heat and sound, in that order because each stage reads what the earlier ones wrote.
 * Update separately places the visible model. Switching the physics wheel off is how a wheel
 * counts as detached: the torque inputs and both updates check it, and OnRepair switches it on
 * again.
 */
#include "vehicle/core/parts/motrel_wheel_collider.h"

#include "vehicle/audio/motrel_audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/core/event.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/ops.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/terrain.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "vehicle/camera/motrel_get_bounds.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/parts/motrel_audio.h"
#include "vehicle/core/parts/motrel_axle.h"
#include "vehicle/core/parts/motrel_engine.h"
#include "vehicle/core/parts/motrel_gearbox.h"
#include "vehicle/core/parts/motrel_skidmarks_manager.h"

ENG_OP(Motrel_WheelCollider, Deflate);
ENG_OP(Motrel_WheelCollider, Inflate);
ENG_OP(Motrel_WheelCollider, OnRepair);
ENG_OP(Motrel_WheelCollider, DetachWheel);

using eng::Clamp01;
using eng::Vec3;

namespace {

using GroundRecord = Motrel_GroundMaterials::GroundMaterialFrictions;

// The scene's skidmarks manager, found or made on first use.
Motrel_SkidmarksManager* SkidmarksManager() { return Motrel_SkidmarksManager::Instance(); }

// A field counts as changed from a difference of 0.0001 upwards, which lets Frictions skip writing
// curves that are effectively the same.
bool CurveDiffers(const eng::WheelFrictionCurve& a, const eng::WheelFrictionCurve& b) {
  auto d = [](float x, float y) { return std::fabs(x - y) >= 0.0001f; };
  return d(a.extremumSlip, b.extremumSlip) || d(a.extremumValue, b.extremumValue) ||
         d(a.asymptoteSlip, b.asymptoteSlip) || d(a.asymptoteValue, b.asymptoteValue) ||
         d(a.stiffness, b.stiffness);
}

eng::Bounds RenderedBounds(const eng::Transform& t) {
  bool any = false;
  eng::Bounds b;
  for (eng::Renderer* r : t.gameObject().GetComponentsInChildren<eng::Renderer>(true)) {
    // The first renderer's box seeds the union; starting from the default box would stretch the
    // result towards wherever that box lies.
    if (!any) {
      b = r->bounds();
      any = true;
    } else {
      b.Encapsulate(r->bounds());
    }
  }
  // With no renderer the result is a zero-size box at the transform, so callers still get a usable
  // centre.
  if (!any) b = eng::Bounds(t.position(), eng::vec3::zero);
  return b;
}

void SetLayerRecursively(eng::Transform& t, int layer) {
  t.gameObject().SetLayer(layer);
  for (eng::Transform* c : t.children()) SetLayerRecursively(*c, layer);
}

}  // namespace

eng::WheelFrictionCurve Motrel_WheelCollider::MakeCurve(float es, float ev, float as, float av) {
  eng::WheelFrictionCurve c;
  c.extremumSlip = es;
  c.extremumValue = ev;
  c.asymptoteSlip = as;
  c.asymptoteValue = av;
  // Stiffness is a placeholder here: Frictions fills it from the ground record before the curve
  // goes to the physics wheel.
  c.stiffness = 0;
  return c;
}

// Sets the working curve and its _Def baseline together, since Drift and StableCurves compute from
// the baseline. Start reads both back from the physics wheel, so values given before Start are
// replaced.
void Motrel_WheelCollider::SetFrictionCurvesForward(float extremumSlip, float extremumValue,
                                                    float asymptoteSlip, float asymptoteValue) {
  forwardFrictionCurve = MakeCurve(extremumSlip, extremumValue, asymptoteSlip, asymptoteValue);
  forwardFrictionCurve_Def = forwardFrictionCurve;
}

void Motrel_WheelCollider::SetFrictionCurvesSideways(float extremumSlip, float extremumValue,
                                                     float asymptoteSlip, float asymptoteValue) {
  sidewaysFrictionCurve = MakeCurve(extremumSlip, extremumValue, asymptoteSlip, asymptoteValue);
  sidewaysFrictionCurve_Def = sidewaysFrictionCurve;
}

bool Motrel_WheelCollider::PhysicsOn() {
  eng::WheelCollider* p = WheelCollider();
  return p && p->enabled();
}

// Prefers the car's own body and falls back to the one the physics wheel is attached to, so a
// wheel without a controller can still have a body. May return null.
eng::Rigidbody* Motrel_WheelCollider::Body() {
  Motrel_CarController* car = CarController();
  if (car)
    if (eng::Rigidbody* rb = car->Rigid()) return rb;
  eng::WheelCollider* p = WheelCollider();
  return p ? p->attachedRigidbody() : nullptr;
}

eng::Rigidbody* Motrel_WheelCollider::AttachedRigidbody() {
  eng::WheelCollider* p = WheelCollider();
  if (!p) return nullptr;
  // The look-up skips inactive objects; all parents of an active object are active, so only
  // then does the answer rest on the hierarchy and the components alone. Asked of the physics
  // wheel's own copy of its object's state (live implies active), so the object is not read;
  // a wheel it leaves out is answered by the look-up itself.
  if (!p->isActiveAndEnabled()) return p->attachedRigidbody();
  // The kept answer is used while bodyKept_ still holds and the physics wheel is the same one;
  // otherwise the look-up runs again and both the body and the wheel it belongs to are stored.
  if (!bodyKept_.Holds() || bodyOf_->get() != p) {
    *body_ = p->attachedRigidbody();
    *bodyOf_ = p;
    bodyKept_.Remember();
  }
  return body_->get();
}

Motrel_GroundMaterials* Motrel_WheelCollider::Ground() {
  if (Motrel_GroundMaterials* known = groundKept_->Get()) return known;
  // Kept only when found; while nothing has died the handle would answer the same object.
  Motrel_GroundMaterials* gm = MotrelGroundMaterials();
  if (gm) groundKept_->Set(gm);
  return gm;
}

// Position in the vehicle's own frame decides the side and the end of the car.
float Motrel_WheelCollider::LocalX() {
  Motrel_CarController* car = CarController();
  return car ? car->transform().InverseTransformPoint(transform().position()).x : transform().localPosition().x;
}
float Motrel_WheelCollider::LocalZ() {
  Motrel_CarController* car = CarController();
  return car ? car->transform().InverseTransformPoint(transform().position()).z : transform().localPosition().z;
}

// Returns a default record when the materials are missing or the index is out of range, so callers
// need no check. The result is a reference into the frictions list, which must not be resized
// while a step is using it.
const GroundRecord& Motrel_WheelCollider::GroundFrictions(int index) {
  static const GroundRecord neutral{};
  Motrel_GroundMaterials* gm = Ground();
  if (!gm || index < 0 || index >= static_cast<int>(gm->frictions.size())) return neutral;
  return gm->frictions[static_cast<size_t>(index)];
}

// --- collected torques ---

void Motrel_WheelCollider::AddMotorTorque(float t) {
  // Requests are dropped while the physics wheel is off; FixedUpdate does not run its body then,
  // so they would otherwise pile up until the wheel came back.
  if (PhysicsOn()) motorTorque += t;
}
void Motrel_WheelCollider::AddBrakeTorque(float t) {
  if (PhysicsOn()) brakeTorque += t;
}
void Motrel_WheelCollider::AddHandbrakeTorque(float t) {
  if (!PhysicsOn()) return;
  brakeTorque += t;
  // Also records how hard the handbrake is pulled, for the sideways grip in Frictions: 400 adds
  // 0.4, and 1000 or more adds 1 per call.
  handbrakeInput += Clamp01(t / 1000.0f);
}
void Motrel_WheelCollider::CutTractionESP(float f) {
  // Cut factors are assigned, not summed like the torques, so the last call before the step wins.
  if (PhysicsOn()) cutTractionESP = f;
}
void Motrel_WheelCollider::CutTractionTCS(float f) {
  if (PhysicsOn()) cutTractionTCS = f;
}
void Motrel_WheelCollider::CutBrakeABS(float f) {
  if (PhysicsOn()) cutBrakeABS = f;
}

void Motrel_WheelCollider::ApplySteering(float a) {
  if (!PhysicsOn()) return;
  eng::WheelCollider* p = WheelCollider();
  // Straight ahead has no turning centre, as tan(0) would divide by zero below.
  if (a == 0) {
    p->steerAngle = 0;
    return;
  }
  const float Rt = wheelbase / std::tan(std::fabs(a) * eng::Deg2Rad);
  const float half = trackWidth * 0.5f;
  const bool left = LocalX() < 0;
  // atan2 keeps the inner wheel's angle growing past the point where the turning circle's
  // centre lies inside the track.
  auto deg = [&](float r) { return std::atan2(wheelbase, r) * eng::Rad2Deg; };
  // Positive angles put the centre on the right, so the left wheel is the outer one; negative
  // angles swap the roles and the sign.
  if (a > 0)
    p->steerAngle = left ? deg(Rt + half) : deg(Rt - half);
  else
    p->steerAngle = left ? -deg(Rt - half) : -deg(Rt + half);
}

// --- lifecycle ---

void Motrel_WheelCollider::Reload() {
  motorTorque = brakeTorque = handbrakeInput = 0;
  cutTractionESP = cutTractionTCS = cutBrakeABS = 0;
  oldForce = bumpForce = wheelRotation = 0;
  totalSlip = wheelSlipAmountForward = wheelSlipAmountSideways = 0;
  skidVolume = 0;
  // -1 means there is no earlier mark to join, so the next skid starts a new trail.
  lastSkidmark = -1;
  if (eng::AudioSource* s = skidAudioSource.get()) {
    s->SetVolume(0);
    s->SetPitch(1);
  }
}

void Motrel_WheelCollider::Awake() {
  Motrel_Component::Awake();
  if (!enabled()) return;
  // Without a model the component switches itself off; Start and FixedUpdate have their own checks
  // for a missing physics wheel.
  if (!wheelModel) {
    eng::Log::Error("Wheel model is not selected for " + gameObject().name() + ". Disabling this wheelcollider.");
    SetEnabled(false);
    return;
  }
  if (Motrel_Settings* s = Motrel_Settings::Instance()) {
    int layer = eng::Layers::NameToLayer(s->MotrelWheelColliderLayer);
    // A negative index means the layer name is not defined, and the object then keeps its present
    // layer.
    if (layer >= 0) gameObject().SetLayer(layer);
  }
}

void Motrel_WheelCollider::OnEnable() {
  Motrel_Component::OnEnable();
  Motrel_Settings* s = MotrelSettings();
  eng::WheelCollider* p = WheelCollider();
  eng::Rigidbody* rb = Body();
  if (s && s->useFixedWheelColliders && p && rb) {
    // The wheel's mass follows the vehicle's: a 1500 kg body gives 60 kg. Enabling the component
    // again also reapplies these substep settings over the ones Start sets.
    p->mass = rb->mass() / 25.0f;
    p->ConfigureVehicleSubsteps(5, 9, 6);
  }
}

void Motrel_WheelCollider::Start() {
  eng::WheelCollider* p = WheelCollider();
  if (!p) {
    eng::Log::Error("No physics wheel on " + gameObject().name() + ". Disabling this wheelcollider.");
    SetEnabled(false);
    return;
  }
  Motrel_Settings* s = MotrelSettings();
  eng::Rigidbody* rb = Body();
  if (s && s->useFixedWheelColliders && rb) {
    p->mass = rb->mass() / 25.0f;
    p->ConfigureVehicleSubsteps(10, 7, 5);
  }
  // The curves set on the physics wheel become the baseline that drift and stability adjustments
  // start from, so this must come before the first physics step changes them.
  forwardFrictionCurve = forwardFrictionCurve_Def = p->forwardFriction();
  sidewaysFrictionCurve = sidewaysFrictionCurve_Def = p->sidewaysFriction();
  CreatePivot();
  StartRoutine(CreateSkidSound());
}

// Puts a new parent at the centre of the rendered wheel, turned like this object, and makes it the
// wheel model. Update then spins the wheel about its visible centre even when the mesh has its
// origin elsewhere. The model keeps its world pose, and later code that moves, hides or copies
// wheelModel acts on the pivot.
void Motrel_WheelCollider::CreatePivot() {
  eng::Transform* model = wheelModel.get();
  if (!model) return;
  eng::Bounds b = RenderedBounds(*model);
  eng::GameObject& pivot = eng::GameObject::Create("Pivot_" + model->gameObject().name());
  pivot.transform().SetParent(model->parent(), false);
  pivot.transform().SetPositionAndRotation(b.center, transform().rotation());
  model->SetParent(&pivot.transform(), true);
  wheelModel = &pivot.transform();
}

eng::Routine Motrel_WheelCollider::CreateSkidSound() {
  co_await eng::Wait(0.02f);
  // Checked after the wait, so a source assigned in the meantime is kept and no second one is
  // made.
  if (skidAudioSource) co_return;
  Motrel_CarController* car = CarController();
  if (!car) co_return;
  Motrel_Audio* audio = car->Audio();
  eng::AudioSource* src = Motrel_AudioSource::NewAudioSource(audio ? audio->audioMixer.get() : nullptr,
                                                             car->gameObject(), "Skid Sound AudioSource", 3, 50, 0,
                                                             nullptr, true, true, false);
  if (audio) {
    // The source moves under the audio part's first child, or under the part itself when it has no
    // children.
    eng::Transform* parent =
        audio->transform().childCount() > 0 ? audio->transform().GetChild(0) : &audio->transform();
    src->transform().SetParent(parent, false);
    src->transform().SetLocalPosition(eng::Vec3(0));
  }
  skidAudioSource = src;
}

// --- frame: model alignment ---

void Motrel_WheelCollider::Update() {
  eng::Transform* model = wheelModel.get();
  if (!alignWheels || !model) return;
  const bool on = PhysicsOn();
  // The model shows and hides with the physics wheel, which is what makes a detached wheel vanish
  // from the car.
  if (model->gameObject().activeSelf() != on) model->gameObject().SetActive(on);
  if (!on) return;
  eng::WheelCollider* p = WheelCollider();
  Vec3 pos;
  eng::Quat rot;
  p->GetWorldPose(pos, rot);
  // One rpm is 6 degrees per second, so 600 rpm over a 0.02 s frame adds 72 degrees. Repeat wraps
  // the angle at 360 to keep it from growing without end.
  wheelRotation = eng::Repeat(wheelRotation + p->rpm() * 6.0f * eng::Time::deltaTime(), 360.0f);
  // One placement: moving the model changes no rotation read here.
  model->SetPositionAndRotation(pos, transform().rotation() * eng::FromEuler(wheelRotation, p->steerAngle, 0));
  if (offset == 0 && camber == 0 && caster == 0) return;
  // The side of the car decides the direction of the offsets.
  const float s = LocalX() >= 0 ? 1.0f : -1.0f;
  // With the wheel facing the same way as the car, a positive offset moves the model inwards on
  // either side. The pose is set afresh each frame above, so these adjustments do not add up.
  if (offset != 0) model->SetPosition(model->position() - transform().right() * (s * offset));
  if (camber != 0) model->RotateAround(model->position(), transform().forward(), s * camber);
  if (caster != 0) model->RotateAround(model->position(), transform().right(), s * caster);
}

// --- physics step ---

void Motrel_WheelCollider::FixedUpdate() {
  if (!PhysicsOn()) return;
  Motrel_CarController* car = CarController();
  if (!car) return;
  eng::WheelCollider* p = WheelCollider();
  const float dt = eng::Time::deltaTime();
  const float rpm = p->rpm();

  // Rolling speed in km/h for a radius in metres: radius 0.34 at 800 rpm gives about 102.5. Near
  // standstill it is exactly 0.
  wheelRPM2Speed = std::fabs(rpm) > 0.01f ? 2 * eng::kPi * p->radius * rpm * 60 / 1000 : 0;

  // Motor torque, after the traction cuts.
  {
    const float t = motorTorque;
    float m = t;
    if (cutTractionESP != 0)
      m = std::max(0.0f, t - std::max(0.0f, t * cutTractionESP * std::fabs(wheelSlipAmountSideways)));
    // Slip up to 0.05 is normal rolling and is not cut. The rolling direction picks the branch, so
    // that reverse torque is also reduced towards zero.
    if (cutTractionTCS != 0 && std::fabs(wheelSlipAmountForward) > 0.05f) {
      const float cut = std::fabs(wheelSlipAmountForward) * cutTractionTCS;
      if (rpm < 0)
        m = std::min(0.0f, m + std::max(0.0f, -m * cut));
      else
        m = m - std::max(0.0f, m * cut);
    }
    // A cut above 1 must not turn drive into reverse: torque 1000 with a cut of 1.2 gives -200,
    // which becomes 0. The sign of the requested torque decides which side is kept.
    m = t >= -1 ? std::max(m, 0.0f) : std::min(m, 0.0f);
    // Torque too small to matter becomes a true 0.
    if (std::fabs(m) < 5) m = 0;
    p->motorTorque = m;

    Motrel_Engine* engine = car->Engine();
    Motrel_Gearbox* gearbox = car->Gearbox();
    // Drive is withheld without a running engine, above the car's top speed, or once the wheel
    // turns 2% faster than the gear's target, such as beyond 102 for a target of 100. Without a
    // gearbox the gear test is skipped.
    const bool overTorque = !engine || !engine->engineRunning || car->speed > car->maximumSpeed ||
                            (gearbox && std::fabs(wheelRPM2Speed) > gearbox->TargetSpeed(gearbox->currentGear) * 1.02f);
    if (overTorque) p->motorTorque = 0;
    motorTorque = cutTractionESP = cutTractionTCS = 0;
  }

  // Brake torque, after the ABS cut.
  {
    float b = brakeTorque;
    // A brake torque of 2000 with a cut of 0.3 leaves 1400; a cut above 1 ends at 0 through the
    // clamp below.
    if (cutBrakeABS != 0) b = b - std::max(0.0f, b * cutBrakeABS);
    b = std::max(b, 0.0f);
    if (b < 5) b = 0;
    p->brakeTorque = b;
    brakeTorque = cutBrakeABS = 0;
  }

  // The record must be chosen before Frictions, which compares the new slip with that ground's
  // threshold and takes its stiffness from it.
  UpdateGroundIndex(dt);
  const GroundRecord& G = GroundFrictions(groundIndex);
  Frictions(dt, G);
  SkidMarks(dt, G);

  // Skidding heats by 10 times the slip per second against constant cooling of 1.5, so slip 0.5
  // warms the tyre by 3.5 per second. The value stays within 20 to 125.
  if (isSkidding) totalWheelTemp += dt * 10 * totalSlip;
  totalWheelTemp -= 1.5f * dt;
  totalWheelTemp = std::clamp(totalWheelTemp, 20.0f, 125.0f);

  SkidSound(dt, G);

  // The change in contact force since the last step; oldForce must be overwritten after this
  // subtraction.
  bumpForce = wheelHit.force - oldForce;
  oldForce = wheelHit.force;
}

void Motrel_WheelCollider::UpdateGroundIndex(float /*dt*/) {
  eng::WheelCollider* p = WheelCollider();
  isGrounded = p->GetGroundHit(wheelHit);
  // Clears the previous contact, so later stages cannot read an old normal, force or collider
  // while the wheel is in the air.
  if (!isGrounded) wheelHit = eng::WheelHit{};
  if (!isGrounded || wheelHit.point == eng::vec3::zero || !wheelHit.collider) {
    groundIndex = 0;
    return;
  }
  Motrel_GroundMaterials* gm = Ground();
  if (!gm) {
    groundIndex = 0;
    return;
  }
  const eng::PhysicMaterial* mat = wheelHit.collider->sharedMaterial.get();
  bool matched = false;
  // The search runs through the whole list, so if two records share a material the later one wins.
  for (size_t i = 0; i < gm->frictions.size(); ++i) {
    if (gm->frictions[i].groundMaterial.get() == mat) {
      groundIndex = static_cast<int>(i);
      matched = true;
    }
  }
  if (matched) return;
  Motrel_SceneManager* sm = MotrelSceneManager();
  // The terrain look-up needs the scene manager's cached terrain data; until that is ready the
  // first record stands in.
  if (!sm || !sm->terrainsInitialized) {
    groundIndex = 0;
    return;
  }
  // When this finds no record it leaves groundIndex alone, so the wheel keeps the ground of the
  // previous step.
  TerrainGroundIndex(*gm);
}

// Picks the ground record from the terrain texture under the wheel. The caller must already have
// checked the contact's collider and the scene manager, as both are used here without a test.
// Returns false, with groundIndex untouched, when no record fits.
bool Motrel_WheelCollider::TerrainGroundIndex(const Motrel_GroundMaterials& gm) {
  Motrel_SceneManager* sm = MotrelSceneManager();
  const eng::Collider* col = wheelHit.collider;
  const eng::PhysicMaterial* mat = col->sharedMaterial.get();
  // The cached record of the terrain actually under the wheel.
  const Motrel_SceneManager::Terrains* rec = nullptr;
  for (const auto& t : sm->terrains) {
    if (t.terrain && &t.terrain->gameObject() == &col->gameObject()) {
      rec = &t;
      break;
    }
  }
  if (!rec || !rec->mTerrainData) return false;
  const eng::Alphamap3D& map = rec->mSplatmapData;
  // The map must hold every cell that is about to be read; widening to size_t first keeps the
  // product from overflowing int.
  if (map.width <= 0 || map.height <= 0 || map.layers <= 0 ||
      map.data.size() < static_cast<size_t>(map.width) * map.height * map.layers)
    return false;

  const Vec3 size = rec->mTerrainData->size();
  const Vec3 origin = rec->terrain->GetPosition();
  const Vec3 pos = transform().position();
  // Converts the world position to a map cell: 125 units into a terrain 500 wide with a 512-cell
  // map is column 128. The clamps below keep a wheel on or past the edge inside the map.
  const float fx = size.x != 0 ? (pos.x - origin.x) / size.x * map.width : 0;
  const float fz = size.z != 0 ? (pos.z - origin.z) / size.z * map.height : 0;
  const int x = std::clamp(static_cast<int>(std::floor(fx)), 0, map.width - 1);
  const int z = std::clamp(static_cast<int>(std::floor(fz)), 0, map.height - 1);
  int layer = -1;
  // The highest-numbered layer with any weight is taken, so weights 0.9, 0.1 and 0 give layer 1.
  for (int k = 0; k < map.layers; ++k)
    if (map.at(z, x, k) > 0) layer = k;
  if (layer < 0) return false;

  bool set = false;
  for (const auto& tf : gm.terrainFrictions) {
    if (tf.groundMaterial.get() != mat) continue;
    // Entries that lack this layer or point outside the friction list are passed over; among the
    // valid ones the last wins.
    if (layer >= static_cast<int>(tf.splatmapIndexes.size())) continue;
    const int index = tf.splatmapIndexes[static_cast<size_t>(layer)].index;
    if (index < 0 || index >= static_cast<int>(gm.frictions.size())) continue;
    groundIndex = index;
    set = true;
  }
  return set;
}

void Motrel_WheelCollider::Frictions(float dt, const GroundRecord& G) {
  eng::WheelCollider* p = WheelCollider();
  // Slip follows the measured value by a tenth of the gap per 0.02 s step. The clamp stops
  // overshoot when a step is longer than 0.2 s.
  const float k = Clamp01(5 * dt);
  if (!isGrounded) {
    wheelSlipAmountForward = eng::LerpUnclamped(wheelSlipAmountForward, 0, k);
    wheelSlipAmountSideways = eng::LerpUnclamped(wheelSlipAmountSideways, 0, k);
    totalSlip = eng::LerpUnclamped(totalSlip, 0, k);
  } else {
    wheelSlipAmountForward = eng::LerpUnclamped(wheelSlipAmountForward, wheelHit.forwardSlip, k);
    wheelSlipAmountSideways = eng::LerpUnclamped(wheelSlipAmountSideways, wheelHit.sidewaysSlip, k);
    totalSlip = eng::LerpUnclamped(totalSlip, std::fabs(wheelHit.forwardSlip) + std::fabs(wheelHit.sidewaysSlip), k);
  }
  isSkidding = totalSlip >= G.slip;

  float forwardStiffness = G.forwardStiffness;
  const Motrel_Axle* axle = connectedAxle.get();
  // A full handbrake request of 1 takes a fifth off sideways grip, which lets the wheel slide. The
  // axle's factor carries the traction assist's reduction.
  float sidewaysStiffness = G.sidewaysStiffness * (1 - handbrakeInput / 5) *
                            (axle ? axle->tractionHelpedSidewaysStiffness : 1.0f);
  // Cleared here, after its one use in the step, rather than with the torques in FixedUpdate.
  handbrakeInput = 0;
  if (deflated) {
    forwardStiffness *= deflatedStiffnessMultiplier;
    sidewaysStiffness *= deflatedStiffnessMultiplier;
  }
  // The order matters when both modes are on: StableCurves then replaces the forward values that
  // Drift wrote, while Drift's sideways values remain.
  if (driftMode) Drift(dt);
  if (stableFrictionCurves) StableCurves();
  forwardFrictionCurve.stiffness = forwardStiffness;
  sidewaysFrictionCurve.stiffness = sidewaysStiffness;

  if (CurveDiffers(forwardFrictionCurve, p->forwardFriction())) p->SetForwardFriction(forwardFrictionCurve);
  if (CurveDiffers(sidewaysFrictionCurve, p->sidewaysFriction())) p->SetSidewaysFriction(sidewaysFrictionCurve);
  // The ground's damping slows a wheel that is hardly driven; from 100 of motor torque it is
  // dropped so that it does not work against the engine.
  p->wheelDampingRate = std::fabs(p->motorTorque) < 100 ? G.damp : 0;
}

void Motrel_WheelCollider::Drift(float dt) {
  eng::Rigidbody* rb = Body();
  const Vec3 v = rb ? transform().InverseTransformDirection(rb->velocity()) : eng::vec3::zero;
  // Tracks squared sideways speed, smoothed: 10 m/s heads for 100 / 50 = 2. Forward slip is added
  // on top each step, so with 0.02 s steps a constant slip of 0.2 settles about 1 above that.
  sqrVel = eng::LerpUnclamped(sqrVel, v.x * v.x / 50.0f, Clamp01(5 * dt));
  if (wheelHit.forwardSlip != 0) sqrVel += std::fabs(wheelHit.forwardSlip) * 0.5f;
  sqrVel = std::max(sqrVel, 0.0f);

  const auto& fd = forwardFrictionCurve_Def;
  const auto& sd = sidewaysFrictionCurve_Def;
  // Front wheels lose forward grip twice as fast and to half the floor, while at the rear the
  // asymptote rises as the peak falls. From baselines of 1 and sqrVel 0.2, before clamping, the
  // front gets 0.6 for both and the rear gets 0.8 and 1.2.
  if (LocalZ() >= 0) {
    forwardFrictionCurve.extremumValue =
        std::clamp(fd.extremumValue - 2 * sqrVel, 0.5f * minForwardStiffnessForDrift, maxForwardStiffnessForDrift);
    forwardFrictionCurve.asymptoteValue =
        std::clamp(fd.asymptoteValue - 2 * sqrVel, 0.5f * minForwardStiffnessForDrift, maxForwardStiffnessForDrift);
  } else {
    forwardFrictionCurve.extremumValue =
        std::clamp(fd.extremumValue - sqrVel, minForwardStiffnessForDrift, maxForwardStiffnessForDrift);
    forwardFrictionCurve.asymptoteValue =
        std::clamp(fd.asymptoteValue + sqrVel, minForwardStiffnessForDrift, maxForwardStiffnessForDrift);
  }
  sidewaysFrictionCurve.extremumValue =
      std::clamp(sd.extremumValue - sqrVel, minSidewaysStiffnessForDrift, maxSidewaysStiffnessForDrift);
  sidewaysFrictionCurve.asymptoteValue =
      std::clamp(sd.asymptoteValue - sqrVel, minSidewaysStiffnessForDrift, maxSidewaysStiffnessForDrift);
}

void Motrel_WheelCollider::StableCurves() {
  Motrel_CarController* car = CarController();
  // Full effect is reached at a speed of 360; at 180 the slips shrink by 2.5% and the values grow
  // by 2.5%. Starting from the baseline keeps the change from building up step after step.
  const float u = Clamp01((car ? car->absoluteSpeed() : 0) / 360.0f);
  const auto& d = forwardFrictionCurve_Def;
  forwardFrictionCurve.extremumSlip = eng::Lerp(d.extremumSlip, d.extremumSlip * 0.95f, u);
  forwardFrictionCurve.asymptoteSlip = eng::Lerp(d.asymptoteSlip, d.asymptoteSlip * 0.95f, u);
  forwardFrictionCurve.extremumValue = eng::Lerp(d.extremumValue, d.extremumValue * 1.05f, u);
  forwardFrictionCurve.asymptoteValue = eng::Lerp(d.asymptoteValue, d.asymptoteValue * 1.05f, u);
}

void Motrel_WheelCollider::SkidMarks(float dt, const GroundRecord& G) {
  if (!drawSkid) return;
  eng::Rigidbody* rb = Body();
  const Vec3 vel = rb ? rb->velocity() : eng::vec3::zero;
  // The mark is placed where the contact will be one step later: at 20 m/s and 0.02 s that is 0.4
  // m ahead.
  const Vec3 p = wheelHit.point + vel * dt;
  const bool skids = totalSlip > G.slip && eng::Magnitude(vel) > 0.1f && isGrounded &&
                     wheelHit.normal != eng::vec3::zero && wheelHit.point != eng::vec3::zero &&
                     eng::Magnitude(p) > 0.1f;
  // The manager is asked for only during a skid, so a scene without skids does not create one from
  // here.
  Motrel_SkidmarksManager* manager = skids ? SkidmarksManager() : nullptr;
  if (manager)
    lastSkidmark = manager->AddSkidMark(p, wheelHit.normal, totalSlip - G.slip, width, lastSkidmark, groundIndex);
  else
    lastSkidmark = -1;
}

void Motrel_WheelCollider::SkidSound(float dt, const GroundRecord& G) {
  eng::AudioSource* src = skidAudioSource.get();
  if (!src) return;
  // Fading out uses the faster rate: in a 0.02 s step 30% of the gap, against 10% when a skid
  // builds up.
  const float k15 = Clamp01(15 * dt), k5 = Clamp01(5 * dt);
  if (totalSlip <= G.slip) {
    src->SetVolume(eng::LerpUnclamped(src->volume(), 0, k15));
    src->SetPitch(eng::LerpUnclamped(src->pitch(), 1, k15));
    if (src->volume() <= 0.05f && src->isPlaying()) src->Stop();
  } else {
    skidClip = G.groundSound;
    skidVolume = G.volume;
    // The clip is set only when the ground's sound differs, so a continuing skid on one surface is
    // not interrupted.
    if (src->clip() != skidClip.get()) src->SetClip(skidClip.get());
    // A source switched off with the vehicle's sound (far away) stays silent.
    if (!src->isPlaying() && src->isActiveAndEnabled()) src->Play();
    eng::Rigidbody* rb = Body();
    const float speed = rb ? eng::Magnitude(rb->velocity()) : 0;
    // A vehicle that is practically standing still fades out even if its wheels report slip.
    if (speed <= 0.1f) {
      src->SetVolume(eng::LerpUnclamped(src->volume(), 0, k15));
      src->SetPitch(eng::LerpUnclamped(src->pitch(), 1, k15));
    } else {
      // Slip beyond the threshold sets loudness and pitch up to 1: 0.5 over gives half the
      // ground's volume and pitch 0.85.
      const float over = totalSlip - G.slip;
      src->SetVolume(eng::LerpUnclamped(src->volume(), skidVolume * Clamp01(over), k5));
      src->SetPitch(eng::LerpUnclamped(src->pitch(), 0.7f + 0.3f * std::min(over, 1.0f), k5));
    }
  }
  // The fade approaches 0 without reaching it, so the inaudible tail is cut off here.
  if (src->volume() < 0.02f) src->SetVolume(0);
}

// --- tyre damage ---

void Motrel_WheelCollider::Deflate() {
  if (!PhysicsOn() || deflated) return;
  eng::WheelCollider* p = WheelCollider();
  deflated = true;
  // -1 marks a radius not stored yet. It is stored once, so repeated punctures shrink from the
  // full radius and Inflate can restore it.
  if (defRadius == -1) defRadius = p->radius;
  p->radius = defRadius * deflatedRadiusMultiplier;
  if (eng::Rigidbody* rb = Body())
    rb->AddForceAtPosition(transform().right() * (eng::Random::Range(-1.0f, 1.0f) * 25.0f), transform().position(),
                           eng::ForceMode::Acceleration);
  if (Motrel_CarController* car = CarController()) car->OnWheelDeflated();
}

void Motrel_WheelCollider::Inflate() {
  if (!PhysicsOn() || !deflated) return;
  deflated = false;
  if (defRadius != -1) WheelCollider()->radius = defRadius;
  if (Motrel_CarController* car = CarController()) car->OnWheelInflated();
}

void Motrel_WheelCollider::OnRepair() {
  eng::WheelCollider* p = WheelCollider();
  // Acts on a wheel whose physics is off, as DetachWheel leaves it; one still running is left as
  // it is.
  if (!p || p->enabled()) return;
  // Must come before Inflate, which does nothing while the physics wheel is off.
  p->SetEnabled(true);
  if (eng::Transform* model = wheelModel.get()) model->gameObject().SetActive(true);
  Inflate();
}

// Leaves a loose copy of the wheel in the scene with its own body and collider, then switches the
// physics wheel off. The original model stays in place for OnRepair to show again.
void Motrel_WheelCollider::DetachWheel() {
  eng::Transform* model = wheelModel.get();
  if (!PhysicsOn() || !model || !model->gameObject().activeSelf()) return;

  eng::GameObject& copy = eng::Instantiate(model->gameObject(), model->position(), model->rotation());
  copy.SetActive(true);
  copy.AddComponentWith<eng::Rigidbody>([&](eng::Rigidbody& rb) { rb.SetMass(std::max(WheelCollider()->mass, 1.0f)); });

  // The biggest mesh of the copy (longest bounds diagonal) becomes its convex collider.
  const eng::MeshFilter* biggest = Motrel_GetBounds::GetBiggestMesh(copy.transform());
  const eng::Bounds b = RenderedBounds(copy.transform());
  eng::GameObject& colliderObject = eng::GameObject::Create("MeshCollider");
  colliderObject.transform().SetParent(&copy.transform(), false);
  colliderObject.transform().SetPositionAndRotation(b.center, copy.transform().rotation());
  std::vector<Vec3> points;
  if (biggest) {
    // Each vertex goes from mesh space to world space and then into the collider object's space,
    // so the mesh's scale and offset are kept in the hull.
    for (const Vec3& v : biggest->sharedMesh()->vertices())
      points.push_back(colliderObject.transform().InverseTransformPoint(biggest->transform().TransformPoint(v)));
  } else {
    // No mesh: a small hull around the wheel's size.
    const float r = WheelCollider()->radius;
    for (float x : {-0.1f, 0.1f})
      for (float y : {-r, r})
        for (float z : {-r, r}) points.emplace_back(x, y, z);
  }
  colliderObject.AddComponentWith<eng::MeshCollider>([&](eng::MeshCollider& mc) { mc.SetVertices(points); });
  if (Motrel_Settings* s = Motrel_Settings::Instance()) {
    int layer = eng::Layers::NameToLayer(s->MotrelDetachablePartLayer);
    if (layer >= 0) SetLayerRecursively(colliderObject.transform(), layer);
  }
  // Comes last because the copy's mass and fallback hull are read from the wheel. From here
  // PhysicsOn is false, so torques are ignored, Update hides an aligned model and a second call
  // does nothing.
  WheelCollider()->SetEnabled(false);
}
