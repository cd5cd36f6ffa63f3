#pragma once
// The scene-wide vehicle manager: the list of enabled vehicles, the active player vehicle,
// camera and HUD, the vehicle-changed events (raised in the frame after a change), behaviour
// preset and mobile controller switches, the physics step and frame-rate overrides, the saved
// input rebindings, the background-task probe, the terrain cache for the wheels' ground
// detection, and teleports.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/terrain.h"
#include "engine/render/camera.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/motrel_singleton.h"

class Motrel_CarController;
class Motrel_Camera;
class Motrel_UIManager;

class Motrel_SceneManager : public Motrel_Singleton<Motrel_SceneManager> {
  ENG_COMPONENT(Motrel_SceneManager)
 public:
  Motrel_SceneManager() = default;
  Motrel_SceneManager(const Motrel_SceneManager&) = default;

  // Cached splat data of one terrain.
  struct Terrains {
    eng::Ref<eng::Terrain> terrain;
    eng::Ref<eng::TerrainData> mTerrainData;
    eng::Ref<eng::PhysicMaterial> terrainCollider;  // the terrain collider's material
    int alphamapWidth = 0, alphamapHeight = 0;
    eng::Alphamap3D mSplatmapData;  // [z, x, layer]
    float mNumTextures = 0;
  };

  eng::Ref<Motrel_CarController> activePlayerVehicle;
  eng::Ref<Motrel_Camera> activePlayerCamera;
  eng::Ref<Motrel_UIManager> activePlayerCanvas;
  eng::Ref<eng::Camera> activeMainCamera;
  eng::Ref<Motrel_CarController> lastActivePlayerVehicle;
  bool registerLastVehicleAsPlayer = true;
  bool disableUIWhenNoPlayerVehicle = false;
  // Result of the task probe, for the whole process.
  static inline eng::Static<bool> mutlithreadingSupported{false};
  std::vector<eng::Ref<Motrel_CarController>> allVehicles;
  std::vector<eng::Ref<eng::Terrain>> allTerrains;
  std::vector<Terrains> terrains;
  bool terrainsInitialized = false, asyncAttempted = false, asyncReceived = false;

  void RegisterPlayer(Motrel_CarController* vehicle);
  void RegisterPlayer(Motrel_CarController* vehicle, bool isControllable);
  void RegisterPlayer(Motrel_CarController* vehicle, bool isControllable, bool engineState);
  void DeRegisterPlayer();
  // Selects preset index on the per-run settings and tells every vehicle. An index outside
  // the preset table is kept (it may be filled later) but selects no preset; it is logged.
  void SetBehavior(int index);
  void SetMobileController(Motrel_Settings::MobileController type);
  void ChangeCamera();

  // Teleports. With resetVelocity the vehicle arrives at rest with no motor torque on its
  // wheels. The three-argument form also resets velocity and carries a hitched trailer along,
  // keeping its pose relative to the vehicle.
  void Transport(Motrel_CarController* vehicle, const eng::Vec3& position, const eng::Quat& rotation,
                 bool resetVelocity);
  void Transport(Motrel_CarController* vehicle, const eng::Vec3& position, const eng::Quat& rotation);
  void Transport(const eng::Vec3& position, const eng::Quat& rotation);

  void CheckCanvas() {}

  // The live vehicles, in list order.
  std::vector<Motrel_CarController*> Vehicles() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnMotrelSpawned(Motrel_CarController* vehicle);
  void OnMotrelAISpawned(Motrel_CarController* vehicle);
  void OnMotrelDestroyed(Motrel_CarController* vehicle);
  void OnMotrelAIDestroyed(Motrel_CarController* vehicle);
  void OnMotrelCameraSpawned(Motrel_Camera* camera);
  void OnMotrelUISpawned(Motrel_UIManager* canvas);
  void Subscribe(bool on);
  void RetargetCamera(Motrel_CarController* vehicle);
  void LoadRebinds();
  void SaveRebinds();
  eng::Routine GetAllTerrains();
  eng::Routine CheckMultithreading();
  eng::Transient<bool> subscribed_;
};
