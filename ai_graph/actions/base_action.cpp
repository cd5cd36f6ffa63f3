#include "ai_graph/behaviour.h"

#include "ai_graph/class_registry.h"

namespace Ostrim::AI {

bool AllowMarked(const std::vector<AllowEntry>& marks, AllowMark kind) {
  const bool both = kind == AllowMark::Aim || kind == AllowMark::Fire;
  for (const AllowEntry& e : marks)
    if (e.Mark == kind || (both && e.Mark == AllowMark::AimAndFire)) return e.Allow;
  return false;
}

void BaseAction::ReadAllowMarks(const std::vector<AllowEntry>& marks) {
  if (_marksRead) return;
  _marksRead = true;
  _allowMoveExtension = AllowMarked(marks, AllowMark::Move);
  _allowAimExtension = AllowMarked(marks, AllowMark::Aim);
  _allowFireExtension = AllowMarked(marks, AllowMark::Fire);
  _allowCrouchExtension = AllowMarked(marks, AllowMark::Crouch);
}

bool BaseAction::IsImmediate() const {
  const ClassInfo* info = ClassRegistry::Of(*this);
  return info && info->Immediate;
}

}  // namespace Ostrim::AI
