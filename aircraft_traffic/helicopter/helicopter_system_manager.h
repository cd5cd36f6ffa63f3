#pragma once
// The helicopter scene's settings: control scheme, camera and flight model. At its first
// frame it configures the HUD for the scheme (the keyboard scheme hides and locks the cursor)
// and switches on the chosen camera.
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Rotavel {

enum class ControllerType { KeyboardMouse = 0, Mobile = 1 };
enum class CameraType { Interior_FPS = 0, Outdoor_TPS = 1 };
// Arcade eases the height toward a target set by the engine; Simulator lifts by force.
enum class HelicopterGameType { Arcade = 0, Simulator = 1 };

class HelicopterSystemManager : public eng::Component {
  ENG_COMPONENT(HelicopterSystemManager)
 public:
  HelicopterSystemManager() = default;
  HelicopterSystemManager(const HelicopterSystemManager&) = default;

  // The last one created.
  static HelicopterSystemManager* Instance() { return instance_->get(); }

  ControllerType controllerType = ControllerType::KeyboardMouse;
  CameraType cameraType = CameraType::Interior_FPS;
  HelicopterGameType gameType = HelicopterGameType::Arcade;
  bool ShowCockpit = true;
  bool ShowRadar = true;
  bool MissilesAutoAim = false;
  eng::Ref<eng::GameObject> cameraFPS;  // the cockpit camera
  eng::Ref<eng::GameObject> cameraTPS;  // the chase camera

  // The camera chosen in the scene data (a later camera switch does not change it);
  // nullptr when that camera is missing.
  eng::Transform* GetCamera() const;

  void Awake() override;
  void Start() override;

 private:
  static eng::Static<eng::Ref<HelicopterSystemManager>> instance_;  // resets with the engine
};

inline eng::Static<eng::Ref<HelicopterSystemManager>> HelicopterSystemManager::instance_;

}  // namespace Rotavel
