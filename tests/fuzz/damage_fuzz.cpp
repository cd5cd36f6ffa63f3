// The damage snapshot ("<saveName>_DamageData") read back for a car of two meshes (8 and 4
// vertices) and four wheels. A record is taken only when it fits that car and every number
// in it is a finite float; else it is refused with its reason.
#include <cmath>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "vehicle/body/motrel_damage.h"

namespace {

bool Finite(const eng::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const eng::Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Motrel_DamageData::Counts fit;
  fit.meshes = 2;
  fit.vertices = {8, 4};
  fit.wheels = 4;
  Motrel_Damage::DamageData out;
  std::string reason;
  const std::string text = fuzz::Text(data, size);
  if (!Motrel_DamageData::FromJson(text, fit, out, &reason)) {
    FUZZ_CHECK(text.empty() || !reason.empty());
    FUZZ_CHECK(reason.find('\n') == std::string::npos);
    return 0;
  }
  FUZZ_CHECK(out.originalMeshData.size() == 2 && out.damagedMeshData.size() == 2);
  FUZZ_CHECK(out.originalWheelData.size() == 4 && out.damagedWheelData.size() == 4);
  for (auto* meshes : {&out.originalMeshData, &out.damagedMeshData})
    for (size_t i = 0; i < meshes->size(); ++i) {
      FUZZ_CHECK((*meshes)[i].meshVerts.size() == fit.vertices[i]);
      for (const eng::Vec3& v : (*meshes)[i].meshVerts) FUZZ_CHECK(Finite(v));
    }
  for (auto* wheels : {&out.originalWheelData, &out.damagedWheelData})
    for (const auto& w : *wheels) FUZZ_CHECK(Finite(w.wheelPosition) && Finite(w.wheelRotation));
  // A taken record writes out and reads back the same.
  Motrel_Damage::DamageData again;
  FUZZ_CHECK(Motrel_DamageData::FromJson(Motrel_DamageData::ToJson(out), fit, again));
  FUZZ_CHECK(Motrel_DamageData::ToJson(again) == Motrel_DamageData::ToJson(out));
  return 0;
}
