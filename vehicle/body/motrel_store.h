#pragma once
// Stores that leave a field alone when it already holds the value. The vehicle's lamps and
// effects set the same values on engine objects every frame; writing identical bits again
// would only dirty the line. Floats compare by their bits, so 0 and -0 (and NaNs) still
// store exactly what the plain assignment would.
#include <bit>
#include <cstdint>

#include "engine/core/math.h"

inline void Motrel_Store(float& to, float v) {
  if (std::bit_cast<uint32_t>(to) != std::bit_cast<uint32_t>(v)) to = v;
}
inline void Motrel_Store(bool& to, bool v) {
  if (to != v) to = v;
}
inline void Motrel_Store(eng::Color& to, const eng::Color& v) {
  Motrel_Store(to.r, v.r);
  Motrel_Store(to.g, v.g);
  Motrel_Store(to.b, v.b);
  Motrel_Store(to.a, v.a);
}
