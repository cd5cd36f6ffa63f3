/*
 * Turns a vehicle's customisation into one JSON text and back, and supplies the deep copy and
 * colour comparison that go with it. ToJson writes the members under fixed names and FromJson
 * looks the same names up, so a key renamed in one place only makes the stored value fall back to
 * the default. Reading starts from a fresh loadout and overwrites only what the text holds in
 * usable form, through Read for single values and ReadColor for colours.
 */
#include "vehicle/customisation/motrel_customization_loadout.h"

#include <nlohmann/json.hpp>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include <fmt/format.h>

namespace {

using Json = nlohmann::ordered_json;

// A float as the shortest decimal that reads back as the same float (0.2, not 0.200000003).
double Num(float f) { return std::strtod(fmt::format("{}", f).c_str(), nullptr); }

// A channel that is infinite or not a number is dumped by the library as null, which Read skips,
// so it comes back as the default.
Json ColorJson(const eng::Color& c) { return Json{{"r", Num(c.r)}, {"g", Num(c.g)}, {"b", Num(c.b)}, {"a", Num(c.a)}}; }

// A member of the wrong type, or a number the field cannot hold (an int past its range, a
// float that would be infinite), keeps the field's value: a stored text never puts a value
// in the loadout that would not write out and read back the same.
template <class T>
void Read(const Json& j, const char* name, T& field) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return;
  if constexpr (std::is_same_v<T, bool>) {
    if (it->is_boolean()) field = it->template get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    if (it->is_number_integer()) {
      if (it->is_number_unsigned()) {
        // The parser holds non-negative integers as unsigned, so they are compared as such: for a
        // 32-bit int, 3000000000 is above 2147483647 and the field keeps its value, where a plain
        // cast would change it.
        const auto v = it->template get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) field = static_cast<T>(v);
      } else {
        const auto v = it->template get<std::int64_t>();
        if (v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max()) field = static_cast<T>(v);
      }
    } else if (it->is_number_float()) {
      // The fraction is dropped toward zero, so 2.9 gives 2 and -1.7 gives -1. The range test must
      // come before the cast, as casting an out-of-range double to an integer is undefined.
      const double v = std::trunc(it->template get<double>());
      if (v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max()) field = static_cast<T>(v);
    }
  } else {
    if (it->is_number()) {
      const double v = it->template get<double>();
      // The limit is tested in double, before narrowing: 1e39 is finite there but above the
      // largest float, about 3.4e38, so the field keeps its value.
      if (std::isfinite(v) && std::fabs(v) <= std::numeric_limits<T>::max()) field = static_cast<T>(v);
    }
  }
}

// Channels are read one by one over fresh, so a partial colour is completed from it: an object
// holding only r = 0.5, read over (1, 1, 1, 0), gives (0.5, 1, 1, 0).
eng::Color ReadColor(const Json& j, const char* name, const eng::Color& fresh) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_object()) return fresh;
  eng::Color c = fresh;
  Read(*it, "r", c.r);
  Read(*it, "g", c.g);
  Read(*it, "b", c.b);
  Read(*it, "a", c.a);
  return c;
}

}  // namespace

// Arguments are matched by position alone and long runs share one type, so two swapped floats or
// flags still compile; keep the order the same here, in the declaration and at the callers.
Motrel_CustomizationData::Motrel_CustomizationData(
    bool initialized_, float sdf, float sdr, float ssf, float ssr, float dmf, float dmr, float stf, float str,
    float cf, float cr, float gst, float ct, bool cs, bool sl, bool abs, bool esp, bool tcs, bool sh, bool nos,
    bool rl, bool at, float hr, float hg, float hb, float ha, float sr, float sg, float sb, float sa)
    : initialized(initialized_),
      suspensionDistanceFront(sdf), suspensionDistanceRear(sdr),
      suspensionSpringForceFront(ssf), suspensionSpringForceRear(ssr),
      suspensionDamperFront(dmf), suspensionDamperRear(dmr),
      suspensionTargetFront(stf), suspensionTargetRear(str),
      cambersFront(cf), cambersRear(cr),
      gearShiftingThreshold(gst), clutchThreshold(ct),
      counterSteering(cs), steeringLimiter(sl),
      ABS(abs), ESP(esp), TCS(tcs), SH(sh), NOS(nos), revLimiter(rl), automaticTransmission(at),
      headlightColor(hr, hg, hb, ha), wheelSmokeColor(sr, sg, sb, sa) {}

Motrel_CustomizationLoadout::Motrel_CustomizationLoadout(const Motrel_CustomizationLoadout& o) { *this = o; }

// Written by hand to clone the record, so a field added to the struct must be added here too, or
// the target keeps its old value for it. No move is declared, so moving a loadout copies it as
// well.
Motrel_CustomizationLoadout& Motrel_CustomizationLoadout::operator=(const Motrel_CustomizationLoadout& o) {
  // Without this, self-assignment would swap the record for a clone and part it from whoever
  // shares the old one.
  if (this == &o) return *this;
  paint = o.paint;
  spoiler = o.spoiler;
  siren = o.siren;
  wheel = o.wheel;
  engineLevel = o.engineLevel;
  handlingLevel = o.handlingLevel;
  brakeLevel = o.brakeLevel;
  speedLevel = o.speedLevel;
  decalIndexFront = o.decalIndexFront;
  decalIndexBack = o.decalIndexBack;
  decalIndexLeft = o.decalIndexLeft;
  decalIndexRight = o.decalIndexRight;
  neonIndex = o.neonIndex;
  customizationData = o.customizationData ? std::make_shared<Motrel_CustomizationData>(*o.customizationData) : nullptr;
  return *this;
}

std::string Motrel_CustomizationLoadout::ToJson() const {
  Json j;
  j["paint"] = ColorJson(paint);
  j["spoiler"] = spoiler;
  j["siren"] = siren;
  j["wheel"] = wheel;
  j["engineLevel"] = engineLevel;
  j["handlingLevel"] = handlingLevel;
  j["brakeLevel"] = brakeLevel;
  j["speedLevel"] = speedLevel;
  j["decalIndexFront"] = decalIndexFront;
  j["decalIndexBack"] = decalIndexBack;
  j["decalIndexLeft"] = decalIndexLeft;
  j["decalIndexRight"] = decalIndexRight;
  j["neonIndex"] = neonIndex;
  if (customizationData) {
    const Motrel_CustomizationData& d = *customizationData;
    Json c;
    c["initialized"] = d.initialized;
    c["suspensionDistanceFront"] = Num(d.suspensionDistanceFront);
    c["suspensionDistanceRear"] = Num(d.suspensionDistanceRear);
    c["suspensionSpringForceFront"] = Num(d.suspensionSpringForceFront);
    c["suspensionSpringForceRear"] = Num(d.suspensionSpringForceRear);
    c["suspensionDamperFront"] = Num(d.suspensionDamperFront);
    c["suspensionDamperRear"] = Num(d.suspensionDamperRear);
    c["suspensionTargetFront"] = Num(d.suspensionTargetFront);
    c["suspensionTargetRear"] = Num(d.suspensionTargetRear);
    c["cambersFront"] = Num(d.cambersFront);
    c["cambersRear"] = Num(d.cambersRear);
    c["gearShiftingThreshold"] = Num(d.gearShiftingThreshold);
    c["clutchThreshold"] = Num(d.clutchThreshold);
    c["counterSteering"] = d.counterSteering;
    c["steeringLimiter"] = d.steeringLimiter;
    c["ABS"] = d.ABS;
    c["ESP"] = d.ESP;
    c["TCS"] = d.TCS;
    c["SH"] = d.SH;
    c["NOS"] = d.NOS;
    c["revLimiter"] = d.revLimiter;
    c["automaticTransmission"] = d.automaticTransmission;
    c["headlightColor"] = ColorJson(d.headlightColor);
    c["wheelSmokeColor"] = ColorJson(d.wheelSmokeColor);
    j["customizationData"] = std::move(c);
  } else {
    // FromJson skips a null and keeps its default record, so a loadout saved without a record
    // comes back with a default one.
    j["customizationData"] = nullptr;
  }
  return j.dump();
}

Motrel_CustomizationLoadout Motrel_CustomizationLoadout::FromJson(std::string_view text) {
  // With exceptions off, a syntax error yields a discarded value, so bad syntax and valid JSON of
  // another kind, such as an array, end in the same exception.
  Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) throw std::invalid_argument("the loadout is not a JSON object");
  Motrel_CustomizationLoadout l;
  l.paint = ReadColor(j, "paint", l.paint);
  Read(j, "spoiler", l.spoiler);
  Read(j, "siren", l.siren);
  Read(j, "wheel", l.wheel);
  Read(j, "engineLevel", l.engineLevel);
  Read(j, "handlingLevel", l.handlingLevel);
  Read(j, "brakeLevel", l.brakeLevel);
  Read(j, "speedLevel", l.speedLevel);
  Read(j, "decalIndexFront", l.decalIndexFront);
  Read(j, "decalIndexBack", l.decalIndexBack);
  Read(j, "decalIndexLeft", l.decalIndexLeft);
  Read(j, "decalIndexRight", l.decalIndexRight);
  Read(j, "neonIndex", l.neonIndex);
  auto it = j.find("customizationData");
  if (it != j.end() && it->is_object()) {
    const Json& c = *it;
    // The pointer is set because l was just default-constructed with a record, which the reads
    // fill in place.
    Motrel_CustomizationData& d = *l.customizationData;
    Read(c, "initialized", d.initialized);
    Read(c, "suspensionDistanceFront", d.suspensionDistanceFront);
    Read(c, "suspensionDistanceRear", d.suspensionDistanceRear);
    Read(c, "suspensionSpringForceFront", d.suspensionSpringForceFront);
    Read(c, "suspensionSpringForceRear", d.suspensionSpringForceRear);
    Read(c, "suspensionDamperFront", d.suspensionDamperFront);
    Read(c, "suspensionDamperRear", d.suspensionDamperRear);
    Read(c, "suspensionTargetFront", d.suspensionTargetFront);
    Read(c, "suspensionTargetRear", d.suspensionTargetRear);
    Read(c, "cambersFront", d.cambersFront);
    Read(c, "cambersRear", d.cambersRear);
    Read(c, "gearShiftingThreshold", d.gearShiftingThreshold);
    Read(c, "clutchThreshold", d.clutchThreshold);
    Read(c, "counterSteering", d.counterSteering);
    Read(c, "steeringLimiter", d.steeringLimiter);
    Read(c, "ABS", d.ABS);
    Read(c, "ESP", d.ESP);
    Read(c, "TCS", d.TCS);
    Read(c, "SH", d.SH);
    Read(c, "NOS", d.NOS);
    Read(c, "revLimiter", d.revLimiter);
    Read(c, "automaticTransmission", d.automaticTransmission);
    d.headlightColor = ReadColor(c, "headlightColor", d.headlightColor);
    d.wheelSmokeColor = ReadColor(c, "wheelSmokeColor", d.wheelSmokeColor);
  }
  return l;
}

// Alpha counts like the other channels, so opaque white and the not-painted marker, 1 apart in
// alpha, differ. A single channel may be off by just under 0.00001; one step of an 8-bit colour,
// 1/255, squares to about 0.000015 and already counts as different.
bool Motrel_SameColor(const eng::Color& a, const eng::Color& b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}
