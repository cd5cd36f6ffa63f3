/*
 * Moves binding overrides between the live action asset and the settings store as JSON text, with
 * both directions ending early when there is no asset.
 */
#include "vehicle/input/motrel_rebind_save_load.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "vehicle/core/parts/motrel_input_actions.h"

namespace {
// The asset is looked up on each call rather than kept, so Save and Load work on whichever one the
// holder has at that moment.
eng::input::InputActionAsset* Asset() {
  Motrel_InputActions* holder = Motrel_InputActions::Instance();
  return holder ? holder->inputActions.get() : nullptr;
}
}  // namespace

void Motrel_RebindSaveLoad::Save() {
  eng::input::InputActionAsset* asset = Asset();
  if (!asset) return;
  eng::SettingsStore::SetString(kKey, asset->SaveBindingOverridesAsJson());
}

bool Motrel_RebindSaveLoad::Load() {
  eng::input::InputActionAsset* asset = Asset();
  if (!asset) return false;
  std::string stored = eng::SettingsStore::GetString(kKey, "");
  if (stored.empty()) return false;
  std::string why;
  if (!asset->LoadBindingOverridesFromJson(stored, &why)) {
    eng::Log::Warningf("Saved input rebinds under \"{}\" could not be read ({}); the current bindings are kept",
                       kKey, why);
    return false;
  }
  return true;
}
