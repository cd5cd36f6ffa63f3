/*
 * Adds engine, clutch, gearbox, differential, axle parts and wheel models to a car template.
 * Torque passes from part to part through their output events, and the differential drives the
 * rear axle alone. The physics wheels must already be on the template, because each model's
 * resting place is worked out from its wheel's suspension.
 */
#include "content/vehicle/police_car_drivetrain.h"

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "vehicle/core/parts/motrel_axle.h"
#include "vehicle/core/parts/motrel_clutch.h"
#include "vehicle/core/parts/motrel_differential.h"
#include "vehicle/core/parts/motrel_engine.h"
#include "vehicle/core/parts/motrel_gearbox.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

namespace content {
namespace {

// Used here for the model mesh alone; the physics wheels keep the radius they have on the
// template, so a change must be made in both places.
constexpr float kWheelRadius = 0.36f;
constexpr float kTyreWidth = 0.235f;

// Parts become direct children of the car and take over its layer as it is now.
eng::GameObject& Part(eng::GameObject& root, const char* name) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&root.transform(), false);
  go.SetLayer(root.layer());
  return go;
}

// A tyre-sized box, enough for bounds and a detached wheel's hull.
eng::Mesh& WheelMesh() {
  // One mesh serves the four wheel models. Its eight shared corners lie at 0.1175 along x and 0.36
  // along y and z, on either side of the centre.
  eng::Mesh& m = eng::Engine::Get().NewAsset<eng::Mesh>("PoliceCar_Wheel");
  const float r = kWheelRadius, w = kTyreWidth * 0.5f;
  m.SetVertices({{-w, -r, -r}, {w, -r, -r}, {w, r, -r}, {-w, r, -r}, {-w, -r, r}, {w, -r, r}, {w, r, r}, {-w, r, r}});
  // Twelve triangles, two for each of the six faces.
  m.SetTriangles({0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5});
  m.RecalculateBounds();
  return m;
}

// The position is a world position and is set after parenting, so the parent's own offset does not
// shift it.
eng::Transform& WheelModel(eng::GameObject& models, eng::Mesh& mesh, const char* name, const eng::Vec3& position) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&models.transform(), false);
  go.transform().SetPosition(position);
  go.AddComponent<eng::MeshFilter>().SetSharedMesh(&mesh);
  go.AddComponent<eng::MeshRenderer>();
  return go.transform();
}

}  // namespace

// Both axles are looked up before anything is added, so a template that lacks one is left
// unchanged.
void AddPoliceCarDrivetrain(eng::GameObject& root) {
  eng::Transform* axlesT = root.transform().Find("Axles");
  eng::Transform* frontT = axlesT ? axlesT->Find("Axle_Front") : nullptr;
  eng::Transform* rearT = axlesT ? axlesT->Find("Axle_Rear") : nullptr;
  if (!frontT || !rearT) {
    eng::Log::Error("[PoliceCar] the template has no front and rear axle objects; drivetrain not added");
    return;
  }

  Motrel_Engine& engine = Part(root, "Engine").AddComponentWith<Motrel_Engine>([](Motrel_Engine& e) {
    e.minEngineRPM = 800;
    e.maxEngineRPM = 6500;
    e.maxTorqueAtRPM = 4200;
    e.maximumTorqueAsNM = 300;
    // Each key is rpm, share of torque and two flat tangents. The outer keys match the minimum and
    // maximum rpm and the 1.0 key matches maxTorqueAtRPM, so change them together.
    e.NMCurve = eng::AnimationCurve{{800, 0.62f, 0, 0}, {2500, 0.86f, 0, 0}, {4200, 1.0f, 0, 0}, {6500, 0.8f, 0, 0}};
    e.engineInertia = 0.15f;
  });
  Motrel_Clutch& clutch = Part(root, "Clutch").AddComponentWith<Motrel_Clutch>([](Motrel_Clutch& c) {
    c.engageRPM = 1100;
  });
  Motrel_Gearbox& gearbox = Part(root, "Gearbox").AddComponentWith<Motrel_Gearbox>([](Motrel_Gearbox& g) {
    g.InitGears(5);
    // The wide gap keeps the gearbox from hunting. With the clutch closed, an upshift at 5600
    // lands below 2600 only if the ratio falls by more than 5600 / 2600, about 2.15 times.
    g.shiftUpRPM = 5600;
    g.shiftDownRPM = 2600;
    g.shiftingTime = 0.25f;
  });
  Motrel_Differential& differential =
      Part(root, "Differential").AddComponentWith<Motrel_Differential>([](Motrel_Differential& d) {
        d.differentialType = Motrel_Differential::DifferentialType::Limited;
        d.limitedSlipRatio = 80;
        d.finalDriveRatio = 3.9f;
      });
  // The events form a chain from engine to differential; a missing link would cut off the parts
  // after it.
  engine.outputEvent.AddPersistentListener(clutch);
  clutch.outputEvent.AddPersistentListener(gearbox);
  gearbox.outputEvent.AddPersistentListener(differential);

  eng::GameObject& models = Part(root, "Models");
  eng::Mesh& mesh = WheelMesh();

  // Shared values are set first and configure runs last, so an axle can override them.
  auto axle = [&](eng::Transform& t, const char* modelPrefix, auto configure) -> Motrel_Axle& {
    eng::Transform* lt = t.Find("WheelCollider_L");
    eng::Transform* rt = t.Find("WheelCollider_R");
    auto wheel = [&](eng::Transform* w, const char* side) -> Motrel_WheelCollider* {
      // A missing wheel leaves that side of the axle null, and the other side is still built.
      if (!w) return nullptr;
      eng::WheelCollider* physics = w->gameObject().GetComponent<eng::WheelCollider>();
      // Distance from the wheel's mount down to its rest position. A suspension distance of 0.2
      // with target 0.5 gives 0.2 * (1 - 0.5) = 0.1; target 0 gives the full 0.2. The drop is
      // taken along world y, so the template must stand upright.
      float drop = physics ? physics->suspensionDistance * (1 - physics->suspensionSpring().targetPosition) : 0;
      eng::Transform& model = WheelModel(models, mesh, (std::string(modelPrefix) + side).c_str(),
                                         w->position() - eng::Vec3(0, drop, 0));
      return &w->gameObject().AddComponentWith<Motrel_WheelCollider>([&](Motrel_WheelCollider& wc) {
        wc.wheelModel = &model;
        wc.width = kTyreWidth;
        wc.wheelbase = 2.7f;
        wc.trackWidth = 1.6f;
      });
    };
    Motrel_WheelCollider* l = wheel(lt, "L");
    Motrel_WheelCollider* r = wheel(rt, "R");
    return t.gameObject().AddComponentWith<Motrel_Axle>([&](Motrel_Axle& a) {
      a.leftWheelCollider = l;
      a.rightWheelCollider = r;
      // Taken from the wheel part, so axle and wheel refer to the same model.
      if (l) a.leftWheelModel = l->wheelModel.get();
      if (r) a.rightWheelModel = r->wheelModel.get();
      a.maxBrakeTorque = 3000;
      a.maxSteerAngle = 40;
      a.antirollForce = 1000;
      configure(a);
    });
  };
  axle(*frontT, "Wheel_F", [](Motrel_Axle& a) {
    a.isSteer = true;
    a.isBrake = true;
  });
  Motrel_Axle& rear = axle(*rearT, "Wheel_R", [](Motrel_Axle& a) {
    a.isPower = true;
    a.isBrake = true;
    a.isHandbrake = true;
    a.brakeMultiplier = 0.65f;
  });
  // Joins the end of the event chain to the axle, which exists only from here on.
  differential.connectedAxle = &rear;
}

}  // namespace content
