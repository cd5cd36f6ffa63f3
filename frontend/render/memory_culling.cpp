/*
 * Reads the device's memory once in Start and picks a single entry from a list of thresholds, to
 * set a camera's culling distances or to switch objects off. The first match wins, so both lists
 * must be sorted from the smallest threshold up.
 */
#include "frontend/render/memory_culling.h"

#include "engine/core/log.h"
#include "engine/device/application.h"
#include "engine/render/camera.h"

const CullDistances* CamCulling::TierFor(float memoryMb) const {
  if (CullDistances.empty()) return nullptr;
  // The comparison is strict: with tiers at 2048 and 4096, 2048 MB already takes the second.
  for (const ::CullDistances& tier : CullDistances)
    if (tier.RamThreshold > memoryMb) return &tier;
  return &CullDistances.back();
}

void CullTarvoDistance::Start() {
  cam = GetComponent<eng::Camera>();
  const float memory = static_cast<float>(eng::SystemInfo::systemMemorySize());
  const ::CullDistances* tier = CamCullingData ? CamCullingData->TierFor(memory) : nullptr;
  if (!tier) {
    eng::Log::Warning("[CullTarvoDistance] no culling tiers: the camera keeps its distances");
    return;
  }
  if (cam && !DontUpdateFar) cam->SetFarClipPlane(tier->Cam_Far);
  // Cleared first, so layers missing from the tier hold 0 and not a value from the scene data.
  CullDistances.fill(0);
  for (const CullSetting& s : tier->CullDistancesWithLayers)
    if (s.layer >= 0 && s.layer < 32) CullDistances[static_cast<size_t>(s.layer)] = s.CullDistance;
  if (cam) {
    cam->SetLayerCullDistances(CullDistances);
    cam->SetLayerCullSpherical(true);
  }
  eng::Log::Infof("[CullTarvoDistance] {} MB: tier below {} MB, far plane {}", static_cast<int>(memory),
                  tier->RamThreshold, cam ? cam->farClipPlane() : 0.0f);
}

void RamBasedObjVisibility::Start() {
  const float memory = static_cast<float>(eng::SystemInfo::systemMemorySize());
  for (VisibilityHandler& rule : visibilityHandlers) {
    if (!(rule.RamThreshold > memory)) continue;
    int off = 0;
    for (auto& go : rule.ObjToTurnOff)
      if (go) {
        go->SetActive(false);
        ++off;
      }
    rule.OnTurnOff.Invoke();
    eng::Log::Infof("[RamBasedObjVisibility] {} MB: below {} MB, {} objects off", static_cast<int>(memory),
                    rule.RamThreshold, off);
    // Later rules are not added to this one, so a low-memory rule must itself list everything to
    // switch off.
    return;
  }
}
