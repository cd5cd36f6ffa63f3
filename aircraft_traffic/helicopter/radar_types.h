#pragma once
// What the radar knows about the objects it shows: their kind and the icon of each kind.
#include "engine/core/object.h"
#include "engine/render/material.h"

namespace Rotavel {

enum class RadarTargetType { Rock = 0, Building = 1, Collactable_Ammo = 2, Collactable_Gas = 3, Enemy = 4 };

struct RadarTypeInfo {
  RadarTargetType Type = RadarTargetType::Rock;
  eng::Ref<eng::Sprite> Icon;
};

}  // namespace Rotavel
