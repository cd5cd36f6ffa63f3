#pragma once
// The bridge to the phone's own application layer (system settings screens, static calls
// into native plugins). This platform has none: every call fails with kNotAvailable and a
// log line, so the callers' failure paths run. Calls are recorded for tests.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct BridgeResult {
  bool ok = false;
  std::string error;  // the failure text when !ok
};

class AppBridge {
 public:
  static constexpr const char* kNotAvailable = "app bridge not available on this platform";
  static BridgeResult OpenWifiSettings();
  static BridgeResult CallStatic(std::string_view className, std::string_view method);
  // "OpenWifiSettings" or "className.method", in call order; cleared on engine reset.
  static const std::vector<std::string>& calls();
};

}  // namespace eng
