#pragma once
// The vehicle's lamps.
//
//  - Motrel_Lights: the per-vehicle manager. It holds the switches (low and high beam,
//    indicators, set by the input handling and the HUD) and derives the brake and reverse
//    lamps from the controller's brake input and gear each frame. While any indicator is on,
//    indicatorTimer runs from 0 to 1 s and wraps; a lamp blinks lit in the first half.
//  - Motrel_Light: one lamp. Each frame it picks a target intensity from its kind and the
//    manager's state, eases its light source toward it (dark while broken), makes its lamp
//    materials glow with that intensity and scales an optional lens flare by the view angle
//    and distance to the main camera.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "vehicle/core/motrel_component.h"

// 64-byte aligned: the frame loop reads the first two lines of a lamp anyway, and everything
// else a frame reads of a lamp without emissive renderers or lens flare fills the next two:
// the scalars and the kept light on the controller pointer's line, then the extra renderers'
// ends and the first halves of the flare and renderer handles (an unset handle is known from
// its first half alone).
class alignas(64) Motrel_Light : public Motrel_Component {
  ENG_COMPONENT(Motrel_Light)
 public:
  enum class LightType {
    Headlight_LowBeam = 0,
    Headlight_HighBeam = 1,
    Brakelight = 2,
    Taillight = 3,
    Reverselight = 4,
    IndicatorLeftLight = 5,
    IndicatorRightLight = 6,
  };

  // Another renderer that glows with this lamp (a lens cover, a second bulb mesh).
  struct Motrel_EmissiveRenderer {
    eng::Ref<eng::MeshRenderer> emissiveRenderer;
    int emissiveMaterialIndex = 0;
    eng::Transient<eng::Ref<eng::Material>> emissiveMaterial;  // instance, taken on first use
    eng::Color emissiveColor = eng::Color::white();
    std::string shaderKeywordEmissionEnable = "_EMISSION";
    std::string shaderKeywordEmissionColor = "_EmissionColor";
  };

  Motrel_Light() = default;
  Motrel_Light(const Motrel_Light&) = default;

  // Every frame reads the fields from here to emissiveRenderer's first half; they follow the
  // base's controller pointer without a gap.
 private:
  eng::Transient<float> camRefresh_;  // seconds until mainCam is looked up again

 public:
  bool broken = false;
  bool useLensFlares = true;
  LightType lightType = LightType::Headlight_LowBeam;
  eng::LightRenderMode lightRendererMode = eng::LightRenderMode::ForcePixel;
  float intensity = 1;
  float smoothness = 0.5f;  // easing: fraction dt * smoothness * 100 of the gap per frame

 private:
  // The light source as last read from _lightSource, while no object has died since.
  eng::Transient<Motrel_RawCache<eng::Light>> light_;

 public:
  std::vector<Motrel_EmissiveRenderer> additionalEmissiveRenderers;
  eng::Ref<eng::LensFlare> lensFlare;
  eng::Ref<eng::MeshRenderer> emissiveRenderer;

 private:
  eng::Transient<eng::Ref<eng::Light>> _lightSource;  // the light on this object, found on first use

 public:
  eng::Transient<eng::Ref<eng::Camera>> mainCam;

  bool overrideRenderMode = false;  // keep lightRendererMode instead of the settings' choice
  int emissiveMaterialIndex = 0;
  eng::Transient<eng::Ref<eng::Material>> emissiveMaterial;
  eng::Color emissiveColor = eng::Color::white();
  std::string shaderKeywordEmissionEnable = "_EMISSION";
  std::string shaderKeywordEmissionColor = "_EmissionColor";
  float flareBrightness = 1.5f;
  float finalFlareBrightness = 0;
  bool isBreakable = true;
  float strength = 100;
  int breakPoint = 35;
  float orgStrength = 100;

  eng::Light* LightSource();
  eng::Color GetLightColor();
  void SetLightColor(const eng::Color& color);

  // A hit of (scaled) impulse x: strength falls by 20 x; at or below breakPoint the lamp breaks.
  void OnCollision(float impulse);
  void OnRepair();

  void Start() override;
  void Update() override;
  void Reload() override;

 private:
  float TargetIntensity();
  void Glow(float lit);
  void Flare(eng::Light& light);
};

// 64-byte aligned: the switches and the list's ends, all a frame reads of the manager, share
// the line after the two the frame loop reads.
class alignas(64) Motrel_Lights : public Motrel_Component {
  ENG_COMPONENT(Motrel_Lights)
 public:
  Motrel_Lights() = default;
  Motrel_Lights(const Motrel_Lights&) = default;

  std::vector<eng::Ref<Motrel_Light>> lights;
  bool lowBeamHeadlights = false, highBeamHeadlights = false;
  bool brakeLights = false, reverseLights = false;
  bool indicatorsLeft = false, indicatorsRight = false, indicatorsAll = false;
  float indicatorTimer = 0;
  bool tailLightFound = false, highBeamLightFound = false;
  bool highBeamWithLowBeamOnly = false;  // high beams light only together with the low beams

  // Adds a lamp once; notes high-beam and tail lamps.
  void RegisterLight(Motrel_Light* light);
  // Replaces the list with every lamp below the manager, inactive ones included.
  void GetAllLights();

  std::vector<Motrel_Light*> Headlights() const;
  std::vector<Motrel_Light*> Brakelights() const;   // brake and tail lamps
  std::vector<Motrel_Light*> Reverselights() const;
  std::vector<Motrel_Light*> Indicatorlights() const;

  void Update() override;
  void Reload() override;
};
