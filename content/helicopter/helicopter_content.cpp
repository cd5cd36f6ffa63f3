/*
 * Builds the flyable helicopter as a set of object templates, and a test scene in which to fly it.
 * The helicopter template joins a physics body with its cameras, weapons and fuel to a HUD and a
 * radar, which hang beside the body under one root. Small helpers create the parts, and the
 * builders then hand pointers between them, so a part must exist before the component that refers
 * to it is filled in. The templates find one another by name through the resource registry, where
 * each is registered after those it loads.
 */
#include "content/helicopter/helicopter_content.h"

#include "content/helicopter/helicopter_world_content.h"

#include "aircraft_traffic/helicopter/bullet_script.h"
#include "aircraft_traffic/helicopter/game_canvas.h"
#include "aircraft_traffic/helicopter/gasoline.h"
#include "aircraft_traffic/helicopter/gyroscope_view_controller.h"
#include "aircraft_traffic/helicopter/radar_system.h"
#include "aircraft_traffic/helicopter/gun_controller.h"
#include "aircraft_traffic/helicopter/heli_rotor_controller.h"
#include "aircraft_traffic/helicopter/helicopter_controller.h"
#include "aircraft_traffic/helicopter/helicopter_system_manager.h"
#include "aircraft_traffic/helicopter/missile_script.h"
#include "aircraft_traffic/helicopter/simple_joystick.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/particles.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

namespace content {
namespace {

using namespace Rotavel;
using eng::Vec2;
using eng::Vec3;

// These names serve twice, as the key an effect is registered under and as the key the bullet,
// missile and helicopter builders load it by.
constexpr const char* kBulletHitTemplate = "HelicopterBulletHit";
constexpr const char* kMissileExplosionTemplate = "HelicopterMissileExplosion";
constexpr const char* kHelicopterExplosionTemplate = "HelicopterExplosion";

// Removes a one-off effect once it has played.
class EffectLifetime : public eng::Component {
  ENG_COMPONENT(EffectLifetime)
 public:
  // The wait runs from Start, so it begins when a copy comes to life and not when the template is
  // built. BuildEffectTemplate replaces the default with a time that suits its effect.
  float seconds = 2;
  void Start() override { eng::Destroy(&gameObject(), seconds); }
};

// Template children are templates too, so that nothing in them runs before it is copied.
eng::GameObject& Child(eng::GameObject& parent, const char* name, const Vec3& localPosition) {
  // Layer and tag are copied from the parent once, at this call. A parent must therefore be tagged
  // before its children are made: the helicopter's body is tagged first, and so its rotors,
  // launchers and sounds carry "Helicopter" too. A tag set on the parent later does not reach
  // them.
  eng::GameObject& go = eng::GameObject::CreateTemplate(name);
  go.transform().SetParent(&parent.transform(), false);
  go.transform().SetLocalPosition(localPosition);
  go.SetLayer(parent.layer());
  go.SetTag(parent.tag());
  return go;
}

// The UI counterpart of Child. It gives the object a RectTransform with a size and an anchored
// position, but does not copy the parent's layer or tag.
eng::GameObject& Rect(eng::GameObject& parent, const char* name, Vec2 anchored, Vec2 size) {
  eng::GameObject& go = eng::GameObject::CreateTemplate(name);
  go.transform().SetParent(&parent.transform(), false);
  auto& rt = go.AddComponent<eng::ui::RectTransform>();
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(anchored);
  return go;
}

// Returns the image so that the caller can go on to switch off its raycastTarget, which decorative
// images need if they are not to take touches meant for a control.
eng::ui::Image& AddImage(eng::GameObject& go, const char* sprite, eng::Color color = eng::Color::white()) {
  return go.AddComponentWith<eng::ui::Image>([&](eng::ui::Image& i) {
    i.spriteName = sprite;
    i.color = color;
  });
}

eng::ui::Text& Label(eng::GameObject& parent, const char* name, Vec2 anchored, const char* text, float size = 28) {
  eng::GameObject& go = Rect(parent, name, anchored, {220, 50});
  return go.AddComponentWith<eng::ui::Text>([&](eng::ui::Text& t) {
    t.text = text;
    t.fontSize = size;
    t.alignment = eng::ui::TextAnchor::MiddleCenter;
    // A label must not catch the pointer: the camera button's text lies on top of the button and
    // would otherwise stand between it and the press.
    t.raycastTarget = false;
  });
}

// A fire button: press and release set and clear the HUD's firing state.
eng::ui::Button& FireButton(eng::GameObject& parent, GameCanvas& canvas, const char* name, Vec2 anchored,
                            const char* downOperation) {
  // The name is used for the object and for its sprite, so renaming a button also changes the
  // picture it asks for.
  eng::GameObject& go = Rect(parent, name, anchored, {170, 170});
  AddImage(go, name);
  auto& button = go.AddComponent<eng::ui::Button>();
  auto& trigger = go.AddComponent<eng::ui::EventTrigger>();
  // Firing depends on how long the button is held, so it hangs on the separate press and release
  // events of an EventTrigger; the button's onClick gets no call here.
  eng::ui::EventTrigger::Entry down;
  down.eventID = eng::ui::EventTriggerType::PointerDown;
  down.callback.AddPersistentCall(eng::ui::PersistentCall(&canvas, downOperation));
  eng::ui::EventTrigger::Entry up;
  up.eventID = eng::ui::EventTriggerType::PointerUp;
  // Both fire buttons share this release operation, so letting go of either one makes the same
  // call on the canvas, whichever weapon was firing.
  up.callback.AddPersistentCall(eng::ui::PersistentCall(&canvas, "Click_Button_Guns_Up"));
  trigger.triggers.push_back(std::move(down));
  trigger.triggers.push_back(std::move(up));
  return button;
}

eng::ui::Slider& AddSlider(eng::GameObject& go, float max) {
  AddImage(go, "SliderBackground", eng::Color(0, 0, 0, 0.5f));
  return go.AddComponentWith<eng::ui::Slider>([max](eng::ui::Slider& s) {
    // Upright suits the throttle; the fuel gauge turns its slider to left-to-right after this
    // call. Only the maximum is set here, and the minimum keeps the slider's default.
    s.direction = eng::ui::SliderDirection::BottomToTop;
    s.SetMaxValue(max);
  });
}

eng::ParticleSystem& Effect(eng::GameObject& go, bool loop, float rate, float lifetime, bool playOnAwake) {
  return go.AddComponentWith<eng::ParticleSystem>([=](eng::ParticleSystem& ps) {
    ps.main.loop = loop;
    // BuildEffectTemplate counts on the 0.5 s of a one-off effect when it works out the lifetime,
    // so the two numbers must change together.
    ps.main.duration = loop ? 5 : 0.5f;
    ps.main.startLifetime = lifetime;
    ps.main.playOnAwake = playOnAwake;
    // In world space the particles stay where they were emitted while the emitter moves on. That
    // is what draws the missile's smoke and the exhaust out into a trail.
    ps.main.simulationSpace = eng::ParticleSystemSimulationSpace::World;
    ps.emission.rateOverTime = rate;
  });
}

// A one-off effect template that plays once and removes itself.
eng::GameObject& BuildEffectTemplate(const char* name, float rate, float lifetime) {
  // A one-off effect emits for 0.5 s, so a rate of 200 gives about 100 particles in all, 400 about
  // 200 and 600 about 300.
  eng::GameObject& root = eng::GameObject::CreateTemplate(name);
  Effect(root, false, rate, lifetime, true);
  // The last particle can appear at 0.5 s and then lives its full lifetime, so the object has to
  // outlast both. The missile explosion, with a lifetime of 1.5, is removed after 2 s; a shorter
  // wait would cut off its last particles.
  root.AddComponentWith<EffectLifetime>([lifetime](EffectLifetime& e) { e.seconds = 0.5f + lifetime; });
  return root;
}

// The clip may be null: the gun's source starts without one, and the gun controller holds the
// clips for its two weapons itself.
eng::AudioSource& Sound(eng::GameObject& go, eng::AudioClip* clip, bool loop, bool playOnAwake) {
  return go.AddComponentWith<eng::AudioSource>([=](eng::AudioSource& a) {
    a.SetClip(clip);
    a.loop = loop;
    a.playOnAwake = playOnAwake;
    a.SetSpatialBlend(1);
  });
}

// The HUD: throttle on the left, fire buttons on the right, the stick bottom left, ammunition
// and fuel read-outs along the top, cockpit and radar panels.
// The attitude indicator in the cockpit panel: the horizon, the pitch ladder and two read-outs.
void BuildAttitudeIndicator(eng::GameObject& cockpit, GyroscopeViewController*& out) {
  eng::GameObject& gyro = Rect(cockpit, "Gyroscope", {0, 0}, {220, 220});
  AddImage(gyro, "GyroscopeFrame").raycastTarget = false;
  eng::GameObject& horizon = Rect(gyro, "Horisontal", {0, 0}, {200, 4});
  AddImage(horizon, "GyroscopeHorizon").raycastTarget = false;
  eng::GameObject& ladder = Rect(gyro, "Vertical", {0, 0}, {80, 400});
  AddImage(ladder, "GyroscopeLadder").raycastTarget = false;
  eng::ui::Text& pitch = Label(gyro, "VerticalAngle", {150, 0}, "0*", 22);
  eng::ui::Text& roll = Label(gyro, "HorisontalAngle", {0, -130}, "0*", 22);
  // The indicator is not complete yet. Its TargetPlayer is set by BuildHelicopterTemplate, which
  // knows the body, once the HUD is built.
  out = &gyro.AddComponentWith<GyroscopeViewController>([&](GyroscopeViewController& g) {
    g.VerticalAngle = &pitch;
    g.HorisontalAngle = &roll;
    g.Vertical = &ladder.transform();
    g.Horisontal = &horizon.transform();
  });
}

// Carries what BuildHud made to the steps that need it later. BuildHud fills every field;
// BuildRadar then dereferences radarFace without a check, so it must run second. The pointers
// refer to objects in the template and own nothing.
struct HudParts {
  GameCanvas* canvas = nullptr;
  GyroscopeViewController* gyroscope = nullptr;
  eng::ui::Image* radarFace = nullptr;
  eng::Transform* radarRoot = nullptr;
  eng::ui::RectTransform* playerView = nullptr;
};

void BuildHud(eng::GameObject& root, HudParts& out) {
  eng::GameObject& hud = eng::GameObject::CreateTemplate("HelicopterHUD");
  hud.transform().SetParent(&root.transform(), false);
  hud.AddComponent<eng::ui::RectTransform>();
  hud.AddComponentWith<eng::ui::Canvas>([](eng::ui::Canvas& c) { c.sortingOrder = 10; });
  // The canvas component comes before the controls because their persistent calls take its address
  // as target.
  GameCanvas& canvas = hud.AddComponent<GameCanvas>();
  out.canvas = &canvas;

  // Positions in the HUD count from the centre of this 1920 x 1080 area, whose edges lie at 960
  // and 540. A fire button at x 780 and 170 wide ends at 865, still inside the right edge.
  eng::GameObject& game = Rect(hud, "GameUI", {0, 0}, {1920, 1080});
  canvas.GameUI = &game;

  eng::GameObject& throttle = Rect(game, "Slider_Propeller", {-800, -100}, {80, 600});
  eng::ui::Slider& slider = AddSlider(throttle, kHelicopterThrottleMax);
  slider.onValueChanged.AddPersistentCall(eng::ui::PersistentCall(&canvas, "Propeller_Height_Update"));
  canvas.slider_Propeller = &slider;

  // Operations are bound by their names as strings, so the compiler does not notice a mismatch.
  // The spelling here, "Missle" in the next line included, has to stay in step with the names
  // GameCanvas answers to.
  canvas.button_Machinegun = &FireButton(game, canvas, "Button_Machinegun", {780, -380}, "Click_Button_MachineGun_Down");
  canvas.button_Missile = &FireButton(game, canvas, "Button_Missile", {780, -160}, "Click_Button_Missle_Down");

  eng::GameObject& cam = Rect(game, "Button_CameraChange", {820, 440}, {200, 70});
  AddImage(cam, "Button_CameraChange");
  auto& camButton = cam.AddComponent<eng::ui::Button>();
  camButton.onClick.AddPersistentCall(eng::ui::PersistentCall(&canvas, "Click_Button_CameraSwitch"));
  Label(cam, "Text", {0, 0}, "Camera", 24);
  canvas.button_CameraChange = &camButton;

  // The stick's touch area; base and stick are siblings under it.
  eng::GameObject& pad = Rect(game, "Joystick", {-560, -300}, {360, 360});
  // Alpha 0 makes the area invisible, yet the image is still there to receive touches over the
  // whole 360 x 360 square, far beyond the 160 wide base.
  AddImage(pad, "JoystickArea", eng::Color(1, 1, 1, 0));
  eng::GameObject& base = Rect(pad, "JoystickBase", {0, 0}, {160, 160});
  eng::GameObject& knob = Rect(pad, "Stick", {0, 0}, {80, 80});
  eng::ui::Image& baseImage = AddImage(base, "JoystickBase");
  eng::ui::Image& knobImage = AddImage(knob, "JoystickStick");
  // The base and the stick let touches through, so that they land on the pad, which is the object
  // that carries SimpleJoystick.
  baseImage.raycastTarget = false;
  knobImage.raycastTarget = false;
  pad.AddComponentWith<SimpleJoystick>([&](SimpleJoystick& j) {
    j.MovementRange = 50;
    j.JoystickBase = &baseImage;
    j.Stick = &knobImage;
  });
  canvas.joystick = &pad;

  canvas.Text_Ammo_Machinegun = &Label(game, "Text_Ammo_Machinegun", {560, 460}, "0");
  canvas.Text_Ammo_Missile = &Label(game, "Text_Ammo_Missile", {320, 460}, "0");

  eng::GameObject& cockpit = Rect(game, "CockpitUI", {0, -50}, {900, 300});
  AddImage(cockpit, "Cockpit").raycastTarget = false;
  canvas.CockpitUI = &cockpit;
  BuildAttitudeIndicator(cockpit, out.gyroscope);
  // The face covers the radar camera's 200 x 200 pixel square in the lower left corner.
  eng::GameObject& radar = Rect(game, "RadarUI", {-860, -440}, {kRadarFaceSize, kRadarFaceSize});
  out.radarFace = &AddImage(radar, "RadarFace");
  out.radarFace->raycastTarget = false;
  canvas.RadarUI = &radar;
  // A blip's place under Root is half its screen point less the face's width: Root sits a
  // quarter face up and right of the centre, so the helicopter's own spot is the centre.
  out.radarRoot = &Rect(radar, "Root", {kRadarFaceSize / 4, kRadarFaceSize / 4}, {0, 0}).transform();
  eng::GameObject& view = Rect(radar, "PlayerView", {0, 0}, {60, 60});
  AddImage(view, "RadarViewCone").raycastTarget = false;
  // Rect returns the object, so the RectTransform it added is fetched again here; it is therefore
  // not null.
  out.playerView = view.GetComponent<eng::ui::RectTransform>();

  eng::GameObject& fuel = Rect(game, "GasolineUI", {-560, 460}, {360, 60});
  eng::GameObject& fuelBar = Rect(fuel, "Slider_CurrentFuel", {-40, 0}, {260, 30});
  // The gauge's maximum matches the FuelCapacity of 100 given to Gasoline in
  // BuildHelicopterTemplate. A tank of another size needs this number, the starting value and the
  // "100" text changed as well.
  eng::ui::Slider& fuelSlider = AddSlider(fuelBar, 100);
  fuelSlider.direction = eng::ui::SliderDirection::LeftToRight;
  fuelSlider.interactable = false;  // a gauge, not a control
  fuelSlider.SetValueWithoutNotify(100);
  canvas.Slider_CurrentFuel = &fuelSlider;
  canvas.Text_CurrentFuel = &Label(fuel, "Text_CurrentFuel", {140, 0}, "100", 24);
  canvas.GasolineUI = &fuel;
}

eng::Sprite& Icon(const char* name) { return eng::Sprite::Create(name, nullptr); }

// The blip: a small icon whose image the radar gives the icon of its object's kind.
eng::GameObject& BuildRadarBlipTemplate() {
  // This template is not registered by name. The radar gets it by pointer, as RadarPoint.
  eng::GameObject& blip = eng::GameObject::CreateTemplate("RadarBlip");
  blip.AddComponent<eng::ui::RectTransform>().SetSizeDelta({10, 10});
  AddImage(blip, "RadarBlip").raycastTarget = false;
  return blip;
}

// The radar's camera looks down from RadarDistance with a narrow field, so that the blips
// of everything within range (about 0.32 x RadarDistance) fall on the face.
void BuildRadar(eng::GameObject& root, HudParts& hud, eng::Transform& player) {
  eng::GameObject& holder = Child(root, "Radar", {0, 0, 0});
  eng::GameObject& cam = Child(holder, "RadarCamera", {0, kRadarDistance, 0});
  cam.AddComponentWith<eng::Camera>([](eng::Camera& c) {
    // Half the width the camera sees at the player's level is the distance times the tangent of
    // half the field. A field of 35 degrees, for example, gives tan 17.5 = 0.32, the factor named
    // above, so a change of field changes the radar's range.
    c.SetFieldOfView(kRadarFieldOfView);
    // The camera starts one RadarDistance above the player's level, so twice that still shows
    // objects as far again below it, such as those on the ground under a high helicopter.
    c.SetFarClipPlane(2 * kRadarDistance);
    c.SetDepth(5);  // drawn over the flight camera
  });
  eng::GameObject& blip = BuildRadarBlipTemplate();
  cam.AddComponentWith<RadarSystem>([&](RadarSystem& r) {
    r.PlayerTarget = &player;
    r.RadarDistance = kRadarDistance;
    r.Background = hud.radarFace;
    r.RadarTarget = hud.radarFace->rectTransform();
    r.PlayerView = hud.playerView;
    r.RadarPoint = &blip;
    r.Root = hud.radarRoot;
    // Links each kind of target to the icon its blip shows. A new kind of target needs an entry
    // here to have an icon of its own.
    r.RadarTypeInfo = {{RadarTargetType::Rock, &Icon("RadarIcon_Rock")},
                       {RadarTargetType::Building, &Icon("RadarIcon_Building")},
                       {RadarTargetType::Collactable_Ammo, &Icon("RadarIcon_Ammo")},
                       {RadarTargetType::Collactable_Gas, &Icon("RadarIcon_Fuel")},
                       {RadarTargetType::Enemy, &Icon("RadarIcon_Enemy")}};
  });
}

}  // namespace

eng::GameObject& BuildHelicopterBulletTemplate() {
  eng::GameObject& root = eng::GameObject::CreateTemplate(kHelicopterBulletTemplate);
  root.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& rb) {
    rb.SetMass(1);
    // Without gravity the bullet keeps a level path, so it goes where the gun points.
    rb.SetUseGravity(false);
    // A body of 0.1 m radius at speed can cross a thin collider between two physics steps.
    // Continuous detection sweeps its path and catches the hit.
    rb.SetCollisionDetectionMode(eng::CollisionDetectionMode::ContinuousDynamic);
  });
  root.AddComponentWith<eng::SphereCollider>([](eng::SphereCollider& c) { c.radius = 0.1f; });
  root.AddComponentWith<BulletScript>([](BulletScript& b) {
    b.explosionPrefab = eng::Resources::Load<eng::GameObject>(kBulletHitTemplate);
    b.DamagePower = 5;
  });
  return root;
}

// The name is a parameter so that the same missile can be built as a template under another name.
// Gravity is not switched off here, unlike on the bullet.
eng::GameObject& BuildHelicopterMissileTemplate(const char* name) {
  eng::GameObject& root = eng::GameObject::CreateTemplate(name);
  auto& rb = root.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& r) {
    r.SetMass(1);
    r.SetCollisionDetectionMode(eng::CollisionDetectionMode::ContinuousDynamic);
  });
  auto& col = root.AddComponentWith<eng::CapsuleCollider>([](eng::CapsuleCollider& c) {
    c.radius = 0.15f;
    c.height = 1.6f;
    c.direction = 2;  // along the nose
  });
  col.SetEnabled(false);  // woken 0.1 s after launch, clear of the launcher
  // The capsule is 1.6 long and so ends 0.8 behind the origin; at 0.9 the smoke starts just behind
  // the tail.
  eng::GameObject& smoke = Child(root, "Smoke", {0, 0, -0.9f});
  Effect(smoke, true, 60, 1.5f, true);
  root.AddComponentWith<MissileScript>([&](MissileScript& m) {
    m.explosionPrefab = eng::Resources::Load<eng::GameObject>(kMissileExplosionTemplate);
    m.DamagePower = 25;
    // The script gets the smoke as a transform of its own, separate from the missile, besides the
    // collider it has to wake.
    m.particle_following = &smoke.transform();
    m.collider = &col;
    m.rigidbody = &rb;
  });
  return root;
}

eng::GameObject& BuildHelicopterTemplate() {
  constexpr float kMass = 1;  // the lift rule's thresholds are in this mass scale
  eng::GameObject& root = eng::GameObject::CreateTemplate(kHelicopterTemplate);

  // The rigidbody sits on this child and not on the root, so in flight the body moves and tilts
  // while the root stays put. HUD, radar and settings hang on the root and do not turn with the
  // body. Code that wants the helicopter's position must read the body's.
  eng::GameObject& body = Child(root, "HelicopterBody", {0, kHelicopterRestHeight, 0});
  body.SetTag("Helicopter");
  auto& rb = body.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& r) {
    r.SetMass(kMass);
    r.SetDrag(1);  // top speed about Speed m/s
    r.SetAngularDrag(1.5f);
  });
  // Fuselage and skids in one shape around the origin: the lift and ground rays start inside
  // it and so never see the helicopter itself.
  body.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) {
    // The box reaches 1.2 to each side, 3.5 fore and aft, and from 1.0 above to 1.5 below the
    // body's origin. The rest height and the weapon points have to fit these numbers.
    c.center = {0, -0.25f, 0};
    c.size = {2.4f, 2.5f, 7.0f};
  });
  eng::AudioSource& engineSound = Sound(body, &eng::AudioClip::Create("HelicopterEngine", 4), true, true);

  eng::GameObject& mainRotor = Child(body, "MainRotor", {0, 1.3f, 0});
  auto& mainRotorCtl = mainRotor.AddComponentWith<HeliRotorController>([](HeliRotorController& r) { r.RotateAxis = Axis::Y; });
  eng::GameObject& tailRotor = Child(body, "TailRotor", {0.3f, 0.8f, -4.2f});
  auto& tailRotorCtl = tailRotor.AddComponentWith<HeliRotorController>([](HeliRotorController& r) {
    r.RotateAxis = Axis::X;
    r.minIdleSpeed = 100;
  });

  eng::GameObject& camTarget = Child(body, "CamTarget", {0, 2, -4});
  eng::GameObject& cockpitCam = Child(body, "CockpitCamera", {0, 0.5f, 2.2f});
  cockpitCam.AddComponentWith<eng::Camera>([](eng::Camera& c) { c.SetFieldOfView(70); });
  eng::GameObject& chaseCam = Child(body, "ChaseCamera", {0, 5, -16});
  // Tilted 12 degrees down from 16 m behind, the line of sight drops 16 x tan 12 = 3.4 m by the
  // time it reaches the body. From 5 m up it passes about 1.6 m above the origin, which leaves the
  // view ahead free.
  chaseCam.transform().SetLocalEulerAngles({12, 0, 0});
  chaseCam.AddComponentWith<eng::Camera>([](eng::Camera& c) { c.SetFieldOfView(60); });
  // Replaces the "Helicopter" tag that Child copied from the body. Both cameras carry the main
  // camera's tag, so a search by tag alone does not tell them apart.
  chaseCam.SetTag("MainCamera");
  cockpitCam.SetTag("MainCamera");

  eng::GameObject& exhaustL = Child(body, "Particle_Motor_Left", {-0.6f, 0.8f, -2.2f});
  eng::GameObject& exhaustR = Child(body, "Particle_Motor_Right", {0.6f, 0.8f, -2.2f});
  // The exhausts do not start by themselves; the flight controller receives both systems below.
  auto& psL = Effect(exhaustL, true, 20, 1, false);
  auto& psR = Effect(exhaustR, true, 20, 1, false);

  // Weapons: the gun under the nose, the launchers on stub wings clear of the fuselage.
  eng::GameObject& gunPoint = Child(body, "FiringPoint_Machinegun", {0, -0.8f, 4.0f});
  eng::GameObject& launcherL = Child(body, "FiringPoint_Missile_L", {-1.7f, -0.5f, 1.0f});
  eng::GameObject& launcherR = Child(body, "FiringPoint_Missile_R", {1.7f, -0.5f, 1.0f});
  auto& muzzleL = Effect(launcherL, false, 80, 0.3f, false);
  auto& muzzleR = Effect(launcherR, false, 80, 0.3f, false);
  eng::GameObject& guns = Child(body, "Guns", {0, -0.8f, 3.5f});
  eng::AudioSource& gunSound = Sound(guns, nullptr, false, false);
  body.AddComponentWith<GunController>([&](GunController& g) {
    g.Bullet_Machinegun = eng::Resources::Load<eng::GameObject>(kHelicopterBulletTemplate);
    g.FiringPoint_Machinegun = &gunPoint.transform();
    // At one shot per interval this is 12.5 rounds a second, and the 240 rounds last about 19 s.
    g.Machinegun_Firing_Interval = 0.08f;
    g.AudioClip_Machinegun_Fire = &eng::AudioClip::Create("MachinegunShot", 0.15f);
    g.Bullet_Missile = eng::Resources::Load<eng::GameObject>(kHelicopterMissileTemplate);
    g.FiringPoints_Missiles = {&launcherL.transform(), &launcherR.transform()};
    g.Missile_Firing_Interval = 0.6f;
    g.AudioClip_Missile_Fire = &eng::AudioClip::Create("MissileLaunch", 1.2f);
    // Listed in the same order as the launchers above, so that an index means the same side in
    // both lists.
    g.Particle_Missile_Firing_Explosion = {&muzzleL, &muzzleR};
    g.Ammo_Machinegun = 240;
    g.Ammo_Missile = 20;
    g.AudioSource_Gun = &gunSound;
  });

  eng::GameObject& warning = Child(body, "FuelWarning", {0, 0.5f, 1.5f});
  eng::AudioSource& warningSound = Sound(warning, &eng::AudioClip::Create("FuelWarning", 1.5f), false, false);
  body.AddComponentWith<Gasoline>([&](Gasoline& g) {
    g.FuelCapacity = 100;
    g.CurrentFuel = 100;
    g.audioSource_Gasoline = &warningSound;
  });

  body.AddComponentWith<HelicopterController>([&](HelicopterController& h) {
    h.audioSource = &engineSound;
    h.HelicopterModel = &rb;
    h.MainRotorController = &mainRotorCtl;
    h.SubRotorController = &tailRotorCtl;
    h.Particle_Motor_Left = &psL;
    h.Particle_Motor_Right = &psR;
    h.CamTarget = &camTarget.transform();
    h.HelicopterExplosionParticle = eng::Resources::Load<eng::GameObject>(kHelicopterExplosionTemplate);
  });

  HudParts hud;
  BuildHud(root, hud);
  // The target is the body, since the root does not pitch or roll.
  hud.gyroscope->TargetPlayer = &body.transform();
  BuildRadar(root, hud, body.transform());

  eng::GameObject& settings = Child(root, "HelicopterSystemManager", {0, 0, 0});
  settings.AddComponentWith<HelicopterSystemManager>([&](HelicopterSystemManager& m) {
    // The state a new helicopter starts in: keyboard and mouse, the outside camera and the arcade
    // game type.
    m.controllerType = ControllerType::KeyboardMouse;
    m.cameraType = CameraType::Outdoor_TPS;
    m.gameType = HelicopterGameType::Arcade;
    m.cameraFPS = &cockpitCam;
    m.cameraTPS = &chaseCam;
  });
  return root;
}

void BuildHelicopterTestScene() {
  eng::GameObject& ground = eng::GameObject::Create("Ground");
  ground.isStatic = true;
  ground.SetTag("Ground");
  // The slab is 1 m thick, so with its centre at -0.5 its top lies at y = 0, the height the other
  // objects are placed from.
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) { c.size = {1000, 1, 1000}; });

  eng::GameObject& sun = eng::GameObject::Create("Sun");
  sun.transform().SetEulerAngles({50, -30, 0});
  sun.AddComponentWith<eng::Light>([](eng::Light& l) { l.type = eng::LightType::Directional; });
  // The HUD's buttons, sliders and stick need an event system to receive input, and the helicopter
  // template does not bring one.
  eng::ui::EventSystem::FindOrCreate();

  eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(kHelicopterTemplate);
  if (!tpl) {
    // Without the template the scene keeps only its ground, sun and event system; crates, enemies
    // and pickups are left out too.
    eng::Log::Error("[HelicopterTest] the helicopter template is missing");
    return;
  }
  eng::GameObject& heli = eng::Instantiate(*tpl, Vec3{0, 0, 0}, eng::QuatIdentity());
  heli.SetName("Helicopter");
  // Missiles find the ground enemies by themselves here: a level gun does not reach the ground.
  if (auto* settings = heli.GetComponentInChildren<HelicopterSystemManager>(true)) settings->MissilesAutoAim = true;

  // Loose crates ahead of the helicopter: shots knock them over.
  const Vec3 crates[] = {{0, 1, 40}, {-12, 1, 60}, {14, 1, 75}, {-4, 1, 95}, {6, 3, 95}};
  int n = 0;
  for (const Vec3& p : crates) {
    // The counter goes up before it is used, so the names run from TargetBox_1 to TargetBox_5.
    eng::GameObject& crate = eng::GameObject::Create("TargetBox_" + std::to_string(++n));
    crate.SetTag("Collapsable");
    crate.transform().SetPosition(p);
    crate.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) { c.size = {2, 2, 2}; });
    crate.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& r) {
      r.SetMass(20);
      // Kinematic bodies ignore gravity, so the crate at y = 3, whose underside is 2 m up, stays
      // in the air instead of dropping at the start.
      r.SetIsKinematic(true);
    });
  }

  // Farther on: two patrolling enemies on a field baked for navigation, a rock, a building, and
  // three pickups floating on the way at hover height.
  PlacePatrolField({0, 0, 200}, 240);
  // The enemies come after the patrol field they walk on. Their waypoints span x -25 to 80 and z
  // 185 to 310, and a point moved or added has to stay on that field.
  PlaceHelicopterEnemy("Enemy_1", {0, 0, 200}, {{-25, 0, 185}, {25, 0, 200}, {0, 0, 225}});
  PlaceHelicopterEnemy("Enemy_2", {60, 0, 280}, {{40, 0, 260}, {80, 0, 290}, {50, 0, 310}});
  PlaceRadarRock({25, 2, 130});
  PlaceRadarBuilding({-45, 0, 110});
  PlaceHelicopterPickup("Pickup_Fuel", CollactableType::Gasoline, kPickupFuelAt);
  PlaceHelicopterPickup("Pickup_Machinegun", CollactableType::AmmoMachinegun, kPickupGunAt);
  PlaceHelicopterPickup("Pickup_Missile", CollactableType::AmmoMissile, kPickupMissileAt);
  PlaceHelicopterReporter();
}

void RegisterHelicopterContent() {
  // Effects come first, then the bullet and missile that load them, and the helicopter that loads
  // all of these comes last. Keep this order when adding a template, so that each name is known
  // before another builder asks for it.
  eng::Resources::RegisterTemplate(kBulletHitTemplate, []() -> eng::GameObject& { return BuildEffectTemplate(kBulletHitTemplate, 200, 0.3f); });
  eng::Resources::RegisterTemplate(kMissileExplosionTemplate, []() -> eng::GameObject& { return BuildEffectTemplate(kMissileExplosionTemplate, 400, 1.5f); });
  eng::Resources::RegisterTemplate(kHelicopterExplosionTemplate, []() -> eng::GameObject& { return BuildEffectTemplate(kHelicopterExplosionTemplate, 600, 3); });
  eng::Resources::RegisterTemplate(kHelicopterBulletTemplate, []() -> eng::GameObject& { return BuildHelicopterBulletTemplate(); });
  eng::Resources::RegisterTemplate(kHelicopterMissileTemplate, []() -> eng::GameObject& { return BuildHelicopterMissileTemplate(); });
  eng::Resources::RegisterTemplate(kHelicopterTemplate, []() -> eng::GameObject& { return BuildHelicopterTemplate(); });
  RegisterHelicopterWorldContent();
  // Only registers the builder under the scene's name; the world content registered just before
  // supplies what the scene places besides the helicopter.
  eng::SceneManager::Register(kHelicopterTestScene, -1, BuildHelicopterTestScene);
}

}  // namespace content
