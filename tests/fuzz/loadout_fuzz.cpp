// A vehicle's stored customisation (its loadout, one JSON text in the settings store) read
// back as the car starts. A text is taken, each member that fits its field, or refused with
// one line; either way the stored text stays as it was, and a taken loadout stores again and
// reads back the same.
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/settings_store.h"
#include "tests/fuzz/fuzz_support.h"
#include "vehicle/customisation/motrel_customization_loadout.h"
#include "vehicle/customisation/motrel_customizer.h"

namespace {

constexpr const char* kKey = "PoliceCar";

bool Finite(const eng::Color& c) {
  return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

bool Finite(const Motrel_CustomizationData& d) {
  for (float f : {d.suspensionDistanceFront, d.suspensionDistanceRear, d.suspensionSpringForceFront,
                  d.suspensionSpringForceRear, d.suspensionDamperFront, d.suspensionDamperRear,
                  d.suspensionTargetFront, d.suspensionTargetRear, d.cambersFront, d.cambersRear,
                  d.gearShiftingThreshold, d.clutchThreshold})
    if (!std::isfinite(f)) return false;
  return Finite(d.headlightColor) && Finite(d.wheelSmokeColor);
}

// A loadout in hand that is not the fresh one, to see that a refusal keeps it.
std::unique_ptr<Motrel_CustomizationLoadout> InHand() {
  auto l = std::make_unique<Motrel_CustomizationLoadout>();
  l->spoiler = 2;
  l->engineLevel = 3;
  l->paint = {0.5f, 0.25f, 0, 1};
  l->customizationData->cambersFront = -2;
  return l;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  eng::SettingsStore::Open("");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::Text(data, size);

  // The reader alone: a JSON object is always taken, anything else is refused.
  bool object = true;
  try {
    const Motrel_CustomizationLoadout l = Motrel_CustomizationLoadout::FromJson(text);
    FUZZ_CHECK(l.customizationData != nullptr);
    FUZZ_CHECK(Finite(l.paint) && Finite(*l.customizationData));
    const std::string stored = l.ToJson();
    FUZZ_CHECK(Motrel_CustomizationLoadout::FromJson(stored).ToJson() == stored);
  } catch (const std::invalid_argument&) {
    object = false;
  }

  // Through the store, as the car's hub reads it.
  eng::SettingsStore::SetString(kKey, text);
  auto loadout = InHand();
  const std::string before = loadout->ToJson();
  eng::Log::ClearCapture();
  Motrel_LoadoutStore::Load(kKey, loadout);
  FUZZ_CHECK(eng::SettingsStore::GetString(kKey) == text);
  if (text.empty()) {
    FUZZ_CHECK(loadout == nullptr);
    FUZZ_CHECK(fuzz::Complaints() == 0);
  } else if (!object) {
    FUZZ_CHECK(loadout && loadout->ToJson() == before);
    FUZZ_CHECK(fuzz::Complaints() == 1);
  } else {
    FUZZ_CHECK(loadout && loadout->ToJson() == Motrel_CustomizationLoadout::FromJson(text).ToJson());
    FUZZ_CHECK(fuzz::Complaints() == 0);
  }
  return 0;
}
