#include "vehicle/body/motrel_wheel_blur.h"

#include <bit>
#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

void Motrel_WheelBlur::Start() {
  Motrel_Component::Start();
  for (const Wheel& w : *wheelBlurRenderers)
    if (eng::Renderer* r = w.blurredWheel.get()) eng::Destroy(&r->transform().gameObject());
  wheelBlurRenderers->clear();
  blurIntensity->clear();
  Motrel_CarController* car = CarController();
  Motrel_Settings* settings = Motrel_Settings::Instance();
  if (!car || !settings || !settings->wheelBlur) return;
  for (Motrel_WheelCollider* wheel : car->AllWheelColliders()) {
    eng::GameObject& go = eng::Instantiate(*settings->wheelBlur, &transform());
    go.transform().SetLocalPosition(eng::Vec3(0));
    go.transform().SetLocalRotation(eng::QuatIdentity());
    Wheel record;
    record.blurredWheel = go.GetComponentInChildren<eng::Renderer>(true);
    record.wheelCollider = wheel;
    if (record.blurredWheel && targetMaterial) record.blurredWheel->SetSharedMaterial(targetMaterial.get());
    wheelBlurRenderers->push_back(record);
    blurIntensity->push_back(0);
  }
}

bool Motrel_WheelBlur::ScaleHolds() {
  const ScaleSeen& seen = *scaleSeen_;
  if (seen.scales == eng::Transform::scaleVersion() && seen.hierarchy == eng::Transform::hierarchyVersion() &&
      seen.deaths == eng::g_objectDeaths.load(std::memory_order_acquire) &&
      seen.scaleBits == std::bit_cast<uint32_t>(scale))
    return true;
  for (Wheel& w : *wheelBlurRenderers) w.scaledHolder = nullptr;
  return false;
}

void Motrel_WheelBlur::NoteScales(uint64_t deathsBefore) {
  // The counts after this pass's own scale writes; the deaths from before it, so a death
  // meanwhile (none is expected) leaves the note stale.
  *scaleSeen_ = {eng::Transform::scaleVersion(), eng::Transform::hierarchyVersion(), deathsBefore,
                 std::bit_cast<uint32_t>(scale)};
}

void Motrel_WheelBlur::Place(Wheel& w, Motrel_WheelCollider& wheel, eng::WheelCollider* wc, eng::Renderer& r,
                             const eng::Quat& carRotation, bool scaleHolds) {
  eng::Transform& holder = r.transform();
  // Placed, turned, pushed out to the side and tilted by the camber: the arithmetic of setting
  // each in turn on the holder, done on its local pose with the parent's pose read once (the
  // holder never moves its parents), then written in one go.
  eng::Transform* parent = holder.parent();
  // The parent's world rotation as its own parent's times its local one, which is how the
  // engine works it out (bit for bit), without reading the parent's kept pose.
  eng::Transform* grand = parent ? parent->parent() : nullptr;
  const eng::Quat parentRotation = grand    ? grand->rotation() * parent->localRotation()
                                   : parent ? parent->rotation()
                                            : eng::QuatIdentity();
  const eng::Quat parentInverse = glm::inverse(parentRotation);
  auto localPoint = [parent](const eng::Vec3& p) { return parent ? parent->InverseTransformPoint(p) : p; };
  auto localRotation = [parent, &parentInverse](const eng::Quat& q) { return parent ? parentInverse * q : q; };

  eng::Vec3 position = holder.localPosition();
  if (eng::Transform* model = wheel.wheelModel.get()) position = localPoint(model->position());
  const float steer = wc ? wc->steerAngle : 0;
  eng::Quat rotation = glm::normalize(localRotation(carRotation * eng::FromEuler(w.wheelRPM * rotationSpeed, steer, 0)));
  const bool left = position.x <= 0;
  position = position + (left ? -offset : offset);

  const eng::Quat tilt = eng::AngleAxis(left ? -wheel.camber : wheel.camber, carRotation * eng::vec3::forward);
  const eng::Vec3 pivot = parent ? parent->TransformPoint(position) : position;
  position = localPoint(pivot + tilt * (pivot - pivot));
  rotation = localRotation(tilt * (parent ? parentRotation * rotation : rotation));
  holder.SetLocalPosition(position);
  holder.SetLocalRotation(rotation);
  // Set only when it differs: every scale write tells the engine world scales may have moved.
  if (scaleHolds && w.scaledHolder == &holder) return;
  if (holder.localScale() != eng::Vec3(scale)) holder.SetLocalScale(eng::Vec3(scale));
  w.scaledHolder = &holder;
}

void Motrel_WheelBlur::LateUpdate() {
  if (wheelBlurRenderers->empty()) return;
  const float dt = eng::Time::deltaTime();
  Motrel_CarController* car = CarController();
  // Read once for every wheel: placing a blur object moves no vehicle.
  const eng::Quat carRotation = car ? car->transform().rotation() : eng::QuatIdentity();
  const uint64_t deaths = eng::g_objectDeaths.load(std::memory_order_acquire);
  const bool scaleHolds = ScaleHolds();
  for (size_t i = 0; i < wheelBlurRenderers->size(); ++i) {
    Wheel& w = (*wheelBlurRenderers)[i];
    Motrel_WheelCollider* wheel = w.wheelCollider.get();
    eng::Renderer* r = w.blurredWheel.get();
    if (!wheel || !r) continue;
    eng::WheelCollider* wc = wheel->WheelCollider();
    const float rpm = wc ? wc->rpm() : 0;
    w.wheelRPM += dt * rpm * 6 / 5;
    float& blur = (*blurIntensity)[i];
    blur += (std::abs(rpm / 2000) - blur) * eng::Clamp01(dt * smoothness);
    if (eng::Material* m = r->material()) m->SetFloat("_BlurIntensity", blur);
    if (car) Place(w, *wheel, wc, *r, carRotation, scaleHolds);
  }
  NoteScales(deaths);
}

void Motrel_WheelBlur::Toggle() {
  if (wheelBlurRenderers->empty()) return;
  Motrel_CarController* car = CarController();
  const uint64_t deaths = eng::g_objectDeaths.load(std::memory_order_acquire);
  const bool scaleHolds = ScaleHolds();
  for (size_t i = 0; i < wheelBlurRenderers->size(); ++i) {
    Wheel& w = (*wheelBlurRenderers)[i];
    Motrel_WheelCollider* wheel = w.wheelCollider.get();
    eng::Renderer* r = w.blurredWheel.get();
    if (wheel && r && car) Place(w, *wheel, wheel->WheelCollider(), *r, car->transform().rotation(), scaleHolds);
    if (i < blurIntensity->size()) (*blurIntensity)[i] = 0;
    if (r)
      if (eng::Material* m = r->material()) m->SetFloat("_BlurIntensity", 0);
  }
  NoteScales(deaths);
}
