#pragma once
// The key-value settings store: ints, floats and texts, each read with a default.
// Every write goes through to SQLite (WAL) at once: a write acknowledged before a crash
// is there when the file is opened again.
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class SettingsStore {
 public:
  // Opens (or creates) the store at path. A file that cannot be opened as a store is moved
  // aside under a new name (never deleted), a line is logged, and a fresh store is started.
  // An empty path gives an in-memory store (the default until the runner or a test opens one).
  static void Open(const std::string& path);
  static void Close();
  static std::string Path();
  // The full integrity check of the open store through its own connection: "ok" when sound,
  // else the problems found, one a line. A file store is held by its connection alone (no
  // other connection can read it while it is open), so this is how to check one in use.
  static std::string IntegrityCheck();

  static int GetInt(std::string_view key, int def = 0);
  static float GetFloat(std::string_view key, float def = 0.0f);
  static std::string GetString(std::string_view key, std::string_view def = "");
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);  // absent vs empty: "" stored is present
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static void Save();  // writes are already durable; kept for callers that ask for it
};

}  // namespace eng
