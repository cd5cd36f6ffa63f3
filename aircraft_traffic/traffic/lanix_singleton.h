#pragma once
// The traffic package's scene singletons: found in the scene or created on first use (see
// eng::SceneSingleton).
#include "engine/core/singleton.h"

template <class T>
class Lanix_Singleton : public eng::SceneSingleton<T> {
 public:
  Lanix_Singleton() = default;
  Lanix_Singleton(const Lanix_Singleton&) = default;
};
