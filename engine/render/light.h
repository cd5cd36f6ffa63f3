#pragma once
// Lights and lens flares: data the game sets and tests read (nothing is lit). Switch a light
// on and off with the component's enabled flag.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

enum class LightType { Spot, Directional, Point, Area };
enum class LightRenderMode { Auto, ForcePixel, ForceVertex };
enum class LightShadows { None, Hard, Soft };

class Light final : public Component {
  ENG_COMPONENT(Light)
  // What lamps read and set every frame comes first: intensity and render mode fill one
  // 8-byte slot, so they always share a cache line, and the colour a flare copies follows.
  float intensity = 1;
  LightRenderMode renderMode = LightRenderMode::Auto;
  Color color = Color::white();
  LightType type = LightType::Point;
  float range = 10;
  float spotAngle = 30;  // degrees
  LightShadows shadows = LightShadows::None;
};

class LensFlare final : public Component {
  ENG_COMPONENT(LensFlare)
  float brightness = 1;
  Color color = Color::white();
  float fadeSpeed = 3;
};

}  // namespace eng
