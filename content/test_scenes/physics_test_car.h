#pragma once
// A plain test car on the physics wheel, and the "PhysicsTest" scene that drives one.
//
// The car is a box body (1400 kg by default) with four WheelColliders under it, driven by
// plain motor, brake and steer values through TestCarDriver. It has no drivetrain: full throttle
// is a fixed motor torque on the driven (rear) wheels. Tests and benchmarks build it with
// BuildPhysicsTestCar; the scene registered by RegisterPhysicsTestScene drives one in a circle
// at a steady speed and logs its speed once a second.
#include <array>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace content {

struct TestCarOptions {
  float mass = 1400;
  eng::Vec3 bodySize{1.8f, 0.5f, 4.2f};
  float wheelRadius = 0.34f;
  float track = 1.6f;       // distance between left and right wheels
  float wheelbase = 2.7f;   // distance between front and rear wheels
  float motorTorque = 400;  // per driven wheel at full throttle (N*m)
  float brakeTorque = 3000; // per wheel at full brake (N*m)
  float maxSteerAngle = 30; // degrees at full steer
  bool frontDrive = false;
  bool rearDrive = true;
};

// Turns plain inputs into wheel torques each physics step. Grip: every wheel's forward and
// sideways stiffness follow the ground under it: the ground collider's material's dynamic
// friction, or 1 on ground without a material (the wheel itself ignores surface materials).
class TestCarDriver final : public eng::Component {
  ENG_COMPONENT(TestCarDriver)
  float throttle = 0;  // 0..1
  float brake = 0;     // 0..1
  float steer = 0;     // -1..1, positive to the right
  // Cruise: when above 0, throttle and brake are set each step to hold this speed (km/h).
  float cruiseKmh = 0;
  TestCarOptions options;
  std::array<eng::Ref<eng::WheelCollider>, 4> wheels;  // front left, front right, rear left, rear right
  eng::Ref<eng::Rigidbody> body;

  float SpeedKmh() const;         // signed forward speed
  float WheelSpeedKmh() const;    // mean speed of the wheels' rims from their rpm
  void FixedUpdate() override;
};

// Logs "speed 12.3 km/h" once a second for the driver's car.
class TestCarSpeedLog final : public eng::Component {
  ENG_COMPONENT(TestCarSpeedLog)
  eng::Ref<TestCarDriver> driver;
  void Update() override;

 private:
  float timer_ = 0;
};

TestCarDriver& BuildPhysicsTestCar(const eng::Vec3& position, const eng::Quat& rotation = eng::QuatIdentity(),
                                   const TestCarOptions& options = {});
// A flat box ground (top at y = 0) of the given size, with an optional surface material.
eng::GameObject& BuildTestGround(float size, eng::PhysicMaterial* material = nullptr);

// Registers the scene "PhysicsTest" (appended to the build list).
void RegisterPhysicsTestScene();

}  // namespace content
