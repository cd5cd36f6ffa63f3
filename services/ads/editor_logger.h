#pragma once
// The ad code's own diagnostics: load failures of the direct network and similar details that
// matter while integrating the networks. The shipped game keeps them silent; a development
// build (PATROL_EDITOR_LOGS defined) forwards them to the engine log while logging is on.
#include <string_view>

class EditorLogger {
 public:
  static bool isLoggingEnabled;

  static void ToggleLogging(bool enable) { isLoggingEnabled = enable; }
  static bool IsLoggingEnabled() { return isLoggingEnabled; }

  static void Log(std::string_view message, std::string_view colour = {});
  static void LogWarning(std::string_view message, std::string_view colour = {});
  static void LogError(std::string_view message, std::string_view colour = {});
};
