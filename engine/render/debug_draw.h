#pragma once
// Debug lines that game code draws to see what it computes (search points, paths). Nothing is
// drawn headless: the lines of the current frame are kept as data, so a viewer or a test can
// read them; a line lasts for the frame it was drawn in.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace eng {

struct DebugLine {
  Vec3 from{0};
  Vec3 to{0};
  Color color;
};

struct Debug {
  static void DrawLine(const Vec3& from, const Vec3& to, const Color& color = Color::white());
  // The lines drawn since the current frame began.
  static const std::vector<DebugLine>& Lines();
};

}  // namespace eng
