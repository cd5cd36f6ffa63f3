#pragma once
// Saves and restores the player's binding overrides of the package's input-action asset, as
// the input system's own override JSON under the settings key "rebinds".
struct Motrel_RebindSaveLoad {
  static constexpr const char* kKey = "rebinds";
  // Stores the current overrides (nothing without the asset).
  static void Save();
  // Applies the stored overrides, replacing the current ones. Nothing when the key is empty
  // or absent. Unreadable text is refused with a log line: the bindings stay as they were
  // and the stored text is kept. Answers whether overrides were applied.
  static bool Load();
};
