/*
 * Holds a process-wide table of 32 layer names and turns names into indices by linear search, and
 * lists of names into bit masks.
 */
#include "engine/core/layers.h"

#include <array>
#include <mutex>

namespace eng {
namespace {
std::array<std::string, 32>& Names() {
  static std::array<std::string, 32> n = [] {
    std::array<std::string, 32> a{};
    a[0] = "Default";
    a[1] = "TransparentFX";
    a[2] = "Ignore Raycast";
    a[4] = "Water";
    a[5] = "UI";
    return a;
  }();
  return n;
}
}  // namespace

void Layers::Define(int index, std::string name) {
  if (index < 0 || index >= 32) return;
  Names()[index] = std::move(name);
}
int Layers::NameToLayer(std::string_view name) {
  // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (Names()[i] == name) return i;
  return -1;
}
std::string Layers::LayerToName(int index) { return index >= 0 && index < 32 ? Names()[index] : std::string(); }

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t v = 0;
  for (auto n : names) {
    int l = Layers::NameToLayer(n);
    // With the default names, "Water" (4) and "UI" (5) give 16 | 32 = 48.
    if (l >= 0) v |= 1u << l;
  }
  return LayerMask(v);
}

}  // namespace eng
