#pragma once
// A camera rig and a simple drivable body for the vehicle camera's tests: the body floats
// (no gravity, no drag) so a velocity set on it holds, and renders a 2 x 1.2 x 5 m shell
// whose largest half-extent is 2.5 m.
#include "content/vehicle/vehicle_content.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "tests/support/engine_test.h"
#include "vehicle/camera/motrel_camera.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"

namespace vcam {

inline eng::GameObject& Box(const char* name, eng::Transform* parent, const eng::Vec3& localPosition,
                            const eng::Vec3& size) {
  eng::GameObject& go = eng::CreatePrimitive(eng::PrimitiveType::Cube, name);
  if (parent) go.transform().SetParent(parent, false);
  go.transform().SetLocalPosition(localPosition);
  go.transform().SetLocalScale(size);
  return go;
}

struct Vehicle {
  Motrel_CarController* cc = nullptr;
  eng::Rigidbody* rb = nullptr;
  eng::Transform& t() const { return cc->transform(); }
};

inline Vehicle MakeVehicle(const eng::Vec3& position = {0, 0, 0}, float yaw = 0, bool rendered = true) {
  Vehicle v;
  eng::BuildBatch batch;
  eng::GameObject& root = eng::GameObject::Create("Car");
  root.transform().SetPositionAndRotation(position, eng::FromEuler(0, yaw, 0));
  v.rb = &root.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& rb) {
    rb.SetMass(1200);
    rb.SetUseGravity(false);
    rb.SetDrag(0);
    rb.SetAngularDrag(0);
  });
  root.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) {
    c.size = {2.0f, 1.2f, 5.0f};
    c.center = {0, 0.6f, 0};
  });
  v.cc = &root.AddComponent<Motrel_CarController>();
  if (rendered) Box("Body", &root.transform(), {0, 0.6f, 0}, {2.0f, 1.2f, 5.0f});
  return v;
}

class CameraTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The settings asset (layer names, time step) and the vehicle layers.
    content::RegisterVehicleContent();
    manager = Motrel_SceneManager::Instance();
  }

  // Rig → (Pivot made by the rig) → camera. The rig is enabled with the scene manager in
  // place, so it becomes the active player camera. Free fall is off: the test bodies have
  // no wheels, so they never read as grounded.
  Motrel_Camera& MakeRig() {
    eng::GameObject& go = eng::GameObject::Create("Rig");
    eng::GameObject& cam = eng::GameObject::Create("MainCamera");
    cam.transform().SetParent(&go.transform(), false);
    cam.SetTag("MainCamera");
    camera = &cam.AddComponent<eng::Camera>();
    rig = &go.AddComponentWith<Motrel_Camera>([](Motrel_Camera& c) { c.TPSFreeFall = false; });
    return *rig;
  }

  void Drive(const Vehicle& v, float metresPerSecond) { v.rb->SetVelocity(v.t().forward() * metresPerSecond); }

  // Frames of 1/50 s: one physics step each.
  void Run(double seconds) { Seconds(seconds, 0.02f); }

  // The rig's pose in the vehicle's frame.
  eng::Vec3 RigLocal(const Vehicle& v) const { return v.t().InverseTransformPoint(rig->transform().position()); }
  float RigForwardDot(const Vehicle& v) const { return glm::dot(rig->transform().forward(), v.t().forward()); }

  Motrel_SceneManager* manager = nullptr;
  Motrel_Camera* rig = nullptr;
  eng::Camera* camera = nullptr;
};

}  // namespace vcam
