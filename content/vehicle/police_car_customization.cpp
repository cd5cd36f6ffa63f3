#include "content/vehicle/police_car_customization.h"

#include <string>

#include "content/vehicle/police_car_body.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "vehicle/body/motrel_police_lights.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/customisation/motrel_customizer.h"
#include "vehicle/customisation/motrel_vehicle_upgrade_appearance.h"
#include "vehicle/customisation/motrel_vehicle_upgrade_customization_manager.h"
#include "vehicle/customisation/motrel_vehicle_upgrade_performance.h"

namespace content {
namespace {

eng::GameObject& Child(eng::Transform& parent, const std::string& name, const eng::Vec3& at = {0, 0, 0}) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&parent, false);
  go.transform().SetLocalPosition(at);
  go.SetLayer(parent.gameObject().layer());
  return go;
}

eng::Material& ColourMaterial(const std::string& name, const char* property, const eng::Color& c) {
  eng::Material& m = eng::Material::Create(name);
  m.SetColor(property, c);
  return m;
}

eng::MeshRenderer& BoxModel(eng::GameObject& go, const std::string& mesh, const float size[3], eng::Material* mat) {
  const float centre[3] = {0, 0, 0};
  go.AddComponent<eng::MeshFilter>().SetSharedMesh(&GridBoxMesh(mesh.c_str(), centre, size, 1));
  eng::MeshRenderer& r = go.AddComponent<eng::MeshRenderer>();
  if (mat) r.SetSharedMaterial(mat);
  return r;
}

eng::Light& Lamp(eng::GameObject& bar, const char* name, float x, const eng::Color& color) {
  return Child(bar.transform(), name, {x, 0, 0}).AddComponentWith<eng::Light>([&](eng::Light& l) {
    l.type = eng::LightType::Point;
    l.intensity = 0;
    l.range = 10;
    l.color = color;
  });
}

// A wheel set: a tyre box of the given radius and width.
eng::GameObject& WheelTemplate(const char* name, float radius, float width) {
  eng::GameObject& go = eng::GameObject::CreateTemplate(name);
  const float size[3] = {width, radius * 2, radius * 2};
  BoxModel(go, std::string(name) + "_Mesh", size, &ColourMaterial(std::string(name) + "_Rim", "_Color", {0.2f, 0.2f, 0.2f, 1}));
  return go;
}

}  // namespace

void FillChangableWheels(Motrel_ChangableWheels& wheels) {
  wheels.wheels = {{&WheelTemplate("Wheel_Sport", 0.37f, 0.255f)}, {&WheelTemplate("Wheel_OffRoad", 0.40f, 0.28f)}};
}

void AddPoliceCarCustomization(eng::GameObject& root) {
  // The body paint: the shell shows it, and the painter recolours the shell's own copy.
  eng::Material& body = ColourMaterial("PoliceCar_Paint", "_DiffuseColor", {0.92f, 0.92f, 0.95f, 1});
  if (eng::Transform* shell = root.transform().Find("Body Shell"))
    if (auto* r = shell->gameObject().GetComponent<eng::MeshRenderer>()) r->SetSharedMaterial(&body);

  eng::GameObject& hubGo = Child(root.transform(), "Customizer");
  hubGo.AddComponentWith<Motrel_Customizer>([](Motrel_Customizer& c) {
    c.saveFileName = "PoliceCar";
    // After the first physics step: the wheels have their pivots by then.
    c.initializeMethod = Motrel_Customizer::InitializeMethod::DelayedWithPhysicsStep;
  });
  eng::Transform& hub = hubGo.transform();

  eng::GameObject& paintGo = Child(hub, "Paint Manager");
  Motrel_VehicleUpgrade_Paint& painter =
      Child(paintGo.transform(), "Paint_1").AddComponentWith<Motrel_VehicleUpgrade_Paint>([&](Motrel_VehicleUpgrade_Paint& p) {
        p.paintMaterial = &body;
      });
  paintGo.AddComponentWith<Motrel_VehicleUpgrade_PaintManager>([&](Motrel_VehicleUpgrade_PaintManager& m) {
    m.paints = {&painter};
  });

  Child(hub, "Wheel Manager").AddComponent<Motrel_VehicleUpgrade_WheelManager>();

  eng::GameObject& upgrades = Child(hub, "Upgrade Manager");
  Child(upgrades.transform(), "Engine").AddComponent<Motrel_VehicleUpgrade_Engine>();
  Child(upgrades.transform(), "Brake").AddComponent<Motrel_VehicleUpgrade_Brake>();
  Child(upgrades.transform(), "Handling").AddComponent<Motrel_VehicleUpgrade_Handling>();
  Child(upgrades.transform(), "Speed").AddComponent<Motrel_VehicleUpgrade_Speed>();
  upgrades.AddComponent<Motrel_VehicleUpgrade_UpgradeManager>();

  // Two rear wings on the trunk lid, painted with the body on slot 0.
  eng::GameObject& spoilerGo = Child(hub, "Spoiler Manager");
  std::vector<eng::Ref<Motrel_VehicleUpgrade_Spoiler>> spoilers;
  const float wing[2][3] = {{1.5f, 0.08f, 0.3f}, {1.7f, 0.12f, 0.4f}};
  for (int i = 0; i < 2; ++i) {
    eng::GameObject& s = Child(spoilerGo.transform(), "Spoiler_" + std::to_string(i), {0, 1.3f + 0.05f * i, -2.1f});
    eng::MeshRenderer& r = BoxModel(s, "PoliceCar_Spoiler_" + std::to_string(i), wing[i],
                                    &ColourMaterial("PoliceCar_Spoiler_" + std::to_string(i), "_BaseColor", {0.1f, 0.1f, 0.1f, 1}));
    spoilers.emplace_back(&s.AddComponentWith<Motrel_VehicleUpgrade_Spoiler>([&](Motrel_VehicleUpgrade_Spoiler& sp) {
      sp.bodyRenderer = &r;
      sp.index = 0;
    }));
  }
  spoilerGo.AddComponentWith<Motrel_VehicleUpgrade_SpoilerManager>([&](Motrel_VehicleUpgrade_SpoilerManager& m) {
    m.spoilers = spoilers;
  });

  // A second, low light bar on the front grille; the roof bar is not one of the choices.
  eng::GameObject& sirenGo = Child(hub, "Siren Manager");
  eng::GameObject& extra = Child(sirenGo.transform(), "LightBar_Grille", {0, 0.7f, 2.3f});
  eng::Light& red = Lamp(extra, "Red Light", -0.3f, eng::Color::red());
  eng::Light& blue = Lamp(extra, "Blue Light", 0.3f, eng::Color::blue());
  extra.AddComponentWith<Motrel_PoliceLights>([&](Motrel_PoliceLights& p) {
    p.redLights = {&red};
    p.blueLights = {&blue};
  });
  Motrel_VehicleUpgrade_Siren& siren = extra.AddComponent<Motrel_VehicleUpgrade_Siren>();
  sirenGo.AddComponentWith<Motrel_VehicleUpgrade_SirenManager>([&](Motrel_VehicleUpgrade_SirenManager& m) {
    m.sirens = {&siren};
  });

  Child(hub, "Customization Manager").AddComponent<Motrel_VehicleUpgrade_CustomizationManager>();

  eng::GameObject& decalGo = Child(hub, "Decal Manager");
  auto decal = [&](const char* name, const eng::Vec3& at) {
    return &Child(decalGo.transform(), name, at).AddComponent<Motrel_VehicleUpgrade_Decal>();
  };
  Motrel_VehicleUpgrade_Decal* front = decal("Decal_Front", {0, 0.9f, 2.3f});
  Motrel_VehicleUpgrade_Decal* back = decal("Decal_Back", {0, 0.9f, -2.3f});
  Motrel_VehicleUpgrade_Decal* left = decal("Decal_Left", {-0.91f, 0.75f, 0});
  Motrel_VehicleUpgrade_Decal* right = decal("Decal_Right", {0.91f, 0.75f, 0});
  decalGo.AddComponentWith<Motrel_VehicleUpgrade_DecalManager>([&](Motrel_VehicleUpgrade_DecalManager& m) {
    m.decalFront = front;
    m.decalBack = back;
    m.decalLeft = left;
    m.decalRight = right;
    m.decals = {&eng::Material::Create("Decal_Police"), &eng::Material::Create("Decal_Stripes"),
                &eng::Material::Create("Decal_Badge")};
    m.decal_Null = &eng::Material::Create("Decal_Null");
  });

  eng::GameObject& neonGo = Child(hub, "Neon Manager");
  eng::GameObject& neonLight = Child(neonGo.transform(), "Neon", {0, 0.05f, 0});
  Motrel_VehicleUpgrade_Neon& neon = neonLight.AddComponent<Motrel_VehicleUpgrade_Neon>();
  neonLight.SetActive(false);  // shown once one is chosen
  neonGo.AddComponentWith<Motrel_VehicleUpgrade_NeonManager>([&](Motrel_VehicleUpgrade_NeonManager& m) {
    m._neon = &neon;
    m.neons = {&ColourMaterial("Neon_Blue", "_Color", {0, 0.3f, 1, 1}), &ColourMaterial("Neon_Red", "_Color", {1, 0, 0, 1})};
    m.neon_Null = &eng::Material::Create("Neon_Null");
  });
}

}  // namespace content
