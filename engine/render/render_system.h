#pragma once
// The render module's frame hook: keeps the enabled cameras in enable order and steps the
// particle systems once per frame (in the frame update, after Update).
#include <vector>

#include "engine/core/engine.h"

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

  // The material primitives are given ("Default-Material", shader "Standard").
  Material& defaultMaterial();

 private:
  std::vector<Ref<Camera>> cameras_;
  std::vector<Ref<ParticleSystem>> particles_;
  Ref<Material> defaultMaterial_;
};

}  // namespace eng
