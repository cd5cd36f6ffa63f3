/*
 * Collects debug lines for the current frame in one lazily created store. Adding and reading both
 * go through Current, which empties the list on the first access after the frame count changes.
 */
#include "engine/render/debug_draw.h"

#include "engine/core/event.h"
#include "engine/core/time.h"

namespace eng {

namespace {
struct Store {
  std::vector<DebugLine> lines;
  uint64_t frame = 0;
  Store() {
    detail::RegisterStaticReset(this, [this] {
      lines.clear();
      frame = 0;
    });
  }
  // Drops the lines of an earlier frame.
  std::vector<DebugLine>& Current() {
    if (frame != Time::frameCount()) {
      lines.clear();
      frame = Time::frameCount();
    }
    return lines;
  }
};
Store& St() {
  static Store s;
  return s;
}
}  // namespace

void Debug::DrawLine(const Vec3& from, const Vec3& to, const Color& color) {
  St().Current().push_back({from, to, color});
}

// Refers to the live list, so later calls can change its contents.
const std::vector<DebugLine>& Debug::Lines() { return St().Current(); }

}  // namespace eng
