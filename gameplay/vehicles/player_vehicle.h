#pragma once
// The game's layer over whatever the player drives (the car controller, the motorbike or the
// helicopter on the same object): health and fuel with their HUD gauges, fuel use above
// 10 m/s, the empty tank and the wreck (both stop the vehicle and open a panel of the
// controller), collision damage, the brake-to-stop used on exit, tyre smoke, the NOS flame and
// the camera's field of view, sound on and off, and the grounded test of the exit button.
//
// It registers itself as the controller's driven vehicle when it is created; health and fuel
// are then handed over from the parked form. While the player is busy (a mission runs) health
// and fuel stand still.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Camera;
class Rigidbody;
}  // namespace eng
class GameManager;
class Motrel_Input;
class Motrel_WheelCollider;
class Motrel_PoliceLights;
class Motrel_CarController;
class BikeControl;
namespace Rotavel {
class HelicopterController;
}

class PlayerVehicle : public eng::Component {
  ENG_COMPONENT(PlayerVehicle)

  static constexpr float kFuelUseSpeed = 10.0f;     // m/s; fuel is used (and found empty) above it
  static constexpr float kStoppedSpeed = 0.01f;     // m/s; the brake-to-stop ends below it
  static constexpr float kCrashSpeed = 5.0f;        // m/s relative speed; slower contacts cost nothing
  static constexpr float kDamagePerPoint = 2.5f;
  static constexpr float kLowReserve = 30.0f;       // below it the other value is topped up
  static constexpr float kTopUp = 15.0f;
  static constexpr float kSmokeSlip = 0.25f;
  static constexpr float kSmokeSteer = 0.2f;

  PlayerVehicle() = default;
  PlayerVehicle(const PlayerVehicle&) = default;

  eng::Ref<eng::GameObject> DummyVehcilesPrefab;  // the parked form left behind on exit
  float fuelConsumptionRate = 1;                  // units per second above 10 m/s
  float currentHealth = 100;
  float currentFuel = 100;
  eng::Ref<eng::Transform> PlayerExitPos;         // where the officer steps out
  bool fuelReflling = false;                      // the empty-tank panel is up, not yet refilled
  eng::Ref<eng::GameObject> nos;
  eng::Ref<eng::GameObject> wings;  // scene link; nothing uses it
  eng::Ref<eng::GameObject> wind;   // scene link; nothing uses it
  eng::Ref<Motrel_Input> steeringInput;
  eng::Ref<Motrel_WheelCollider> RearLeftWheelCollider;
  eng::Ref<Motrel_WheelCollider> RearRightWheelCollider;
  eng::Ref<eng::GameObject> tryeLeftParticle;
  eng::Ref<eng::GameObject> tryeRightParticle;
  eng::Ref<Motrel_PoliceLights> Siren;
  eng::Ref<eng::GameObject> Audio;
  float currentFOV = 60;

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnCollisionEnter(const eng::Collision& collision) override;

  void StopVehicle() { stopVehicle = true; }
  void ApplyDamage(float damage);
  // Full health (full tank), body dynamic again, gauge refreshed.
  void ResetVehicleDamage();
  void ResetVehicleFuel();
  void UpdateFuelBar();
  void UpdateHealthBar();
  bool isGrounded();
  eng::Rigidbody* VehicleRigidBody() const;
  void ShowNosParticle(bool isShow);
  void SoundOnOff(bool value);

  float MaxHealth() const { return maxHealth; }
  float MaxFuel() const { return maxFuel; }
  bool stopping() const { return stopVehicle; }
  Motrel_CarController* car() const;
  BikeControl* bike() const;
  Rotavel::HelicopterController* helicopter() const;

 private:
  eng::Ref<GameManager> gameManager;
  eng::Ref<eng::Rigidbody> vehicleRb;
  float maxHealth = 100;
  float maxFuel = 100;
  bool stopVehicle = false;
  eng::Ref<Motrel_CarController> carController;
  eng::Ref<BikeControl> bikeController;
  eng::Ref<Rotavel::HelicopterController> helicopterController;
  eng::Ref<eng::Camera> Motrel_Cam;
  float normalFOV = 60;
  float nosFOV = 75;
  float fovLerpSpeed = 5;
};
