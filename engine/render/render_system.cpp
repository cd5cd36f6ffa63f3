#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/particles.h"

namespace eng {

namespace {
template <class T>
void AddUnique(std::vector<Ref<T>>& list, T& item) {
  for (auto& r : list)
    if (r.get() == &item) return;
  list.emplace_back(&item);
}
template <class T>
void RemoveItem(std::vector<Ref<T>>& list, T& item) {
  std::erase_if(list, [&](const Ref<T>& r) { return !r || r.get() == &item; });
}
}  // namespace

void RenderSystem::AddCamera(Camera& c) { AddUnique(cameras_, c); }
void RenderSystem::RemoveCamera(Camera& c) { RemoveItem(cameras_, c); }

std::vector<Camera*> RenderSystem::cameras() {
  std::vector<Camera*> out;
  out.reserve(cameras_.size());
  for (auto& r : cameras_)
    if (Camera* c = r.get(); c && !c->destroyRequested() && c->isActiveAndEnabled()) out.push_back(c);
  return out;
}

void RenderSystem::AddParticleSystem(ParticleSystem& p) { particles_.Join(p, *p.wake_, p.HasWork()); }
void RenderSystem::RemoveParticleSystem(ParticleSystem& p) { particles_.Leave(p, *p.wake_); }
void RenderSystem::WakeParticleSystem(ParticleSystem& p) { particles_.Wake(p, *p.wake_); }

void RenderSystem::ComponentDestroyed(Component& c) {
  // A system destroyed without its OnDisable (during a silent teardown) must not stay listed.
  if (auto* p = detail::ComponentCast<ParticleSystem>(&c); p && particles_.joined(*p->wake_)) RemoveParticleSystem(*p);
}

void RenderSystem::FrameUpdate(float dt) {
  // Joined systems are exactly the enabled ones in active objects (OnEnable joins, OnDisable
  // leaves), so no activity check is needed; a system that is not awake would not change.
  particles_.Run(
      [dt](ParticleSystem& p) {
        p.Simulate(p.main.useUnscaledTime ? Time::unscaledDeltaTime() : dt);
        return p.HasWork();
      },
      [](ParticleSystem& p) -> WakeSlot& { return *p.wake_; },
      [](ParticleSystem& p) -> const void* { return &*p.sim_; });
}

Material& RenderSystem::defaultMaterial() {
  if (!defaultMaterial_) {
    Material& m = Material::Create("Default-Material", "Standard");
    m.SetColor(Color::white());
    defaultMaterial_ = &m;
  }
  return *defaultMaterial_;
}

}  // namespace eng
