#pragma once
// The bike camera: follows the bike in a chase view that a swipe can swing (returning to rest
// after `returnDelay`), or sits in one of the bike's fixed views; pulls in where the line of
// sight to the bike is blocked; widens the field of view with speed; drives the bike HUD
// (speed, gear letter and colour, tachometer needle, boost bar); relays the on-screen controls
// into the bike and offers the view, light-bar and righting buttons. Keys: "g" rights the bike,
// "r" reloads the scene, "e" switches the light bar, "c" changes the view.
//
// 0.1 s after it starts ("Delay") it takes the bike's driving model, body, fixed views and
// rider; the driving model and body are taken again every frame. Without a target it does
// nothing.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class Rigidbody;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace eng

class BikeControl;

struct BikeUIClass {
  eng::Ref<eng::ui::Image> tachometerNeedle;
  eng::Ref<eng::ui::Image> barShiftGUI;
  eng::Ref<eng::ui::Text> speedText;
  eng::Ref<eng::ui::Text> GearText;
};

class BikeCamera : public eng::Component {
  ENG_COMPONENT(BikeCamera)
  BikeCamera() = default;
  BikeCamera(const BikeCamera&) = default;

  static constexpr float kRestForce = 500000;
  static constexpr float kRestInterval = 2;

  eng::Ref<eng::Transform> target;
  eng::Ref<eng::Transform> BikerMan;
  float smooth = 0.3f;
  float distance = 5;
  float height = 1;
  float Angle = 20;
  std::vector<eng::Ref<eng::Transform>> cameraSwitchView;
  BikeUIClass BikeUI;
  eng::LayerMask lineOfSightMask = eng::LayerMask::Nothing();
  float yVelocity = 0;
  float xVelocity = 0;
  int Switch = 0;
  int gearst = 0;
  float thisAngle = -150;
  float restTime = 0;
  eng::Ref<eng::Rigidbody> myRigidbody;
  eng::Ref<BikeControl> bikeScript;
  eng::Rect swipeZone;  // an empty rectangle accepts swipes anywhere
  float swipeSensitivity = 2;
  float minPitch = -20;
  float maxPitch = 60;
  float returnSpeed = 2;
  float returnDelay = 1;
  float cameraYaw = 0;
  float cameraPitch = 20;
  eng::Vec2 lastTouchPos{0};
  bool isDragging = false;
  float lastDragTime = 0;
  int PLValue = 0;

  // On-screen controls (the bike control canvas calls them on pointer down and up).
  void BikeAccelForward(float amount);
  void BikeAccelBack(float amount);
  void BikeSteer(float amount);
  void BikeHandBrake(bool held);
  void BikeShift(bool held);

  void CameraSwitch();       // next view: chase, fixed 1..n, chase
  void PoliceLightSwitch();  // toggles the target's light bar
  void RestBike();           // rights the bike, at most once every 2 s
  void ShowBikeUI();         // the HUD from the bike's state
  void Delay();

  void Start() override;
  void Update() override;
  void LateUpdate() override;

 private:
  BikeControl* Bike() const;
  void Swipe(float dt);
  void Place(float dt);
};
