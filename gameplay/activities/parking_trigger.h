#pragma once
// A scored parking spot. A driven car that enters and stands (at most maxParkingSpeed) for
// requiredTime is frozen and scored on distance to the spot's centre, alignment with the
// spot and speed; the score gives 0 to 3 stars, a total of parkingReward + stars ×
// parkingScore, and 1.5 s later the controller's completion panel (time scale 0.01) while
// the spot hides until 10 s after the panel closes.
//
// The spot holds the incoming-call countdown from a car's entry: one hold per spot, let go
// at a counted exit or when the spot hides at completion (no exit can come after that).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Rigidbody;
}
namespace eng::ui {
class Image;
class Text;
}
class Motrel_CarController;

class ParkingTrigger : public eng::Component {
  ENG_COMPONENT(ParkingTrigger)

  static constexpr float kFinishDelay = 1.5f;

  ParkingTrigger() = default;
  ParkingTrigger(const ParkingTrigger&) = default;

  bool enableDebugLogs = true;
  eng::Ref<eng::GameObject> winFx;
  eng::Ref<eng::GameObject> parkingPointRoot;  // the whole spot
  eng::Ref<eng::ui::Image> fillParking;
  std::vector<eng::Ref<eng::ui::Image>> starImages;
  int parkingScore = 25;   // bonus per star
  int parkingReward = 25;  // base reward
  eng::Ref<eng::ui::Text> parkingScoreText;
  eng::Ref<eng::ui::Text> parkingRewardText;
  eng::Ref<eng::ui::Text> totalRewardText;
  float requiredTime = 2;        // s
  float maxParkingSpeed = 2.5f;  // km/h
  float perfectDistance = 0.5f;  // m
  float maxDistance = 2.5f;
  float perfectAngle = 5;  // degrees
  float maxAngle = 30;
  float timer = 0;
  bool isInside = false;
  bool isCompleted = false;
  eng::Ref<Motrel_CarController> carController;
  eng::Ref<eng::Rigidbody> carRb;

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  void Update() override;

  void CompleteParking();
  int CalculateStars();
  float CalculateDistanceScore();
  float CalculateAngleScore();
  float CalculateSpeedScore();
  void ShowStars(int count);
  void ResetStars();
  void ResetParking();
  void FinishParking();

  // 3 stars from a final score of 90, 2 from 70, 1 from 50.
  static int StarsFor(float finalScore);
  // 100 at perfect, 0 at worst and beyond, linear between; 0 when the two are equal.
  static float Score(float value, float worst, float perfect);

 private:
  void HoldCalls();
  void ReleaseCalls();
  void Info(const std::string& line) const;
  bool holdsCalls_ = false;
};
