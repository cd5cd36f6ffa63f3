#pragma once
// The police motorbike's own driving model: two engine wheel colliders (front steering, rear
// driven) under one rigid body, an automatic or manual gearbox, an engine-speed model with an
// efficiency table, brakes with a slip factor, a boost store that lifts the front wheel, and a
// visual lean and wheelie of the body model while the physical body is held upright.
//
// Each physics step: speed and body constraints, input, brake lights, the automatic gearbox,
// reverse, then per wheel (front, rear) engine speed, brakes and slip, rear grip, boost, visual
// spin and ground effects; then engine speed and torque, motor and brake torques and steering,
// and the engine sounds. Each frame: manual shift keys, lean, handlebar and wheelie, and the
// upright correction of the body.
//
// The wheel colliders are made at creation as children named after the visual wheels
// ("<wheel>WheelCollider"), moved to the bike's centre line. The gameplay layer reads
// `grounded` and sets `brake`; the camera component writes the on-screen inputs.
#include <array>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class AudioClip;
class AudioSource;
class Light;
class ParticleSystem;
class Rigidbody;
class WheelCollider;
}  // namespace eng

enum class ControlMode { simple = 1, touch = 2 };

struct ConnectWheel {
  eng::Ref<eng::Transform> wheelFront;
  eng::Ref<eng::Transform> wheelBack;
  eng::Ref<eng::Transform> AxleFront;
  eng::Ref<eng::Transform> AxleBack;
};

struct WheelSetting {
  float Radius = 0.3f;
  float Weight = 1000;
  float Distance = 0.2f;  // suspension travel
};

struct BikeWheels {
  ConnectWheel wheels;
  WheelSetting setting;
};

// One wheel as the bike drives it, built at creation.
struct WheelComponent {
  eng::Ref<eng::Transform> wheel;  // the visual wheel
  eng::Ref<eng::Transform> axle;   // the visual axle, moved with the suspension
  eng::Ref<eng::WheelCollider> collider;
  eng::Vec3 startPos{0};  // the axle's rest local position
  float rotation = 0;     // visual spin, degrees
  float maxSteer = 0;
  bool drive = false;
  float pos_y = 0;
};

// What a surface (by tag) does to the wheel effects.
struct HitGround {
  std::string tag = "street";
  bool grounded = false;  // the surface throws dust
  eng::Ref<eng::AudioClip> brakeSound;
  eng::Ref<eng::AudioClip> groundSound;
  eng::Color brakeColor = eng::Color::white();
};

struct BikeSetting {
  bool showNormalGizmos = false;
  std::vector<HitGround> hitGround;
  eng::Ref<eng::Transform> bikerMan;
  std::vector<eng::Ref<eng::Transform>> cameraSwitchView;
  eng::Ref<eng::Transform> MainBody;
  eng::Ref<eng::Transform> bikeSteer;
  float maxWheelie = 40;
  float speedWheelie = 30;
  float slipBrake = 3;
  float springs = 35000;
  float dampers = 4000;
  float bikePower = 120;
  float shiftPower = 150;
  float brakePower = 8000;
  eng::Vec3 shiftCentre{0, -0.6f, 0};
  float maxSteerAngle = 30;
  float maxTurn = 1.5f;
  float shiftDownRPM = 1500;
  float shiftUpRPM = 4000;
  float idleRPM = 700;
  float stiffness = 1;
  bool automaticGear = true;
  std::vector<float> gears{-10, 9, 6, 4.5f, 3, 2.5f};  // index 0 is reverse
  float LimitBackwardSpeed = 60;
  float LimitForwardSpeed = 220;
};

struct BikeSounds {
  eng::Ref<eng::AudioSource> IdleEngine;
  eng::Ref<eng::AudioSource> LowEngine;
  eng::Ref<eng::AudioSource> HighEngine;
  eng::Ref<eng::AudioSource> lowCrash;
  eng::Ref<eng::AudioSource> nitro;
  eng::Ref<eng::AudioSource> switchGear;
};

struct BikeParticles {
  eng::Ref<eng::GameObject> brakeParticlePrefab;
  eng::Ref<eng::ParticleSystem> shiftParticle1;
  eng::Ref<eng::ParticleSystem> shiftParticle2;
};

struct BikeLights {
  std::vector<eng::Ref<eng::Light>> brakeLights;
};

class BikeControl : public eng::Component {
  ENG_COMPONENT(BikeControl)
  BikeControl() = default;
  BikeControl(const BikeControl&) = default;

  ControlMode controlMode = ControlMode::simple;
  bool activeControl = false;
  BikeWheels bikeWheels;
  BikeLights bikeLights;
  BikeSounds bikeSounds;
  BikeParticles bikeParticles;
  std::array<eng::Ref<eng::GameObject>, 4> Particle;
  BikeSetting bikeSetting;
  eng::Quat SteerRotation{1, 0, 0, 0};
  bool grounded = true;
  float MotorRotation = 0;
  bool crash = false;
  float steer = 0;
  bool brake = false;
  float slip = 0;
  bool Backward = false;
  float steer2 = 0;
  float accel = 0;
  bool shifmotor = true;
  float curTorque = 100;
  float powerShift = 100;
  bool shift = false;
  float flipRotate = 0;
  float speed = 0;
  std::array<float, 22> efficiencyTable{0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 1.0f, 1.0f, 0.95f, 0.8f,
                                        0.7f, 0.6f,  0.5f, 0.45f, 0.4f, 0.36f, 0.33f, 0.3f, 0.2f, 0.1f, 0.05f};
  float efficiencyTableStep = 250;
  float shiftDelay = 0;
  float Pitch = 0;
  float PitchDelay = 0;
  float shiftTime = 0;
  int currentGear = 0;
  bool NeutralGear = true;
  float motorRPM = 0;
  float wantedRPM = 0;
  float w_rotate = 0;
  eng::Ref<eng::Rigidbody> myRigidbody;
  bool shifting = false;
  float Wheelie = 0;
  eng::Quat deltaRotation1{1, 0, 0, 0};
  eng::Quat deltaRotation2{1, 0, 0, 0};
  float accelFwd = 0;
  float accelBack = 0;
  float steerAmount = 0;
  std::array<WheelComponent, 2> wheels;  // [0] front, [1] rear
  eng::Ref<eng::GameObject> player, view1, view2, view3;

  // Gear changes; calls before shiftDelay (level time) are ignored.
  void ShiftUp();
  void ShiftDown();

  // Neutral in gear 0 (manual gearbox only).
  bool InNeutral() const { return currentGear == 0 && NeutralGear; }

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void OnCollisionEnter(const eng::Collision&) override;

 private:
  void BuildWheel(WheelComponent& w, eng::Transform* wheel, eng::Transform* axle, bool drive, float maxSteer);
  void ReadInput();
  void BrakeLights();
  void AutomaticGearbox();
  void Boost(float dt, bool storeEmptyAtStart);
  // Effects, axle height and grounding of one wheel; answers whether it touches ground.
  bool GroundContact(int index, WheelComponent& w, float dt);
  void EngineSound();
};
