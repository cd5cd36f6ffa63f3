#pragma once
// Blurred-wheel overlays: a copy of the settings' blur template per wheel, turned with the
// wheel's spin and steer and fading in with its rpm ("_BlurIntensity" of its material).
#include <vector>

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "vehicle/core/motrel_component.h"

class Motrel_WheelCollider;
namespace eng {
class WheelCollider;
}

// 64-byte aligned: what each frame reads (the records' list, the settings, the scale note)
// fills the two lines after the two the frame loop reads of every part.
class alignas(64) Motrel_WheelBlur : public Motrel_Component {
  ENG_COMPONENT(Motrel_WheelBlur)
 public:
  struct Wheel {
    eng::Ref<eng::Renderer> blurredWheel;
    eng::Ref<Motrel_WheelCollider> wheelCollider;
    float wheelRPM = 0;  // accumulated angle, degrees
    // The holder last found at the blur's scale while scaleSeen_ held (see below).
    eng::Transform* scaledHolder = nullptr;
  };

  Motrel_WheelBlur() = default;
  Motrel_WheelBlur(const Motrel_WheelBlur&) = default;

  // What each frame reads together (the scale note included); the material, used at start
  // only, after.
  eng::Transient<std::vector<Wheel>> wheelBlurRenderers;
  eng::Transient<std::vector<float>> blurIntensity;
  eng::Vec3 offset{0.1f, 0, 0};
  float scale = 0.06f;
  float rotationSpeed = 0.25f;
  float smoothness = 20;

 private:
  // Every holder noted in its record had the blur's scale when the scale, hierarchy and death
  // counts stood here: while none has moved and the scale is the same, no holder's scale can
  // have changed, and its line (read for nothing else) is not read again.
  struct ScaleSeen {
    uint64_t scales = 0, hierarchy = 0, deaths = 0;
    uint32_t scaleBits = 0;
  };
  eng::Transient<ScaleSeen> scaleSeen_;

 public:
  eng::Ref<eng::Material> targetMaterial;

  // Places every blur object and clears its blur.
  void Toggle();
  void Reload() override { Toggle(); }
  void Start() override;
  void LateUpdate() override;

 private:
  // Whether the note still holds; when not, forgets every record's holder, so only those a
  // pass reaches (and sets) are noted again.
  bool ScaleHolds();
  // After a pass over the holders: every one it reached now has the blur's scale.
  void NoteScales(uint64_t deathsBefore);
  // wc: the wheel's physics wheel (may be null).
  void Place(Wheel& w, Motrel_WheelCollider& wheel, eng::WheelCollider* wc, eng::Renderer& r,
             const eng::Quat& carRotation, bool scaleHolds);
};
