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

void RenderSystem::AddParticleSystem(ParticleSystem& p) { AddUnique(particles_, p); }
void RenderSystem::RemoveParticleSystem(ParticleSystem& p) { RemoveItem(particles_, p); }

void RenderSystem::FrameUpdate(float dt) {
  std::erase_if(particles_, [](const Ref<ParticleSystem>& r) { return !r; });
  // By index: a simulation step never adds systems, but keep it safe against callbacks later.
  for (size_t i = 0; i < particles_.size(); ++i) {
    ParticleSystem* p = particles_[i].get();
    if (!p || !p->isActiveAndEnabled()) continue;
    p->Simulate(p->main.useUnscaledTime ? Time::unscaledDeltaTime() : dt);
  }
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
