#include "content/vehicle/police_car_light_bar.h"

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/render/light.h"
#include "vehicle/body/motrel_police_lights.h"

namespace content {
namespace {

eng::GameObject& Child(eng::GameObject& parent, const char* name, const eng::Vec3& localPosition) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&parent.transform(), false);
  go.transform().SetLocalPosition(localPosition);
  go.SetLayer(parent.layer());
  return go;
}

eng::Light& Lamp(eng::GameObject& bar, const char* name, float x, const eng::Color& color) {
  return Child(bar, name, {x, 0, 0}).AddComponentWith<eng::Light>([&](eng::Light& l) {
    l.type = eng::LightType::Point;
    l.intensity = 0;  // dark until the bar flashes it
    l.range = 12;
    l.color = color;
  });
}

}  // namespace

void AddPoliceCarLightBar(eng::GameObject& root) {
  // On the roof, just behind the middle of the 1.2 m tall shell.
  eng::GameObject& bar = Child(root, "Police Lights", {0, 1.3f, -0.2f});
  eng::Light& red = Lamp(bar, "Red Light", -0.4f, eng::Color::red());
  eng::Light& blue = Lamp(bar, "Blue Light", 0.4f, eng::Color::blue());
  bar.AddComponentWith<eng::AudioSource>([](eng::AudioSource& a) {
    a.SetClip(&eng::AudioClip::Create(kPoliceSirenClip, 3.0f));
    a.loop = true;
    a.playOnAwake = true;  // so that enabling the source starts the siren
    a.SetSpatialBlend(1);
    a.SetEnabled(false);
  });
  bar.AddComponentWith<Motrel_PoliceLights>([&](Motrel_PoliceLights& p) {
    p.redLights = {&red};
    p.blueLights = {&blue};
  });
}

}  // namespace content
