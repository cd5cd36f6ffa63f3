/*
 * Caches what an action's allow marks permit and looks up in the class registry whether the action
 * is immediate.
 */
#include "ai_graph/behaviour.h"

#include "ai_graph/class_registry.h"

namespace Ostrim::AI {

void BaseAction::ReadAllowMarks(const std::vector<AllowEntry>& marks) {
  if (_marksRead) return;
  _marksRead = true;
  // The first entry with either mark decides, even if a later one differs; with no entry the
  // extension is refused.
  auto first = [&](AllowMark a, AllowMark b) {
    for (const AllowEntry& e : marks)
      if (e.Mark == a || e.Mark == b) return e.Allow;
    return false;
  };
  _allowMoveExtension = first(AllowMark::Move, AllowMark::Move);
  _allowAimExtension = first(AllowMark::AimAndFire, AllowMark::Aim);
  _allowFireExtension = first(AllowMark::AimAndFire, AllowMark::Fire);
  _allowCrouchExtension = first(AllowMark::Crouch, AllowMark::Crouch);
}

bool BaseAction::IsImmediate() const {
  const ClassInfo* info = ClassRegistry::Of(*this);
  return info && info->Immediate;
}

}  // namespace Ostrim::AI
