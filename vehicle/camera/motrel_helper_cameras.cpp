/*
 * Runs the roadside and cinematic helper cameras around the vehicle that the scene's active camera
 * follows; without such a vehicle both stay where they are. The roadside camera aims, writes the
 * zoom straight into the active rig and asks for a new place once the vehicle is too far away. The
 * cinematic camera turns first and then derives its position from that rotation, while a child
 * component can overwrite its target field of view.
 */
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "vehicle/camera/motrel_camera.h"
#include "vehicle/camera/motrel_cinematic_camera.h"
#include "vehicle/camera/motrel_fixed_camera.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"

namespace {

// The vehicle the scene's active vehicle camera follows, or nullptr.
Motrel_CarController* FollowedBy(Motrel_SceneManager* manager) {
  Motrel_Camera* rig = manager ? manager->activePlayerCamera.get() : nullptr;
  return rig ? rig->cameraTarget->playerVehicle.get() : nullptr;
}

}  // namespace

// --- fixed camera ---

Motrel_FixedCamera* Motrel_FixedCamera::Existing() {
  // An instance already marked for destruction is passed over in favour of a search that includes
  // inactive objects.
  if (*m_Instance && !(*m_Instance)->destroyRequested()) return m_Instance->get();
  return eng::FindObjectOfType<Motrel_FixedCamera>(true);
}

Motrel_CarController* Motrel_FixedCamera::Followed() { return FollowedBy(MotrelSceneManager()); }

void Motrel_FixedCamera::LateUpdate() {
  if (!canTrackNow) return;
  Motrel_CarController* vehicle = Followed();
  if (!vehicle) return;
  eng::Transform& t = transform();
  const eng::Transform& v = vehicle->transform();
  const float speed = vehicle->absoluteSpeed();

  distance = eng::Distance(t.position(), v.position());
  // With a maxDistance of 50 and limits of 20 and 60, a vehicle 20 away gives 60 - 0.6 * 40 = 36,
  // and from about 33 on the view stays at 20. Closer than 5 the zoom starts from 70 instead.
  const float base = distance > maxDistance / 10 ? maximumFOV : 70;
  // The manager needs no check here, because a followed vehicle was found through it.
  if (Motrel_Camera* rig = MotrelSceneManager()->activePlayerCamera.get())
    rig->targetFieldOfView = base + eng::Clamp01(distance * 1.5f / maxDistance) * (minimumFOV - base);

  // Aims ahead of the vehicle by speed: 2.5 m at a speed of 100.
  targetPosition = v.position() + v.rotation() * eng::vec3::forward * (speed * 0.025f);
  t.Translate(-(v.forward() * speed / 50.0f * eng::Time::deltaTime()), eng::Space::Self);
  t.LookAt(targetPosition);

  if (distance > maxDistance) ChangePosition();
}

void Motrel_FixedCamera::ChangePosition() {
  if (!canTrackNow) return;
  Motrel_CarController* vehicle = Followed();
  if (!vehicle) return;
  eng::Transform& t = transform();
  const eng::Transform& v = vehicle->transform();

  const float angle = eng::Random::Range(-15.0f, 15.0f);
  const eng::Vec3 ray = eng::AngleAxis(angle, v.up()) * v.forward();
  for (const eng::RaycastHit& hit : eng::Physics::RaycastAll(v.position(), ray, maxDistance,
                                                             eng::Physics::DefaultRaycastLayers(),
                                                             eng::Physics::QTI::Collide)) {
    if (!hit.transform || hit.transform->IsChildOf(v) || !hit.collider || hit.collider->isTrigger) continue;
    t.SetPosition(hit.point);
    t.LookAt(v.position());
    // The camera now faces the vehicle, so moving forward brings it 3 m off the obstacle it was
    // put on.
    t.Translate(eng::vec3::forward * 3.0f, eng::Space::Self);
    return;
  }
  // With a maxDistance of 50 this is 45 m out. Even 7.5 m up on level ground that is about 45.6 m
  // away, so the next update does not move the camera again at once. The next LateUpdate turns it
  // to the vehicle.
  t.SetPosition(v.position() + eng::Vec3(0, eng::Random::Range(2.5f, 7.5f), 0) + ray * (maxDistance * 0.9f));
}

// --- cinematic camera ---

eng::GameObject& Motrel_CinematicCamera::Pivot() {
  if (!pivot) {
    // An existing child is preferred, so a pivot set up in the scene keeps its animation.
    eng::Transform* existing = transform().Find("Pivot");
    if (existing) {
      pivot = &existing->gameObject();
    } else {
      eng::GameObject& go = eng::GameObject::Create("Pivot");
      // Passing false keeps the local placement, so the new pivot sits at the helper's own origin.
      go.transform().SetParent(&transform(), false);
      pivot = &go;
    }
  }
  return *pivot;
}

void Motrel_CinematicCamera::Start() { Pivot(); }

void Motrel_CinematicCamera::Update() {
  Motrel_CarController* vehicle = FollowedBy(MotrelSceneManager());
  if (!vehicle) return;
  eng::Transform& t = transform();
  const eng::Vec3 own = t.eulerAngles();
  // Half a turn added to the vehicle's yaw makes the camera face its front; pitch and roll stay
  // the camera's own.
  const eng::Quat aim = eng::FromEuler(own.x, vehicle->transform().eulerAngles().y + 180.0f, own.z);
  t.SetRotation(eng::Slerp(t.rotation(), aim, eng::Time::deltaTime() * 3.0f));
  targetPosition = vehicle->transform().position();
  // Stepping back along the current view keeps the vehicle centred even while the rotation is
  // still catching up, so the camera swings round it in a turn.
  t.SetPosition(targetPosition - (t.rotation() * eng::vec3::forward) * 10.0f);
}

void Motrel_FOVForCinematicCamera::Awake() {
  // A reference that is already set wins over the search.
  if (!cinematicCamera) cinematicCamera = GetComponentInParent<Motrel_CinematicCamera>(true);
}

void Motrel_FOVForCinematicCamera::Update() {
  if (cinematicCamera) cinematicCamera->targetFOV = FOV;
}
