/*
 * Keeps one vehicle's loadout, moves it to and from the settings store as JSON text, and drives
 * the upgrade managers that put it on the vehicle. Awake loads the stored text when
 * autoLoadLoadout is set; initializeMethod then picks the one callback that runs Initialize, which
 * calls the managers in a fixed order. Managers are looked up among the children on first use, and
 * a vehicle may lack some of them, so each call is guarded by a null test. The loadout object is
 * replaced, not edited, by Load and Delete.
 */
#include "vehicle/customisation/motrel_customizer.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/settings_store.h"
#include "vehicle/customisation/motrel_vehicle_upgrade_appearance.h"
#include "vehicle/customisation/motrel_vehicle_upgrade_customization_manager.h"
#include "vehicle/customisation/motrel_vehicle_upgrade_performance.h"

Motrel_CustomizationSetups* Motrel_CustomizationSetups::Instance() {
  return eng::Resources::Load<Motrel_CustomizationSetups>("Motrel_CustomizationSetups");
}

void Motrel_LoadoutStore::Save(const std::string& key, const Motrel_CustomizationLoadout& loadout) {
  eng::SettingsStore::SetString(key, loadout.ToJson());
}

void Motrel_LoadoutStore::Load(const std::string& key, std::unique_ptr<Motrel_CustomizationLoadout>& loadout) {
  // An absent key changes nothing, so a vehicle that was never saved keeps the loadout it already
  // has.
  if (!eng::SettingsStore::HasKey(key)) return;
  const std::string text = eng::SettingsStore::GetString(key, "");
  if (text.empty()) {
    loadout.reset();
    return;
  }
  try {
    // The new loadout is complete before the pointer is assigned, so a throw leaves the old one in
    // place. On success the old object is destroyed, and references taken earlier from GetLoadout
    // no longer hold.
    loadout = std::make_unique<Motrel_CustomizationLoadout>(Motrel_CustomizationLoadout::FromJson(text));
  } catch (const std::exception&) {
    // A damaged entry must not stop the vehicle from starting; the loadout in hand is kept.
    eng::Log::Errorf("The stored customization \"{}\" could not be read; it is left as it was", key);
  }
}

// The loadout is cloned, since a unique_ptr cannot be shared, and the manager caches are left out
// so that the copy looks up the managers among its own children. A new setting must be added to
// this list.
Motrel_Customizer::Motrel_Customizer(const Motrel_Customizer& o)
    : Motrel_Component(o),
      saveFileName(o.saveFileName),
      autoInitialize(o.autoInitialize),
      autoLoadLoadout(o.autoLoadLoadout),
      autoSave(o.autoSave),
      initializeMethod(o.initializeMethod),
      loadout(o.loadout ? std::make_unique<Motrel_CustomizationLoadout>(*o.loadout) : nullptr) {}

namespace {
template <class T>
T* Cached(Motrel_Customizer& hub, eng::Ref<T>& cache) {
  // Only a hit is remembered: without such a manager, each call searches the children again and
  // returns null.
  if (!cache) cache = hub.GetComponentInChildren<T>(true);
  return cache.get();
}
}  // namespace

Motrel_VehicleUpgrade_PaintManager* Motrel_Customizer::PaintManager() { return Cached(*this, *_paintManager); }
Motrel_VehicleUpgrade_WheelManager* Motrel_Customizer::WheelManager() { return Cached(*this, *_wheelManager); }
Motrel_VehicleUpgrade_UpgradeManager* Motrel_Customizer::UpgradeManager() { return Cached(*this, *_upgradeManager); }
Motrel_VehicleUpgrade_SpoilerManager* Motrel_Customizer::SpoilerManager() { return Cached(*this, *_spoilerManager); }
Motrel_VehicleUpgrade_SirenManager* Motrel_Customizer::SirenManager() { return Cached(*this, *_sirenManager); }
Motrel_VehicleUpgrade_CustomizationManager* Motrel_Customizer::CustomizationManager() {
  return Cached(*this, *_customizationManager);
}
Motrel_VehicleUpgrade_DecalManager* Motrel_Customizer::DecalManager() { return Cached(*this, *_decalManager); }
Motrel_VehicleUpgrade_NeonManager* Motrel_Customizer::NeonManager() { return Cached(*this, *_neonManager); }

void Motrel_Customizer::Awake() {
  Motrel_Component::Awake();
  // Loading comes first so that Initialize, whichever moment is chosen for it, works from the
  // stored values.
  if (autoLoadLoadout) Load();
  if (initializeMethod == InitializeMethod::AtCreation) Initialize();
}

void Motrel_Customizer::OnEnable() {
  Motrel_Component::OnEnable();
  if (initializeMethod == InitializeMethod::WhenEnabled) Initialize();
}

void Motrel_Customizer::Start() {
  Motrel_Component::Start();
  if (initializeMethod == InitializeMethod::AtStart) Initialize();
  if (initializeMethod == InitializeMethod::DelayedWithPhysicsStep) StartRoutine(InitializeAfterPhysicsStep());
}

eng::Routine Motrel_Customizer::InitializeAfterPhysicsStep() {
  co_await eng::NextPhysicsStep();
  Initialize();
}

void Motrel_Customizer::Initialize() {
  // Makes a loadout if loading left none, before the first manager runs.
  GetLoadout();
  if (auto* m = PaintManager()) m->Initialize();
  if (auto* m = WheelManager()) m->Initialize();
  if (auto* m = UpgradeManager()) m->Initialize();
  if (auto* m = SpoilerManager()) m->Initialize();
  if (auto* m = SirenManager()) m->Initialize();
  if (auto* m = CustomizationManager()) m->Initialize();
  if (auto* m = DecalManager()) m->Initialize();
  if (auto* m = NeonManager()) m->Initialize();
}

// The reference lasts until Load or Delete replaces the object, so fetch it again after either.
Motrel_CustomizationLoadout& Motrel_Customizer::GetLoadout() {
  if (!loadout) loadout = std::make_unique<Motrel_CustomizationLoadout>();
  return *loadout;
}

void Motrel_Customizer::Save() { Motrel_LoadoutStore::Save(saveFileName, GetLoadout()); }

void Motrel_Customizer::Load() { Motrel_LoadoutStore::Load(saveFileName, loadout); }

void Motrel_Customizer::Delete() {
  // The fresh loadout is in place before the first Restore, so a manager that asks the hub for it
  // meanwhile gets default values.
  loadout = std::make_unique<Motrel_CustomizationLoadout>();
  if (auto* m = PaintManager()) m->Restore();
  if (auto* m = WheelManager()) m->Restore();
  if (auto* m = UpgradeManager()) m->Restore();
  if (auto* m = SpoilerManager()) m->Restore();
  if (auto* m = SirenManager()) m->Restore();
  if (auto* m = CustomizationManager()) m->Restore();
  if (auto* m = DecalManager()) m->Restore();
  if (auto* m = NeonManager()) {
    m->Neon()->SetNeonMaterial(m->neon_Null.get());
    m->Neon()->gameObject().SetActive(false);
  }
  // Removed last, so nothing a restore writes brings the key back.
  if (eng::SettingsStore::HasKey(saveFileName)) eng::SettingsStore::DeleteKey(saveFileName);
}

// Only the add-on parts are switched; the paint, wheel, upgrade and handling managers are not
// called, and the loadout is not written here.
void Motrel_Customizer::HideAll() {
  if (auto* m = SpoilerManager()) m->DisableAll();
  if (auto* m = SirenManager()) m->DisableAll();
  if (auto* m = DecalManager()) m->DisableAll();
  if (auto* m = NeonManager()) {
    m->Neon()->SetNeonMaterial(m->neon_Null.get());
    m->DisableAll();
  }
}

void Motrel_Customizer::ShowAll() {
  if (auto* m = SpoilerManager()) m->EnableAll();
  if (auto* m = SirenManager()) m->EnableAll();
  if (auto* m = DecalManager()) m->EnableAll();
  if (auto* m = NeonManager()) {
    m->Neon()->SetNeonMaterial(m->neon_Null.get());
    m->EnableAll();
  }
}

ENG_OP(Motrel_Customizer, Save);
ENG_OP(Motrel_Customizer, Load);
ENG_OP(Motrel_Customizer, Delete);
ENG_OP(Motrel_Customizer, HideAll);
ENG_OP(Motrel_Customizer, ShowAll);
