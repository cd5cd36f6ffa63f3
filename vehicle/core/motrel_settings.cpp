/*
 * Hands out the settings assets at two levels: the loaded asset, cached on first request, and a
 * per-run copy instantiated from it, also on first request. Each Motrel_RuntimeSettings getter
 * first asks the matching Instance(), so the asset is loaded before it is copied. Clear() drops
 * just the copies, and the next getter call makes new ones from the assets that are still cached.
 */
#include "vehicle/core/motrel_settings.h"

#include "engine/core/event.h"
#include "engine/core/resources.h"

namespace {

eng::Static<eng::Ref<Motrel_Settings>> sSettings;
eng::Static<eng::Ref<Motrel_GroundMaterials>> sGround;
eng::Static<eng::Ref<Motrel_ChangableWheels>> sWheels;
eng::Static<eng::Ref<Motrel_Settings>> sRunSettings;
eng::Static<eng::Ref<Motrel_GroundMaterials>> sRunGround;
eng::Static<eng::Ref<Motrel_ChangableWheels>> sRunWheels;

template <class T>
T* LoadCached(eng::Static<eng::Ref<T>>& cache, std::string_view name) {
  // A failed load leaves the cache empty, so the next call tries again instead of remembering the
  // failure.
  if (!*cache) *cache = eng::Resources::Load<T>(name);
  return cache->get();
}

template <class T>
T* RunCopy(eng::Static<eng::Ref<T>>& cache, T* original) {
  // With no asset to copy, the cache stays empty and null is returned; a later call can still make
  // the copy.
  if (!*cache && original) *cache = &eng::InstantiateAsset(*original);
  return cache->get();
}

}  // namespace

const char* Motrel_Settings::MobileControllerName(MobileController m) {
  switch (m) {
    case MobileController::TouchScreen: return "TouchScreen";
    case MobileController::Gyro: return "Gyro";
    case MobileController::SteeringWheel: return "SteeringWheel";
    case MobileController::Joystick: return "Joystick";
  }
  return "Unknown";
}

Motrel_Settings* Motrel_Settings::Instance() { return LoadCached(sSettings, "Motrel_Settings"); }

const Motrel_Settings::BehaviorType* Motrel_Settings::SelectedBehaviorType() const {
  if (!overrideBehavior) return nullptr;
  // The signed index is tested before the cast: with five presets 0 to 4 pass, while -1 and 5 give
  // null.
  if (behaviorSelectedIndex < 0 || behaviorSelectedIndex >= static_cast<int>(behaviorTypes.size()))
    return nullptr;
  // Points into the vector's storage, so it is valid until behaviorTypes is next resized or
  // replaced.
  return &behaviorTypes[static_cast<size_t>(behaviorSelectedIndex)];
}

Motrel_GroundMaterials* Motrel_GroundMaterials::Instance() {
  return LoadCached(sGround, "Motrel_GroundMaterials");
}

Motrel_ChangableWheels* Motrel_ChangableWheels::Instance() {
  return LoadCached(sWheels, "Motrel_ChangableWheels");
}

Motrel_Settings* Motrel_RuntimeSettings::MotrelSettingsInstance() {
  return RunCopy(sRunSettings, Motrel_Settings::Instance());
}
Motrel_GroundMaterials* Motrel_RuntimeSettings::MotrelGroundMaterialsInstance() {
  return RunCopy(sRunGround, Motrel_GroundMaterials::Instance());
}
Motrel_ChangableWheels* Motrel_RuntimeSettings::MotrelChangableWheelsInstance() {
  return RunCopy(sRunWheels, Motrel_ChangableWheels::Instance());
}
void Motrel_RuntimeSettings::Clear() {
  *sRunSettings = nullptr;
  *sRunGround = nullptr;
  *sRunWheels = nullptr;
}
