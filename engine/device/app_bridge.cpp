/*
 * Fails every call through one helper, which logs a warning, records the call's name and returns
 * the fixed error text.
 */
#include "engine/device/app_bridge.h"

#include "engine/core/event.h"
#include "engine/core/log.h"

namespace eng {
namespace {
std::vector<std::string>& Calls() {
  // Never freed, so the pointer captured by the reset hook stays valid until the process ends.
  static std::vector<std::string>* c = [] {
    auto* v = new std::vector<std::string>();
    detail::RegisterStaticReset(v, [v] { v->clear(); });
    return v;
  }();
  return *c;
}
BridgeResult NotAvailable(std::string call) {
  Log::Warningf("[AppBridge] {}: {}", call, AppBridge::kNotAvailable);
  // Moved only after the log line has used it.
  Calls().push_back(std::move(call));
  return BridgeResult{false, AppBridge::kNotAvailable};
}
}  // namespace

BridgeResult AppBridge::OpenWifiSettings() { return NotAvailable("OpenWifiSettings"); }
BridgeResult AppBridge::CallStatic(std::string_view className, std::string_view method) {
  return NotAvailable(fmt::format("{}.{}", className, method));
}
const std::vector<std::string>& AppBridge::calls() { return Calls(); }

}  // namespace eng
