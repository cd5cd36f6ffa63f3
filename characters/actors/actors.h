#pragma once
// Registry of the enabled actors, in registration order, with a look-up by scene object.
#include <vector>

#include "engine/core/component.h"

namespace Ostrim {

class BaseActor;

struct Actors {
  static void Register(BaseActor* actor);
  static void Unregister(BaseActor* actor);
  static BaseActor* Get(const eng::GameObject* object);
  // The index-th registered actor; an index out of range is a programming error (asserted,
  // and answers none in release builds).
  static BaseActor* Get(int index);
  static int Count();
  static const std::vector<BaseActor*>& All();
};

}  // namespace Ostrim
