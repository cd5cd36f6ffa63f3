/*
 * Builds a box car on four wheel colliders and drives it from throttle, brake and steer values. In
 * each physics step the driver can first derive throttle and brake from a target speed, then
 * writes torque, steering and grip to the wheels. The cruise control and the speed log both read
 * the driver's signed speed. The builder has to fill in the body and wheels, because missing ones
 * are skipped silently.
 */
#include "content/test_scenes/physics_test_car.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"

namespace content {

using namespace eng;

// Projects the velocity onto the car's forward axis, so sideways sliding doesn't count and
// reversing gives a negative value; 10 m/s forward gives 36 km/h.
float TestCarDriver::SpeedKmh() const {
  Rigidbody* rb = body.get();
  if (!rb) return 0;
  return glm::dot(rb->velocity(), rb->transform().forward()) * 3.6f;
}

float TestCarDriver::WheelSpeedKmh() const {
  float sum = 0;
  int n = 0;
  for (const auto& w : wheels)
    if (WheelCollider* wc = w.get()) {
      // Turns per minute become radians per second, then rim speed: 400 rpm on a 0.34 m wheel is
      // about 14.2 m/s, or 51 km/h.
      sum += wc->rpm() * 2 * kPi / 60 * wc->radius * 3.6f;
      ++n;
    }
  return n ? sum / n : 0;
}

void TestCarDriver::FixedUpdate() {
  if (cruiseKmh > 0) {
    float err = cruiseKmh - SpeedKmh();
    // Throttle fades out over the last 10 km/h: with a target of 50, a speed of 45 gives 0.5.
    throttle = std::clamp(err / 10, 0.0f, 1.0f);
    // Braking starts only beyond 5 km/h over the target, so small overshoots coast: 58 against 50
    // gives 0.3.
    brake = std::clamp(-err / 10 - 0.5f, 0.0f, 1.0f);
  }
  for (int i = 0; i < 4; ++i) {
    WheelCollider* w = wheels[i].get();
    if (!w) continue;
    bool front = i < 2;
    bool driven = front ? options.frontDrive : options.rearDrive;
    w->motorTorque = driven ? Clamp01(throttle) * options.motorTorque : 0;
    w->brakeTorque = Clamp01(brake) * options.brakeTorque;
    w->steerAngle = front ? std::clamp(steer, -1.0f, 1.0f) * options.maxSteerAngle : 0;
    float grip = 1;
    WheelHit hit;
    if (w->GetGroundHit(hit) && hit.collider)
      if (PhysicMaterial* m = hit.collider->sharedMaterial.get()) grip = m->dynamicFriction;
    WheelFrictionCurve f = w->forwardFriction(), s = w->sidewaysFriction();
    if (f.stiffness != grip || s.stiffness != grip) {
      f.stiffness = s.stiffness = grip;
      w->SetForwardFriction(f);
      w->SetSidewaysFriction(s);
    }
  }
}

void TestCarSpeedLog::Update() {
  timer_ += Time::deltaTime();
  if (timer_ < 1) return;
  // Keeps the remainder instead of resetting to zero, so the log doesn't fall behind by part of a
  // frame each time.
  timer_ -= 1;
  if (TestCarDriver* d = driver.get()) Log::Infof("speed {:.1f} km/h", std::fabs(d->SpeedKmh()));
}

TestCarDriver& BuildPhysicsTestCar(const Vec3& position, const Quat& rotation, const TestCarOptions& o) {
  GameObject& car = GameObject::Create("PhysicsTestCar");
  car.transform().SetPositionAndRotation(position, rotation);
  car.AddComponentWith<BoxCollider>([&](BoxCollider& b) { b.size = o.bodySize; });
  Rigidbody& rb = car.AddComponentWith<Rigidbody>([&](Rigidbody& r) {
    r.SetMass(o.mass);
    r.SetAngularDrag(0.1f);
    r.SetCenterOfMass(Vec3(0, -0.25f, 0));
  });
  const char* names[4] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
  TestCarDriver& driver = car.AddComponentWith<TestCarDriver>([&](TestCarDriver& d) { d.options = o; });
  driver.body = &rb;
  for (int i = 0; i < 4; ++i) {
    GameObject& wo = GameObject::Create(names[i]);
    wo.transform().SetParent(&car.transform(), false);
    // Even indices are left and the first two are front: index 2 lands at x = -0.8, z = -1.35 with
    // the default options.
    float x = (i % 2 == 0 ? -0.5f : 0.5f) * o.track;
    float z = (i < 2 ? 0.5f : -0.5f) * o.wheelbase;
    wo.transform().SetLocalPosition(Vec3(x, -0.1f, z));
    WheelCollider& w = wo.AddComponentWith<WheelCollider>([&](WheelCollider& wc) {
      wc.radius = o.wheelRadius;
      wc.mass = o.mass / 25;
      wc.suspensionDistance = 0.2f;
      wc.forceAppPointDistance = 0.1f;
      wc.SetSuspensionSpring(JointSpring{50000, 3500, 0.5f});
      wc.SetForwardFriction(WheelFrictionCurve{0.4f, 1.0f, 0.8f, 0.5f, 1.0f});
      wc.SetSidewaysFriction(WheelFrictionCurve{0.35f, 1.0f, 0.5f, 0.75f, 1.0f});
    });
    driver.wheels[i] = &w;
  }
  driver.wheels[0]->ConfigureVehicleSubsteps(5, 7, 5);
  return driver;
}

GameObject& BuildTestGround(float size, PhysicMaterial* material) {
  GameObject& g = GameObject::Create("Ground");
  g.transform().SetPosition(Vec3(0, -0.5f, 0));
  g.AddComponentWith<BoxCollider>([&](BoxCollider& b) {
    b.size = Vec3(size, 1, size);
    b.sharedMaterial = material;
  });
  return g;
}

void RegisterPhysicsTestScene() {
  SceneManager::Register("PhysicsTest", -1, [] {
    BuildTestGround(1000);
    TestCarDriver& d = BuildPhysicsTestCar(Vec3(0, 0.6f, 0));
    d.cruiseKmh = 50;
    // Gives 0.15 * 30 = 4.5 degrees at the front wheels, a circle of roughly 34 m radius that
    // stays well on the ground.
    d.steer = 0.15f;
    GameObject& log = GameObject::Create("SpeedLog");
    log.AddComponent<TestCarSpeedLog>().driver = &d;
  });
}

}  // namespace content
