/*
 * Looks up a vehicle's axles, its add-ons and the shared input-action settings on demand and keeps
 * what was found. Each accessor first drops or tests its stored reference and searches again when
 * nothing live is left. Add-on look-ups have a second, faster layer of raw pointers in front of
 * the references, which is emptied whenever the global count of object deaths changes.
 */
#include <algorithm>

#include "engine/core/resources.h"
#include "vehicle/core/parts/motrel_ai.h"
#include "vehicle/core/parts/motrel_axle.h"
#include "vehicle/core/parts/motrel_axles.h"
#include "vehicle/core/parts/motrel_body_tilt.h"
#include "vehicle/core/parts/motrel_dashboard.h"
#include "vehicle/core/parts/motrel_exhausts.h"
#include "vehicle/core/parts/motrel_exterior_cameras.h"
#include "vehicle/core/parts/motrel_fuel_tank.h"
#include "vehicle/core/parts/motrel_input_actions.h"
#include "vehicle/core/parts/motrel_limiter.h"
#include "vehicle/core/parts/motrel_nos.h"
#include "vehicle/core/parts/motrel_other_addons.h"
#include "vehicle/core/parts/motrel_recorder.h"
#include "vehicle/core/parts/motrel_trailer_attacher.h"
#include "vehicle/core/parts/motrel_wheel_blur.h"

// --- Motrel_Axles ---

std::vector<eng::Ref<Motrel_Axle>>& Motrel_Axles::Axles() {
  // Dead references go first, so a list holding nothing else counts as empty and is searched for
  // anew. One live axle is enough to keep the list as it is.
  std::erase_if(_axles, [](const eng::Ref<Motrel_Axle>& a) { return !a; });
  if (_axles.empty())
    for (Motrel_Axle* a : GetComponentsInChildren<Motrel_Axle>(true)) _axles.emplace_back(a);
  return _axles;
}

// Built from the pruned list, so the entries are not null when returned. The vector is a copy;
// changing it leaves the component's own list alone.
std::vector<Motrel_Axle*> Motrel_Axles::AxleList() {
  std::vector<Motrel_Axle*> out;
  for (auto& a : Axles()) out.push_back(a.get());
  return out;
}

// --- Motrel_OtherAddons ---

template <class T>
T* Motrel_OtherAddons::Cached(int hot, eng::Transient<eng::Ref<T>>& slot) {
  static_assert(std::is_base_of_v<Motrel_Component, T>);
  // A raw pointer cannot tell that its object has died, so a death anywhere discards all of them
  // and the references are asked again.
  if (*rawAt_ != Motrel_ObjectDeaths()) {
    *rawAt_ = Motrel_ObjectDeaths();
    raw_->fill(nullptr);
  }
  if (Motrel_Component* known = (*raw_)[hot]) return static_cast<T*>(known);
  // A failed search leaves both layers empty, so the next call searches again.
  if (!*slot) *slot = Motrel_TryGetComponentInChildren::Get<T>(transform());
  (*raw_)[hot] = slot->get();
  return slot->get();
}

// hot: the look-up's place among the raw copies.
#define MOTREL_ADDON(Type, Name, field, hot)                                 \
  Type* Motrel_OtherAddons::Name() { return Cached(hot, field); }            \
  void Motrel_OtherAddons::Set##Name(Type* v) {                              \
    *field = v;                                                              \
    (*raw_)[hot] = nullptr;                                                  \
  }

// Each add-on needs its own index from 0 to 10: Cached casts the entry to the accessor's type
// without a check, so a shared index would return the wrong type.
MOTREL_ADDON(Motrel_Nos, Nos, _nos, 0)
MOTREL_ADDON(Motrel_Visual_Dashboard, Dashboard, _dashboard, 9)
MOTREL_ADDON(Motrel_ExteriorCameras, ExteriorCameras, _exteriorCameras, 10)
MOTREL_ADDON(Motrel_Exhausts, Exhausts, _exhausts, 1)
MOTREL_ADDON(Motrel_AI, AI, _AI, 6)
MOTREL_ADDON(Motrel_Recorder, Recorder, _recorder, 7)
MOTREL_ADDON(Motrel_TrailerAttacher, TrailAttacher, _trailerAttacher, 8)
MOTREL_ADDON(Motrel_Limiter, Limiter, _limiter, 3)
MOTREL_ADDON(Motrel_WheelBlur, WheelBlur, _wheelBlur, 2)
MOTREL_ADDON(Motrel_FuelTank, FuelTank, _fuelTank, 4)
MOTREL_ADDON(Motrel_BodyTilt, BodyTilt, _bodyTilt, 5)
#undef MOTREL_ADDON

// --- Motrel_InputActions ---

namespace {
eng::Static<eng::Ref<Motrel_InputActions>> sInputActions;
}

Motrel_InputActions* Motrel_InputActions::Instance() {
  // A failed load is not remembered; the next call tries again.
  if (!*sInputActions) *sInputActions = eng::Resources::Load<Motrel_InputActions>("Motrel_InputActions");
  return sInputActions->get();
}
