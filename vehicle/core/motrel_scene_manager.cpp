/*
 * Vehicle, camera and UI components announce themselves through Motrel_Events, and the handlers
 * here keep the references the rest of the scene reads. Awake subscribes and applies the settings,
 * then Start launches two routines whose results arrive only after later steps or frames. Code
 * that changes the player just assigns activePlayerVehicle; Update compares it with
 * lastActivePlayerVehicle and raises the events. The teleports keep no state of their own, and the
 * form without a vehicle argument acts on the active player.
 */
#include "vehicle/core/motrel_scene_manager.h"

#include <algorithm>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "engine/core/tasks.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_events.h"
#include "vehicle/core/parts/motrel_camera.h"
#include "vehicle/core/parts/motrel_input_actions.h"
#include "vehicle/core/parts/motrel_trailer_controller.h"
#include "vehicle/core/parts/motrel_ui_manager.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

namespace {
// SaveRebinds writes under this key and LoadRebinds reads it back, so a changed key no longer
// finds bindings stored earlier.
constexpr const char* kRebindsKey = "rebinds";
}

// --- lifecycle ---

void Motrel_SceneManager::Awake() {
  // Subscribing comes before the settings check, so vehicles are still tracked when there is no
  // settings object.
  Subscribe(true);
  Motrel_Settings* settings = MotrelSettings();
  if (!settings) return;
  if (settings->useTelemetry && settings->MotrelTelemetry)
    eng::Instantiate(*settings->MotrelTelemetry, eng::vec3::zero, eng::QuatIdentity());
  if (settings->overrideFixedTimeStep) eng::Time::SetFixedDeltaTime(settings->fixedTimeStep);
  if (settings->overrideFPS) eng::Time::SetTargetFrameRate(settings->maxFPS);
  if (settings->autoSaveLoadInputRebind) LoadRebinds();
}

void Motrel_SceneManager::Start() {
  // Neither routine has its result ready when Start returns: the terrain cache waits two physics
  // steps and the task probe about a second.
  StartRoutine(GetAllTerrains());
  StartRoutine(CheckMultithreading());
}

void Motrel_SceneManager::Update() {
  // Losing the player raises nothing and leaves lastActivePlayerVehicle alone. Going from A to
  // none and back to A is therefore silent, and going from A through B to C between two updates
  // announces only C.
  if (activePlayerVehicle && activePlayerVehicle != lastActivePlayerVehicle) {
    Motrel_Events::OnVehicleChanged();
    Motrel_Events::OnVehicleChangedToVehicle(activePlayerVehicle.get());
    // Written after both events, so their listeners can still read the previous vehicle here.
    lastActivePlayerVehicle = activePlayerVehicle;
  }
  // While no main camera exists, the last one found is kept.
  if (eng::Camera* main = eng::Camera::main()) activeMainCamera = main;
}

void Motrel_SceneManager::OnDisable() {
  Motrel_Settings* settings = MotrelSettings();
  if (settings && settings->autoSaveLoadInputRebind) SaveRebinds();
}

void Motrel_SceneManager::OnDestroy() { Subscribe(false); }

void Motrel_SceneManager::Subscribe(bool on) {
  // Makes repeated calls harmless: a second Subscribe(true) adds no handler twice, and OnDestroy
  // removes handlers only if they were added.
  if (on == *subscribed_) return;
  *subscribed_ = on;
  if (on) {
    Motrel_Events::OnMotrelCameraSpawned.Add(this, &Motrel_SceneManager::OnMotrelCameraSpawned);
    Motrel_Events::OnMotrelSpawned.Add(this, &Motrel_SceneManager::OnMotrelSpawned);
    Motrel_Events::OnMotrelAISpawned.Add(this, &Motrel_SceneManager::OnMotrelAISpawned);
    Motrel_Events::OnMotrelUISpawned.Add(this, &Motrel_SceneManager::OnMotrelUISpawned);
    Motrel_Events::OnMotrelDestroyed.Add(this, &Motrel_SceneManager::OnMotrelDestroyed);
    Motrel_Events::OnMotrelAIDestroyed.Add(this, &Motrel_SceneManager::OnMotrelAIDestroyed);
  } else {
    // Mirrors the additions above one for one. A handler added there but not removed here would
    // leave the event bound to this object after it is destroyed.
    Motrel_Events::OnMotrelCameraSpawned.Remove(this, &Motrel_SceneManager::OnMotrelCameraSpawned);
    Motrel_Events::OnMotrelSpawned.Remove(this, &Motrel_SceneManager::OnMotrelSpawned);
    Motrel_Events::OnMotrelAISpawned.Remove(this, &Motrel_SceneManager::OnMotrelAISpawned);
    Motrel_Events::OnMotrelUISpawned.Remove(this, &Motrel_SceneManager::OnMotrelUISpawned);
    Motrel_Events::OnMotrelDestroyed.Remove(this, &Motrel_SceneManager::OnMotrelDestroyed);
    Motrel_Events::OnMotrelAIDestroyed.Remove(this, &Motrel_SceneManager::OnMotrelAIDestroyed);
  }
}

// --- vehicle list and events ---

std::vector<Motrel_CarController*> Motrel_SceneManager::Vehicles() const {
  // A fresh list of plain pointers, so a caller can walk it while spawn and destroy events change
  // allVehicles.
  std::vector<Motrel_CarController*> out;
  for (auto& v : allVehicles)
    if (v) out.push_back(v.get());
  return out;
}

namespace {
void AddOnce(std::vector<eng::Ref<Motrel_CarController>>& list, Motrel_CarController* v) {
  // Gone vehicles are swept out before the search, and a vehicle announced twice keeps its first
  // place. From [A, gone, B], adding A gives [A, B] and adding C gives [A, B, C].
  std::erase_if(list, [](const eng::Ref<Motrel_CarController>& r) { return !r; });
  if (std::find(list.begin(), list.end(), eng::Ref<Motrel_CarController>(v)) == list.end())
    list.emplace_back(v);
}
void RemoveFrom(std::vector<eng::Ref<Motrel_CarController>>& list, Motrel_CarController* v) {
  // Also sweeps out gone entries, so a null vehicle removes just those.
  std::erase_if(list, [v](const eng::Ref<Motrel_CarController>& r) { return !r || r.get() == v; });
}
}  // namespace

void Motrel_SceneManager::OnMotrelSpawned(Motrel_CarController* vehicle) {
  if (!vehicle) return;
  AddOnce(allVehicles, vehicle);
  // With this switch on, each vehicle announced here takes over as player, so the latest one wins.
  // The AI handler below only lists its vehicle.
  if (registerLastVehicleAsPlayer) RegisterPlayer(vehicle);
}
void Motrel_SceneManager::OnMotrelAISpawned(Motrel_CarController* vehicle) {
  if (vehicle) AddOnce(allVehicles, vehicle);
}
void Motrel_SceneManager::OnMotrelDestroyed(Motrel_CarController* vehicle) { RemoveFrom(allVehicles, vehicle); }
void Motrel_SceneManager::OnMotrelAIDestroyed(Motrel_CarController* vehicle) { RemoveFrom(allVehicles, vehicle); }
void Motrel_SceneManager::OnMotrelCameraSpawned(Motrel_Camera* camera) { activePlayerCamera = camera; }
void Motrel_SceneManager::OnMotrelUISpawned(Motrel_UIManager* canvas) { activePlayerCanvas = canvas; }

// --- player vehicle ---

void Motrel_SceneManager::RetargetCamera(Motrel_CarController* vehicle) {
  if (activePlayerCamera) activePlayerCamera->SetTarget(vehicle);
}

void Motrel_SceneManager::RegisterPlayer(Motrel_CarController* vehicle) {
  // Null is accepted: it clears the active vehicle and is passed on to the camera. The wider
  // overloads run this one first, then set control, then the engine.
  activePlayerVehicle = vehicle;
  RetargetCamera(vehicle);
}
void Motrel_SceneManager::RegisterPlayer(Motrel_CarController* vehicle, bool isControllable) {
  RegisterPlayer(vehicle);
  if (vehicle) vehicle->canControl = isControllable;
}
void Motrel_SceneManager::RegisterPlayer(Motrel_CarController* vehicle, bool isControllable, bool engineState) {
  RegisterPlayer(vehicle, isControllable);
  if (vehicle) vehicle->SetEngine(engineState);
}

void Motrel_SceneManager::DeRegisterPlayer() {
  // Control is taken away before the reference is dropped, because the vehicle cannot be reached
  // through it afterwards. The vehicle stays in allVehicles and its engine is left as it is.
  if (activePlayerVehicle) activePlayerVehicle->canControl = false;
  activePlayerVehicle = nullptr;
  if (activePlayerCamera) activePlayerCamera->RemoveTarget();
}

void Motrel_SceneManager::SetBehavior(int index) {
  Motrel_Settings* settings = MotrelSettings();
  if (!settings) return;
  settings->overrideBehavior = true;
  settings->behaviorSelectedIndex = index;
  // With three presets, 0 to 2 pass quietly while -1 and 3 are logged. The event below is raised
  // either way, after the settings are written, so listeners read the new index.
  if (index < 0 || index >= static_cast<int>(settings->behaviorTypes.size()))
    eng::Log::Warningf("Behavior index {} is outside the {} behavior presets; no preset is applied.", index,
                       settings->behaviorTypes.size());
  Motrel_Events::OnBehaviorChanged();
}

void Motrel_SceneManager::SetMobileController(Motrel_Settings::MobileController type) {
  if (Motrel_Settings* settings = MotrelSettings()) settings->mobileController = type;
}

void Motrel_SceneManager::ChangeCamera() {
  if (activePlayerCamera) activePlayerCamera->ChangeCamera();
}

// --- teleports ---

void Motrel_SceneManager::Transport(Motrel_CarController* vehicle, const eng::Vec3& position,
                                    const eng::Quat& rotation, bool resetVelocity) {
  if (!vehicle) return;
  eng::Rigidbody* rb = vehicle->Rigid();
  // Without a rigidbody there is no velocity to keep or reset, so only the transform moves.
  if (!rb) {
    vehicle->transform().SetPositionAndRotation(position, rotation);
    return;
  }
  if (!resetVelocity) {
    rb->SetPosition(position);
    rb->SetRotation(rotation);
    eng::Physics::SyncTransforms();
    return;
  }
  // Interpolation is off during the jump so the body is not drawn sliding from the old pose to the
  // new one; the mode found here is put back at the end.
  const eng::RigidbodyInterpolation interpolation = rb->interpolation();
  rb->SetInterpolation(eng::RigidbodyInterpolation::None);
  rb->SetVelocity(eng::vec3::zero);
  rb->SetAngularVelocity(eng::vec3::zero);
  rb->SetPosition(position);
  rb->SetRotation(rotation);
  // Zeroed again after the pose is written, so the body ends at rest whatever the move did to its
  // velocity.
  rb->SetVelocity(eng::vec3::zero);
  rb->SetAngularVelocity(eng::vec3::zero);
  rb->SetInterpolation(interpolation);
  // Torque left on the wheels would drive off a vehicle that is meant to arrive at rest.
  for (Motrel_WheelCollider* w : vehicle->AllWheelColliders())
    if (eng::WheelCollider* physics = w->WheelCollider()) physics->motorTorque = 0;
}

void Motrel_SceneManager::Transport(Motrel_CarController* vehicle, const eng::Vec3& position,
                                    const eng::Quat& rotation) {
  if (!vehicle) return;
  // Taken before the move, so a hitched trailer keeps its pose relative to the vehicle.
  const eng::Vec3 vehiclePosition = vehicle->transform().position();
  const eng::Quat vehicleRotation = vehicle->transform().rotation();
  Motrel_TrailerController* trailer = vehicle->ConnectedTrailer();
  eng::Rigidbody* trailerBody = trailer ? trailer->GetComponent<eng::Rigidbody>() : nullptr;
  eng::Vec3 offset{0};
  eng::Quat relative = eng::QuatIdentity();
  if (trailerBody) {
    // Offset and rotation are expressed in the vehicle's own frame, which lets them be replayed at
    // any destination. With the vehicle at the origin, unrotated, and the trailer at (0, 0, -5),
    // the offset is (0, 0, -5).
    offset = eng::Inverse(vehicleRotation) * (trailerBody->position() - vehiclePosition);
    relative = eng::Inverse(vehicleRotation) * trailerBody->rotation();
  }

  Transport(vehicle, position, rotation, true);

  if (trailerBody) {
    const eng::RigidbodyInterpolation interpolation = trailerBody->interpolation();
    trailerBody->SetInterpolation(eng::RigidbodyInterpolation::None);
    trailerBody->SetVelocity(eng::vec3::zero);
    trailerBody->SetAngularVelocity(eng::vec3::zero);
    // Rebuilds the trailer's pose from the destination. An offset of (0, 0, -5), moved to (10, 0,
    // 0) with a quarter turn taking +z to +x, puts the trailer at (5, 0, 0).
    trailerBody->SetPosition(position + rotation * offset);
    trailerBody->SetRotation(rotation * relative);
    trailerBody->SetVelocity(eng::vec3::zero);
    trailerBody->SetAngularVelocity(eng::vec3::zero);
    trailerBody->SetInterpolation(interpolation);
  }
  // One sync after both bodies have moved, so vehicle and trailer are brought up to date together.
  eng::Physics::SyncTransforms();
}

void Motrel_SceneManager::Transport(const eng::Vec3& position, const eng::Quat& rotation) {
  if (activePlayerVehicle) Transport(activePlayerVehicle.get(), position, rotation);
}

// --- input rebindings ---

void Motrel_SceneManager::LoadRebinds() {
  Motrel_InputActions* actions = Motrel_InputActions::Instance();
  if (!actions || !actions->inputActions) return;
  const std::string stored = eng::SettingsStore::GetString(kRebindsKey);
  // Nothing stored means nothing to apply, so the current bindings are kept.
  if (stored.empty()) return;
  // Replaces every override; a malformed text is refused and the bindings stay as they are.
  actions->inputActions->LoadBindingOverridesFromJson(stored);
}

void Motrel_SceneManager::SaveRebinds() {
  Motrel_InputActions* actions = Motrel_InputActions::Instance();
  if (!actions || !actions->inputActions) return;
  eng::SettingsStore::SetString(kRebindsKey, actions->inputActions->SaveBindingOverridesAsJson());
}

// --- start-up routines ---

eng::Routine Motrel_SceneManager::GetAllTerrains() {
  // Terrains that become active during these two steps are still found; the routine reads the list
  // once and does not follow later changes.
  co_await eng::NextPhysicsStep();
  co_await eng::NextPhysicsStep();
  allTerrains.clear();
  for (eng::Terrain* t : eng::Terrain::activeTerrains()) allTerrains.emplace_back(t);
  // With no active terrain, terrainsInitialized is not set.
  if (allTerrains.empty()) co_return;
  terrains.clear();
  for (auto& ref : allTerrains) {
    eng::Terrain* t = ref.get();
    if (!t) continue;
    Terrains rec;
    rec.terrain = t;
    rec.mTerrainData = t->terrainData;
    if (auto* collider = t->GetComponent<eng::TerrainCollider>()) rec.terrainCollider = collider->sharedMaterial;
    // A terrain without data still gets a record, with zero sizes and no layers.
    if (eng::TerrainData* data = t->terrainData.get()) {
      rec.alphamapWidth = data->alphamapWidth();
      rec.alphamapHeight = data->alphamapHeight();
      rec.mSplatmapData = data->GetAlphamaps(0, 0, rec.alphamapWidth, rec.alphamapHeight);
      const size_t area = static_cast<size_t>(rec.alphamapWidth) * static_cast<size_t>(rec.alphamapHeight);
      // The flat array holds one value per cell and layer, so dividing by the area gives the layer
      // count: 1,048,576 values over 512 x 512 cells make 4. An empty map gives 0 instead of
      // dividing by zero.
      rec.mNumTextures = area ? static_cast<float>(rec.mSplatmapData.data.size() / area) : 0.0f;
    }
    terrains.push_back(std::move(rec));
  }
  // Set last, so code that checks the flag first finds a complete list.
  terrainsInitialized = true;
}

eng::Routine Motrel_SceneManager::CheckMultithreading() {
  asyncAttempted = false;
  asyncReceived = false;
  Motrel_Settings* settings = MotrelSettings();
  if (!settings || !settings->multithreading) {
    *mutlithreadingSupported = false;
    co_return;
  }
  // The completion is built here, on the main thread, so the worker only copies a pointer.
  eng::Ref<Motrel_SceneManager> self(this);
  // The manager may be gone by the time the task answers; the reference is tested on arrival and
  // the answer is then dropped.
  auto done = std::make_shared<std::function<void()>>([self] {
    if (self) self->asyncReceived = true;
  });
  asyncAttempted = true;
  // A round trip: the worker posts back to the main thread, which sets asyncReceived, so the flag
  // is never written from the worker.
  eng::Tasks::Run([done] { eng::MainThread::Post([done] { (*done)(); }); });

  float elapsed = 0;
  // Waits out the full second even if the answer comes in the first frame, and judges the result
  // only then. At 0.25 s a frame that is four frames.
  while (elapsed < 1.0f) {
    co_await eng::NextFrame();
    elapsed += eng::Time::deltaTime();
  }
  *mutlithreadingSupported = asyncAttempted && asyncReceived;
  if (!*mutlithreadingSupported)
    eng::Log::Warning(
        "Multithreading is disabled on this platform, async can't be used with it. Regular methods will be used.");
}
