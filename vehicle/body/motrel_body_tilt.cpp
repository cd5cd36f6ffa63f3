/*
 * Leans the visible body against the physics body without moving the collision shape. Start
 * gathers the targets under the tilt root, rebuilds their colliders outside it and then assigns
 * layers, in that order, because the layer pass must also reach the objects the earlier steps
 * create. From then on Update turns the rigidbody's angular velocity into a smoothed pitch and
 * roll and writes them to the tilt root alone. The smoothed angles carry over from frame to frame
 * in _currentTiltEuler.
 */
#include "vehicle/body/motrel_body_tilt.h"

#include <algorithm>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/body/motrel_detachable_part.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

eng::Transform& Motrel_BodyTilt::tiltRoot() {
  // The child is searched for by name before one is made, so an object that already has a TiltRoot
  // does not get a second one. Later calls use the kept reference while it is still set.
  if (!*_tiltRootInstance) {
    if (eng::Transform* found = transform().Find("TiltRoot")) {
      *_tiltRootInstance = found;
    } else {
      eng::GameObject& go = eng::GameObject::Create("TiltRoot");
      go.transform().SetParent(&transform(), false);
      go.transform().SetLocalPosition(eng::Vec3(0));
      go.transform().SetLocalRotation(eng::QuatIdentity());
      go.transform().SetLocalScale(eng::Vec3(1));
      go.SetLayer(gameObject().layer());
      *_tiltRootInstance = &go.transform();
    }
  }
  return **_tiltRootInstance;
}

void Motrel_BodyTilt::Start() {
  Motrel_Component::Start();
  eng::Transform& root = tiltRoot();
  // Keeping the world pose (true) stops the body parts from jumping when they change parent.
  for (const eng::Ref<eng::Transform>& t : tiltTargets)
    if (t) t->SetParent(&root, true);
  MoveCollidersOut();
  SetLayers();
}

namespace {

// Copies what all collider types share; the caller then fills in the fields of the particular
// shape.
template <class T>
T& CopyShape(eng::GameObject& go, const T& from) {
  return go.AddComponentWith<T>([&](T& c) {
    c.isTrigger = from.isTrigger;
    c.sharedMaterial = from.sharedMaterial.get();
  });
}

void SetLayerDeep(eng::Transform& t, int layer) {
  t.gameObject().SetLayer(layer);
  for (eng::Transform* c : t.children()) SetLayerDeep(*c, layer);
}

}  // namespace

// Gives each target a container beside the tilt root and one object per collider in it, so tilting
// the visible parts leaves the copies still. Inactive children are searched too, and each copy
// keeps its source's layer and world pose.
void Motrel_BodyTilt::MoveCollidersOut() {
  for (const eng::Ref<eng::Transform>& target : tiltTargets) {
    if (!target) continue;
    eng::GameObject& container = eng::GameObject::Create(target->gameObject().name() + "_Colliders");
    container.transform().SetParent(&transform(), false);
    container.SetLayer(gameObject().layer());
    for (eng::Collider* src : target->gameObject().GetComponentsInChildren<eng::Collider>(true)) {
      const eng::Transform& from = src->transform();
      eng::GameObject& go = eng::GameObject::Create(src->gameObject().name() + "_Collider");
      go.SetLayer(src->gameObject().layer());
      go.transform().SetParent(&container.transform(), false);
      go.transform().SetPositionAndRotation(from.position(), from.rotation());
      go.transform().SetLocalScale(from.lossyScale());
      if (auto* b = dynamic_cast<eng::BoxCollider*>(src)) {
        auto& c = CopyShape(go, *b);
        c.center = b->center;
        c.size = b->size;
      } else if (auto* s = dynamic_cast<eng::SphereCollider*>(src)) {
        auto& c = CopyShape(go, *s);
        c.center = s->center;
        c.radius = s->radius;
      } else if (auto* k = dynamic_cast<eng::CapsuleCollider*>(src)) {
        auto& c = CopyShape(go, *k);
        c.center = k->center;
        c.radius = k->radius;
        c.height = k->height;
        c.direction = k->direction;
      } else if (auto* m = dynamic_cast<eng::MeshCollider*>(src)) {
        auto& c = CopyShape(go, *m);
        c.SetVertices(m->vertices);
        c.convex = m->convex;
      } else {
        eng::Log::Warning(std::string("[CarTilt] Unsupported collider type '") + src->TypeName() + "' on '" +
                          src->gameObject().name() + "'. It will be destroyed.");
        // No copy could be made, so the empty object made for it goes too; the source collider is
        // still destroyed below.
        eng::Destroy(&go);
      }
      eng::Destroy(src);
    }
  }
}

// The order matters: the whole subtree first gets the vehicle layer, then wheels and detachable
// parts get their own, which the first step would otherwise overwrite. An empty layer name gives
// -1, and a negative index skips that step.
void Motrel_BodyTilt::SetLayers() {
  Motrel_Settings* s = Motrel_Settings::Instance();
  if (!s) return;
  auto layerOf = [](const std::string& name) { return name.empty() ? -1 : eng::Layers::NameToLayer(name); };
  const int vehicle = layerOf(s->MotrelLayer);
  if (vehicle >= 0) {
    SetLayerDeep(transform(), vehicle);
  }
  Motrel_CarController* car = CarController();
  if (!car) return;
  if (const int wheels = layerOf(s->MotrelWheelColliderLayer); wheels >= 0)
    for (Motrel_WheelCollider* w : car->AllWheelColliders()) w->gameObject().SetLayer(wheels);
  if (const int parts = layerOf(s->MotrelDetachablePartLayer); parts >= 0)
    for (Motrel_DetachablePart* p : car->GetComponentsInChildren<Motrel_DetachablePart>(true))
      p->gameObject().SetLayer(parts);
}

void Motrel_BodyTilt::Update() {
  Motrel_CarController* car = CarController();
  eng::Rigidbody* rb = car ? car->Rigid() : nullptr;
  if (!rb) return;
  const eng::Vec3 w = transform().InverseTransformDirection(rb->angularVelocity());
  // Standing still counts as driving forward; in reverse the same yaw rate leans the body the
  // other way.
  const float s = glm::dot(rb->velocity(), car->transform().forward()) >= 0 ? 1.0f : -1.0f;
  // With the default settings a turn rate of 0.1 gives 0.1 * 5 * 3.5 = 1.75, and the limit of 3.5
  // is reached at 0.2.
  const float pitch = std::clamp(w.x * forwardTiltMultiplier * 3.5f, -maxTiltAngle / 2, maxTiltAngle / 2);
  const float roll = std::clamp(w.y * sidewaysTiltMultiplier * 0.75f * s, -maxTiltAngle, maxTiltAngle);
  if (tiltSmoothSpeed > 0) {
    // Covers a share of the remaining gap: at 0.02 s and speed 5 that is a tenth. The clamp to 1
    // keeps a frame longer than 0.2 s from overshooting the target.
    const float k = eng::Clamp01(eng::Time::deltaTime() * tiltSmoothSpeed);
    _currentTiltEuler.x += (pitch - _currentTiltEuler.x) * k;
    _currentTiltEuler.z += (roll - _currentTiltEuler.z) * k;
  } else {
    // A smoothing speed of zero or less follows the target at once.
    _currentTiltEuler.x = pitch;
    _currentTiltEuler.z = roll;
  }
  tiltRoot().SetLocalRotation(eng::FromEuler(_currentTiltEuler.x, 0, _currentTiltEuler.z));
}
