/*
 * Sets the tunable values of the vehicle (camber, suspension, headlight and smoke colour) and
 * keeps them in a record. A setter writes to the live parts first, then to customizationData, then
 * calls Stored() to refresh the loadout and save. Initialize works later, in a routine: it notes
 * the built values once as defaults, takes over the loadout's record and applies it through the
 * same setters. From then on manager and loadout share one record, so a setter's write reaches
 * both. Restore replays the defaults with storing switched off.
 */
#include "vehicle/customisation/motrel_vehicle_upgrade_customization_manager.h"

#include <algorithm>

#include "engine/physics/wheel_collider.h"
#include "engine/render/particles.h"
#include "vehicle/body/motrel_damage.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/parts/motrel_axle.h"
#include "vehicle/core/parts/motrel_lights.h"
#include "vehicle/core/parts/motrel_particles.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"
#include "vehicle/customisation/motrel_customizer.h"

namespace {

// Used for every emitter coloured here, whatever alpha the caller passes.
constexpr float kSmokeAlpha = 0.35f;

// Yields the physics wheels of an axle, none to two; a missing axle, wheel or physics part just
// shortens the list, so callers can loop without checks.
std::vector<eng::WheelCollider*> Physics(Motrel_Axle* axle) {
  std::vector<eng::WheelCollider*> out;
  if (!axle) return out;
  for (Motrel_WheelCollider* w : {axle->leftWheelCollider.get(), axle->rightWheelCollider.get()})
    if (w)
      if (eng::WheelCollider* p = w->WheelCollider()) out.push_back(p);
  return out;
}

bool IsHeadlight(const Motrel_Light& l) {
  return l.lightType == Motrel_Light::LightType::Headlight_LowBeam ||
         l.lightType == Motrel_Light::LightType::Headlight_HighBeam;
}

// The wheel-slip emitters of every wheel record of the particle part.
std::vector<eng::ParticleSystem*> SmokeEmitters(Motrel_Particles& particles) {
  // Empty emitter entries and emitters without a particle system are left out, so the result may
  // be empty.
  std::vector<eng::ParticleSystem*> out;
  for (auto& record : *particles.wheelParticles)
    for (auto& emitter : record.allWheelParticles)
      if (emitter)
        if (auto* ps = emitter->GetComponent<eng::ParticleSystem>()) out.push_back(ps);  // on the emitter
  return out;
}

}  // namespace

// Copies the records themselves, not just the pointers. With shared records, a setter on one
// manager would also change the values of the other.
Motrel_VehicleUpgrade_CustomizationManager::Motrel_VehicleUpgrade_CustomizationManager(
    const Motrel_VehicleUpgrade_CustomizationManager& o)
    : Motrel_UpgradeComponent(o),
      customizationData(o.customizationData ? std::make_shared<Motrel_CustomizationData>(*o.customizationData) : nullptr),
      customizationDataDefault(o.customizationDataDefault
                                   ? std::make_shared<Motrel_CustomizationData>(*o.customizationDataDefault)
                                   : nullptr) {}

// Last step of each setter that keeps a value. While Restore runs it does nothing, so the defaults
// being replayed are not saved as a new choice.
void Motrel_VehicleUpgrade_CustomizationManager::Stored() {
  if (restoring_) return;
  Refresh(this);
  SaveIfAuto();
}

namespace {
// Null without a controller as well as without the axle, so the setters need only one check.
Motrel_Axle* Front(Motrel_Component& c) { return c.CarController() ? c.CarController()->FrontAxle() : nullptr; }
Motrel_Axle* Rear(Motrel_Component& c) { return c.CarController() ? c.CarController()->RearAxle() : nullptr; }
}  // namespace

// Setters may be called before InitializeRoutine has provided a record, so one is made on demand.
// It expands to a bare if statement and has to stand as a statement of its own.
#define MOTREL_DATA() \
  if (!customizationData) customizationData = std::make_shared<Motrel_CustomizationData>()

// Both wheels get the same value. Without a front axle the call ends before the record is touched,
// so a value that could not be applied is not stored.
void Motrel_VehicleUpgrade_CustomizationManager::SetFrontCambers(float camber) {
  Motrel_Axle* a = Front(*this);
  if (!a) return;
  for (Motrel_WheelCollider* w : {a->leftWheelCollider.get(), a->rightWheelCollider.get()})
    if (w) w->camber = camber;
  MOTREL_DATA();
  customizationData->cambersFront = camber;
  Stored();
}

void Motrel_VehicleUpgrade_CustomizationManager::SetRearCambers(float camber) {
  Motrel_Axle* a = Rear(*this);
  if (!a) return;
  for (Motrel_WheelCollider* w : {a->leftWheelCollider.get(), a->rightWheelCollider.get()})
    if (w) w->camber = camber;
  MOTREL_DATA();
  customizationData->cambersRear = camber;
  Stored();
}

namespace {
// The physics target runs the other way from the setting: t = 0.3 is written as 0.7. The spring is
// read, changed in one field and written back, which keeps its force and damper.
void Target(Motrel_Axle* a, float t) {
  for (eng::WheelCollider* p : Physics(a)) {
    eng::JointSpring s = p->suspensionSpring();
    s.targetPosition = 1 - t;
    p->SetSuspensionSpring(s);
  }
}
// Replaces a travel too small to use, including the 0 of an unset value: 0.005 becomes 0.05, while
// 0.02 is kept.
float Distance(float d) { return d > 0.01f ? d : 0.05f; }
void Travel(Motrel_Axle* a, float d) {
  for (eng::WheelCollider* p : Physics(a)) p->suspensionDistance = d;
}
// Both wheels take the left wheel's spring with one value replaced; an axle short of a wheel
// is left alone.
template <class F>
bool BothSprings(Motrel_Axle* a, F change) {
  // False tells the setter that nothing was written, and it then stores nothing. All checks come
  // before the first write, so one wheel is not changed without the other.
  if (!a || !a->leftWheelCollider || !a->rightWheelCollider) return false;
  eng::WheelCollider* l = a->leftWheelCollider->WheelCollider();
  eng::WheelCollider* r = a->rightWheelCollider->WheelCollider();
  if (!l || !r) return false;
  // The right wheel receives the complete left spring, so its target position and the value not
  // being set are overwritten with the left wheel's too.
  eng::JointSpring s = l->suspensionSpring();
  change(s);
  l->SetSuspensionSpring(s);
  r->SetSuspensionSpring(s);
  return true;
}
}  // namespace

// Clamped before use, so wheels and record agree: 1.4 is applied and stored as 1. The record keeps
// t itself, not the reversed value given to the physics.
void Motrel_VehicleUpgrade_CustomizationManager::SetFrontSuspensionsTargetPos(float t) {
  Motrel_Axle* a = Front(*this);
  if (!a) return;
  t = std::clamp(t, 0.0f, 1.0f);
  Target(a, t);
  MOTREL_DATA();
  customizationData->suspensionTargetFront = t;
  Stored();
}

void Motrel_VehicleUpgrade_CustomizationManager::SetRearSuspensionsTargetPos(float t) {
  Motrel_Axle* a = Rear(*this);
  if (!a) return;
  t = std::clamp(t, 0.0f, 1.0f);
  Target(a, t);
  MOTREL_DATA();
  customizationData->suspensionTargetRear = t;
  Stored();
}

// Each half stores on its own, so with autoSave on this saves twice when both axles exist.
void Motrel_VehicleUpgrade_CustomizationManager::SetAllSuspensionsTargetPos(float t) {
  SetFrontSuspensionsTargetPos(t);
  SetRearSuspensionsTargetPos(t);
}

// The record receives the corrected distance, so a later Apply gives the same travel.
void Motrel_VehicleUpgrade_CustomizationManager::SetFrontSuspensionsDistances(float d) {
  Motrel_Axle* a = Front(*this);
  if (!a) return;
  d = Distance(d);
  Travel(a, d);
  MOTREL_DATA();
  customizationData->suspensionDistanceFront = d;
  Stored();
}

void Motrel_VehicleUpgrade_CustomizationManager::SetRearSuspensionsDistances(float d) {
  Motrel_Axle* a = Rear(*this);
  if (!a) return;
  d = Distance(d);
  Travel(a, d);
  MOTREL_DATA();
  customizationData->suspensionDistanceRear = d;
  Stored();
}

// The force goes into the spring as given, without a range check; the record changes only when
// both wheels took it.
void Motrel_VehicleUpgrade_CustomizationManager::SetFrontSuspensionsSpringForce(float f) {
  if (!BothSprings(Front(*this), [f](eng::JointSpring& s) { s.spring = f; })) return;
  MOTREL_DATA();
  customizationData->suspensionSpringForceFront = f;
  Stored();
}

void Motrel_VehicleUpgrade_CustomizationManager::SetRearSuspensionsSpringForce(float f) {
  if (!BothSprings(Rear(*this), [f](eng::JointSpring& s) { s.spring = f; })) return;
  MOTREL_DATA();
  customizationData->suspensionSpringForceRear = f;
  Stored();
}

// Works like the spring force, replacing the damper and leaving the left wheel's force in place
// for both sides.
void Motrel_VehicleUpgrade_CustomizationManager::SetFrontSuspensionsSpringDamper(float d) {
  if (!BothSprings(Front(*this), [d](eng::JointSpring& s) { s.damper = d; })) return;
  MOTREL_DATA();
  customizationData->suspensionDamperFront = d;
  Stored();
}

void Motrel_VehicleUpgrade_CustomizationManager::SetRearSuspensionsSpringDamper(float d) {
  if (!BothSprings(Rear(*this), [d](eng::JointSpring& s) { s.damper = d; })) return;
  MOTREL_DATA();
  customizationData->suspensionDamperRear = d;
  Stored();
}

// Low and high beams change, other lights keep their colour. The colour is stored even when the
// vehicle has a lights part but no headlight in it.
void Motrel_VehicleUpgrade_CustomizationManager::SetHeadlightsColor(const eng::Color& color) {
  Motrel_CarController* car = CarController();
  Motrel_Lights* lights = car ? car->Lights() : nullptr;
  if (!lights) return;
  for (auto& l : lights->lights)
    if (l && IsHeadlight(*l)) l->SetLightColor(color);
  MOTREL_DATA();
  customizationData->headlightColor = color;
  Stored();
}

void Motrel_VehicleUpgrade_CustomizationManager::SetSmokeColor(const eng::Color& color) {
  Motrel_CarController* car = CarController();
  Motrel_Particles* particles = car ? car->Particles() : nullptr;
  if (!particles) return;
  // Decides which alpha is stored: the fixed one if at least one emitter was coloured, the
  // caller's if there was none.
  bool coloured = false;
  for (eng::ParticleSystem* ps : SmokeEmitters(*particles)) {
    ps->main.startColor = eng::Color(color.r, color.g, color.b, kSmokeAlpha);
    coloured = true;
  }
  MOTREL_DATA();
  customizationData->wheelSmokeColor = coloured ? eng::Color(color.r, color.g, color.b, kSmokeAlpha) : color;
  Stored();
}

// Only raises the flag on the damage part; the record is not involved and nothing is stored.
void Motrel_VehicleUpgrade_CustomizationManager::Repair() {
  Motrel_CarController* car = CarController();
  if (Motrel_Damage* d = car ? car->Damage() : nullptr) d->repairNow = true;
}

// Reads the vehicle's present values into a record, the reverse of Apply. Parts that are missing
// leave their fields as they were, and the record is marked initialized even so.
void Motrel_VehicleUpgrade_CustomizationManager::Capture(Motrel_CustomizationData& into) {
  auto axle = [](Motrel_Axle* a, float& camber, float& target, float& distance, float& spring, float& damper) {
    // The left wheel stands for the whole axle, which fits the setters because they give both
    // wheels the same value. If its physics part is missing, only the camber is read.
    if (!a || !a->leftWheelCollider) return;
    camber = a->leftWheelCollider->camber;
    if (eng::WheelCollider* p = a->leftWheelCollider->WheelCollider()) {
      // Stored as the setters take it: they write 1 - t.
      target = 1 - p->suspensionSpring().targetPosition;
      distance = p->suspensionDistance;
      spring = p->suspensionSpring().spring;
      damper = p->suspensionSpring().damper;
    }
  };
  axle(Front(*this), into.cambersFront, into.suspensionTargetFront, into.suspensionDistanceFront,
       into.suspensionSpringForceFront, into.suspensionDamperFront);
  axle(Rear(*this), into.cambersRear, into.suspensionTargetRear, into.suspensionDistanceRear,
       into.suspensionSpringForceRear, into.suspensionDamperRear);
  if (Motrel_CarController* car = CarController()) {
    if (Motrel_Lights* lights = car->Lights())
      for (auto& l : lights->lights)
        if (l && IsHeadlight(*l)) {
          into.headlightColor = l->GetLightColor();
          // The first headlight decides the colour. For the smoke below it is the last emitter,
          // since each one overwrites the value before.
          break;
        }
    if (Motrel_Particles* particles = car->Particles())
      for (eng::ParticleSystem* ps : SmokeEmitters(*particles)) into.wheelSmokeColor = ps->main.startColor;
  }
  into.initialized = true;
}

// Goes through the public setters, so clamping and part checks apply here too. Outside Restore
// each of them stores, which can mean twelve saves in a row with autoSave on.
void Motrel_VehicleUpgrade_CustomizationManager::Apply(const Motrel_CustomizationData& source) {
  const Motrel_CustomizationData d = source;  // the setters write into the current record
  SetHeadlightsColor(d.headlightColor);
  SetSmokeColor(d.wheelSmokeColor);
  SetFrontCambers(d.cambersFront);
  SetRearCambers(d.cambersRear);
  SetFrontSuspensionsTargetPos(d.suspensionTargetFront);
  SetRearSuspensionsTargetPos(d.suspensionTargetRear);
  SetFrontSuspensionsDistances(d.suspensionDistanceFront);
  SetRearSuspensionsDistances(d.suspensionDistanceRear);
  SetFrontSuspensionsSpringForce(d.suspensionSpringForceFront);
  SetRearSuspensionsSpringForce(d.suspensionSpringForceRear);
  SetFrontSuspensionsSpringDamper(d.suspensionDamperFront);
  SetRearSuspensionsSpringDamper(d.suspensionDamperRear);
}

// Returns before anything is applied; the work starts at the end of the frame.
void Motrel_VehicleUpgrade_CustomizationManager::Initialize() { StartRoutine(InitializeRoutine()); }

eng::Routine Motrel_VehicleUpgrade_CustomizationManager::InitializeRoutine() {
  co_await eng::EndOfFrame();
  if (!customizationData) customizationData = std::make_shared<Motrel_CustomizationData>();
  if (!customizationDataDefault) customizationDataDefault = std::make_shared<Motrel_CustomizationData>();
  // Must happen before Apply below, while the vehicle still has its built values. The initialized
  // flag keeps a second Initialize from replacing the defaults with tuned values.
  if (!customizationDataDefault->initialized) Capture(*customizationDataDefault);
  Motrel_Customizer* hub = Hub();
  if (!hub) {
    Loadout();  // logs the missing hub
    co_return;
  }
  if (!hub->GetLoadout().customizationData) co_await eng::NextFrame();
  // Still missing after the extra frame: the loadout gets a record of its own.
  Motrel_CustomizationLoadout& l = hub->GetLoadout();
  if (!l.customizationData) l.customizationData = std::make_shared<Motrel_CustomizationData>();
  // Shares the loadout's record instead of copying it; values set earlier in the manager's
  // temporary record are dropped here.
  customizationData = l.customizationData;
  // A record without values is first filled from the vehicle. Otherwise Apply would push its unset
  // fields onto the axles and lights.
  if (!customizationData->initialized) Capture(*customizationData);
  Apply(*customizationData);
}

void Motrel_VehicleUpgrade_CustomizationManager::Restore() {
  // Nothing is stored while restoring: the hub removes the key once every manager is back.
  restoring_ = true;
  // The setters still write into the current record here; only refreshing and saving are held
  // back. Without defaults the vehicle stays as it is.
  if (customizationDataDefault) Apply(*customizationDataDefault);
  restoring_ = false;
  // Detaches from the old record first. If a loadout is available, its record replaces this empty
  // one and the two are shared again; without a hub the manager keeps the empty one.
  customizationData = std::make_shared<Motrel_CustomizationData>();
  if (Motrel_CustomizationLoadout* l = Loadout()) {
    if (!l->customizationData) l->customizationData = std::make_shared<Motrel_CustomizationData>();
    customizationData = l->customizationData;
    // Runs after the defaults are back on the vehicle, so a fresh record is filled with those
    // values.
    if (!customizationData->initialized) Capture(*customizationData);
  }
}

#undef MOTREL_DATA
