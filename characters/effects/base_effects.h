#pragma once
// Short-lived effects (dust, sounds, flashes, shells) spawned from effect templates through
// one pool shared by every effect component: a copy lives 3 seconds, is then switched off
// and kept for the next spawn of the same template, so steady effects create no objects.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"

namespace Ostrim {

class BaseEffects : public eng::Component {
 public:
  // How long a spawned copy stays on before it is retired for reuse.
  static constexpr float kLifetime = 3;

  // Spawns a copy at a world position, without parent. Answers the copy (null for an empty
  // template).
  eng::GameObject* Instantiate(eng::GameObject* effectTemplate, const eng::Vec3& position);
  // Spawns a copy under parent at a local pose; without a parent the pose is taken as world.
  eng::GameObject* InstantiateLocal(eng::GameObject* effectTemplate, eng::Transform* parent,
                                    const eng::Vec3& localPosition, const eng::Quat& localRotation);
  // The same after delay seconds. Disabling this component cancels spawns still waiting; a
  // local spawn whose parent is gone by then does not happen.
  void InstantiateIn(float delay, eng::GameObject* effectTemplate, const eng::Vec3& position);
  void InstantiateLocallyIn(float delay, eng::GameObject* effectTemplate, eng::Transform* parent,
                            const eng::Vec3& localPosition, const eng::Quat& localRotation);
  // Retires every active copy of the template at once.
  void Disable(eng::GameObject* effectTemplate);

  void LateUpdate() override;
  void OnDisable() override;

 private:
  eng::Routine SpawnAfter(float delay, eng::Ref<eng::GameObject> effectTemplate, bool local,
                          eng::Ref<eng::Transform> parent, eng::Vec3 position, eng::Quat rotation);

  eng::Transient<std::vector<eng::RoutineHandle>> coroutines_;
};

}  // namespace Ostrim
