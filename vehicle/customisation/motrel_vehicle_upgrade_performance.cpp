/*
 * Scales four driving values of a vehicle by an upgrade level, with level 5 as full strength. An
 * upgrade captures the built value before its first write and computes from that capture, so
 * repeated calls do not compound. The manager finds or creates the upgrades as children, gives
 * them the loadout's levels at Initialize and later raises them step by step. Setting a level
 * changes nothing on the vehicle until UpdateStats runs. An upgrade whose vehicle part is missing
 * logs an error and disables itself.
 */
#include "vehicle/customisation/motrel_vehicle_upgrade_performance.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/parts/motrel_axle.h"
#include "vehicle/core/parts/motrel_axles.h"
#include "vehicle/core/parts/motrel_differential.h"
#include "vehicle/core/parts/motrel_engine.h"
#include "vehicle/core/parts/motrel_stability.h"
#include "vehicle/customisation/motrel_customizer.h"

namespace {

// Level 3 gives 0.6. The lower clamp matters because the level setter lets negative values
// through; they count as 0.
float Fraction(int level) { return std::clamp(level / 5.0f, 0.0f, 1.0f); }
// Efficiency is the factor reached at level 5. A base of 400 with efficiency 1.2 can gain 80, so
// level 3 gives 400 + 80 * 0.6 = 448 and level 0 gives the base back.
float Raised(float base, float efficiency, int level) { return base + (base * efficiency - base) * Fraction(level); }

constexpr const char* kNoEngine =
    "Engine couldn't found in the vehicle. Motrel_VehicleUpgrade_Engine needs it to upgrade the engine level";
constexpr const char* kNoAxles =
    "Axles couldn't found in your vehicle. Motrel_VehicleUpgrade_Brake needs it to upgrade the brake level.";
constexpr const char* kNoStability =
    "Stability component couldn't found in the vehicle. Motrel_VehicleUpgrade_Handling needs it to upgrade handling.";
constexpr const char* kNoDifferential =
    "Differential couldn't found in the vehicle. Motrel_VehicleUpgrade_Speed needs it to upgrade the speed level";

template <class T>
T* Part(Motrel_Component& c, T* (Motrel_MainComponent::*get)()) {
  Motrel_CarController* car = c.CarController();
  return car ? (car->*get)() : nullptr;
}

// Disabling does not block direct calls: the manager can still call UpdateStats or Restore, which
// look the part up again.
void Fail(Motrel_Component& c, const char* message) {
  eng::Log::Error(message);
  c.SetEnabled(false);
}

// Tries the cache, then the owner's children, and creates a child object as the last resort, so
// callers get a component in every case. Initialize and Restore of the manager rely on that and do
// not check for null.
template <class T>
T* FindOrCreate(Motrel_Component& owner, eng::Ref<T>& cache, const char* name) {
  if (cache) return cache.get();
  if (T* found = owner.GetComponentInChildren<T>(true)) {
    cache = found;
    return found;
  }
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&owner.transform(), false);
  go.transform().SetLocalPosition({0, 0, 0});
  go.transform().SetLocalRotation(eng::QuatIdentity());
  go.SetLayer(owner.gameObject().layer());
  cache = &go.AddComponent<T>();
  return cache.get();
}

}  // namespace

// --- engine ---

void Motrel_VehicleUpgrade_Engine::UpdateStats() {
  Motrel_Engine* e = Part(*this, &Motrel_MainComponent::Engine);
  if (!e) return Fail(*this, kNoEngine);
  // Zero or below, such as the initial -1, means not captured yet. The capture has to precede the
  // write: taken afterwards, the raised torque would become the base and the next call would raise
  // it again.
  if (defEngine <= 0) defEngine = e->maximumTorqueAsNM;
  e->maximumTorqueAsNM = Raised(defEngine, efficiency, Level());
}

void Motrel_VehicleUpgrade_Engine::Restore() {
  level_ = 0;
  Motrel_Engine* e = Part(*this, &Motrel_MainComponent::Engine);
  if (!e) return Fail(*this, kNoEngine);
  // Restore may run before any UpdateStats; without this capture it would write -1 as the torque.
  if (defEngine <= 0) defEngine = e->maximumTorqueAsNM;
  e->maximumTorqueAsNM = defEngine;
}

void Motrel_VehicleUpgrade_Engine::Update() {
  if (!Part(*this, &Motrel_MainComponent::Engine)) Fail(*this, kNoEngine);
}

// --- brake ---

bool Motrel_VehicleUpgrade_Brake::Axles() {
  Motrel_Axles* axles = Part(*this, &Motrel_MainComponent::AxleManager);
  if (!axles || axles->AxleList().empty()) {
    Fail(*this, kNoAxles);
    return false;
  }
  // Each axle's built torque, captured the first time it is seen.
  for (Motrel_Axle* a : axles->AxleList()) {
    // Axles are matched by pointer. One that joins the list later is captured at the torque it
    // then has, while known axles keep their first value.
    bool known = false;
    for (auto& [ref, value] : *defAxles_) known |= ref.get() == a;
    if (!known) defAxles_->emplace_back(a, a->maxBrakeTorque);
  }
  if (defBrake <= 0) {
    Motrel_Axle* front = CarController()->FrontAxle();
    defBrake = (front ? front : axles->AxleList().front())->maxBrakeTorque;
  }
  return true;
}

void Motrel_VehicleUpgrade_Brake::UpdateStats() {
  if (!Axles()) return;
  // Scales from the axle's own base, not from defBrake: 3000 and 2000 become 3600 and 2400 at
  // level 5 with efficiency 1.2, still 3 to 2. Emptied references are skipped.
  for (auto& [axle, base] : *defAxles_)
    if (axle) axle->maxBrakeTorque = Raised(base, efficiency, Level());
}

void Motrel_VehicleUpgrade_Brake::Restore() {
  level_ = 0;
  if (!Axles()) return;
  for (auto& [axle, base] : *defAxles_)
    if (axle) axle->maxBrakeTorque = base;
}

// --- handling ---

void Motrel_VehicleUpgrade_Handling::UpdateStats() {
  Motrel_Stability* s = Part(*this, &Motrel_MainComponent::Stability);
  if (!s) return Fail(*this, kNoStability);
  if (defHandling <= 0) defHandling = s->tractionHelperStrength;
  s->tractionHelperStrength = Raised(defHandling, efficiency, Level());
}

void Motrel_VehicleUpgrade_Handling::Restore() {
  level_ = 0;
  Motrel_Stability* s = Part(*this, &Motrel_MainComponent::Stability);
  if (!s) return Fail(*this, kNoStability);
  if (defHandling <= 0) defHandling = s->tractionHelperStrength;
  s->tractionHelperStrength = defHandling;
}

void Motrel_VehicleUpgrade_Handling::Update() {
  if (!Part(*this, &Motrel_MainComponent::Stability)) Fail(*this, kNoStability);
}

// --- speed ---

void Motrel_VehicleUpgrade_Speed::UpdateStats() {
  Motrel_Differential* d = Part(*this, &Motrel_MainComponent::Differential);
  if (!d) return Fail(*this, kNoDifferential);
  if (defRatio <= 0) defRatio = d->finalDriveRatio;
  // This value goes down: a smaller final-drive ratio gives more road speed at the same engine
  // speed. The part of efficiency above 1 sets how far to go towards 60 % of the built ratio; 2 or
  // more goes all the way. A ratio of 4 with efficiency 1.2 gives top = 4 - 1.6 * 0.2 = 3.68, and
  // level 2 then gives 4 - 0.32 * 0.4 = 3.872.
  const float top = defRatio + (0.6f * defRatio - defRatio) * std::clamp(efficiency - 1, 0.0f, 1.0f);
  d->finalDriveRatio = defRatio + Fraction(Level()) * (top - defRatio);
}

void Motrel_VehicleUpgrade_Speed::Restore() {
  level_ = 0;
  Motrel_Differential* d = Part(*this, &Motrel_MainComponent::Differential);
  if (!d) return Fail(*this, kNoDifferential);
  if (defRatio <= 0) defRatio = d->finalDriveRatio;
  d->finalDriveRatio = defRatio;
}

// --- manager ---

Motrel_VehicleUpgrade_Engine* Motrel_VehicleUpgrade_UpgradeManager::Engine() { return FindOrCreate(*this, *engine, "Engine"); }
Motrel_VehicleUpgrade_Brake* Motrel_VehicleUpgrade_UpgradeManager::Brake() { return FindOrCreate(*this, *brake, "Brake"); }
Motrel_VehicleUpgrade_Handling* Motrel_VehicleUpgrade_UpgradeManager::Handling() {
  return FindOrCreate(*this, *handling, "Handling");
}
Motrel_VehicleUpgrade_Speed* Motrel_VehicleUpgrade_UpgradeManager::Speed() { return FindOrCreate(*this, *speed, "Speed"); }

// The level getters use the same accessors, so merely asking for a level can create the child
// object.
int Motrel_VehicleUpgrade_UpgradeManager::EngineLevel() { return Engine() ? Engine()->EngineLevel() : 0; }
int Motrel_VehicleUpgrade_UpgradeManager::BrakeLevel() { return Brake() ? Brake()->BrakeLevel() : 0; }
int Motrel_VehicleUpgrade_UpgradeManager::HandlingLevel() { return Handling() ? Handling()->HandlingLevel() : 0; }
int Motrel_VehicleUpgrade_UpgradeManager::SpeedLevel() { return Speed() ? Speed()->SpeedLevel() : 0; }

void Motrel_VehicleUpgrade_UpgradeManager::Initialize() {
  Motrel_CustomizationLoadout* l = Loadout();
  if (!l) return;
  // The level goes first because Initialize runs UpdateStats, which reads it. A loadout level of 6
  // or more is refused by the setter, and the upgrade is then applied at the level it already had.
  Engine()->SetEngineLevel(l->engineLevel);
  Engine()->Initialize();
  Brake()->SetBrakeLevel(l->brakeLevel);
  Brake()->Initialize();
  Handling()->SetHandlingLevel(l->handlingLevel);
  Handling()->Initialize();
  Speed()->SetSpeedLevel(l->speedLevel);
  Speed()->Initialize();
}

namespace {
// Steps up by one and applies it. At level 5 it changes nothing and returns false, so the callers
// skip both Refresh and the save.
template <class U>
bool Raise(U* u, int (U::*get)() const, void (U::*set)(int)) {
  if (!u || (u->*get)() > 4) return false;
  (u->*set)((u->*get)() + 1);
  u->UpdateStats();
  return true;
}
template <class U>
void SetTo(U* u, int level, void (U::*set)(int)) {
  if (!u || level > 4) return;
  (u->*set)(level);
  u->UpdateStats();
}
}  // namespace

void Motrel_VehicleUpgrade_UpgradeManager::UpgradeEngine() {
  if (!Raise(Engine(), &Motrel_VehicleUpgrade_Engine::EngineLevel, &Motrel_VehicleUpgrade_Engine::SetEngineLevel)) return;
  Refresh(this);
  SaveIfAuto();
}
void Motrel_VehicleUpgrade_UpgradeManager::UpgradeBrake() {
  if (!Raise(Brake(), &Motrel_VehicleUpgrade_Brake::BrakeLevel, &Motrel_VehicleUpgrade_Brake::SetBrakeLevel)) return;
  Refresh(this);
  SaveIfAuto();
}
void Motrel_VehicleUpgrade_UpgradeManager::UpgradeHandling() {
  if (!Raise(Handling(), &Motrel_VehicleUpgrade_Handling::HandlingLevel,
             &Motrel_VehicleUpgrade_Handling::SetHandlingLevel))
    return;
  Refresh(this);
  SaveIfAuto();
}
void Motrel_VehicleUpgrade_UpgradeManager::UpgradeSpeed() {
  if (!Raise(Speed(), &Motrel_VehicleUpgrade_Speed::SpeedLevel, &Motrel_VehicleUpgrade_Speed::SetSpeedLevel)) return;
  Refresh(this);
  SaveIfAuto();
}
void Motrel_VehicleUpgrade_UpgradeManager::UpgradeEngineWithoutSave(int level) {
  SetTo(Engine(), level, &Motrel_VehicleUpgrade_Engine::SetEngineLevel);
}
void Motrel_VehicleUpgrade_UpgradeManager::UpgradeBrakeWithoutSave(int level) {
  SetTo(Brake(), level, &Motrel_VehicleUpgrade_Brake::SetBrakeLevel);
}
void Motrel_VehicleUpgrade_UpgradeManager::UpgradeHandlingWithoutSave(int level) {
  SetTo(Handling(), level, &Motrel_VehicleUpgrade_Handling::SetHandlingLevel);
}
void Motrel_VehicleUpgrade_UpgradeManager::UpgradeSpeedWithoutSave(int level) {
  SetTo(Speed(), level, &Motrel_VehicleUpgrade_Speed::SetSpeedLevel);
}

// Unlike the stepwise upgrades, this calls neither Refresh nor SaveIfAuto.
void Motrel_VehicleUpgrade_UpgradeManager::Restore() {
  Engine()->Restore();
  Brake()->Restore();
  Handling()->Restore();
  Speed()->Restore();
}

ENG_OP(Motrel_VehicleUpgrade_UpgradeManager, UpgradeEngine);
ENG_OP(Motrel_VehicleUpgrade_UpgradeManager, UpgradeBrake);
ENG_OP(Motrel_VehicleUpgrade_UpgradeManager, UpgradeHandling);
ENG_OP(Motrel_VehicleUpgrade_UpgradeManager, UpgradeSpeed);
