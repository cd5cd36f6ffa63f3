#pragma once
// The render module's frame hook: keeps the enabled cameras in enable order and steps the
// particle systems once per frame (in the frame update, after Update). Only systems that can
// change are stepped: an idle one (stopped with no particles out, or paused) is skipped
// until its own state changes (see wake_list.h).
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/wake_list.h"

namespace eng {

class Camera;
class Material;
class ParticleSystem;

class RenderSystem final : public EngineSystem {
 public:
  static RenderSystem& Get() { return Engine::Get().GetSystem<RenderSystem>(); }

  void FrameUpdate(float dt) override;

  void AddCamera(Camera& c);
  void RemoveCamera(Camera& c);
  // Enabled cameras in active objects, in enable order.
  std::vector<Camera*> cameras();

  void AddParticleSystem(ParticleSystem& p);
  void RemoveParticleSystem(ParticleSystem& p);
  // The system's state may give it work (playing, or particles out): step it again.
  void WakeParticleSystem(ParticleSystem& p);
  // Enabled systems the frame update steps (for tests).
  size_t steppedParticleSystems() const { return particles_.awakeCount(); }

  void ComponentDestroyed(Component& c) override;

  // The material primitives are given ("Default-Material", shader "Standard").
  Material& defaultMaterial();

 private:
  std::vector<Ref<Camera>> cameras_;
  WakeList<ParticleSystem> particles_;
  Ref<Material> defaultMaterial_;
};

}  // namespace eng
