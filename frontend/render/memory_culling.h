#pragma once
// Scaling a scene to the device once, at the first frame, by its system memory in MB.
//
// CullTarvoDistance picks a tier from a CamCulling asset — the first whose RamThreshold is
// above the memory, else the last — and sets its camera's far plane (unless DontUpdateFar)
// and per-layer drawing distances, measured spherically. Layers the tier does not list draw
// to the far plane; entries for layers outside 0..31 are skipped. An asset without tiers
// changes nothing (with one warning line).
//
// RamBasedObjVisibility applies the first rule whose RamThreshold is above the memory: it
// switches off the rule's objects and raises its event. No rule above the memory: nothing.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/ui_event.h"

namespace eng {
class Camera;
}

struct CullSetting {
  int layer = 0;
  float CullDistance = 0;
};

struct CullDistances {
  float RamThreshold = 0;
  float Cam_Far = 1000;
  std::vector<CullSetting> CullDistancesWithLayers;
};

class CamCulling final : public eng::Asset {
  ENG_ASSET(CamCulling)

  std::vector<::CullDistances> CullDistances;  // from the smallest threshold up

  // The tier for a device of memoryMb; nullptr when there are no tiers.
  const ::CullDistances* TierFor(float memoryMb) const;
};

class CullTarvoDistance : public eng::Component {
  ENG_COMPONENT(CullTarvoDistance)

  eng::Ref<CamCulling> CamCullingData;
  bool DontUpdateFar = false;
  eng::Ref<eng::Camera> cam;
  std::array<float, 32> CullDistances{};

  void Start() override;
};

struct VisibilityHandler {
  float RamThreshold = 0;
  std::vector<eng::Ref<eng::GameObject>> ObjToTurnOff;
  eng::ui::UiAction OnTurnOff;
};

class RamBasedObjVisibility : public eng::Component {
  ENG_COMPONENT(RamBasedObjVisibility)

  std::vector<VisibilityHandler> visibilityHandlers;  // from the smallest threshold up

  void Start() override;
};
