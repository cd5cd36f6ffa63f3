/*
 * Turns static calls into work on the scene manager or on the parts of one vehicle. Scene-wide
 * calls go to the manager's instance, while vehicle calls look up the part they need each time, so
 * nothing is held here between calls. Several calls only write a field, and the effect follows
 * when the owning part or the vehicle next reads it.
 */
#include "vehicle/core/motrel.h"

#include "engine/core/log.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/parts/motrel_damage.h"
#include "vehicle/core/parts/motrel_other_addons.h"
#include "vehicle/core/parts/motrel_skidmarks_manager.h"

namespace {
// The recorder is reached through the add-on hub, so null means no vehicle, no hub or no recorder.
// The record and replay calls below all rely on this one check.
Motrel_Recorder* RecorderOf(Motrel_CarController* vehicle) {
  if (!vehicle) return nullptr;
  Motrel_OtherAddons* hub = vehicle->OtherAddonsManager();
  return hub ? hub->Recorder() : nullptr;
}
}  // namespace

Motrel_CarController* Motrel::SpawnMotrel(const Motrel_CarController& vehicleTemplate, const eng::Vec3& position,
                                          const eng::Quat& rotation, bool registerAsPlayerVehicle,
                                          bool isControllable, bool isEngineRunning) {
  // The manager must exist before the new vehicle announces itself.
  Motrel_SceneManager::Instance();
  Motrel_CarController& vehicle = eng::Instantiate(vehicleTemplate, position, rotation);
  // The new vehicle ends up active whatever state its template was in.
  vehicle.gameObject().SetActive(true);
  vehicle.canControl = isControllable;
  // This registration passes neither control nor engine state; both come from this function's own
  // arguments, on the lines around it.
  if (registerAsPlayerVehicle) Motrel_SceneManager::Instance()->RegisterPlayer(&vehicle);
  // Kept after registration, so the requested engine state is the last one written here. Both
  // calls set the running flag at once, with no start delay.
  if (isEngineRunning)
    vehicle.StartEngine();
  else
    vehicle.KillEngine();
  return &vehicle;
}

void Motrel::RegisterPlayerVehicle(Motrel_CarController* vehicle) {
  Motrel_SceneManager::Instance()->RegisterPlayer(vehicle);
}
void Motrel::RegisterPlayerVehicle(Motrel_CarController* vehicle, bool isControllable) {
  Motrel_SceneManager::Instance()->RegisterPlayer(vehicle, isControllable);
}
void Motrel::RegisterPlayerVehicle(Motrel_CarController* vehicle, bool isControllable, bool engineState) {
  Motrel_SceneManager::Instance()->RegisterPlayer(vehicle, isControllable, engineState);
}
void Motrel::DeRegisterPlayerVehicle() { Motrel_SceneManager::Instance()->DeRegisterPlayer(); }

void Motrel::SetControl(Motrel_CarController* vehicle, bool state) {
  // The vehicle reads this flag in its next physics step. While it is false, throttle, steering,
  // clutch and NOS requests are zeroed and the brakes follow the input component's settings for a
  // disabled vehicle.
  if (vehicle) vehicle->canControl = state;
}
void Motrel::SetExternalControl(Motrel_CarController* vehicle, bool state) {
  // Independent of canControl: IsControllableByPlayer needs canControl set and this flag clear.
  if (vehicle) vehicle->externalControl = state;
}
void Motrel::SetEngine(Motrel_CarController* vehicle, bool state) {
  if (vehicle) vehicle->SetEngine(state);
}

void Motrel::SetMobileController(Motrel_Settings::MobileController type) {
  Motrel_SceneManager::Instance()->SetMobileController(type);
  eng::Log::Info(std::string("Mobile Controller has been changed to ") + Motrel_Settings::MobileControllerName(type));
}

void Motrel::SetAutomaticGear(Motrel_CarController* vehicle, Motrel_Gearbox::TransmissionType type) {
  if (!vehicle) return;
  // Only the transmission type is written; the current gear is not touched here.
  if (Motrel_Gearbox* g = vehicle->Gearbox()) g->transmissionType = type;
}
void Motrel::SetAutomaticGear(Motrel_CarController* vehicle, bool automatic) {
  // Leaves the checks for a missing vehicle or gearbox to the overload above.
  SetAutomaticGear(vehicle, automatic ? Motrel_Gearbox::TransmissionType::Automatic
                                      : Motrel_Gearbox::TransmissionType::Manual);
}

void Motrel::StartStopRecord(Motrel_CarController* vehicle) {
  if (Motrel_Recorder* r = RecorderOf(vehicle)) r->Record();
}
void Motrel::StartStopReplay(Motrel_CarController* vehicle) {
  if (Motrel_Recorder* r = RecorderOf(vehicle)) r->Play();
}
void Motrel::StartStopReplay(Motrel_CarController* vehicle, Motrel_Recorder::RecordedClip* record) {
  if (Motrel_Recorder* r = RecorderOf(vehicle)) r->Play(record);
}
void Motrel::StopRecordReplay(Motrel_CarController* vehicle) {
  if (Motrel_Recorder* r = RecorderOf(vehicle)) r->Stop();
}

void Motrel::SetBehavior(int index) {
  Motrel_SceneManager::Instance()->SetBehavior(index);
  eng::Log::Info("Behavior has been changed to " + std::to_string(index));
}

void Motrel::ChangeCamera() { Motrel_SceneManager::Instance()->ChangeCamera(); }

void Motrel::Transport(const eng::Vec3& position, const eng::Quat& rotation) {
  // No vehicle is named, so which one moves is left to the manager. The overloads below name it,
  // and the last one also passes on whether to reset its velocity.
  Motrel_SceneManager::Instance()->Transport(position, rotation);
}
void Motrel::Transport(Motrel_CarController* vehicle, const eng::Vec3& position, const eng::Quat& rotation) {
  Motrel_SceneManager::Instance()->Transport(vehicle, position, rotation);
}
void Motrel::Transport(Motrel_CarController* vehicle, const eng::Vec3& position, const eng::Quat& rotation,
                       bool resetVelocity) {
  Motrel_SceneManager::Instance()->Transport(vehicle, position, rotation, resetVelocity);
}

// Skidmarks exist only where a manager was made; with none there is nothing to clean.
void Motrel::CleanSkidmarks() {
  // The manager is searched for in the scene on each call, which costs more than a stored
  // reference would.
  if (auto* m = eng::FindObjectOfType<Motrel_SkidmarksManager>()) m->CleanSkidmarks();
}
void Motrel::CleanSkidmarks(int index) {
  if (auto* m = eng::FindObjectOfType<Motrel_SkidmarksManager>()) m->CleanSkidmarks(index);
}

void Motrel::Repair(Motrel_CarController* vehicle) {
  if (!vehicle) return;
  if (Motrel_Damage* d = vehicle->Damage()) d->repairNow = true;
}
void Motrel::Repair() {
  // Needs both a manager and an active player vehicle; a vehicle without a damage part is then
  // handled by the overload above.
  if (Motrel_SceneManager* m = Motrel_SceneManager::Instance(); m && m->activePlayerVehicle)
    Repair(m->activePlayerVehicle.get());
}
