#pragma once
// Placements of the third-person camera for each situation of the character it follows.
#include "engine/core/math.h"

namespace Ostrim {

enum class Pivot { constant = 0, rightShoulder = 1, leftShoulder = 2 };

struct CameraState {
  // Camera position relative to the pivot, turned by the camera's yaw and pitch.
  eng::Vec3 Offset{0};
  eng::Vec3 Orientation{0};
  Ostrim::Pivot Pivot = Ostrim::Pivot::constant;
  // Pivot relative to the character when Pivot is constant.
  eng::Vec3 ConstantPivot{0};
  float FOV = 60;
  // Pitch limits in degrees (negative looks up).
  float MinAngle = -65;
  float MaxAngle = 45;
};

struct CameraStates {
  static CameraState Make(eng::Vec3 offset, eng::Vec3 pivot, float fov = 60,
                          Ostrim::Pivot kind = Ostrim::Pivot::constant) {
    CameraState s;
    s.Offset = offset;
    s.Pivot = kind;
    s.ConstantPivot = pivot;
    s.FOV = fov;
    return s;
  }

  CameraState Default = Make({0.64f, 0.1f, -2.5f}, {0, 2, 0});
  CameraState Aim = Make({0.75f, -0.25f, -1.7f}, {0, 2, 0});
  CameraState Melee = Make({0.3f, -0.3f, -4.0f}, {0, 2, 0});
  CameraState Crouch = Make({0.75f, -0.8f, -1.0f}, {0, 2, 0});
  CameraState LowCover = Make({0.5f, -0.3f, -1.5f}, {0, 1.75f, 0});
  CameraState LowCoverGrenade = Make({0.23f, -0.23f, -2.2f}, {0, 2, 0});
  CameraState TallCover = Make({0.5f, -0.8f, -1.5f}, {0, 2, 0});
  CameraState TallCoverBack = Make({0.65f, -0.2f, -1.5f}, {0, 1.6f, 0});
  CameraState Corner = Make({1.2f, -0.2f, -2.4f}, {0, 1.75f, 0});
  CameraState Climb = Make({0.75f, -0.25f, -1.7f}, {0, 2, 0});
  CameraState Dead = Make({0, 1, -2.5f}, {0, 0, 0});
  CameraState Zoom = Make({0.5f, 0.15f, -1.0f}, {0, 0, 0}, 40, Ostrim::Pivot::rightShoulder);
  CameraState LowCornerZoom = Make({1.2f, -0.2f, -1.2f}, {0, 1.35f, 0}, 40);
  CameraState TallCornerZoom = Make({0.8f, -0.2f, -1.2f}, {0, 1.75f, 0}, 40);
};

}  // namespace Ostrim
