#pragma once
// A machine-gun round: lives 3 s; on hitting anything but the helicopter it explodes,
// knocks loose "Collapsable" objects over or damages an "Enemy", and is gone.
#include "engine/core/component.h"

namespace Rotavel {

class BulletScript : public eng::Component {
  ENG_COMPONENT(BulletScript)
 public:
  BulletScript() = default;
  BulletScript(const BulletScript&) = default;

  eng::Ref<eng::GameObject> explosionPrefab;  // template
  int DamagePower = 5;

  void Start() override;
  void OnCollisionEnter(const eng::Collision& c) override;
};

}  // namespace Rotavel
