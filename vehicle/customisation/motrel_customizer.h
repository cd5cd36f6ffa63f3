#pragma once
// The customisation hub of one vehicle: owns its loadout (stored under saveFileName) and finds
// up to eight upgrade managers among its children. The car controller reaches it through its
// Customizer accessor.
#include <memory>
#include <string>

#include "engine/core/resources.h"
#include "vehicle/core/motrel_component.h"
#include "vehicle/customisation/motrel_customization_loadout.h"

class Motrel_VehicleUpgrade_PaintManager;
class Motrel_VehicleUpgrade_WheelManager;
class Motrel_VehicleUpgrade_UpgradeManager;
class Motrel_VehicleUpgrade_SpoilerManager;
class Motrel_VehicleUpgrade_SirenManager;
class Motrel_VehicleUpgrade_CustomizationManager;
class Motrel_VehicleUpgrade_DecalManager;
class Motrel_VehicleUpgrade_NeonManager;

// Templates for fitting the system to a vehicle model, one per kind of manager; only the
// set-up tools read it.
class Motrel_CustomizationSetups : public eng::Asset {
  ENG_ASSET(Motrel_CustomizationSetups)
 public:
  eng::Ref<eng::GameObject> customization, decals, neons, paints, sirens, spoilers, upgrades, wheels;
  static Motrel_CustomizationSetups* Instance();  // "Motrel_CustomizationSetups" from the resources
};

class Motrel_Customizer : public Motrel_Component {
  ENG_COMPONENT(Motrel_Customizer)
 public:
  enum class InitializeMethod { AtCreation = 0, WhenEnabled = 1, AtStart = 2, DelayedWithPhysicsStep = 3 };

  Motrel_Customizer() = default;
  Motrel_Customizer(const Motrel_Customizer& o);

  std::string saveFileName;
  bool autoInitialize = true;  // not consulted
  bool autoLoadLoadout = true;
  bool autoSave = true;
  InitializeMethod initializeMethod = InitializeMethod::AtStart;
  // Empty only after an empty stored text was loaded; the next access creates a fresh one.
  std::unique_ptr<Motrel_CustomizationLoadout> loadout = std::make_unique<Motrel_CustomizationLoadout>();

  // The first manager of each kind among the children (inactive included), cached.
  Motrel_VehicleUpgrade_PaintManager* PaintManager();
  Motrel_VehicleUpgrade_WheelManager* WheelManager();
  Motrel_VehicleUpgrade_UpgradeManager* UpgradeManager();
  Motrel_VehicleUpgrade_SpoilerManager* SpoilerManager();
  Motrel_VehicleUpgrade_SirenManager* SirenManager();
  Motrel_VehicleUpgrade_CustomizationManager* CustomizationManager();
  Motrel_VehicleUpgrade_DecalManager* DecalManager();
  Motrel_VehicleUpgrade_NeonManager* NeonManager();

  using Motrel_Component::Initialize;
  // Applies the loadout through every manager: paint, wheel, upgrade, spoiler, siren, handling
  // set-up, decal, neon.
  void Initialize();
  Motrel_CustomizationLoadout& GetLoadout();
  void Save();
  // Reads the stored loadout when the key exists; a text that is not a loadout is logged and
  // the loadout kept.
  void Load();
  // Removes the stored key, starts a fresh loadout and puts every manager back to the built
  // vehicle.
  void Delete();
  void HideAll();
  void ShowAll();
  void Reload() override {}

  void Awake() override;
  void OnEnable() override;
  void Start() override;

 private:
  eng::Routine InitializeAfterPhysicsStep();
  eng::Transient<eng::Ref<Motrel_VehicleUpgrade_PaintManager>> _paintManager;
  eng::Transient<eng::Ref<Motrel_VehicleUpgrade_WheelManager>> _wheelManager;
  eng::Transient<eng::Ref<Motrel_VehicleUpgrade_UpgradeManager>> _upgradeManager;
  eng::Transient<eng::Ref<Motrel_VehicleUpgrade_SpoilerManager>> _spoilerManager;
  eng::Transient<eng::Ref<Motrel_VehicleUpgrade_SirenManager>> _sirenManager;
  eng::Transient<eng::Ref<Motrel_VehicleUpgrade_CustomizationManager>> _customizationManager;
  eng::Transient<eng::Ref<Motrel_VehicleUpgrade_DecalManager>> _decalManager;
  eng::Transient<eng::Ref<Motrel_VehicleUpgrade_NeonManager>> _neonManager;
};

// Loadout storage shared by the hub and its managers.
namespace Motrel_LoadoutStore {
void Save(const std::string& key, const Motrel_CustomizationLoadout& loadout);
// Replaces loadout from the store when key exists: an empty text empties it, a text that is
// not a loadout is logged and leaves it unchanged.
void Load(const std::string& key, std::unique_ptr<Motrel_CustomizationLoadout>& loadout);
}  // namespace Motrel_LoadoutStore
