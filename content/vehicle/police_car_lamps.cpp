/*
 * Fits a car template with its lamps from a table. Each row becomes one child object carrying an
 * engine light, which does the shining, and a Motrel_Light, which says what job the lamp has. The
 * lamps hang under one "Lights" group that also holds their manager, so adding or moving a lamp
 * only means editing a row.
 */
#include "content/vehicle/police_car_lamps.h"

#include "engine/core/component.h"
#include "engine/render/light.h"
#include "vehicle/core/parts/motrel_lights.h"

namespace content {
namespace {

using Kind = Motrel_Light::LightType;

// Positions are metres in the car root's space, -x on the left and +z at the nose, because the
// group sits unrotated at the root's origin.
struct LampDef {
  const char* name;
  Kind kind;
  float x, y, z;
  eng::Color color;
  eng::LightType type;
  float range;
};

// The 4.6 m shell ends at z = +-2.3; lamps sit just inside it.
constexpr eng::Color kWhite{1, 1, 1, 1};
constexpr eng::Color kRed{1, 0, 0, 1};
constexpr eng::Color kAmber{1, 0.5f, 0, 1};
const LampDef kLamps[] = {
    {"Headlight_LowBeam_L", Kind::Headlight_LowBeam, -0.6f, 0.6f, 2.25f, kWhite, eng::LightType::Spot, 40},
    {"Headlight_LowBeam_R", Kind::Headlight_LowBeam, 0.6f, 0.6f, 2.25f, kWhite, eng::LightType::Spot, 40},
    {"Headlight_HighBeam_L", Kind::Headlight_HighBeam, -0.45f, 0.6f, 2.25f, kWhite, eng::LightType::Spot, 100},
    {"Headlight_HighBeam_R", Kind::Headlight_HighBeam, 0.45f, 0.6f, 2.25f, kWhite, eng::LightType::Spot, 100},
    {"Indicator_FrontLeft", Kind::IndicatorLeftLight, -0.75f, 0.55f, 2.2f, kAmber, eng::LightType::Point, 3},
    {"Indicator_FrontRight", Kind::IndicatorRightLight, 0.75f, 0.55f, 2.2f, kAmber, eng::LightType::Point, 3},
    {"Brakelight_L", Kind::Brakelight, -0.65f, 0.8f, -2.25f, kRed, eng::LightType::Point, 4},
    {"Brakelight_R", Kind::Brakelight, 0.65f, 0.8f, -2.25f, kRed, eng::LightType::Point, 4},
    {"Taillight_L", Kind::Taillight, -0.55f, 0.8f, -2.25f, kRed, eng::LightType::Point, 3},
    {"Taillight_R", Kind::Taillight, 0.55f, 0.8f, -2.25f, kRed, eng::LightType::Point, 3},
    {"Reverselight_L", Kind::Reverselight, -0.4f, 0.8f, -2.25f, kWhite, eng::LightType::Spot, 10},
    {"Reverselight_R", Kind::Reverselight, 0.4f, 0.8f, -2.25f, kWhite, eng::LightType::Spot, 10},
    {"Indicator_RearLeft", Kind::IndicatorLeftLight, -0.75f, 0.8f, -2.2f, kAmber, eng::LightType::Point, 3},
    {"Indicator_RearRight", Kind::IndicatorRightLight, 0.75f, 0.8f, -2.2f, kAmber, eng::LightType::Point, 3},
};

// The layer is taken from the parent at creation, so the car's layer reaches the lamps by way of
// the group.
eng::GameObject& Child(eng::GameObject& parent, const char* name, const eng::Vec3& localPosition) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&parent.transform(), false);
  go.transform().SetLocalPosition(localPosition);
  go.SetLayer(parent.layer());
  return go;
}

}  // namespace

void AddPoliceCarLamps(eng::GameObject& root) {
  eng::GameObject& group = Child(root, "Lights", {0, 0, 0});
  group.AddComponent<Motrel_Lights>();
  for (const LampDef& s : kLamps) {
    eng::GameObject& go = Child(group, s.name, {s.x, s.y, s.z});
    // The sign of z alone decides the facing. A brake lamp at z -2.25 turns half round about its
    // own origin, so it points backwards but stays on its side of the car.
    if (s.z < 0) go.transform().SetLocalRotation(eng::FromEuler(0, 180, 0));
    go.AddComponentWith<eng::Light>([&](eng::Light& l) {
      l.type = s.type;
      l.intensity = 0;  // dark until its switch or the drivetrain lights it
      l.range = s.range;
      l.color = s.color;
    });
    go.AddComponentWith<Motrel_Light>([&](Motrel_Light& m) { m.lightType = s.kind; });
  }
}

}  // namespace content
