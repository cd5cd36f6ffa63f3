#pragma once
// Base classes of the vehicle package.
//
//  - Motrel_Component: a part of one vehicle, on a child of the vehicle's root. It finds its
//    car controller among its parents, registers in the controller's slot for its kind and
//    resets its run-time state (Reload) when enabled and when disabled.
//  - Motrel_GenericComponent: a scene-level component of the package.
//  - Motrel_UIComponent: a vehicle UI widget.
// Derived classes that override Awake, Start, OnEnable or OnDisable call the base first.
#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"

class Motrel_CarController;
class Motrel_Settings;
class Motrel_GroundMaterials;
class Motrel_ChangableWheels;
class Motrel_SceneManager;

// Run order of the vehicle's physics steps within a phase (lower first): each part reads what
// the others last wrote, and the controller summarises after the drivetrain has run.
namespace MotrelOrder {
inline constexpr int Engine = -70;
inline constexpr int Clutch = -60;
inline constexpr int Gearbox = -50;
inline constexpr int Differential = -40;
inline constexpr int Axle = -30;
inline constexpr int Wheel = -20;
inline constexpr int Part = -10;
inline constexpr int Controller = 0;
}  // namespace MotrelOrder

// A raw pointer to an object, read from its handle while eng::g_objectDeaths stood at N, still
// points to the same live object while the count is N: the per-frame look-ups keep such
// pointers beside the data their callers read anyway, on the objects' first lines.
inline uint64_t Motrel_ObjectDeaths() { return eng::g_objectDeaths.load(std::memory_order_acquire); }

// A pointer read from a handle, with the count it was read at.
template <class T>
struct Motrel_RawCache {
  T* ptr = nullptr;
  uint64_t at = 0;
  // The pointer while it still holds; null when it must be read from the handle again.
  T* Get() const { return at == Motrel_ObjectDeaths() ? ptr : nullptr; }
  void Set(T* p) {
    ptr = p;
    at = Motrel_ObjectDeaths();
  }
  void Clear() { at = 0; }
};

class IMotrel_Component {
 public:
  virtual ~IMotrel_Component() = default;
  virtual void Initialize(Motrel_CarController* controller) = 0;
};

class Motrel_Component : public eng::Component, public IMotrel_Component {
 public:
  Motrel_Component() = default;
  Motrel_Component(const Motrel_Component&) = default;

  // Per-run copies of the package's assets (cached on first use); null without the assets.
  Motrel_Settings* MotrelSettings();
  Motrel_GroundMaterials* MotrelGroundMaterials();
  Motrel_ChangableWheels* MotrelChangableWheels();
  Motrel_SceneManager* MotrelSceneManager();

  // The owning controller. First use looks among the parents (inactive included) and, when
  // one is found, registers this part with it. The setter only stores.
  Motrel_CarController* CarController();
  void SetCarController(Motrel_CarController* c);
  // The controller stored so far, without a search.
  Motrel_CarController* KnownCarController() const;

  void Initialize(Motrel_CarController* controller) override;

  // Resets the part's run-time state (never its configuration); run on enable and disable.
  virtual void Reload() {}

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Puts the part into the controller's slot for its kind (see the .cpp for the table).
  void Register(Motrel_CarController* controller, Motrel_Component& component);

  // The handles, kept out of line so that a part's own fields start on the line of the
  // controller pointer every frame reads.
  struct Handles {
    eng::Ref<Motrel_Settings> settings;
    eng::Ref<Motrel_GroundMaterials> groundMaterials;
    eng::Ref<Motrel_ChangableWheels> changableWheels;
    eng::Ref<Motrel_SceneManager> sceneManager;
    eng::Ref<Motrel_CarController> carController;
  };
  Handles& handles();

 private:
  eng::Transient<Motrel_RawCache<Motrel_CarController>> owner_;
  eng::Transient<std::unique_ptr<Handles>> handles_;
};

class Motrel_GenericComponent : public eng::Component {
 public:
  Motrel_GenericComponent() = default;
  Motrel_GenericComponent(const Motrel_GenericComponent&) = default;
  Motrel_Settings* MotrelSettings();
  Motrel_GroundMaterials* MotrelGroundMaterials();
  Motrel_SceneManager* MotrelSceneManager();

 private:
  // Kept out of line (used at start-up, seldom in a frame), so that a derived component's
  // own fields start on the line after the engine's.
  struct Handles {
    eng::Ref<Motrel_Settings> settings;
    eng::Ref<Motrel_GroundMaterials> groundMaterials;
    eng::Ref<Motrel_SceneManager> sceneManager;
  };
  Handles& handles();
  eng::Transient<std::unique_ptr<Handles>> handles_;
};

class Motrel_UIComponent : public eng::Component {
 public:
  Motrel_UIComponent() = default;
  Motrel_UIComponent(const Motrel_UIComponent&) = default;
  Motrel_Settings* MotrelSettings();
  Motrel_SceneManager* MotrelSceneManager();

 protected:
  eng::Transient<eng::Ref<Motrel_Settings>> _MotrelSettings;
  eng::Transient<eng::Ref<Motrel_SceneManager>> _MotrelSceneManager;
};

// The first component of type T on a direct child of t (children in order, inactive ones
// included); grandchildren are not searched.
struct Motrel_TryGetComponentInChildren {
  template <class T>
  static T* Get(const eng::Transform& t) {
    for (eng::Transform* c : t.children())
      if (T* found = c->gameObject().GetComponent<T>()) return found;
    return nullptr;
  }
};
