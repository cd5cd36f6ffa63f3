#pragma once
// Small per-vehicle helpers of the driven car and bike:
// - SetMotrelCam: the car view's camera distance and height for this car, set when it starts.
// - MotrelBrakeLightsCustom: the body texture with lit brake lights while braking.
// - NosCustom: lets go of the NOS button the first time the NOS bar runs dry.
// - ActivePlayer: the rider model of the chosen character on the motorbike, and the bike
//   camera pointed at this bike.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Animator;
class Avatar;
class Material;
class Sprite;
namespace ui {
class Image;
}
}  // namespace eng
class BikeCamera;
class BikeControl;
class GameManager;
class Motrel_CarController;
class Motrel_UIController;

class SetMotrelCam : public eng::Component {
  ENG_COMPONENT(SetMotrelCam)

  float TPSDistance = 6.8f;
  float TPSHeight = 1.5f;

  void Start() override;
};

class MotrelBrakeLightsCustom : public eng::Component {
  ENG_COMPONENT(MotrelBrakeLightsCustom)

  eng::Ref<eng::Material> BodyMaterial;
  eng::Ref<eng::Sprite> LightON;
  eng::Ref<eng::Sprite> LightOFF;

  void Start() override;
  void Update() override;

 private:
  eng::Ref<Motrel_CarController> carController;
};

class NosCustom : public eng::Component {
  ENG_COMPONENT(NosCustom)

  static constexpr float kEmptyFill = 0.04f;

  eng::Ref<Motrel_UIController> NosBtn;
  eng::Ref<eng::ui::Image> NosBar;
  bool once = false;

  void Update() override;
};

// One selectable character's rider model on the motorbike.
struct Players {
  eng::Ref<eng::GameObject> BikerMan;
  eng::Ref<eng::Avatar> BikerAvatar;
};

class ActivePlayer : public eng::Component {
  ENG_COMPONENT(ActivePlayer)

  static constexpr float kSetupDelay = 0.01f;

  eng::Ref<eng::Animator> animator;
  std::vector<Players> Bikers;  // by character index

  void Awake() override;
  void Start() override;
  // Shows the chosen character's rider and points the bike camera at this bike.
  void SetCameratarget();

 private:
  eng::Ref<GameManager> gameManager;
  eng::Ref<BikeCamera> bikeCamera;
  eng::Ref<BikeControl> bikeControl;
};
