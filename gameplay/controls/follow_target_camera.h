#pragma once
// The follow camera, declared as far as other packages reach it so far: the transform it
// chases (with none it does nothing). The touch controls complete this class.
#include "engine/core/component.h"

class FollowTargetCamera : public eng::Component {
 public:
  FollowTargetCamera() = default;
  FollowTargetCamera(const FollowTargetCamera&) = default;

  eng::Ref<eng::Transform> Target;
};
