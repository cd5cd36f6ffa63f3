#pragma once
// Base of the car controller: lazily cached look-ups of the vehicle's parts, and the start-up
// that collects every part under the vehicle and registers it.
//
// Parts are found on the direct children of the root (the vehicle template puts each part on
// its own child). Each cached look-up keeps the first non-null result and is searched again
// while empty, once objects or components have changed since the last search; each has a
// setter that stores a value.
#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/core/motrel_component.h"

class Motrel_CarController;
class Motrel_Input;
class Motrel_Engine;
class Motrel_Clutch;
class Motrel_Gearbox;
class Motrel_Differential;
class Motrel_Axles;
class Motrel_Axle;
class Motrel_AeroDynamics;
class Motrel_Audio;
class Motrel_Lights;
class Motrel_Stability;
class Motrel_Damage;
class Motrel_Particles;
class Motrel_OtherAddons;
class Motrel_Customizer;
class Motrel_Lod;
class Motrel_WheelCollider;
class Motrel_UpgradeComponent;

class Motrel_MainComponent : public eng::Component {
 public:
  Motrel_MainComponent() = default;
  Motrel_MainComponent(const Motrel_MainComponent&) = default;

  Motrel_Settings* MotrelSettings();

  Motrel_CarController* CarController();
  eng::Rigidbody* Rigid();
  Motrel_Engine* Engine();
  Motrel_Clutch* Clutch();
  Motrel_Gearbox* Gearbox();
  Motrel_Differential* Differential();
  Motrel_Axles* AxleManager();
  Motrel_AeroDynamics* AeroDynamics();
  Motrel_Input* Inputs();
  Motrel_Audio* Audio();
  Motrel_Lights* Lights();
  Motrel_Stability* Stability();
  Motrel_Damage* Damage();
  Motrel_Particles* Particles();
  Motrel_Customizer* Customizer();
  Motrel_Lod* LOD();
  Motrel_OtherAddons* OtherAddonsManager();

  void SetCarController(Motrel_CarController* v);
  void SetRigid(eng::Rigidbody* v);
  void SetEngine(Motrel_Engine* v);
  void SetClutch(Motrel_Clutch* v);
  void SetGearbox(Motrel_Gearbox* v);
  void SetDifferential(Motrel_Differential* v);
  void SetAxleManager(Motrel_Axles* v);
  void SetAeroDynamics(Motrel_AeroDynamics* v);
  void SetInputs(Motrel_Input* v);
  void SetAudio(Motrel_Audio* v);
  void SetLights(Motrel_Lights* v);
  void SetStability(Motrel_Stability* v);
  void SetDamage(Motrel_Damage* v);
  void SetParticles(Motrel_Particles* v);
  void SetCustomizer(Motrel_Customizer* v);
  void SetLOD(Motrel_Lod* v);
  void SetOtherAddonsManager(Motrel_OtherAddons* v);

  // Every differential / wheel in the children, inactive ones included.
  std::vector<Motrel_Differential*> Differentials();
  std::vector<Motrel_WheelCollider*> AllWheelColliders();
  // The same wheels as AllWheelColliders, without a copy: the controller's kept list, good
  // until the next look-up on this controller (an object's death or a setter may replace it).
  const std::vector<Motrel_WheelCollider*>& WheelColliderList();
  void SetDifferentials(const std::vector<Motrel_Differential*>& v);
  void SetAllWheelColliders(const std::vector<Motrel_WheelCollider*>& v);

  // With two or more axles: the axle whose wheel lies furthest forward (greatest z in the
  // vehicle's frame) and furthest back; on a tie the later axle in the list wins. Each axle is
  // placed by its left wheel, by its right wheel when it has no left one, and is left out when
  // it has neither. Null with fewer than two axles or without an axle manager. Recomputed at
  // every access (the slots keep the last answer).
  Motrel_Axle* FrontAxle();
  Motrel_Axle* RearAxle();
  void SetFrontAxle(Motrel_Axle* v);
  void SetRearAxle(Motrel_Axle* v);

  // Rebuilt at every access from the axle manager's list, in list order (fetch once per step).
  std::vector<Motrel_Axle*> PoweredAxles();
  std::vector<Motrel_Axle*> BrakedAxles();
  std::vector<Motrel_Axle*> SteeredAxles();
  std::vector<Motrel_Axle*> HandbrakedAxles();

  // Differentials that exist, are active and enabled and drive an axle.
  int ActiveDifferentials();

  // World position of the "_CenterPosition" marker, created on first use at the centre of
  // the vehicle's rendered bounds (the vehicle's origin when it renders nothing).
  eng::Vec3 CenterPosition();
  void SetCenterPosition(eng::Transform* t) { *_centerPosition = t; }

  // Clears the controller's summary and inputs (see the .cpp).
  void ResetVehicle();

  void Awake() override;

 private:
  // Raw copies of the look-ups' results, trusted while the count of object deaths stands
  // where it stood when they were taken (see ValidateRaw); a null part means "read the slot".
  // First in the object, most used first, so that a frame's look-ups read a line or two of the
  // controller instead of each slot's handle and each part's shared token.
  eng::Transient<uint64_t> rawAt_;
  eng::Transient<Motrel_CarController*> rawSelf_;
  // The body (a wheel's step asks for it several times), as the slot last answered it.
  eng::Transient<eng::Rigidbody*> rawRigid_;
  eng::Transient<std::array<Motrel_Component*, 15>> rawPart_;
  // The front and rear axles the slots hold, as last handed to them: an access that finds the
  // same axles again reads neither slot's handle.
  eng::Transient<std::array<Motrel_Axle*, 2>> rawEnds_;
  eng::Transient<std::vector<Motrel_WheelCollider*>> rawWheels_;
  eng::Transient<std::vector<Motrel_Differential*>> rawDifferentials_;

 public:
  // Every part and upgrade part found at creation.
  std::vector<eng::Ref<Motrel_Component>>& components() { return *components_; }
  std::vector<eng::Ref<Motrel_UpgradeComponent>>& upgradeComponents() { return *upgradeComponents_; }

  // Slots that parts fill when they register (through the setters, which keep the raw copies
  // below true).
  eng::Transient<eng::Ref<Motrel_Settings>> _MotrelSettings;
  eng::Transient<eng::Ref<Motrel_CarController>> _carController;
  eng::Transient<eng::Ref<eng::Rigidbody>> _rigid;
  eng::Transient<eng::Ref<Motrel_Input>> _inputs;
  eng::Transient<eng::Ref<Motrel_Engine>> _engine;
  eng::Transient<eng::Ref<Motrel_Clutch>> _clutch;
  eng::Transient<eng::Ref<Motrel_Gearbox>> _gearbox;
  eng::Transient<eng::Ref<Motrel_Differential>> _differential;
  eng::Transient<std::vector<eng::Ref<Motrel_Differential>>> _differentials;
  eng::Transient<eng::Ref<Motrel_Axles>> _axles;
  eng::Transient<eng::Ref<Motrel_Axle>> _axleFront, _axleRear;
  eng::Transient<eng::Ref<Motrel_AeroDynamics>> _aero;
  eng::Transient<eng::Ref<Motrel_Audio>> _audio;
  eng::Transient<eng::Ref<Motrel_Lights>> _lights;
  eng::Transient<eng::Ref<Motrel_Stability>> _stability;
  eng::Transient<eng::Ref<Motrel_Damage>> _damage;
  eng::Transient<eng::Ref<Motrel_Particles>> _particles;
  eng::Transient<eng::Ref<Motrel_OtherAddons>> _otherAddons;
  eng::Transient<eng::Ref<Motrel_Customizer>> _customizer;
  eng::Transient<eng::Ref<Motrel_Lod>> _LOD;
  eng::Transient<std::vector<eng::Ref<Motrel_WheelCollider>>> _allWheelColliders;
  eng::Transient<eng::Ref<eng::Transform>> _centerPosition;

 private:
  // Clears the raw copies when a part or controller has been destroyed since they were taken.
  void ValidateRaw();
  template <class T>
  T* Part(int hot, eng::Transient<eng::Ref<T>>& slot, eng::NotFoundMemo& missing);
  std::vector<Motrel_Axle*> AxlesWhere(bool (*pick)(const Motrel_Axle&));
  void ComputeAxles();
  // The axles ComputeAxles keeps (both null when there are none to tell apart).
  void FindEndAxles(Motrel_Axle*& front, Motrel_Axle*& rear);
  eng::Transient<std::vector<eng::Ref<Motrel_Component>>> components_;
  eng::Transient<std::vector<eng::Ref<Motrel_UpgradeComponent>>> upgradeComponents_;
  // Per child part (in the order of the look-ups above): a search that found nothing.
  eng::NotFoundMemo partMissing_[15];
};
