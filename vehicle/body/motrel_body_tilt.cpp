#include "vehicle/core/parts/motrel_body_tilt.h"

eng::Transform& Motrel_BodyTilt::tiltRoot() {
  if (!*_tiltRootInstance) {
    if (eng::Transform* found = transform().Find("TiltRoot")) {
      *_tiltRootInstance = found;
    } else {
      eng::GameObject& go = eng::GameObject::Create("TiltRoot");
      go.transform().SetParent(&transform(), false);
      go.transform().SetLocalPosition(eng::Vec3(0));
      go.transform().SetLocalRotation(eng::QuatIdentity());
      go.transform().SetLocalScale(eng::Vec3(1));
      *_tiltRootInstance = &go.transform();
    }
  }
  return **_tiltRootInstance;
}
