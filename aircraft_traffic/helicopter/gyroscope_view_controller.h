#pragma once
// The cockpit's attitude indicator: a pitch ladder that climbs 1.5 units per degree of nose
// down, a horizon turned against the roll, and both angles as whole degrees ("12*").
#include "engine/core/component.h"
#include "engine/ui/widgets.h"

namespace Rotavel {

class GyroscopeViewController : public eng::Component {
  ENG_COMPONENT(GyroscopeViewController)
 public:
  GyroscopeViewController() = default;
  GyroscopeViewController(const GyroscopeViewController&) = default;

  eng::Ref<eng::Transform> TargetPlayer;  // the helicopter
  eng::Ref<eng::ui::Text> VerticalAngle;
  eng::Ref<eng::ui::Text> HorisontalAngle;
  eng::Ref<eng::Transform> Vertical;    // the pitch ladder
  eng::Ref<eng::Transform> Horisontal;  // the horizon

  void SetPlayer(eng::Transform* player) { TargetPlayer = player; }
  void DeletePlayer() { TargetPlayer = nullptr; }

  // Degrees of nose down (negative up) and of roll, as the indicator reads them.
  static float Pitch(const eng::Transform& t);
  static float Roll(const eng::Transform& t);
  // "{0}*" of the angle cut toward zero.
  static std::string Format(float degrees);

  void Update() override;
};

}  // namespace Rotavel
