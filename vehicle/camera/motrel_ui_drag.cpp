/*
 * Forwards pointer drags from screen panels to a camera. The vehicle panel looks up the scene's
 * active camera at each event and holds no reference of its own, while the garage panel keeps the
 * showroom camera it was given or found. Without a camera a drag has no effect.
 */
#include "vehicle/camera/motrel_ui_drag.h"

#include "vehicle/camera/motrel_camera.h"
#include "vehicle/camera/motrel_showroom_camera.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"

namespace {
Motrel_Camera* ActiveCamera(Motrel_SceneManager* manager) {
  return manager ? manager->activePlayerCamera.get() : nullptr;
}
}  // namespace

void Motrel_UI_Drag::OnDrag(eng::ui::PointerEventData& data) {
  Motrel_Camera* camera = ActiveCamera(MotrelSceneManager());
  if (!camera) return;
  camera->OnDrag(data);
  camera->orbitHolding = true;
}

void Motrel_UI_Drag::OnEndDrag(eng::ui::PointerEventData&) {
  if (Motrel_Camera* camera = ActiveCamera(MotrelSceneManager())) camera->orbitHolding = false;
}

void Motrel_UI_MobileDrag::Awake() {
  // A camera assigned beforehand is kept; the search runs only when there is none.
  if (!showroomCamera) showroomCamera = eng::FindObjectOfType<Motrel_ShowroomCamera>(true);
}

void Motrel_UI_MobileDrag::OnDrag(eng::ui::PointerEventData& data) {
  if (showroomCamera) showroomCamera->OnDrag(data);
}
