/*
 * Applies the scene's helicopter settings once at start and then serves them to the other
 * components, which read its public fields through Instance.
 */
#include "aircraft_traffic/helicopter/helicopter_system_manager.h"

#include "aircraft_traffic/helicopter/game_canvas.h"
#include "engine/input/legacy.h"

namespace Rotavel {

eng::Transform* HelicopterSystemManager::GetCamera() const {
  const eng::Ref<eng::GameObject>& cam = cameraType == CameraType::Outdoor_TPS ? cameraTPS : cameraFPS;
  return cam ? &cam->transform() : nullptr;
}

void HelicopterSystemManager::Awake() { *instance_ = this; }

void HelicopterSystemManager::Start() {
  // The canvas must have registered itself in its Awake by now; otherwise the cameras are still
  // set, but the HUD is not.
  GameCanvas* canvas = GameCanvas::Instance();
  if (controllerType == ControllerType::Mobile) {
    if (canvas) canvas->Configure_For_Mobile();
  } else {
    if (canvas) canvas->Configure_For_PCConsole();
    eng::input::Cursor::SetVisible(false);
    eng::input::Cursor::SetLockState(eng::input::CursorLockMode::Locked);
  }
  const bool chase = cameraType == CameraType::Outdoor_TPS;
  // Leaves one camera active and the other off, the state GameCanvas later reads to choose the
  // switch direction.
  if (cameraFPS) cameraFPS->SetActive(!chase);
  if (cameraTPS) cameraTPS->SetActive(chase);
  if (canvas) canvas->PlaceCockpit(chase);
}

}  // namespace Rotavel
