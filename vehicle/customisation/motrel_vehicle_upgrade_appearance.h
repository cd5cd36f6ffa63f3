#pragma once
// Appearance managers of the customisation hub: body paint, wheel sets, spoilers, light bars,
// decals and neon underglow, and the items they switch.
#include <string>
#include <utility>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "vehicle/customisation/motrel_upgrade_component.h"

class Motrel_WheelCollider;

// Recolours every renderer slot of the vehicle that still shows paintMaterial (through the
// renderer's own instance; paintMaterial itself keeps the built colour).
class Motrel_VehicleUpgrade_Paint : public Motrel_Component {
  ENG_COMPONENT(Motrel_VehicleUpgrade_Paint)
 public:
  eng::Ref<eng::Material> paintMaterial;
  std::string id = "_DiffuseColor";
  std::vector<eng::Ref<eng::Material>> instanceMaterials;
  void UpdatePaint(const eng::Color& color);
};

class Motrel_VehicleUpgrade_PaintManager : public Motrel_UpgradeComponent {
  ENG_COMPONENT(Motrel_VehicleUpgrade_PaintManager)
 public:
  std::vector<eng::Ref<Motrel_VehicleUpgrade_Paint>> paints;
  eng::Color color{1, 1, 1, 1};
  std::vector<eng::Color> defaultColors;

  using Motrel_UpgradeComponent::Initialize;
  void Initialize();
  void Paint(const eng::Color& color);
  void PaintWithoutSave(const eng::Color& color);
  void Restore();
  void GetAllPainters();

 private:
  void Apply(const eng::Color& c);
};

class Motrel_VehicleUpgrade_WheelManager : public Motrel_UpgradeComponent {
  ENG_COMPONENT(Motrel_VehicleUpgrade_WheelManager)
 public:
  int wheelIndex = 0;
  eng::Ref<eng::GameObject> defaultWheelObj;

  // A hidden copy of the vehicle's built wheel model, made on first use.
  eng::GameObject* DefaultWheelObj();
  using Motrel_UpgradeComponent::Initialize;
  void Initialize();
  // -1 puts the built wheels back; an index the wheel-set asset lacks is logged.
  void UpdateWheel(int index);
  void UpdateWheelWithoutSave(int index);
  void ChangeWheels(eng::GameObject* wheel, bool applyRadius);
  void Restore();

 private:
  bool Choose(int index);
  // Each physics wheel's built radius, noted at its first change.
  eng::Transient<std::vector<std::pair<eng::Ref<Motrel_WheelCollider>, float>>> builtRadius_;
};

class Motrel_VehicleUpgrade_Spoiler : public Motrel_Component {
  ENG_COMPONENT(Motrel_VehicleUpgrade_Spoiler)
 public:
  eng::Ref<eng::MeshRenderer> bodyRenderer;
  int index = -1;  // material slot to paint
  std::string id = "_BaseColor";
  void UpdatePaint(const eng::Color& color);
};

class Motrel_VehicleUpgrade_SpoilerManager : public Motrel_UpgradeComponent {
  ENG_COMPONENT(Motrel_VehicleUpgrade_SpoilerManager)
 public:
  std::vector<eng::Ref<Motrel_VehicleUpgrade_Spoiler>> spoilers;
  int spoilerIndex = -1;
  bool paintSpoilers = true;

  using Motrel_UpgradeComponent::Initialize;
  void Initialize();
  void Upgrade(int index);
  void UpgradeWithoutSave(int index);
  void Paint(const eng::Color& color);
  void DisableAll();
  void EnableAll();
  void Restore();
  void GetAllSpoilers();

 private:
  void Choose(int index, bool paintIt);
};

class Motrel_VehicleUpgrade_Siren : public Motrel_Component {
  ENG_COMPONENT(Motrel_VehicleUpgrade_Siren)
};

class Motrel_VehicleUpgrade_SirenManager : public Motrel_UpgradeComponent {
  ENG_COMPONENT(Motrel_VehicleUpgrade_SirenManager)
 public:
  std::vector<eng::Ref<Motrel_VehicleUpgrade_Siren>> sirens;
  int sirenIndex = -1;

  using Motrel_UpgradeComponent::Initialize;
  void Initialize();
  void Upgrade(int index);
  void UpgradeWithoutSave(int index);
  void DisableAll();
  void EnableAll();
  void Restore();
  void GetAllSirens();

 private:
  void Choose(int index);
};

class Motrel_VehicleUpgrade_Decal : public Motrel_Component {
  ENG_COMPONENT(Motrel_VehicleUpgrade_Decal)
 public:
  // Receives the chosen material; decals only appear and disappear.
  void SetDecal(eng::Material* material) { material_ = material; }
  eng::Material* decal() const { return material_.get(); }

 private:
  eng::Ref<eng::Material> material_;
};

class Motrel_VehicleUpgrade_DecalManager : public Motrel_UpgradeComponent {
  ENG_COMPONENT(Motrel_VehicleUpgrade_DecalManager)
 public:
  eng::Ref<Motrel_VehicleUpgrade_Decal> decalFront, decalBack, decalLeft, decalRight;
  int index_decalFront = -1, index_decalBack = -1, index_decalLeft = -1, index_decalRight = -1;
  std::vector<eng::Ref<eng::Material>> decals;
  eng::Ref<eng::Material> decal_Null;

  using Motrel_UpgradeComponent::Initialize;
  void Initialize();
  // location: 0 front, 1 back, 2 left, 3 right.
  void Upgrade(int location, eng::Material* material);
  void UpgradeWithoutSave(int location, eng::Material* material);
  void DisableAll();
  void EnableAll();
  void Restore();
  int FindMaterialIndex(const eng::Material* material) const;

 private:
  bool Apply(int location, eng::Material* material);
  void Blank(bool show);
};

class Motrel_VehicleUpgrade_Neon : public Motrel_Component {
  ENG_COMPONENT(Motrel_VehicleUpgrade_Neon)
 public:
  void SetNeonMaterial(eng::Material* material) { material_ = material; }
  eng::Material* neonMaterial() const { return material_.get(); }

 private:
  eng::Ref<eng::Material> material_;
};

class Motrel_VehicleUpgrade_NeonManager : public Motrel_UpgradeComponent {
  ENG_COMPONENT(Motrel_VehicleUpgrade_NeonManager)
 public:
  eng::Ref<Motrel_VehicleUpgrade_Neon> _neon;
  int index = -1;
  std::vector<eng::Ref<eng::Material>> neons;
  eng::Ref<eng::Material> neon_Null;

  // The first neon among the children, or a new child "Neon" carrying one.
  Motrel_VehicleUpgrade_Neon* Neon();
  using Motrel_UpgradeComponent::Initialize;
  void Initialize();
  void Upgrade(eng::Material* material);
  void UpgradeWithoutSave(eng::Material* material);
  void DisableAll();
  void EnableAll();
  void Restore();
  int FindMaterialIndex(const eng::Material* material) const;
};
