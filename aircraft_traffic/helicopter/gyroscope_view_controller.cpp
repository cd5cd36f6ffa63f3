/*
 * Reads the target's attitude every frame and shows it on the ladder, the horizon and two texts.
 * Both angles are measured against world up, so heading has no effect on them. Without a target
 * the display keeps its last state.
 */
#include "aircraft_traffic/helicopter/gyroscope_view_controller.h"

#include <cmath>
#include <string>

#include "engine/core/ops.h"

namespace Rotavel {

ENG_OP(GyroscopeViewController, SetPlayer);
ENG_OP(GyroscopeViewController, DeletePlayer);

namespace {
constexpr float kLadderPerDegree = 1.5f;

// Angle from world up, less 90: 0 for a level axis; a degenerate axis counts as 0 degrees.
float FromLevel(const eng::Vec3& axis) {
  const float angle = eng::SqrMagnitude(axis) < 1e-12f ? 0 : eng::Angle(eng::vec3::up, axis);
  return angle - 90;
}
}  // namespace

// A nose 10 degrees below level is 100 degrees from up and reads 10; 10 degrees above level reads
// -10.
float GyroscopeViewController::Pitch(const eng::Transform& t) { return FromLevel(t.forward()); }
float GyroscopeViewController::Roll(const eng::Transform& t) { return FromLevel(t.right()); }

std::string GyroscopeViewController::Format(float degrees) {
  // 12.9 becomes "12*" and -12.9 becomes "-12*".
  return std::to_string(static_cast<int>(std::trunc(degrees))) + "*";
}

void GyroscopeViewController::Update() {
  if (!TargetPlayer) return;
  const float pitch = Pitch(*TargetPlayer);
  if (Vertical) {
    // Only the height follows the pitch, 10 degrees giving 15 units; x and z come from the horizon
    // to keep the two aligned.
    const eng::Vec3 h = Horisontal ? Horisontal->localPosition() : Vertical->localPosition();
    Vertical->SetLocalPosition({h.x, pitch * kLadderPerDegree, h.z});
  }
  if (VerticalAngle) VerticalAngle->SetText(Format(pitch));
  const float roll = Roll(*TargetPlayer);
  if (Horisontal) Horisontal->SetLocalRotation(eng::AngleAxis(-roll, eng::vec3::forward));
  if (HorisontalAngle) HorisontalAngle->SetText(Format(roll));
}

}  // namespace Rotavel
