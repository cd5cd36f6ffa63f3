/*
 * Finds a vehicle's parts on demand and remembers them twice: in a handle, which notices when its
 * object has gone, and in a raw pointer trusted while the global count of object deaths stands
 * still. A look-up tries the raw copy, then the handle, and searches the hierarchy last. Setters
 * write the handle and drop the raw copy, so the next look-up sees the new value. Awake runs the
 * look-ups and then initialises the parts under the vehicle, whose registration comes back through
 * these setters. The front and rear axles are instead worked out at each access.
 */
#include "vehicle/core/motrel_main_component.h"

#include <algorithm>

#include "engine/render/renderer.h"
#include "vehicle/camera/motrel_get_bounds.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_aero_dynamics.h"
#include "vehicle/core/parts/motrel_audio.h"
#include "vehicle/core/parts/motrel_axle.h"
#include "vehicle/core/parts/motrel_axles.h"
#include "vehicle/core/parts/motrel_clutch.h"
#include "vehicle/core/parts/motrel_customizer.h"
#include "vehicle/core/parts/motrel_damage.h"
#include "vehicle/core/parts/motrel_differential.h"
#include "vehicle/core/parts/motrel_engine.h"
#include "vehicle/core/parts/motrel_gearbox.h"
#include "vehicle/core/parts/motrel_input.h"
#include "vehicle/core/parts/motrel_lights.h"
#include "vehicle/core/parts/motrel_lod.h"
#include "vehicle/core/parts/motrel_other_addons.h"
#include "vehicle/core/parts/motrel_particles.h"
#include "vehicle/core/parts/motrel_stability.h"
#include "vehicle/core/parts/motrel_upgrade_component.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

namespace {

// A part that is missing is looked for again only once the objects or components changed.
template <class T>
T* ChildPart(eng::Transient<eng::Ref<T>>& slot, eng::NotFoundMemo& missing, const eng::Transform& root) {
  // Tested before the memo, so a part stored by a setter after a failed search is seen at once.
  if (T* known = slot->get()) return known;
  if (missing.Holds()) return nullptr;
  *slot = Motrel_TryGetComponentInChildren::Get<T>(root);
  if (!*slot) missing.Remember();
  return slot->get();
}

// Gives the objects still alive, in list order. Handles of destroyed ones are skipped but stay in
// refs.
template <class T>
std::vector<T*> Live(const std::vector<eng::Ref<T>>& refs) {
  std::vector<T*> out;
  out.reserve(refs.size());
  for (auto& r : refs)
    if (r) out.push_back(r.get());
  return out;
}

// The reverse of Live: turns raw pointers into handles, so that a list kept across frames can tell
// when an entry has gone.
template <class T>
std::vector<eng::Ref<T>> Refs(const std::vector<T*>& items) {
  std::vector<eng::Ref<T>> out;
  out.reserve(items.size());
  for (T* t : items) out.emplace_back(t);
  return out;
}

}  // namespace

Motrel_Settings* Motrel_MainComponent::MotrelSettings() {
  // While the handle is empty each call asks again, so a null answer is not final.
  if (!*_MotrelSettings) *_MotrelSettings = Motrel_RuntimeSettings::MotrelSettingsInstance();
  return _MotrelSettings->get();
}


// Has to run before a raw copy is read. The count covers the death of any object, not just this
// vehicle's: with copies taken at 7, one death anywhere makes it 8 and all of them are dropped, to
// be refilled one by one from their handles.
void Motrel_MainComponent::ValidateRaw() {
  if (*rawAt_ == Motrel_ObjectDeaths()) return;
  *rawAt_ = Motrel_ObjectDeaths();
  *rawSelf_ = nullptr;
  *rawRigid_ = nullptr;
  rawPart_->fill(nullptr);
  rawEnds_->fill(nullptr);
  // This empties the very vector that WheelColliderList hands out by reference, so a caller must
  // not loop over that reference while making other look-ups.
  rawWheels_->clear();
  rawDifferentials_->clear();
}

template <class T>
T* Motrel_MainComponent::Part(int hot, eng::Transient<eng::Ref<T>>& slot, eng::NotFoundMemo& missing) {
  static_assert(std::is_base_of_v<Motrel_Component, T>);
  ValidateRaw();
  // The array holds base-class pointers. The cast down to T is right because each hot number
  // belongs to one part type in the table below; two types sharing a number would be read as each
  // other.
  if (Motrel_Component* known = (*rawPart_)[hot]) return static_cast<T*>(known);
  // A missing part leaves its raw entry null, so each call for it comes through here, and the memo
  // in ChildPart is what saves the repeated search.
  T* found = ChildPart(slot, missing, transform());
  (*rawPart_)[hot] = found;
  return found;
}

Motrel_CarController* Motrel_MainComponent::CarController() {
  ValidateRaw();
  if (Motrel_CarController* known = *rawSelf_) return known;
  // The controller is looked for on this same object, not among its parents or children.
  if (!*_carController) *_carController = GetComponent<Motrel_CarController>();
  *rawSelf_ = _carController->get();
  return *rawSelf_;
}
eng::Rigidbody* Motrel_MainComponent::Rigid() {
  ValidateRaw();
  if (eng::Rigidbody* known = *rawRigid_) return known;
  if (!_rigid->get()) *_rigid = GetComponent<eng::Rigidbody>();
  // Only a body found is kept: a search that found none runs again on the next call.
  *rawRigid_ = _rigid->get();
  return *rawRigid_;
}

// index: the look-up's search memo; hot: its place among the raw copies.
#define MOTREL_PART(Type, Name, field, index, hot)                                                   \
  Type* Motrel_MainComponent::Name() { return Part(hot, field, partMissing_[index]); }             \
  void Motrel_MainComponent::Set##Name(Type* v) {                                                  \
    *field = v;                                                                                    \
    (*rawPart_)[hot] = nullptr;                                                                    \
  }

// The first number picks the not-found memo, the second the raw copy. Each must be unique in its
// column and below 15, the size of both arrays. Storing null through a setter does not mark a part
// as absent: the next look-up searches the children again unless the memo still holds.
MOTREL_PART(Motrel_Engine, Engine, _engine, 0, 0)
MOTREL_PART(Motrel_Clutch, Clutch, _clutch, 1, 7)
MOTREL_PART(Motrel_Gearbox, Gearbox, _gearbox, 2, 1)
MOTREL_PART(Motrel_Differential, Differential, _differential, 3, 8)
MOTREL_PART(Motrel_Axles, AxleManager, _axles, 4, 2)
MOTREL_PART(Motrel_AeroDynamics, AeroDynamics, _aero, 5, 9)
MOTREL_PART(Motrel_Input, Inputs, _inputs, 6, 3)
MOTREL_PART(Motrel_Audio, Audio, _audio, 7, 10)
MOTREL_PART(Motrel_Lights, Lights, _lights, 8, 4)
MOTREL_PART(Motrel_Stability, Stability, _stability, 9, 6)
MOTREL_PART(Motrel_Damage, Damage, _damage, 10, 11)
MOTREL_PART(Motrel_Particles, Particles, _particles, 11, 12)
MOTREL_PART(Motrel_Customizer, Customizer, _customizer, 12, 13)
MOTREL_PART(Motrel_Lod, LOD, _LOD, 13, 14)
MOTREL_PART(Motrel_OtherAddons, OtherAddonsManager, _otherAddons, 14, 5)
#undef MOTREL_PART

void Motrel_MainComponent::SetCarController(Motrel_CarController* v) {
  *_carController = v;
  *rawSelf_ = nullptr;
}
// A null stored here lasts until the next Rigid call, which looks on the object again.
void Motrel_MainComponent::SetRigid(eng::Rigidbody* v) {
  *_rigid = v;
  *rawRigid_ = nullptr;
}

std::vector<Motrel_Differential*> Motrel_MainComponent::Differentials() {
  ValidateRaw();
  if (!rawDifferentials_->empty()) return *rawDifferentials_;
  // The hierarchy is searched only when no stored entry is alive. If one of three differentials is
  // destroyed, the other two are returned without a search; one added later joins through
  // SetDifferentials or once the list has run empty.
  auto live = Live(*_differentials);
  if (live.empty()) {
    live = GetComponentsInChildren<Motrel_Differential>(true);
    *_differentials = Refs(live);
  }
  // An empty list is not kept: it is searched for again on the next call.
  *rawDifferentials_ = live;
  return live;
}
void Motrel_MainComponent::SetDifferentials(const std::vector<Motrel_Differential*>& v) {
  *_differentials = Refs(v);
  // Without this the old raw list would be returned until some object died. After an empty v the
  // next look-up searches the children.
  rawDifferentials_->clear();
}

// Returned by value, so the caller's list keeps its entries when a later look-up clears the kept
// one. The pointers in it are still good only while the wheels live.
std::vector<Motrel_WheelCollider*> Motrel_MainComponent::AllWheelColliders() { return WheelColliderList(); }

const std::vector<Motrel_WheelCollider*>& Motrel_MainComponent::WheelColliderList() {
  ValidateRaw();
  if (!rawWheels_->empty()) return *rawWheels_;
  auto live = Live(*_allWheelColliders);
  if (live.empty()) {
    // The result is also stored as handles, so that after a death the raw list can be rebuilt from
    // the survivors without another search.
    live = GetComponentsInChildren<Motrel_WheelCollider>(true);
    *_allWheelColliders = Refs(live);
  }
  // An empty list is not kept: it is searched for again on the next call.
  *rawWheels_ = std::move(live);
  return *rawWheels_;
}
void Motrel_MainComponent::SetAllWheelColliders(const std::vector<Motrel_WheelCollider*>& v) {
  *_allWheelColliders = Refs(v);
  rawWheels_->clear();
}

void Motrel_MainComponent::ComputeAxles() {
  Motrel_Axle *front = nullptr, *rear = nullptr;
  // Must come before rawEnds_ is read: its AxleManager call runs ValidateRaw, which may clear
  // those copies.
  FindEndAxles(front, rear);
  // Most accesses find the axles they found last time: a handle set to the target it already
  // holds would still count a reference up and down on the shared token. The raw copies of
  // what the slots were last given tell it without reading the slots; they hold while no
  // object has died (ValidateRaw) and no setter has written a slot.
  std::array<Motrel_Axle*, 2>& ends = *rawEnds_;
  // The null test is needed because a null copy has two meanings: the slot holds null, or the copy
  // was dropped. When no front axle is found, the slot itself is therefore checked, so an axle
  // left in it is cleared.
  if (ends[0] != front || !front) {
    if (_axleFront->get() != front) *_axleFront = front;
    ends[0] = front;
  }
  if (ends[1] != rear || !rear) {
    if (_axleRear->get() != rear) *_axleRear = rear;
    ends[1] = rear;
  }
}

void Motrel_MainComponent::FindEndAxles(Motrel_Axle*& front, Motrel_Axle*& rear) {
  Motrel_Axles* manager = AxleManager();
  // The outputs stay as passed in. ComputeAxles passes nulls, so leaving early means no front and
  // no rear axle.
  if (!manager) return;
  // The manager's own list (pruned of gone axles) serves without a copy per access.
  const std::vector<eng::Ref<Motrel_Axle>>& axles = manager->Axles();
  if (axles.size() < 2) return;
  const eng::Transform& root = transform();
  bool any = false;
  float frontZ = 0, rearZ = 0;
  for (const eng::Ref<Motrel_Axle>& ref : axles) {
    Motrel_Axle* axle = ref.get();
    Motrel_WheelCollider* wheel = axle->leftWheelCollider ? axle->leftWheelCollider.get()
                                                          : axle->rightWheelCollider.get();
    if (!wheel) continue;  // an axle without wheels has no place along the vehicle
    // Measured in the vehicle's own frame, so the answer does not depend on which way the vehicle
    // faces in the world.
    float z = root.InverseTransformPoint(wheel->transform().position()).z;
    // The first axle placed takes both ends, whatever its z. With z values 1.4, -1.3 and -1.3 the
    // first becomes front and rear, the second takes over the rear, and the third, being equal,
    // replaces the second. If just one axle has a wheel, it is both front and rear.
    if (!any || z >= frontZ) {
      frontZ = z;
      front = axle;
    }
    if (!any || z <= rearZ) {
      rearZ = z;
      rear = axle;
    }
    any = true;
  }
}

// The axle stored here lasts until the next FrontAxle or RearAxle call, which computes the ends
// again. Dropping the raw copy makes that call compare its result with the slot instead of
// trusting the old copy.
void Motrel_MainComponent::SetFrontAxle(Motrel_Axle* v) {
  *_axleFront = v;
  (*rawEnds_)[0] = nullptr;
}
void Motrel_MainComponent::SetRearAxle(Motrel_Axle* v) {
  *_axleRear = v;
  (*rawEnds_)[1] = nullptr;
}

Motrel_Axle* Motrel_MainComponent::FrontAxle() {
  ComputeAxles();
  // What ComputeAxles found and put in the slot; nothing has died since (its look-up of the
  // axle manager checked).
  return (*rawEnds_)[0];
}
Motrel_Axle* Motrel_MainComponent::RearAxle() {
  // Measures the axles for both ends again, so asking for front and rear in turn does the work
  // twice.
  ComputeAxles();
  return (*rawEnds_)[1];
}

// pick is a plain function pointer, so the lambdas passed below must not capture anything. Only
// the flag decides: a disabled axle is listed too, and an axle with several flags appears in
// several lists. Without an axle manager the list is empty.
std::vector<Motrel_Axle*> Motrel_MainComponent::AxlesWhere(bool (*pick)(const Motrel_Axle&)) {
  std::vector<Motrel_Axle*> out;
  if (Motrel_Axles* manager = AxleManager())
    for (const eng::Ref<Motrel_Axle>& a : manager->Axles())
      if (pick(*a)) out.push_back(a.get());
  return out;
}
std::vector<Motrel_Axle*> Motrel_MainComponent::PoweredAxles() {
  return AxlesWhere([](const Motrel_Axle& a) { return a.isPower; });
}
std::vector<Motrel_Axle*> Motrel_MainComponent::BrakedAxles() {
  return AxlesWhere([](const Motrel_Axle& a) { return a.isBrake; });
}
std::vector<Motrel_Axle*> Motrel_MainComponent::SteeredAxles() {
  return AxlesWhere([](const Motrel_Axle& a) { return a.isSteer; });
}
std::vector<Motrel_Axle*> Motrel_MainComponent::HandbrakedAxles() {
  return AxlesWhere([](const Motrel_Axle& a) { return a.isHandbrake; });
}

int Motrel_MainComponent::ActiveDifferentials() {
  // The live differentials in list order, as Differentials() gives them; the kept raw list
  // serves without a copy.
  ValidateRaw();
  // Called to fill the raw list; the copy it returns is dropped. On a vehicle without
  // differentials the list stays empty and each call searches again.
  if (rawDifferentials_->empty()) Differentials();
  int n = 0;
  // Being present is not enough: of three differentials, one disabled and one without a connected
  // axle, the count is 1.
  for (Motrel_Differential* d : *rawDifferentials_)
    if (d->isActiveAndEnabled() && d->connectedAxle) ++n;
  return n;
}

eng::Vec3 Motrel_MainComponent::CenterPosition() {
  // The marker is a child of the root and so moves with the vehicle. The bounds are measured only
  // when it is made, so a later change to the model does not shift it. If the marker is gone, or
  // SetCenterPosition stored null, a new one is made here.
  if (!*_centerPosition) {
    eng::Transform& root = transform();
    eng::Bounds total;
    // The condition runs first and fills total; when it answers false, total is not read.
    const eng::Vec3 center = Motrel_GetBounds::CombinedBounds(root, total) ? total.center : root.position();
    eng::GameObject& marker = eng::GameObject::Create("_CenterPosition");
    marker.transform().SetParent(&root, false);
    // The pose is set after the marker is attached, so attaching cannot alter it.
    marker.transform().SetPositionAndRotation(center, root.rotation());
    *_centerPosition = &marker.transform();
  }
  return (*_centerPosition)->position();
}

// Resets only fields of the controller. The parts clear their own run-time state in Reload, which
// is not called from here.
void Motrel_MainComponent::ResetVehicle() {
  Motrel_CarController* c = CarController();
  if (!c) return;
  c->engineRPM = 0;
  c->currentGear = 0;
  // Ratios go back to 1, not 0, since a factor of 1 leaves a product unchanged.
  c->currentGearRatio = c->lastGearRatio = c->differentialRatio = 1;
  c->speed = c->wheelRPM2Speed = c->tractionWheelRPM2EngineRPM = 0;
  c->targetWheelSpeedForCurrentGear = c->maximumSpeed = 0;
  c->producedEngineTorque = c->producedGearboxTorque = c->producedDifferentialTorque = 0;
  c->direction = 1;
  c->engineStarting = c->engineRunning = c->shiftingNow = c->NGearNow = c->reversingNow = false;
  c->steerAngle = 0;
  c->fuelInput_V = c->throttleInput_V = c->brakeInput_V = c->steerInput_V = 0;
  c->handbrakeInput_V = c->clutchInput_V = c->gearInput_V = c->nosInput_V = 0;
  c->throttleInput_P = c->brakeInput_P = c->steerInput_P = 0;
  c->handbrakeInput_P = c->clutchInput_P = c->nosInput_P = 0;
  c->lowBeamLights = c->highBeamLights = false;
  c->indicatorsLeftLights = c->indicatorsRightLights = c->indicatorsAllLights = false;
}

// The cast answers null when this object is not a car controller; the CarController call that
// follows then looks for one beside it.
void Motrel_MainComponent::Awake() {
  *_carController = dynamic_cast<Motrel_CarController*>(this);
  // Touch every look-up once so the caches are filled before the parts register.
  CarController();
  Rigid();
  Engine();
  Clutch();
  Gearbox();
  Differential();
  AxleManager();
  // Axles join the manager's list when they register, so this answer may still be null or
  // incomplete; later accesses work it out again.
  FrontAxle();
  RearAxle();
  AllWheelColliders();
  AeroDynamics();
  Inputs();
  Audio();
  Lights();
  Stability();
  Damage();
  Particles();
  Customizer();
  LOD();
  OtherAddonsManager();
  PoweredAxles();
  BrakedAxles();
  SteeredAxles();
  HandbrakedAxles();

  *components_ = Refs(GetComponentsInChildren<Motrel_Component>(true));
  *upgradeComponents_ = Refs(GetComponentsInChildren<Motrel_UpgradeComponent>(true));
  Motrel_CarController* self = CarController();
  // Live makes a separate list, so the loop does not depend on components_, which components()
  // exposes for change. Parts go before upgrade parts, so the slots are filled when the upgrades
  // are initialised. This pass also reaches parts deeper than the direct children that the
  // look-ups search.
  for (Motrel_Component* c : Live(*components_)) c->Initialize(self);
  for (Motrel_UpgradeComponent* c : Live(*upgradeComponents_)) c->Initialize(self);
}
