/*
 * Decides how bright each vehicle lamp should be and fades it there. The manager keeps the list of
 * lamps and turns brake and reverse input and a shared blink timer into state that the lamps read.
 * A lamp's Update gets its target from TargetIntensity, moves its light part of the way there, and
 * then sets the glowing material and the lens flare from the light's new intensity. Damage takes
 * the same path: a broken lamp has a target of 0 and fades out.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_lights.h"

namespace {

constexpr float kBrakeInputOn = 0.1f;
constexpr float kIndicatorPeriod = 1.0f;  // one blink per second, lit in the first half
constexpr float kIndicatorLit = 0.5f;
constexpr float kDimTail = 0.3f;          // a brake lamp standing in for a missing tail lamp
constexpr float kCamRefresh = 1.0f;

eng::Color Scaled(const eng::Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }

// Lights the material at `index` of `renderer`, taking the renderer's instance once.
void GlowMaterial(eng::MeshRenderer* renderer, int index, eng::Ref<eng::Material>& cached,
                  const std::string& enableKeyword, const std::string& colorProperty,
                  const eng::Color& color, float lit) {
  // An index outside the renderer's materials means no glow rather than a bad access.
  if (!renderer || index < 0 || index >= renderer->materialCount()) return;
  // Fetched while nothing is cached, so a later change of index or of the renderer's material is
  // not picked up as long as the first one lives.
  if (!cached) cached = renderer->materials()[static_cast<size_t>(index)];
  eng::Material* m = cached.get();
  if (!m) return;
  if (!enableKeyword.empty()) m->EnableKeyword(enableKeyword);
  // The factor is the light's intensity, not a share of 1: at 2.5, a red of 0.5 is sent as 1.25.
  if (!colorProperty.empty()) m->SetColor(colorProperty, Scaled(color, lit));
}

}  // namespace

// ---- Lamp ----

eng::Light* Motrel_Light::LightSource() {
  if (!*_lightSource) *_lightSource = GetComponent<eng::Light>();
  return _lightSource->get();
}

eng::Color Motrel_Light::GetLightColor() {
  eng::Light* l = LightSource();
  return l ? l->color : eng::Color::white();
}

void Motrel_Light::SetLightColor(const eng::Color& color) {
  if (eng::Light* l = LightSource()) l->color = color;
}

void Motrel_Light::OnCollision(float impulse) {
  if (!enabled() || broken || !isBreakable) return;
  // An impulse of 2 takes 40 points. Reaching breakPoint just sets the flag; the light itself goes
  // dark in Update.
  strength = std::max(0.0f, strength - 20 * impulse);
  if (strength <= breakPoint) broken = true;
}

void Motrel_Light::OnRepair() {
  broken = false;
  strength = orgStrength;
}

void Motrel_Light::Start() {
  if (useLensFlares && !lensFlare) lensFlare = GetComponent<eng::LensFlare>();
  // OnRepair goes back to this value, so it has to be taken before the lamp is first hit.
  orgStrength = strength;
  if (!overrideRenderMode) {
    // Without settings, the kinds given a mode below become per-pixel lights. High beams keep the
    // mode already set on the lamp.
    const Motrel_Settings* s = MotrelSettings();
    auto mode = [](bool vertex) {
      return vertex ? eng::LightRenderMode::ForceVertex : eng::LightRenderMode::ForcePixel;
    };
    switch (lightType) {
      case LightType::Headlight_LowBeam:
        lightRendererMode = mode(s && s->useHeadLightsAsVertexLights);
        break;
      case LightType::Brakelight:
      case LightType::Taillight:
        lightRendererMode = mode(s && s->useBrakeLightsAsVertexLights);
        break;
      case LightType::Reverselight:
        lightRendererMode = mode(s && s->useReverseLightsAsVertexLights);
        break;
      case LightType::IndicatorLeftLight:
      case LightType::IndicatorRightLight:
        lightRendererMode = mode(s && s->useIndicatorLightsAsVertexLights);
        break;
      case LightType::Headlight_HighBeam:
        break;
    }
  }
  *mainCam = eng::Camera::main();
  *camRefresh_ = kCamRefresh;
}

float Motrel_Light::TargetIntensity() {
  Motrel_CarController* cc = CarController();
  Motrel_Lights* m = cc ? cc->Lights() : nullptr;
  if (!m) return 0;
  const float I = intensity;
  switch (lightType) {
    case LightType::Headlight_LowBeam:
    case LightType::Taillight:
      return m->lowBeamHeadlights ? I : 0;
    case LightType::Headlight_HighBeam:
      if (!m->highBeamHeadlights) return 0;
      return (!m->highBeamWithLowBeamOnly || m->lowBeamHeadlights) ? I : 0;
    // A brake lamp doubles as a tail lamp when the manager has found none. With an intensity of 1
    // and low beams on, it shows 0.3, and 1 under braking; the 0.3 is a fixed level, not a share
    // of intensity.
    case LightType::Brakelight: {
      const float base = m->tailLightFound ? 0 : (m->lowBeamHeadlights ? kDimTail : 0);
      return m->brakeLights ? I : base;
    }
    case LightType::Reverselight:
      return m->reverseLights ? I : 0;
    case LightType::IndicatorLeftLight:
    case LightType::IndicatorRightLight: {
      const bool own = lightType == LightType::IndicatorLeftLight ? m->indicatorsLeft : m->indicatorsRight;
      // Both sides read the manager's one timer, so they blink in step when all are on.
      return (own || m->indicatorsAll) && m->indicatorTimer < kIndicatorLit ? I : 0;
    }
  }
  return 0;
}

void Motrel_Light::Glow(float lit) {
  // The renderer first: the rest of the lamp's glow settings live further on in the lamp.
  // An unset handle answers from the half the frame reads anyway.
  if (eng::MeshRenderer* renderer = emissiveRenderer.unset() ? nullptr : emissiveRenderer.get())
    GlowMaterial(renderer, emissiveMaterialIndex, *emissiveMaterial, shaderKeywordEmissionEnable,
                 shaderKeywordEmissionColor, emissiveColor, lit);
  for (Motrel_EmissiveRenderer& r : additionalEmissiveRenderers)
    GlowMaterial(r.emissiveRenderer.get(), r.emissiveMaterialIndex, *r.emissiveMaterial,
                 r.shaderKeywordEmissionEnable, r.shaderKeywordEmissionColor, r.emissiveColor, lit);
}

void Motrel_Light::Flare(eng::Light& light) {
  eng::LensFlare* flare = lensFlare.unset() ? nullptr : lensFlare.get();
  if (!flare || !useLensFlares) return;
  eng::Camera* cam = mainCam->get();
  if (!cam) return;
  const eng::Vec3 toCam = cam->transform().position() - transform().position();
  const float a = eng::Angle(transform().forward(), toCam);
  float b = flareBrightness;
  // With flareBrightness 1.5, an angle of 30 degrees and a distance of 8, the result is 1.5 x 0.7
  // x 0.5 / 3 = 0.175. Past 100 degrees it turns negative and is raised to 0 further down. Looking
  // straight into the lamp gives the full value at any distance.
  if (a != 0) {
    const float d = eng::Distance(cam->transform().position(), transform().position());
    // A lamp seen from the side or from far away flares less; at the lamp itself keep full.
    b = d > 0 ? flareBrightness * ((300 - 3 * a) / 300) * (4 / d) / 3 : flareBrightness;
  }
  b = std::max(b, 0.0f);
  finalFlareBrightness = b;
  eng::StoreIfChanged(flare->brightness, b * light.intensity);
  eng::StoreIfChanged(flare->color, light.color);
}

void Motrel_Light::Update() {
  const float dt = eng::Time::deltaTime();
  *camRefresh_ -= dt;
  if (*camRefresh_ <= 0) {
    *mainCam = eng::Camera::main();
    *camRefresh_ = kCamRefresh;
  }
  const float target = broken ? 0 : TargetIntensity();
  // The light kept on this line while no object has died; a missing one is looked for again
  // every frame, as one may be added.
  eng::Light* light = light_->Get();
  if (!light) {
    light = LightSource();
    light_->Set(light);
  }
  if (!light) return;
  // The share of the remaining gap closed this frame: a frame of 0.02 s and a smoothness of 0.1
  // give 0.2, so a lamp going from 0 to 1 passes 0.2, 0.36 and 0.488. The clamp keeps a long frame
  // from overshooting the target.
  const float k = eng::Clamp01(dt * smoothness * 100);
  // A settled lamp writes nothing back to its light.
  eng::StoreIfChanged(light->intensity, light->intensity + (target - light->intensity) * k);
  Glow(light->intensity);
  if (light->renderMode != lightRendererMode) light->renderMode = lightRendererMode;
  Flare(*light);
}

void Motrel_Light::Reload() {
  // Puts the lamp out at once; the next Update fades it up again if its target calls for light.
  if (eng::Light* l = LightSource()) l->intensity = 0;
  finalFlareBrightness = 0;
}

// ---- Manager ----

void Motrel_Lights::RegisterLight(Motrel_Light* light) {
  if (!light) return;
  if (std::find(lights.begin(), lights.end(), eng::Ref<Motrel_Light>(light)) == lights.end()) lights.emplace_back(light);
  if (light->lightType == Motrel_Light::LightType::Headlight_HighBeam) highBeamLightFound = true;
  if (light->lightType == Motrel_Light::LightType::Taillight) tailLightFound = true;
}

void Motrel_Lights::GetAllLights() {
  // Starts from an empty list, so a lamp registered from outside the children is dropped. Inactive
  // lamps are included, and the two found flags stay as they are.
  lights.clear();
  for (Motrel_Light* l : GetComponentsInChildren<Motrel_Light>(true)) lights.emplace_back(l);
}

namespace {
// Builds a new list on each call and leaves out lamps destroyed since the last clean-up in Update.
template <class Pred>
std::vector<Motrel_Light*> Kinds(const std::vector<eng::Ref<Motrel_Light>>& lights, Pred pred) {
  std::vector<Motrel_Light*> out;
  for (const auto& ref : lights)
    if (Motrel_Light* l = ref.get(); l && pred(l->lightType)) out.push_back(l);
  return out;
}
using LT = Motrel_Light::LightType;
}  // namespace

std::vector<Motrel_Light*> Motrel_Lights::Headlights() const {
  return Kinds(lights, [](LT t) { return t == LT::Headlight_LowBeam || t == LT::Headlight_HighBeam; });
}
std::vector<Motrel_Light*> Motrel_Lights::Brakelights() const {
  return Kinds(lights, [](LT t) { return t == LT::Brakelight || t == LT::Taillight; });
}
std::vector<Motrel_Light*> Motrel_Lights::Reverselights() const {
  return Kinds(lights, [](LT t) { return t == LT::Reverselight; });
}
std::vector<Motrel_Light*> Motrel_Lights::Indicatorlights() const {
  return Kinds(lights, [](LT t) { return t == LT::IndicatorLeftLight || t == LT::IndicatorRightLight; });
}

void Motrel_Lights::Update() {
  std::erase_if(lights, [](const eng::Ref<Motrel_Light>& r) { return !r; });
  // With no controller the two flags keep their last values.
  if (Motrel_CarController* cc = CarController()) {
    brakeLights = cc->brakeInput_V >= kBrakeInputOn;
    reverseLights = cc->reversingNow;
  }
  if (indicatorsLeft || indicatorsRight || indicatorsAll) {
    indicatorTimer += eng::Time::deltaTime();
    // The excess is dropped: 0.99 plus 0.02 restarts at 0, not at 0.01.
    if (indicatorTimer >= kIndicatorPeriod) indicatorTimer = 0;
  } else {
    // Held at 0 while nothing signals, so the next signal begins with its lit half.
    indicatorTimer = 0;
  }
}

void Motrel_Lights::Reload() { indicatorTimer = 0; }
