/*
 * Passes messages to the engine log at three levels when both the build constant and the runtime
 * switch allow it.
 */
#include "services/ads/editor_logger.h"

#include <string>

#include "engine/core/log.h"

bool EditorLogger::isLoggingEnabled = true;

namespace {

#ifdef PATROL_EDITOR_LOGS
constexpr bool kForward = true;
#else
constexpr bool kForward = false;
#endif

// An empty colour leaves the text as it is; "hi" with "red" becomes "<color=red>hi</color>".
std::string Decorate(std::string_view message, std::string_view colour) {
  if (colour.empty()) return std::string(message);
  return fmt::format("<color={}>{}</color>", colour, message);
}

}  // namespace

void EditorLogger::Log(std::string_view message, std::string_view colour) {
  // kForward is tested first, so without PATROL_EDITOR_LOGS the text is not even decorated.
  if (kForward && isLoggingEnabled) eng::Log::Info(Decorate(message, colour));
}
void EditorLogger::LogWarning(std::string_view message, std::string_view colour) {
  if (kForward && isLoggingEnabled) eng::Log::Warning(Decorate(message, colour));
}
void EditorLogger::LogError(std::string_view message, std::string_view colour) {
  if (kForward && isLoggingEnabled) eng::Log::Error(Decorate(message, colour));
}
