// The player's saved binding overrides ("rebinds" in the settings store) read back into the
// vehicle package's action asset. A text is either taken whole or refused with one line,
// leaving the bindings and the stored text as they were.
#include <string>
#include <vector>

#include "content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/settings_store.h"
#include "tests/fuzz/fuzz_support.h"
#include "vehicle/core/parts/motrel_input_actions.h"
#include "vehicle/input/motrel_rebind_save_load.h"

namespace {

std::vector<std::string> Paths(const eng::input::InputActionAsset& asset) {
  std::vector<std::string> out;
  for (auto& m : asset.actionMaps())
    for (auto& a : m->actions())
      for (auto& b : a->bindings()) out.push_back(b.overridePath);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  content::RegisterAll();
  eng::Engine::Reset();
  eng::SettingsStore::Open("");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Motrel_InputActions* holder = Motrel_InputActions::Instance();
  FUZZ_CHECK(holder && holder->inputActions);
  eng::input::InputActionAsset& asset = *holder->inputActions;
  // A known override to see that a refusal keeps it.
  asset.RemoveAllBindingOverrides();
  asset.actionMap(0)[0].ApplyBindingOverride(0, "<Keyboard>/g");
  const std::vector<std::string> before = Paths(asset);

  const std::string text = fuzz::Text(data, size);
  eng::SettingsStore::SetString(Motrel_RebindSaveLoad::kKey, text);
  eng::Log::ClearCapture();
  const bool applied = Motrel_RebindSaveLoad::Load();
  FUZZ_CHECK(eng::SettingsStore::GetString(Motrel_RebindSaveLoad::kKey) == text);
  if (!applied) {
    FUZZ_CHECK(Paths(asset) == before);
    FUZZ_CHECK(fuzz::Complaints() == (text.empty() ? 0 : 1));
  } else {
    // What was taken saves again and reads back the same.
    const std::string saved = asset.SaveBindingOverridesAsJson();
    const std::vector<std::string> taken = Paths(asset);
    FUZZ_CHECK(asset.LoadBindingOverridesFromJson(saved));
    FUZZ_CHECK(Paths(asset) == taken);
  }
  return 0;
}
