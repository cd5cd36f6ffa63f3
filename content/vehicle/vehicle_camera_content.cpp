#include "content/vehicle/vehicle_camera_content.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/routine.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "vehicle/camera/motrel_camera.h"
#include "vehicle/camera/motrel_camera_mounts.h"
#include "vehicle/camera/motrel_exterior_cameras.h"
#include "vehicle/camera/motrel_ui_drag.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"

namespace content {
namespace {

eng::GameObject& Child(eng::GameObject& parent, const char* name, const eng::Vec3& localPosition) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&parent.transform(), false);
  go.transform().SetLocalPosition(localPosition);
  go.SetLayer(parent.layer());
  return go;
}

// Logs where the camera sits relative to the player's vehicle once it has settled.
class VehicleCameraReporter : public eng::Component {
  ENG_COMPONENT(VehicleCameraReporter)
  void Start() override { StartRoutine(Report()); }

 private:
  eng::Routine Report() {
    co_await eng::Wait(3.0f);
    Motrel_SceneManager* manager = Motrel_SceneManager::Instance();
    Motrel_Camera* rig = manager ? manager->activePlayerCamera.get() : nullptr;
    Motrel_CarController* car = rig ? rig->cameraTarget->playerVehicle.get() : nullptr;
    if (!car) {
      // Normal on foot: the camera waits until the player takes a vehicle.
      eng::Log::Info("[VehicleCamera] no vehicle to follow yet");
      co_return;
    }
    const eng::Vec3 local = car->transform().InverseTransformPoint(rig->transform().position());
    eng::Log::Infof("[VehicleCamera] in mode {} at {:.2f} m behind and {:.2f} m above '{}' "
                    "(distance {:.2f}, height {:.2f})",
                    static_cast<int>(rig->cameraMode), -local.z, local.y, car->gameObject().name(), rig->TPSDistance,
                    rig->TPSHeight);
  }
};

}  // namespace

eng::GameObject& BuildVehicleCameraTemplate() {
  eng::GameObject& rig = eng::GameObject::CreateTemplate(kVehicleCameraTemplate);
  eng::GameObject& pivot = Child(rig, "Pivot", {0, 0, 0});
  eng::GameObject& camera = Child(pivot, "MainCamera", {0, 0, 0});
  camera.SetTag("MainCamera");
  camera.AddComponentWith<eng::Camera>([](eng::Camera& c) {
    c.SetFieldOfView(60);
    c.SetNearClipPlane(0.1f);
    c.SetFarClipPlane(2000);
  });
  rig.AddComponentWith<Motrel_Camera>([&pivot](Motrel_Camera& cam) {
    cam.pivot = &pivot;
    // A police car framed from a little further back than the auto-focus would pick for the
    // bare body; the gameplay scene sets its own distance and height at start.
    cam.TPSDistance = 6.5f;
    cam.TPSHeight = 1.5f;
    cam.TPSMinimumFOV = 50;
    cam.TPSMaximumFOV = 65;
    cam.hoodCameraFOV = 65;
    cam.wheelCameraFOV = 60;
  });
  return rig;
}

void AddPoliceCarCameraMounts(eng::GameObject& root) {
  // Body shell over the collider's box, slightly taller for the roof and light bar.
  eng::GameObject& body = eng::CreatePrimitive(eng::PrimitiveType::Cube, "Body");
  body.transform().SetParent(&root.transform(), false);
  body.transform().SetLocalPosition({0, 0.8f, 0});
  body.transform().SetLocalScale({1.8f, 1.1f, 4.6f});
  body.SetLayer(root.layer());

  eng::Transform* addonsT = root.transform().Find("Other Addons");
  if (!addonsT) {
    eng::Log::Error("[PoliceCar] the template has no \"Other Addons\" hub; camera mounts not added");
    return;
  }
  eng::GameObject& exterior = Child(addonsT->gameObject(), "Exterior Cameras", {0, 0, 0});
  exterior.AddComponent<Motrel_ExteriorCameras>();
  // Hood view: over the bonnet at the windscreen's foot; wheel view: low by the front right
  // wheel, looking ahead.
  Child(exterior, "HoodCamera", {0, 1.2f, 0.75f}).AddComponent<Motrel_HoodCamera>();
  Child(exterior, "WheelCamera", {1.05f, 0.45f, 0.6f}).AddComponent<Motrel_WheelCamera>();
}

void AddVehicleCameraToScene() {
  eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(kVehicleCameraTemplate);
  if (!tpl) {
    eng::Log::Error("[VehicleTest] the vehicle camera template is missing");
    return;
  }
  eng::Instantiate(*tpl, eng::Vec3{0, 2, -7}, eng::QuatIdentity()).SetName(kVehicleCameraTemplate);

  eng::ui::EventSystem::FindOrCreate();
  // Below every other canvas, so buttons above it keep their presses.
  eng::GameObject& canvas = eng::ui::CreateCanvas("Motrel_OrbitCanvas", eng::ui::RenderMode::ScreenSpaceOverlay, -100);
  eng::GameObject& panel = eng::ui::CreateRect("OrbitDragPanel", canvas.transform());
  if (auto* rect = panel.GetComponent<eng::ui::RectTransform>()) {
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
  }
  panel.AddComponentWith<eng::ui::Image>([](eng::ui::Image& image) { image.color = eng::Color(1, 1, 1, 0); });
  panel.AddComponent<Motrel_UI_Drag>();

  eng::GameObject::Create("VehicleCameraReporter").AddComponent<VehicleCameraReporter>();
}

void RegisterVehicleCameraContent() {
  eng::Resources::RegisterTemplate(kVehicleCameraTemplate,
                                   []() -> eng::GameObject& { return BuildVehicleCameraTemplate(); });
}

}  // namespace content
