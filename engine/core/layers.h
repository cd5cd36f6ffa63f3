#pragma once
// Layers by name (0..31) and tags. Layer names are project configuration, kept across resets.
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

class Layers {
 public:
  static constexpr int kDefault = 0;
  static void Define(int index, std::string name);
  static int NameToLayer(std::string_view name);  // -1 when unknown
  static std::string LayerToName(int index);      // "" when unnamed
};

struct LayerMask {
  uint32_t value = 0xFFFFFFFFu;
  constexpr LayerMask() = default;
  constexpr explicit LayerMask(uint32_t v) : value(v) {}
  static LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
  static LayerMask Nothing() { return LayerMask(0u); }
  static LayerMask FromLayer(int layer) { return LayerMask(layer < 0 ? 0u : (1u << layer)); }
  // Unknown names contribute nothing.
  static LayerMask GetMask(std::initializer_list<std::string_view> names);
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value & (1u << layer)); }
  LayerMask operator|(LayerMask o) const { return LayerMask(value | o.value); }
  LayerMask operator~() const { return LayerMask(~value); }
  bool operator==(const LayerMask&) const = default;
};

}  // namespace eng
