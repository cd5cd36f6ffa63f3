/*
 * Supplies the sounds, particle templates and telemetry panel that the shared settings refer to,
 * fits a car template with its audio and effect parts, and builds the driving HUD. The settings
 * and ground tables are filled with templates, whereas the car gets live child objects.
 * AddPoliceCarSoundAndEffects must run after the body and drivetrain have been added, since it
 * looks up the shell, the add-on hub and the wheel parts by name.
 */
#include "content/vehicle/police_car_effects.h"

#include <string>

#include "engine/audio/audio.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"
#include "engine/ui/widgets.h"
#include "vehicle/audio/motrel_audio.h"
#include "vehicle/body/motrel_body_tilt.h"
#include "vehicle/body/motrel_exhausts.h"
#include "vehicle/body/motrel_lod.h"
#include "vehicle/body/motrel_particles.h"
#include "vehicle/body/motrel_recorder.h"
#include "vehicle/body/motrel_small_addons.h"
#include "vehicle/body/motrel_wheel_blur.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_axle.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"
#include "vehicle/ui/motrel_telemetry.h"
#include "vehicle/ui/motrel_ui_manager.h"

namespace content {
namespace {

eng::AudioClip* Clip(const char* name, float seconds) { return &eng::AudioClip::Create(name, seconds); }

// The layer is taken from the parent at creation, and the position is local to the parent.
eng::GameObject& Child(eng::Transform& parent, const std::string& name, const eng::Vec3& localPosition) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&parent, false);
  go.transform().SetLocalPosition(localPosition);
  go.SetLayer(parent.gameObject().layer());
  return go;
}

// World simulation leaves emitted particles behind as the car drives on. A looping effect has a 5
// second cycle, a single one lasts 0.4 seconds: at the sparks' rate of 60 a second that makes
// about 24 particles.
eng::ParticleSystem& Effect(eng::GameObject& go, bool loop, float rate, float lifetime, bool playOnAwake,
                            const eng::Color& color) {
  return go.AddComponentWith<eng::ParticleSystem>([=](eng::ParticleSystem& ps) {
    ps.main.loop = loop;
    ps.main.duration = loop ? 5 : 0.4f;
    ps.main.startLifetime = lifetime;
    ps.main.playOnAwake = playOnAwake;
    ps.main.startColor = color;
    ps.main.simulationSpace = eng::ParticleSystemSimulationSpace::World;
    ps.emission.rateOverTime = rate;
  });
}

// Sparks play once when asked; smoke loops and is steered by its emission.
eng::GameObject& SparkTemplate(const char* name) {
  eng::GameObject& root = eng::GameObject::CreateTemplate(name);
  Effect(root, false, 60, 0.3f, false, eng::Color{1, 0.8f, 0.3f, 1});
  return root;
}

// Starts at a low 2.5 particles a second, about four alive at once with a lifetime of 1.5 seconds.
// max is the upper limit given to the slip component that steers the rate.
eng::GameObject& SmokeTemplate(const char* name, const eng::Color& color, float max) {
  eng::GameObject& root = eng::GameObject::CreateTemplate(name);
  Effect(root, true, 2.5f, 1.5f, true, color);
  root.AddComponentWith<Motrel_WheelSlipParticles>([max](Motrel_WheelSlipParticles& p) { p.maxEmissionRate = max; });
  return root;
}

// The renderer sits on a child disc, not on the root. Blur intensity starts at 0, so the disc
// shows no blur until the value is raised.
eng::GameObject& WheelBlurTemplate() {
  eng::GameObject& root = eng::GameObject::CreateTemplate("Motrel_WheelBlur");
  eng::GameObject& disc = eng::GameObject::Create("BlurDisc");
  disc.transform().SetParent(&root.transform(), false);
  eng::Material& m = eng::Material::Create("WheelBlur", "Motrel/WheelBlur");
  m.SetFloat("_BlurIntensity", 0);
  disc.AddComponent<eng::MeshRenderer>().SetSharedMaterial(&m);
  return root;
}

eng::ui::Text& Label(eng::Transform& parent, const std::string& name, eng::Vec2 at) {
  eng::GameObject& go = eng::ui::CreateRect(name, parent, at, {300, 30});
  return go.AddComponent<eng::ui::Text>();
}

// The object's name doubles as its sprite name, so renaming an icon also changes the picture it
// asks for.
eng::ui::Image& Picture(eng::Transform& parent, const std::string& name, eng::Vec2 at) {
  eng::GameObject& go = eng::ui::CreateRect(name, parent, at, {40, 40});
  return go.AddComponentWith<eng::ui::Image>([&](eng::ui::Image& i) { i.spriteName = name; });
}

eng::GameObject& TelemetryTemplate() {
  eng::GameObject& root = eng::GameObject::CreateTemplate("Motrel_Telemetry");
  root.AddComponent<eng::ui::RectTransform>();
  root.AddComponent<eng::ui::Canvas>();
  Motrel_Telemetry& t = root.AddComponent<Motrel_Telemetry>();
  float y = 400;
  // Lowers y by 24 before placing each label, so the first lands at 376 and the order of the calls
  // is the order on screen. One wheel's nine labels take up 216.
  auto next = [&](const std::string& name) { return &Label(root.transform(), name, {-600, y -= 24}); };
  for (size_t i = 0; i < t.wheelInfos.size(); ++i) {
    const std::string w = "Wheel" + std::to_string(i) + "_";
    auto& row = t.wheelInfos[i];
    row.wheelName = next(w + "Name");
    row.RPM_Wheel = next(w + "RPM");
    row.Torque_Wheel = next(w + "Torque");
    row.Brake_Wheel = next(w + "Brake");
    row.Force_Wheel = next(w + "Force");
    row.Angle_Wheel = next(w + "Angle");
    row.Sideways_Wheel = next(w + "Sideways");
    row.Forward_Wheel = next(w + "Forward");
    row.GroundHit_Wheel = next(w + "Hit");
  }
  // Both lambdas move the same y, so it must go back to the top before the right column starts.
  y = 400;
  auto right = [&](const std::string& name) { return &Label(root.transform(), name, {400, y -= 24}); };
  // Nineteen labels in this column, the last at 400 - 19 * 24 = -56.
  t.ABS = right("ABS");
  t.ESP = right("ESP");
  t.TCS = right("TCS");
  t.wheelSpeed = right("WheelSpeed");
  t.physicalSpeed = right("Speed");
  t.engineRPM = right("EngineRPM");
  t.gear = right("Gear");
  t.finalTorque = right("FinalTorque");
  t.controllable = right("Controllable");
  t.throttle_P = right("Throttle_P");
  t.steer_P = right("Steer_P");
  t.brake_P = right("Brake_P");
  t.handbrake_P = right("Handbrake_P");
  t.clutch_P = right("Clutch_P");
  t.throttle_V = right("Throttle_V");
  t.steer_V = right("Steer_V");
  t.brake_V = right("Brake_V");
  t.handbrake_V = right("Handbrake_V");
  t.clutch_V = right("Clutch_V");
  return root;
}

// The half turn makes the pipe's forward axis point to the car's rear, and its children turn with
// it: the flame light at local z 0.1 lies 0.1 behind the outlet.
void AddExhaust(eng::Transform& holder, const char* name, const eng::Vec3& at) {
  eng::GameObject& ex = Child(holder, name, at);
  ex.transform().SetLocalRotation(eng::FromEuler(0, 180, 0));  // facing backwards
  Effect(ex, true, 5, 1.2f, true, eng::Color{0.6f, 0.6f, 0.6f, 0.5f});
  eng::GameObject& flameGo = Child(ex.transform(), "Flame", {0, 0, 0});
  eng::ParticleSystem& flame = Effect(flameGo, true, 40, 0.1f, true, eng::Color{1, 0, 0, 1});
  // The flame system plays from the start but emits nothing, so switching emission on is enough to
  // show it.
  flame.emission.enabled = false;
  Child(flameGo.transform(), "FlameLight", {0, 0, 0.1f}).AddComponentWith<eng::Light>([](eng::Light& l) {
    l.range = 3;
    // Dark until the flame is lit.
    l.intensity = 0;
  });
  Child(ex.transform(), "Flare", {0, 0, 0}).AddComponent<eng::LensFlare>();
  // Added last, when the flame, its light and the flare are in place. The flame is the one child
  // passed by reference.
  ex.AddComponentWith<Motrel_Exhaust>([&](Motrel_Exhaust& e) {
    e.flame = &flame;
    e.flameOnCutOff = true;
  });
}

}  // namespace

// Fills the shared settings, not a single car. The clips named by constants can be referred to by
// the same constant elsewhere; the others are known by their text here.
void AddVehicleSoundAndEffectAssets(Motrel_Settings& s) {
  s.engineLowClipOn = Clip(kEngineLowOnClip, 2.0f);
  s.engineLowClipOff = Clip("Engine_Low_Off", 2.0f);
  s.engineMedClipOn = Clip("Engine_Med_On", 2.0f);
  s.engineMedClipOff = Clip("Engine_Med_Off", 2.0f);
  s.engineHighClipOn = Clip("Engine_High_On", 2.0f);
  s.engineHighClipOff = Clip("Engine_High_Off", 2.0f);
  s.engineIdleClipOn = Clip("Engine_Idle_On", 1.5f);
  s.engineIdleClipOff = Clip(kEngineIdleOffClip, 1.5f);
  s.engineStartClip = Clip(kEngineStartClip, 1.2f);
  // Several clips for one event give the player of the sound a choice.
  s.gearClips = {Clip(kGearClip, 0.35f), Clip("Gear_Shift_2", 0.35f), Clip("Gear_Shift_3", 0.4f)};
  s.crashClips = {Clip(kCrashClip, 0.8f), Clip("Crash_2", 1.0f), Clip("Crash_3", 0.9f)};
  s.reversingClip = Clip("Reversing", 1.0f);
  s.windClip = Clip(kWindClip, 3.0f);
  s.brakeClip = Clip("Brake_Squeal", 1.0f);
  s.NOSClip = Clip("NOS", 2.0f);
  s.turboClip = Clip("Turbo", 1.0f);
  s.exhaustFlameClips = {Clip("Exhaust_Pop_1", 0.3f), Clip("Exhaust_Pop_2", 0.3f)};
  s.blowoutClip = Clip("Blow_Off", 0.6f);
  s.wheelDeflateClip = Clip("Tyre_Deflate", 0.8f);
  s.wheelInflateClip = Clip("Tyre_Inflate", 0.8f);
  s.wheelFlatClip = Clip("Tyre_Flat", 0.5f);
  s.indicatorClip = Clip("Indicator", 0.5f);
  s.bumpClip = Clip("Bump", 0.3f);

  // Three templates with the same spark effect but separate names, so one can be changed without
  // the others.
  s.contactParticles = &SparkTemplate("Motrel_ContactSparkle");
  s.scratchParticles = &SparkTemplate("Motrel_ScratchSparkle");
  s.wheelSparkleParticles = &SparkTemplate("Motrel_WheelSparkle");
  eng::GameObject& gas = eng::GameObject::CreateTemplate("Motrel_ExhaustGas");
  // The same values as the smoke in AddExhaust; change both to keep the template and the fitted
  // pipes alike.
  Effect(gas, true, 5, 1.2f, true, eng::Color{0.6f, 0.6f, 0.6f, 0.5f});
  s.exhaustGas = &gas;
  s.wheelBlur = &WheelBlurTemplate();
  s.MotrelTelemetry = &TelemetryTemplate();
}

void AddGroundParticles(Motrel_GroundMaterials& g) {
  // In the table's order: asphalt smoke, grass and sand dust.
  const char* names[] = {"Motrel_AsphaltSmoke", "Motrel_GrassDust", "Motrel_SandDust"};
  // Names, colours and rates are parallel arrays: row 1 is grass dust with its own green tint and
  // a top rate of 20.
  const eng::Color colors[] = {{0.85f, 0.85f, 0.85f, 0.6f}, {0.35f, 0.45f, 0.2f, 0.6f}, {0.8f, 0.7f, 0.5f, 0.6f}};
  const float rates[] = {25, 20, 35};
  // Stops at the shorter of the table and the three effects. Further ground rows keep the
  // particles they had.
  for (size_t i = 0; i < g.frictions.size() && i < 3; ++i)
    g.frictions[i].groundParticles = &SmokeTemplate(names[i], colors[i], rates[i]);
}

// Calipers are placed 0.15 behind the front wheels' positions and refer to the wheel part on the
// same object, which the drivetrain adds. A missing axle or wheel just leaves out its caliper.
void AddPoliceCarSoundAndEffects(eng::GameObject& root) {
  eng::Transform& r = root.transform();
  // Reset is called by hand on the audio, particle and recorder parts as they are added; the LOD
  // part goes without it.
  Child(r, "Audio", {0, 0, 0}).AddComponent<Motrel_Audio>().Reset();
  Child(r, "Particles", {0, 0, 0}).AddComponent<Motrel_Particles>().Reset();
  Child(r, "LOD", {0, 0, 0}).AddComponent<Motrel_Lod>();

  // Calipers on the front wheels, just behind each hub.
  if (eng::Transform* front = r.Find("Axles/Axle_Front"))
    for (const char* side : {"WheelCollider_L", "WheelCollider_R"})
      if (eng::Transform* w = front->Find(side))
        Child(r, std::string("Caliper_") + side, w->position() + eng::Vec3(0, 0, -0.15f))
            .AddComponentWith<Motrel_Caliper>(
                [&](Motrel_Caliper& c) { c.wheelCollider = w->gameObject().GetComponent<Motrel_WheelCollider>(); });

  eng::Transform* hub = r.Find("Other Addons");
  // Without the add-on hub the car keeps its audio, particles, LOD and calipers, but gets no body
  // tilt target, exhausts, wheel blur or recorder.
  if (!hub) return;
  // The shell becomes the sole tilt target, replacing any list set before. If the tilt object, its
  // component or the shell is missing, the list stays as it was.
  if (eng::Transform* tilt = hub->Find("Motrel_BodyTilt"))
    if (auto* bt = tilt->gameObject().GetComponent<Motrel_BodyTilt>())
      if (eng::Transform* shell = r.Find("Body Shell")) bt->tiltTargets = {shell};
  eng::GameObject& exhausts = Child(*hub, "Exhausts", {0, 0, 0});
  // The pipes mirror each other about the centre line, at x -0.5 and 0.5. Their positions are
  // local to the add-on hub, not to the car's root.
  AddExhaust(exhausts.transform(), "Exhaust_L", {-0.5f, 0.3f, -2.35f});
  AddExhaust(exhausts.transform(), "Exhaust_R", {0.5f, 0.3f, -2.35f});
  // Comes after both pipes, so they are already among its children when it is added.
  exhausts.AddComponent<Motrel_Exhausts>();
  Child(*hub, "Motrel_WheelBlur", {0, 0, 0}).AddComponent<Motrel_WheelBlur>();
  Child(*hub, "Motrel_Recorder", {0, 0, 0}).AddComponent<Motrel_Recorder>().Reset();
}

// Returns the canvas object, with the HUD component on it and the readouts one level down.
eng::GameObject& BuildVehicleHud() {
  eng::GameObject& canvas = eng::ui::CreateCanvas("Motrel_Canvas");
  eng::Transform& c = canvas.transform();
  eng::GameObject& dash = eng::ui::CreateRect("Dashboard", c, {0, -400}, {1920, 280});
  eng::Transform& d = dash.transform();
  // Makes a bare 60 x 60 rectangle without text or image, for fields that hold a plain object to
  // switch on and off.
  auto object = [&](const char* name, eng::Vec2 at) { return &eng::ui::CreateRect(name, d, at, {60, 60}); };
  // The readouts are created under the dashboard rectangle, so switching that one object off hides
  // them together. Their positions are relative to it, not to the canvas.
  Motrel_UIManager& hud = canvas.AddComponentWith<Motrel_UIManager>([&](Motrel_UIManager& h) {
    h.dashboard = &dash;
    h.speedText = &Label(d, "SpeedText", {-200, 40});
    h.speedUnitText = &Label(d, "SpeedUnitText", {-200, 10});
    h.RPMText = &Label(d, "RPMText", {200, 40});
    h.gearText = &Label(d, "GearText", {0, 40});
    h.left = &Picture(d, "IndicatorLeft", {-400, 80});
    h.right = &Picture(d, "IndicatorRight", {400, 80});
    h.headlights = &Picture(d, "Headlights", {-300, 80});
    h.ESP = &Picture(d, "ESP", {300, 80});
    h.ABS = &Picture(d, "ABS", {340, 80});
    h.TCS = &Picture(d, "TCS", {380, 80});
    h.NOS = &Picture(d, "NOSBar", {-600, 0});
    h.gas = &Picture(d, "FuelBar", {600, 0});
    eng::ui::Image& bar = Picture(d, "RPMBar", {200, 0});
    // A filled image can show part of itself, which is what lets the speedometer use it as a bar.
    bar.type = eng::ui::ImageType::Filled;
    h.speedometer.fillBar = &bar;
    // The needle is passed as a transform, since it is moved and not filled.
    h.speedometer.needle = &eng::ui::CreateRect("RPMNeedle", d, {200, -40}, {10, 80}).transform();
    h.recording = object("Recording", {0, 120});
    h.replaying = object("Replaying", {60, 120});
    h.gearUp = object("GearUp", {700, 60});
    h.gearDown = object("GearDown", {700, -60});
    h.dnrp = object("DNRP", {800, 0});
  });
  // Both signs start hidden, as nothing is being recorded or replayed when the HUD is built.
  hud.recording->SetActive(false);
  hud.replaying->SetActive(false);
  return canvas;
}

}  // namespace content
