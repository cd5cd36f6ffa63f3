#pragma once
// The vehicle package's scene singletons: found in the scene or created on first use (see
// eng::SceneSingleton), and scene-level vehicle components.
#include "engine/core/singleton.h"
#include "vehicle/core/motrel_component.h"

template <class T>
class Motrel_Singleton : public eng::SceneSingleton<T, Motrel_GenericComponent> {
 public:
  Motrel_Singleton() = default;
  Motrel_Singleton(const Motrel_Singleton&) = default;
};
