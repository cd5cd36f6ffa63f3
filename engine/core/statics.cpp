/*
 * Holds reset callbacks keyed by address, one per key, and runs them all on request.
 */
#include <map>
#include <mutex>

#include "engine/core/event.h"

namespace eng {
namespace detail {
namespace {
struct Registry {
  std::mutex mu;
  std::map<void*, std::function<void()>> fns;
};
Registry& R() {
  static Registry r;
  return r;
}
}  // namespace
void RegisterStaticReset(void* key, std::function<void()> fn) {
  std::lock_guard l(R().mu);
  R().fns[key] = std::move(fn);
}
void UnregisterStaticReset(void* key) {
  std::lock_guard l(R().mu);
  R().fns.erase(key);
}
}  // namespace detail

void ResetProcessStatics() {
  std::map<void*, std::function<void()>> copy;
  {
    std::lock_guard l(detail::R().mu);
    // Callbacks run from a copy, outside the lock, because one that registers or unregisters would
    // otherwise deadlock.
    copy = detail::R().fns;
  }
  for (auto& [k, fn] : copy) fn();
}

}  // namespace eng
