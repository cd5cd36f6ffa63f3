#pragma once
// Blurred-wheel overlays: a copy of the settings' blur template per wheel, turned with the
// wheel's spin and steer and fading in with its rpm ("_BlurIntensity" of its material).
#include <vector>

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "vehicle/core/motrel_component.h"

class Motrel_WheelCollider;

class Motrel_WheelBlur : public Motrel_Component {
  ENG_COMPONENT(Motrel_WheelBlur)
 public:
  struct Wheel {
    eng::Ref<eng::Renderer> blurredWheel;
    eng::Ref<Motrel_WheelCollider> wheelCollider;
    float wheelRPM = 0;  // accumulated angle, degrees
  };

  Motrel_WheelBlur() = default;
  Motrel_WheelBlur(const Motrel_WheelBlur&) = default;

  // What each frame reads together; the material, used at start only, after.
  eng::Transient<std::vector<Wheel>> wheelBlurRenderers;
  eng::Transient<std::vector<float>> blurIntensity;
  eng::Vec3 offset{0.1f, 0, 0};
  float scale = 0.06f;
  float rotationSpeed = 0.25f;
  float smoothness = 20;
  eng::Ref<eng::Material> targetMaterial;

  // Places every blur object and clears its blur.
  void Toggle();
  void Reload() override { Toggle(); }
  void Start() override;
  void LateUpdate() override;

 private:
  void Place(Wheel& w, Motrel_WheelCollider& wheel, eng::Renderer& r, const eng::Quat& carRotation);
};
