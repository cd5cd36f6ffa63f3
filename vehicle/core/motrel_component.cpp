/*
 * Ties each vehicle part to its controller and hands the package's components the shared objects
 * they use. A part meets its controller either when the vehicle calls Initialize on it or when its
 * first CarController call finds one among the parents. Both ways end in Register, which chooses
 * the slot by the part's run-time type. One part can therefore be registered more than once, so
 * registering has to be repeatable. Axles, single lamps and add-ons are passed on to a manager or
 * hub and are switched off when there is none.
 */
#include "vehicle/core/motrel_component.h"

#include <algorithm>

#include "engine/core/log.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_aero_dynamics.h"
#include "vehicle/core/parts/motrel_ai.h"
#include "vehicle/core/parts/motrel_audio.h"
#include "vehicle/core/parts/motrel_axle.h"
#include "vehicle/core/parts/motrel_axles.h"
#include "vehicle/core/parts/motrel_body_tilt.h"
#include "vehicle/core/parts/motrel_clutch.h"
#include "vehicle/core/parts/motrel_customizer.h"
#include "vehicle/core/parts/motrel_damage.h"
#include "vehicle/core/parts/motrel_dashboard.h"
#include "vehicle/core/parts/motrel_differential.h"
#include "vehicle/core/parts/motrel_engine.h"
#include "vehicle/core/parts/motrel_exhausts.h"
#include "vehicle/core/parts/motrel_exterior_cameras.h"
#include "vehicle/core/parts/motrel_fuel_tank.h"
#include "vehicle/core/parts/motrel_gearbox.h"
#include "vehicle/core/parts/motrel_input.h"
#include "vehicle/core/parts/motrel_lights.h"
#include "vehicle/core/parts/motrel_limiter.h"
#include "vehicle/core/parts/motrel_lod.h"
#include "vehicle/core/parts/motrel_nos.h"
#include "vehicle/core/parts/motrel_other_addons.h"
#include "vehicle/core/parts/motrel_particles.h"
#include "vehicle/core/parts/motrel_recorder.h"
#include "vehicle/core/parts/motrel_stability.h"
#include "vehicle/core/parts/motrel_trailer_attacher.h"
#include "vehicle/core/parts/motrel_wheel_blur.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

namespace {

template <class T, class U>
T* As(U& c) {
  // Casting the address rather than the reference gives null on a mismatch instead of throwing,
  // which the if chains below rely on. A class derived from T matches too.
  return dynamic_cast<T*>(&c);
}

// Keeps a list free of duplicates. An axle that registered through its own CarController look-up
// is registered again by the vehicle's Initialize; the second pass finds the same pointer and
// leaves the list as it was.
template <class T>
void AppendOnce(std::vector<eng::Ref<T>>& list, T* item) {
  for (auto& r : list)
    if (r.get() == item) return;
  list.emplace_back(item);
}

// Registers an add-on in the hub's slot; without a hub the add-on switches itself off.
template <class T>
bool RegisterAddon(Motrel_CarController& controller, Motrel_Component& c,
                   void (Motrel_OtherAddons::*set)(T*)) {
  // T is deduced from the setter's parameter, so the setter passed in also decides which type is
  // tested here.
  T* addon = dynamic_cast<T*>(&c);
  if (!addon) return false;
  if (Motrel_OtherAddons* hub = controller.OtherAddonsManager())
    (hub->*set)(addon);
  else
    c.SetEnabled(false);
  // True means that the kind matched, even when no hub took the add-on, so that Register stops
  // trying further kinds.
  return true;
}

}  // namespace

// --- Motrel_Component ---


Motrel_Component::Handles& Motrel_Component::handles() {
  // The block lives on the heap and is made on first use; references to its members stay good
  // while the block exists.
  if (!*handles_) *handles_ = std::make_unique<Handles>();
  return **handles_;
}

// This look-up and the three below hold the handle by reference, so what they fetch is stored back
// into the block. A null answer leaves the handle empty and the next call asks again.
Motrel_Settings* Motrel_Component::MotrelSettings() {
  eng::Ref<Motrel_Settings>& r = handles().settings;
  if (!r) r = Motrel_RuntimeSettings::MotrelSettingsInstance();
  return r.get();
}
Motrel_GroundMaterials* Motrel_Component::MotrelGroundMaterials() {
  eng::Ref<Motrel_GroundMaterials>& r = handles().groundMaterials;
  if (!r) r = Motrel_RuntimeSettings::MotrelGroundMaterialsInstance();
  return r.get();
}
Motrel_ChangableWheels* Motrel_Component::MotrelChangableWheels() {
  eng::Ref<Motrel_ChangableWheels>& r = handles().changableWheels;
  if (!r) r = Motrel_RuntimeSettings::MotrelChangableWheelsInstance();
  return r.get();
}
Motrel_SceneManager* Motrel_Component::MotrelSceneManager() {
  eng::Ref<Motrel_SceneManager>& r = handles().sceneManager;
  if (!r) r = Motrel_SceneManager::Instance();
  return r.get();
}

// Register itself calls this, so registering from here would recurse.
void Motrel_Component::SetCarController(Motrel_CarController* c) {
  handles().carController = c;
  owner_->Clear();
}

// Const and without side effects: it does not create the handle block, so a part that has not met
// its controller yet answers null.
Motrel_CarController* Motrel_Component::KnownCarController() const {
  if (Motrel_CarController* known = owner_->Get()) return known;
  return *handles_ ? (*handles_)->carController.get() : nullptr;
}

Motrel_CarController* Motrel_Component::CarController() {
  // The raw pointer serves while no object has died since it was taken. After any death the handle
  // is read again, which tells whether the controller still exists.
  if (Motrel_CarController* known = owner_->Get()) return known;
  eng::Ref<Motrel_CarController>& r = handles().carController;
  if (!r)
    if (auto* found = GetComponentInParent<Motrel_CarController>(true)) {
      // The handle is filled before Register runs, so a CarController call made during
      // registration finds it and does not search and register again.
      r = found;
      Register(found, *this);
    }
  // Only a controller found is kept: a search that found none runs again on the next call.
  if (Motrel_CarController* c = r.get()) owner_->Set(c);
  return r.get();
}

// With a null controller the look-up falls back to the parents. If that finds none either,
// Register logs the part and disables it.
void Motrel_Component::Initialize(Motrel_CarController* controller) {
  SetCarController(controller);
  Register(CarController(), *this);
}

void Motrel_Component::Awake() {
  // The look-up registers the part when it first finds a controller, so success leaves nothing
  // more to do here.
  if (CarController()) return;
  // These may sit outside a vehicle: a lamp of a trailer, a trailer's own coupling box, a
  // loose wheel-slip emitter.
  if (As<Motrel_Light>(*this) || As<Motrel_TrailerAttacher>(*this) || As<Motrel_WheelSlipParticles>(*this))
    return;
  eng::Log::Error("Couldn't find Motrel_CarController in parent, this component named " +
                  gameObject().name() + " is disabled!");
  SetEnabled(false);
}

// Reload is virtual, so the derived part's reset runs from here; an override that leaves out the
// base call loses it.
void Motrel_Component::OnEnable() { Reload(); }
void Motrel_Component::OnDisable() { Reload(); }

// Works on c rather than on this object, and the first kind that matches ends the chain. In a
// single slot the later registration wins: of two differentials the slot keeps the one registered
// last.
void Motrel_Component::Register(Motrel_CarController* controller, Motrel_Component& c) {
  if (!controller) {
    eng::Log::Error(fmt::format(
        "This component named {} ({}) is missing Motrel_CarController on parent. Be sure this "
        "component is a child object of the Motrel_CarController!",
        c.gameObject().name(), c.TypeName()));
    c.SetEnabled(false);
    return;
  }
  // Stored before a slot is chosen, so that a part switched off below for want of a manager still
  // knows its controller.
  c.SetCarController(controller);
  Motrel_CarController& cc = *controller;

  if (auto* p = As<Motrel_Engine>(c)) { cc.SetEngine(p); return; }
  if (auto* p = As<Motrel_Clutch>(c)) { cc.SetClutch(p); return; }
  if (auto* p = As<Motrel_Gearbox>(c)) { cc.SetGearbox(p); return; }
  if (auto* p = As<Motrel_Differential>(c)) { cc.SetDifferential(p); return; }
  if (auto* p = As<Motrel_Axles>(c)) { cc.SetAxleManager(p); return; }
  if (auto* p = As<Motrel_Axle>(c)) {
    // AxleManager searches the vehicle's direct children while its slot is empty, so an axle may
    // register before its manager does.
    if (Motrel_Axles* manager = cc.AxleManager())
      AppendOnce(manager->Axles(), p);
    else
      c.SetEnabled(false);
    return;
  }
  // Wheels fill no slot: the vehicle collects them itself in WheelColliderList.
  if (As<Motrel_WheelCollider>(c)) return;
  if (auto* p = As<Motrel_AeroDynamics>(c)) { cc.SetAeroDynamics(p); return; }
  if (auto* p = As<Motrel_Audio>(c)) { cc.SetAudio(p); return; }
  if (auto* p = As<Motrel_Input>(c)) { cc.SetInputs(p); return; }
  if (auto* p = As<Motrel_Lights>(c)) { cc.SetLights(p); return; }
  if (auto* p = As<Motrel_Light>(c)) {
    // A single lamp goes to the lamp manager, which is looked up on demand in the same way as the
    // axle manager.
    if (Motrel_Lights* lights = cc.Lights()) {
      lights->RegisterLight(p);
    } else {
      c.SetEnabled(false);
    }
    return;
  }
  if (auto* p = As<Motrel_Stability>(c)) { cc.SetStability(p); return; }
  if (auto* p = As<Motrel_Damage>(c)) { cc.SetDamage(p); return; }
  if (auto* p = As<Motrel_Particles>(c)) { cc.SetParticles(p); return; }
  if (auto* p = As<Motrel_Customizer>(c)) { cc.SetCustomizer(p); return; }
  if (auto* p = As<Motrel_Lod>(c)) { cc.SetLOD(p); return; }
  if (auto* p = As<Motrel_OtherAddons>(c)) { cc.SetOtherAddonsManager(p); return; }
  if (RegisterAddon(cc, c, &Motrel_OtherAddons::SetRecorder)) return;
  if (RegisterAddon(cc, c, &Motrel_OtherAddons::SetExhausts)) return;
  if (RegisterAddon(cc, c, &Motrel_OtherAddons::SetLimiter)) return;
  if (RegisterAddon(cc, c, &Motrel_OtherAddons::SetNos)) return;
  if (RegisterAddon(cc, c, &Motrel_OtherAddons::SetTrailAttacher)) return;
  if (RegisterAddon(cc, c, &Motrel_OtherAddons::SetDashboard)) return;
  if (RegisterAddon(cc, c, &Motrel_OtherAddons::SetExteriorCameras)) return;
  if (RegisterAddon(cc, c, &Motrel_OtherAddons::SetAI)) return;
  if (RegisterAddon(cc, c, &Motrel_OtherAddons::SetWheelBlur)) return;
  if (RegisterAddon(cc, c, &Motrel_OtherAddons::SetFuelTank)) return;
  // The last kind, so the result is not needed. A part that matches no kind keeps its controller
  // and fills no slot.
  RegisterAddon(cc, c, &Motrel_OtherAddons::SetBodyTilt);
}

// --- Motrel_GenericComponent, Motrel_UIComponent ---

Motrel_GenericComponent::Handles& Motrel_GenericComponent::handles() {
  // A block of its own, without a controller handle: this base class does no registering.
  if (!*handles_) *handles_ = std::make_unique<Handles>();
  return **handles_;
}
Motrel_Settings* Motrel_GenericComponent::MotrelSettings() {
  eng::Ref<Motrel_Settings>& r = handles().settings;
  if (!r) r = Motrel_RuntimeSettings::MotrelSettingsInstance();
  return r.get();
}
Motrel_GroundMaterials* Motrel_GenericComponent::MotrelGroundMaterials() {
  eng::Ref<Motrel_GroundMaterials>& r = handles().groundMaterials;
  if (!r) r = Motrel_RuntimeSettings::MotrelGroundMaterialsInstance();
  return r.get();
}
Motrel_SceneManager* Motrel_GenericComponent::MotrelSceneManager() {
  eng::Ref<Motrel_SceneManager>& r = handles().sceneManager;
  if (!r) r = Motrel_SceneManager::Instance();
  return r.get();
}

// The handles are protected fields here, so a derived widget can read them directly, but they stay
// empty until this call has filled them.
Motrel_Settings* Motrel_UIComponent::MotrelSettings() {
  if (!*_MotrelSettings) *_MotrelSettings = Motrel_RuntimeSettings::MotrelSettingsInstance();
  return _MotrelSettings->get();
}
Motrel_SceneManager* Motrel_UIComponent::MotrelSceneManager() {
  if (!*_MotrelSceneManager) *_MotrelSceneManager = Motrel_SceneManager::Instance();
  return _MotrelSceneManager->get();
}
