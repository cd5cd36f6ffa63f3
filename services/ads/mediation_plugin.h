#pragma once
// The mediation network's platform plugin class, bound once for the whole process. On a phone
// this is the network's own Android class, reached by static method name; the headless game
// has no such class, so a call is recorded (for tests and the runner's log) and logged.
#include <string>
#include <string_view>
#include <vector>

class MediationPluginClass {
 public:
  static constexpr const char* kShowConsentDialog = "showConsentDialog";

  static void CallStatic(std::string_view method);
  // Every static method called since the engine started, in order.
  static const std::vector<std::string>& calls();
};
