/*
 * Adds the police car's assists and add-ons, each as a component on a child object of its own with
 * its tuning set while it is added. The parts that hang on the car itself come first; those under
 * the hub depend on finding it, so a template without one ends up with stability and aerodynamics
 * alone.
 */
#include "content/vehicle/police_car_assists.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "vehicle/core/parts/motrel_aero_dynamics.h"
#include "vehicle/core/parts/motrel_fuel_tank.h"
#include "vehicle/core/parts/motrel_limiter.h"
#include "vehicle/core/parts/motrel_nos.h"
#include "vehicle/core/parts/motrel_stability.h"

namespace content {
namespace {

// Keeps the new child at the parent's origin and on the parent's layer.
eng::GameObject& Part(eng::GameObject& parent, const char* name) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&parent.transform(), false);
  go.SetLayer(parent.layer());
  return go;
}

}  // namespace

void AddPoliceCarAssists(eng::GameObject& root) {
  Part(root, "Stability").AddComponentWith<Motrel_Stability>([](Motrel_Stability& s) {
    s.steerHelperStrength = 0.05f;
    s.tractionHelperStrength = 0.1f;
    s.angularDragHelperStrength = 0.1f;
  });

  eng::GameObject& aero = Part(root, "Aerodynamics");
  // Where the body's tuning put the centre of mass: low, halfway between the axles.
  eng::GameObject& com = Part(aero, "COM");
  com.transform().SetLocalPosition({0, 0.1f, 0});
  aero.AddComponentWith<Motrel_AeroDynamics>([&](Motrel_AeroDynamics& a) {
    a.com = &com.transform();
    a.downForce = 5;
    a.airResistance = 10;
    a.wheelResistance = 6;
  });

  eng::Transform* hubT = root.transform().Find("Other Addons");
  if (!hubT) {
    eng::Log::Error("[PoliceCar] the template has no add-on hub; NOS, fuel tank and limiter not added");
    return;
  }
  eng::GameObject& hub = hubT->gameObject();
  Part(hub, "NOS").AddComponentWith<Motrel_Nos>([](Motrel_Nos& n) {
    n.torqueMultiplier = 1.5f;
    // Timer and duration get the same value, so the timer starts at its full 4 seconds.
    n.durationTime = n.timer = 4;
    n.regenerateTime = 3;
    n.regenerateRate = 0.5f;
  });
  Part(hub, "Fuel Tank").AddComponentWith<Motrel_FuelTank>([](Motrel_FuelTank& f) {
    // Capacity and its default start out equal; change them together.
    f.fuelTankCapacity = f.fuelTankCapacityDefault = 65;
    f.baseLitersPerHour = 1.2f;
    f.maxLitersPerHour = 28;
  });
  // No gear is limited on the police car; the table is there for missions and upgrades.
  Part(hub, "Limiter").AddComponentWith<Motrel_Limiter>([](Motrel_Limiter& l) {
    // Five entries of -1, the value that leaves a gear without a limit.
    l.limitSpeedAtGear.assign(5, -1.0f);
  });
}

}  // namespace content
