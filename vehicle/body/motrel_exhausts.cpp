/*
 * Turns throttle, engine speed and NOS input into smoke, flame, light and lens flare for each
 * exhaust. Update makes sure of the particle system, the controller and its engine, then calls
 * Smoke, Flame and LensFlare in that order, because the flare takes its strength and colour from
 * the light that Flame has just set. The holder gathers the exhausts once in Awake and passes over
 * those destroyed since.
 */
#include "vehicle/body/motrel_exhausts.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "vehicle/core/motrel_car_controller.h"

// --- Motrel_Exhausts ---

void Motrel_Exhausts::Awake() {
  Motrel_Component::Awake();
  _exhausts->clear();
  for (Motrel_Exhaust* e : GetComponentsInChildren<Motrel_Exhaust>(true)) _exhausts->push_back(e);
}

std::vector<Motrel_Exhaust*> Motrel_Exhausts::Exhaust() {
  std::vector<Motrel_Exhaust*> out;
  for (const eng::Ref<Motrel_Exhaust>& e : *_exhausts)
    if (e) out.push_back(e.get());
  return out;
}

Motrel_Exhaust* Motrel_Exhausts::FirstExhaust() const {
  for (const eng::Ref<Motrel_Exhaust>& e : *_exhausts)
    if (e) return e.get();
  return nullptr;
}

// --- Motrel_Exhaust ---

void Motrel_Exhaust::Start() {
  Motrel_Component::Start();
  *particle = GetComponent<eng::ParticleSystem>();
  if (!*particle) {
    eng::Log::Error("No ParticleSystem found on this exhaust named " + gameObject().name() +
                    ", disabling this script!");
    SetEnabled(false);
    return;
  }
  if (flame) {
    *flameLight = flame->GetComponentInChildren<eng::Light>(true);
    if (*flameLight) (*flameLight)->renderMode = eng::LightRenderMode::ForceVertex;
  }
  StartRoutine(RefreshCamera());
  *lensFlare = GetComponentInChildren<eng::LensFlare>(true);
}

// The camera is asked for before each wait, so a new main camera may be noticed up to a second
// late.
eng::Routine Motrel_Exhaust::RefreshCamera() {
  while (true) {
    *mainCam = eng::Camera::main();
    co_await eng::Wait(1.0f);
  }
}

void Motrel_Exhaust::Update() {
  eng::ParticleSystem* smoke = particle->get();
  if (!smoke) return;
  Motrel_CarController* car = CarController();
  if (!car || !car->Engine()) {
    eng::StoreIfChanged(smoke->emission.enabled, false);
    return;
  }
  const float throttle = car->throttleInput_V;
  Smoke(throttle);
  Flame(throttle);
  LensFlare();
}

// Relies on Update having checked the particle system and the controller. Each value is its
// maximum times the throttle, held between its limits: with the default emission of 5 to 20, a
// throttle of 0.5 gives 10 and one of 0.1 gives 5, not 2. No minimum may exceed its maximum, or
// std::clamp is undefined.
void Motrel_Exhaust::Smoke(float throttle) {
  eng::ParticleSystem& smoke = **particle;
  Motrel_CarController* car = CarController();
  if (!car->engineRunning || car->absoluteSpeed() > 25) {
    eng::StoreIfChanged(smoke.emission.enabled, false);
    return;
  }
  eng::StoreIfChanged(smoke.emission.enabled, true);
  eng::StoreIfChanged(smoke.emission.rateOverTime, std::clamp(maxEmission * throttle, minEmission, maxEmission));
  eng::StoreIfChanged(smoke.main.startSpeed, std::clamp(maxSpeed * throttle, minSpeed, maxSpeed));
  eng::StoreIfChanged(smoke.main.startSize, std::clamp(maxSize * throttle, minSize, maxSize));
}

void Motrel_Exhaust::Flame(float throttle) {
  Motrel_CarController* car = CarController();
  eng::Light* light = flameLight->get();
  if (!car->engineRunning) {
    eng::StoreIfChanged((*particle)->emission.enabled, false);
    if (flame) eng::StoreIfChanged(flame->emission.enabled, false);
    if (light) eng::StoreIfChanged(light->intensity, 0.0f);
    return;
  }
  // flameTime is the allowance for one over-run: it adds up while flames show, ends cut-off pops
  // after about half a second and starts afresh once the throttle reaches a quarter. NOS flames
  // add to it too but are not limited by it.
  if (throttle >= 0.25f) flameTime = 0;
  const float rpm = car->engineRPM;
  const bool nos = car->nosInput_V >= 0.75f;
  const bool cutOff = flameOnCutOff && rpm >= 5000 && rpm <= 5500 && throttle <= 0.25f && flameTime <= 0.5f;
  if (cutOff || nos) {
    popping = true;
    flameTime += eng::Time::deltaTime();
    const eng::Color color = nos ? boostFlameColor : flameColor;
    if (flame) {
      flame->emission.enabled = true;
      flame->main.startColor = color;
      if (!flame->isPlaying()) flame->Play();
    }
    if (light) {
      // A new random value between 0.75 and 3 each frame makes the light flicker.
      light->intensity = eng::Random::Range(0.25f, 1.0f) * 3;
      light->color = color;
    }
  } else {
    popping = false;
    if (flame) eng::StoreIfChanged(flame->emission.enabled, false);
    if (light) eng::StoreIfChanged(light->intensity, 0.0f);
  }
}

void Motrel_Exhaust::LensFlare() {
  eng::LensFlare* flare = lensFlare->get();
  if (!flare) return;
  // No main camera leaves the handle unset, known from the half on the line read already.
  eng::Camera* cam = mainCam->unset() ? nullptr : mainCam->get();
  eng::Light* light = flameLight->get();
  if (!cam || !light) {
    eng::StoreIfChanged(flare->brightness, 0.0f);
    return;
  }
  const eng::Vec3 toCam = cam->transform().position() - transform().position();
  const float a = eng::Angle(transform().forward(), toCam);
  // Brightness falls with angle and distance: at flareBrightness 1, 20 degrees and 2 units away it
  // is 0.8 x 2 / 3, about 0.53. From 100 degrees on it is zero. At an angle of exactly 0 the last
  // value is kept.
  if (a != 0) {
    // A camera at the exhaust itself sees no flare (rather than an endless one).
    const float distance = eng::Magnitude(toCam);
    const float brightness = distance > 0 ? flareBrightness * ((300 - 3 * a) / 300) * (4 / distance) / 3 : 0.0f;
    finalFlareBrightness = std::max(0.0f, brightness);
  }
  // The light's intensity is 0 while no flame shows, which puts the flare out without a test of
  // popping.
  eng::StoreIfChanged(flare->brightness, finalFlareBrightness * light->intensity);
  eng::StoreIfChanged(flare->color, light->color);
}
