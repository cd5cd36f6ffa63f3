/*
 * Builds a police bike, its camera with a dashboard, the touch controls, the skidmark object and a
 * test scene that joins them. The bike and its wheel particles are templates registered by name:
 * the bike template loads the particle template, and the scene loads and copies the bike. Within
 * the bike the parts are made first, and the components that refer to them are added last. At run
 * time the on-screen buttons call the BikeCamera by operation name, and a reporter compares the
 * bike's state from frame to frame and logs what changed.
 */
#include "content/gameplay/bike_content.h"

#include <any>
#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/vehicles/bike/bike_animation.h"
#include "gameplay/vehicles/bike/bike_camera.h"
#include "gameplay/vehicles/bike/bike_control.h"
#include "gameplay/vehicles/bike/bike_switch.h"
#include "gameplay/vehicles/bike/police_lights.h"
#include "gameplay/vehicles/bike/skidmarks.h"

namespace content {
namespace {

using eng::Vec2;
using eng::Vec3;

// Template children are templates too, so nothing in them runs before it is copied.
eng::GameObject& Child(eng::GameObject& parent, const std::string& name, const Vec3& localPosition) {
  eng::GameObject& go = eng::GameObject::CreateTemplate(name);
  go.transform().SetParent(&parent.transform(), false);
  go.transform().SetLocalPosition(localPosition);
  // The layer is read from the parent at this moment, so a parent must have its layer before its
  // children are made if they are to share it.
  go.SetLayer(parent.layer());
  return go;
}

// Adds a fully spatial source, heard from the place of its object. A volume of 0 lets a loop run
// silently, so that raising the volume later is enough to bring it in.
eng::AudioSource& Sound(eng::GameObject& go, const std::string& clip, float length, bool loop, bool playOnAwake,
                        float volume = 1) {
  return go.AddComponentWith<eng::AudioSource>([&](eng::AudioSource& a) {
    a.SetClip(&eng::AudioClip::Create(clip, length));
    a.loop = loop;
    a.playOnAwake = playOnAwake;
    a.SetSpatialBlend(1);
    a.SetVolume(volume);
  });
}

eng::ParticleSystem& Effect(eng::GameObject& go, float rate, float lifetime) {
  return go.AddComponentWith<eng::ParticleSystem>([=](eng::ParticleSystem& ps) {
    ps.main.loop = true;
    ps.main.startLifetime = lifetime;
    // Particles live in world space, so those already emitted stay behind as the bike moves on
    // instead of travelling with it.
    ps.main.simulationSpace = eng::ParticleSystemSimulationSpace::World;
    ps.emission.rateOverTime = rate;
  });
}

// The on flag and the intensity are independent: the brake lamp is enabled at intensity 0, while
// the light bar's lamps have intensity 4 but start disabled.
eng::Light& Lamp(eng::GameObject& go, eng::Color colour, float intensity, bool on) {
  eng::Light& l = go.AddComponentWith<eng::Light>([&](eng::Light& light) {
    light.type = eng::LightType::Point;
    light.color = colour;
    light.intensity = intensity;
    light.range = 6;
  });
  l.SetEnabled(on);
  return l;
}

eng::RuntimeAnimatorController& RiderController() {
  auto& c = eng::RuntimeAnimatorController::Create("BikeRider");
  c.AddFloat("speed").AddFloat("right").AddBool("grounded", true);
  c.AddState("Ride", 1, true);
  c.AddState("Airborne", 0.5f, true);
  // Lets hand and foot targets act on this layer; the bike template gives BikeAnimation the grips
  // and pegs as such targets.
  c.layers[0].ikPass = true;
  return c;
}

// A rider model: a few bones, with ragdoll bodies on hips, spine and head.
eng::GameObject& RiderModel(eng::GameObject& rider, int index) {
  // The model's name carries the index, but its bones have the same names in each model, and
  // RiderAvatar relies on those names.
  eng::GameObject& man = Child(rider, "BikerMan_" + std::to_string(index), {0, 0, 0});
  eng::GameObject& hips = Child(man, "Hips", {0, 0, 0});
  eng::GameObject& spine = Child(hips, "Spine", {0, 0.3f, 0.05f});
  eng::GameObject& head = Child(spine, "Head", {0, 0.45f, 0.05f});
  Child(spine, "LeftHand", {-0.25f, 0.2f, 0.45f});
  Child(spine, "RightHand", {0.25f, 0.2f, 0.45f});
  Child(hips, "LeftFoot", {-0.2f, -0.45f, 0.1f});
  Child(hips, "RightFoot", {0.2f, -0.45f, 0.1f});
  const std::pair<eng::GameObject*, float> parts[] = {{&hips, 12}, {&spine, 20}, {&head, 5}};
  for (auto [part, mass] : parts) {
    // The mass is copied into a new capture because C++17 does not allow a structured binding to
    // be captured directly.
    part->AddComponentWith<eng::Rigidbody>([m = mass](eng::Rigidbody& rb) {
      rb.SetMass(m);
      // Kinematic bodies and disabled colliders keep the ragdoll inert, so the bones follow the
      // animation until something switches the physics on.
      rb.SetIsKinematic(true);
    });
    part->AddComponentWith<eng::SphereCollider>([](eng::SphereCollider& s) { s.radius = 0.12f; }).SetEnabled(false);
  }
  return man;
}

eng::Avatar& RiderAvatar(int index) {
  auto& a = eng::Avatar::Create("BikerAvatar_" + std::to_string(index));
  const std::string root = "BikerMan_" + std::to_string(index);
  // These strings must equal the child names given in RiderModel; renaming a bone in one place
  // breaks the mapping.
  a.SetBone(eng::HumanBodyBones::Hips, "Hips")
      .SetBone(eng::HumanBodyBones::Spine, "Spine")
      .SetBone(eng::HumanBodyBones::Head, "Head")
      .SetBone(eng::HumanBodyBones::LeftHand, "LeftHand")
      .SetBone(eng::HumanBodyBones::RightHand, "RightHand")
      .SetBone(eng::HumanBodyBones::LeftFoot, "LeftFoot")
      .SetBone(eng::HumanBodyBones::RightFoot, "RightFoot");
  return a;
}

// The counterpart of Child for interface objects: it creates a live object, not a template, and
// positions it by anchored position and size.
eng::GameObject& Rect(eng::GameObject& parent, const char* name, Vec2 anchored, Vec2 size) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&parent.transform(), false);
  auto& rt = go.AddComponent<eng::ui::RectTransform>();
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(anchored);
  return go;
}

eng::ui::Image& AddImage(eng::GameObject& go, const char* sprite, bool raycast) {
  return go.AddComponentWith<eng::ui::Image>([&](eng::ui::Image& i) {
    i.spriteName = sprite;
    i.raycastTarget = raycast;
  });
}

eng::ui::Text& Label(eng::GameObject& parent, const char* name, Vec2 anchored, const char* text, float size) {
  eng::GameObject& go = Rect(parent, name, anchored, {200, 60});
  return go.AddComponentWith<eng::ui::Text>([&](eng::ui::Text& t) {
    t.text = text;
    t.fontSize = size;
    t.alignment = eng::ui::TextAnchor::MiddleCenter;
    t.raycastTarget = false;
  });
}

// A hold button: pointer down calls the handler with `down`, pointer up with `up`.
void HoldButton(eng::GameObject& canvas, BikeCamera& camera, const char* name, Vec2 anchored, const char* op,
                std::any down, std::any up) {
  // The name serves both as the object's name and as its sprite name.
  eng::GameObject& go = Rect(canvas, name, anchored, {180, 180});
  AddImage(go, name, true);
  auto& trigger = go.AddComponent<eng::ui::EventTrigger>();
  eng::ui::EventTrigger::Entry press;
  press.eventID = eng::ui::EventTriggerType::PointerDown;
  // The value travels as std::any, so its type has to be the one the operation expects: the
  // throttle passes the floats 1.0f and 0.0f, the brake passes true and false.
  press.callback.AddPersistentCall(eng::ui::PersistentCall(&camera, op, std::move(down)));
  eng::ui::EventTrigger::Entry release;
  release.eventID = eng::ui::EventTriggerType::PointerUp;
  release.callback.AddPersistentCall(eng::ui::PersistentCall(&camera, op, std::move(up)));
  // The entries are moved into the list, so they must be complete by now and are not to be used
  // afterwards.
  trigger.triggers.push_back(std::move(press));
  trigger.triggers.push_back(std::move(release));
}

void ClickButton(eng::GameObject& canvas, BikeCamera& camera, const char* name, Vec2 anchored, const char* op) {
  eng::GameObject& go = Rect(canvas, name, anchored, {160, 80});
  AddImage(go, name, true);
  go.AddComponent<eng::ui::Button>().onClick.AddPersistentCall(eng::ui::PersistentCall(&camera, op));
}

// Prints the bike once a second and a line for each gear change, boost, take-off and landing,
// crash sound, light-bar switch and change of view.
class BikeTestReporter : public eng::Component {
  ENG_COMPONENT(BikeTestReporter)
 public:
  // The test scene fills these in. Without a bike nothing is reported; without a camera the gear
  // label prints as "?", and without marks the section count is 0.
  eng::Ref<BikeControl> bike;
  eng::Ref<BikeCamera> camera;
  eng::Ref<Skidmarks> marks;

  // Takes the present state as the baseline, so that the first Update does not report values the
  // bike already had as changes.
  void Start() override {
    if (BikeControl* b = bike.get()) {
      gear_ = b->currentGear;
      shifting_ = b->shifting;
      armed_ = b->shifmotor;
      grounded_ = b->grounded;
    }
    if (PoliceLights* l = Lights()) lightsOn_ = l->activeLight;
    if (BikeCamera* c = camera.get()) view_ = c->Switch;
  }

  void Update() override {
    BikeControl* b = bike.get();
    if (!b) return;
    // Runs each frame, ahead of the one-second gate, because a short change between two summaries
    // would otherwise go unseen.
    Events(*b);
    elapsed_ += eng::Time::deltaTime();
    if (elapsed_ < 1) return;
    // Subtracting keeps the remainder: at 1.02 s the next second starts from 0.02, so the
    // summaries do not drift. After a frame longer than two seconds the surplus is printed on the
    // next frame.
    elapsed_ -= 1;
    const BikeCamera* c = camera.get();
    const eng::ui::Text* gearText = c ? c->BikeUI.GearText.get() : nullptr;
    eng::Log::Infof(
        "[BikeTest] speed {:5.1f}  gear {:>2} ({})  rpm {:4.0f}  boost {:5.1f}{}  wheelie {:4.1f}  {}  skid sections {}",
        b->speed, gearText ? gearText->text : "?", b->currentGear, b->motorRPM, b->powerShift,
        b->shifmotor ? "" : " (disarmed)", b->Wheelie, b->grounded ? "grounded" : "airborne",
        marks ? marks->segmentCount() : 0);
  }

 private:
  // Looks the component up again on each call and gives null when the bike is gone or has no light
  // bar, which the callers test.
  PoliceLights* Lights() const { return bike ? bike->GetComponent<PoliceLights>() : nullptr; }

  // Compares each watched value with the copy from the last report and updates the copy in the
  // same branch, so a change gives one line and not one per frame.
  void Events(BikeControl& b) {
    if (b.currentGear != gear_) {
      eng::Log::Infof("[BikeTest] gear {} -> {} at speed {:.1f}, rpm {:.0f}", gear_, b.currentGear, b.speed,
                      b.motorRPM);
      gear_ = b.currentGear;
    }
    if (b.shifting != shifting_) {
      eng::Log::Infof("[BikeTest] boost {} at speed {:.1f}, store {:.1f}", b.shifting ? "firing" : "off", b.speed,
                      b.powerShift);
      shifting_ = b.shifting;
    }
    // Separate from the firing flag above: this one tells whether the boost can be used at all,
    // and the line shows how much is left in the store.
    if (b.shifmotor != armed_) {
      eng::Log::Infof("[BikeTest] boost {}, store {:.1f}", b.shifmotor ? "re-armed" : "empty and disarmed",
                      b.powerShift);
      armed_ = b.shifmotor;
    }
    // Take-off and landing once the state has held for 0.1 s (a wheel skimming a bump is no jump).
    if (b.grounded != grounded_) {
      // Counts how long the new state has lasted. With frames of 0.04 s the sum runs 0.04, 0.08,
      // 0.12, so the third frame reports it; falling back to the old state earlier clears the
      // count.
      pendingGround_ += eng::Time::deltaTime();
      if (pendingGround_ >= 0.1f) {
        eng::Log::Infof("[BikeTest] {} at speed {:.1f}", b.grounded ? "landed" : "airborne", b.speed);
        grounded_ = b.grounded;
        pendingGround_ = 0;
      }
    } else {
      pendingGround_ = 0;
    }
    if (eng::AudioSource* crash = b.bikeSounds.lowCrash.get()) {
      const bool playing = crash->isPlaying();
      // Reports only the step from silent to playing, so a crash sound restarted while it still
      // plays gives no second line.
      if (playing && !crashPlaying_) eng::Log::Infof("[BikeTest] crash sound: the bike hit something at speed {:.1f}", b.speed);
      crashPlaying_ = playing;
    }
    if (PoliceLights* l = Lights(); l && l->activeLight != lightsOn_) {
      lightsOn_ = l->activeLight;
      eng::Log::Info(lightsOn_ ? "[BikeTest] light bar on, siren playing" : "[BikeTest] light bar off, siren muted");
    }
    if (BikeCamera* c = camera.get(); c && c->Switch != view_) {
      view_ = c->Switch;
      // The explicit std::string gives both branches of the conditional the same type, as the
      // other one is a concatenated string.
      eng::Log::Infof("[BikeTest] camera view {}", view_ == 0 ? std::string("chase") : "fixed " + std::to_string(view_));
    }
  }

  float elapsed_ = 0;
  // Last reported values. Start replaces these defaults, except for crashPlaying_, which begins as
  // false.
  int gear_ = 0;
  bool shifting_ = false, armed_ = true, grounded_ = true, crashPlaying_ = false, lightsOn_ = true;
  float pendingGround_ = 0;
  int view_ = 0;
};

}  // namespace

eng::GameObject& BuildBikeWheelParticleTemplate() {
  eng::GameObject& root = eng::GameObject::CreateTemplate(kBikeWheelParticleTemplate);
  eng::ParticleSystem& ps = Effect(root, 40, 0.8f);
  // The rate of 40 is already set, so a copy starts without particles and needs just its emission
  // switched on.
  ps.emission.enabled = false;
  // The source has no clip of its own; the tyre clips are stored in the ground entries of
  // BikeControl.
  root.AddComponentWith<eng::AudioSource>([](eng::AudioSource& a) {
    a.loop = true;
    a.playOnAwake = false;
    a.SetSpatialBlend(1);
  });
  return root;
}

// Everything hangs from the root, which carries the rigid body. Handlebar, rider, light bar and
// exhausts sit under MainBody and move with it, while axles, sounds and views sit under the root.
eng::GameObject& BuildPoliceBikeTemplate() {
  eng::GameObject& root = eng::GameObject::CreateTemplate(kPoliceBikeTemplate);
  root.SetTag("Bike");
  root.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& rb) {
    rb.SetMass(kPoliceBikeMass);
    rb.SetDrag(0.02f);
    rb.SetAngularDrag(10);
    // Smooths the drawn position between physics steps, which would otherwise show as jitter to a
    // camera that follows the bike.
    rb.SetInterpolation(eng::RigidbodyInterpolation::Interpolate);
  });
  // Frame, tank and seat: from just above the wheel centres to the handlebar.
  root.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) {
    // A height of 0.7 around 0.25 spans -0.1 to 0.6, so the box stays above the wheel centres at
    // -0.15 and just under the handlebar at 0.65.
    c.center = {0, 0.25f, 0};
    c.size = {0.5f, 0.7f, 1.7f};
  });

  eng::GameObject& body = Child(root, "MainBody", {0, 0, 0});
  eng::GameObject& steer = Child(body, "Handlebar", {0, 0.65f, 0.6f});
  // The axles are children of the root and not of MainBody, so leaning the body does not drag the
  // wheels along.
  eng::GameObject& axleFront = Child(root, "AxleFront", {0, -0.15f, 0.75f});
  eng::GameObject& wheelFront = Child(axleFront, "WheelFront", {0, 0, 0});
  eng::GameObject& axleBack = Child(root, "AxleBack", {0, -0.15f, -0.7f});
  eng::GameObject& wheelBack = Child(axleBack, "WheelBack", {0, 0, 0});
  for (eng::GameObject* w : {&wheelFront, &wheelBack})
    w->AddComponentWith<eng::SphereCollider>([](eng::SphereCollider& s) { s.radius = 0.3f; }).SetEnabled(false);

  // Rider: one model per selectable character under one animator; the first shows until the
  // mounting code picks the chosen one.
  eng::GameObject& rider = Child(body, "Rider", {0, 0.45f, -0.15f});
  eng::Animator& animator = rider.AddComponent<eng::Animator>();
  animator.SetRuntimeAnimatorController(&RiderController());
  // Avatar 0 belongs to model 0, the one the loop below leaves active.
  animator.SetAvatar(&RiderAvatar(0));
  for (int i = 0; i < kBikeRiderCount; ++i) {
    eng::GameObject& man = RiderModel(rider, i);
    if (i > 0) man.SetActive(false);
  }
  // The grips are children of the handlebar, so the hands follow the steering; the pegs are fixed
  // to the body.
  eng::GameObject& rightGrip = Child(steer, "RightGrip", {0.3f, 0.05f, 0});
  eng::GameObject& leftGrip = Child(steer, "LeftGrip", {-0.3f, 0.05f, 0});
  eng::GameObject& rightPeg = Child(body, "RightPeg", {0.22f, -0.05f, -0.05f});
  eng::GameObject& leftPeg = Child(body, "LeftPeg", {-0.22f, -0.05f, -0.05f});

  eng::GameObject& brakeLight = Child(body, "BrakeLight", {0, 0.45f, -0.85f});
  eng::Light& brakeLamp = Lamp(brakeLight, eng::Color(1, 0, 0, 1), 0, true);

  // Light bar on the rear rack with the siren.
  eng::GameObject& bar = Child(body, "PoliceLightBar", {0, 0.8f, -0.65f});
  eng::GameObject& red = Child(bar, "RedLight", {-0.15f, 0, 0});
  eng::GameObject& blue = Child(bar, "BlueLight", {0.15f, 0, 0});
  eng::Light& redLamp = Lamp(red, eng::Color(1, 0, 0, 1), 4, false);
  eng::Light& blueLamp = Lamp(blue, eng::Color(0, 0.3f, 1, 1), 4, false);
  eng::AudioSource& siren = bar.AddComponentWith<eng::AudioSource>([](eng::AudioSource& a) {
    a.loop = true;
    a.playOnAwake = false;
    a.SetSpatialBlend(1);
  });
  std::vector<eng::Ref<eng::AudioClip>> sirenClips = {&eng::AudioClip::Create("BikeSirenWail", 4),
                                                      &eng::AudioClip::Create("BikeSirenYelp", 2)};

  eng::GameObject& sounds = Child(root, "Sounds", {0, 0.2f, 0});
  eng::GameObject& idle = Child(sounds, "IdleEngine", {0, 0, 0});
  eng::GameObject& low = Child(sounds, "LowEngine", {0, 0, 0});
  eng::GameObject& high = Child(sounds, "HighEngine", {0, 0, 0});
  eng::GameObject& crash = Child(sounds, "LowCrash", {0, 0, 0});
  eng::GameObject& nitro = Child(sounds, "Nitro", {0, 0, 0});
  eng::GameObject& gearSound = Child(sounds, "SwitchGear", {0, 0, 0});
  // Idle, low and high all loop from the start, with the last two at volume 0, so only the idle is
  // heard until the volumes are blended.
  eng::AudioSource& idleSrc = Sound(idle, "BikeIdle", 2, true, true);
  eng::AudioSource& lowSrc = Sound(low, "BikeLow", 2, true, true, 0);
  eng::AudioSource& highSrc = Sound(high, "BikeHigh", 2, true, true, 0);
  eng::AudioSource& crashSrc = Sound(crash, "BikeCrash", 0.8f, false, false);
  eng::AudioSource& nitroSrc = Sound(nitro, "BikeNitro", 3, true, false, 0);
  eng::AudioSource& gearSrc = Sound(gearSound, "BikeGear", 0.3f, false, false);

  eng::GameObject& exhaustL = Child(body, "ShiftParticle1", {-0.18f, -0.05f, -0.9f});
  eng::GameObject& exhaustR = Child(body, "ShiftParticle2", {0.18f, -0.05f, -0.9f});
  // With a rate of 0 the looping exhausts emit nothing until the rate is raised.
  eng::ParticleSystem& boostL = Effect(exhaustL, 0, 0.4f);
  eng::ParticleSystem& boostR = Effect(exhaustR, 0, 0.4f);

  eng::GameObject& view1 = Child(root, "View1", {0, 1.4f, 0.2f});
  eng::GameObject& view2 = Child(root, "View2", {2.5f, 1.0f, 1.5f});
  // From the right front at (2.5, 1, 1.5), a yaw of -120 degrees points left and back towards the
  // bike. View3 stands ahead of the bike and is turned by 180 degrees for the same reason.
  view2.transform().SetLocalEulerAngles({10, -120, 0});
  eng::GameObject& view3 = Child(root, "View3", {0, 2.0f, 4.0f});
  view3.transform().SetLocalEulerAngles({15, 180, 0});

  root.AddComponentWith<BikeControl>([&](BikeControl& b) {
    b.controlMode = ControlMode::touch;
    // Filled by position: front wheel, back wheel, front axle, back axle. The four have the same
    // type, so a swapped pair would still compile.
    b.bikeWheels.wheels = {&wheelFront.transform(), &wheelBack.transform(), &axleFront.transform(),
                           &axleBack.transform()};
    b.bikeLights.brakeLights = {&brakeLamp};
    // Also by position, in the order idle, low, high, crash, nitro, gear change; a wrong order is
    // not caught by the compiler.
    b.bikeSounds = {&idleSrc, &lowSrc, &highSrc, &crashSrc, &nitroSrc, &gearSrc};
    // Loaded by name, so the particle template has to be registered before this builder runs.
    b.bikeParticles.brakeParticlePrefab = eng::Resources::Load<eng::GameObject>(kBikeWheelParticleTemplate);
    b.bikeParticles.shiftParticle1 = &boostL;
    b.bikeParticles.shiftParticle2 = &boostR;
    // One entry for each kind of surface, told apart by tag. A road object needs the tag
    // kStreetTag, as the street and ramp of the test scene have, to correspond to this entry.
    HitGround street;
    street.tag = kStreetTag;
    street.grounded = false;
    street.brakeSound = &eng::AudioClip::Create("BikeTyreSqueal", 1.5f);
    street.groundSound = &eng::AudioClip::Create("BikeTyreRoll", 2);
    street.brakeColor = eng::Color(0.8f, 0.8f, 0.8f, 0.6f);
    HitGround dirt;
    dirt.tag = "Ground";
    dirt.grounded = true;
    dirt.brakeSound = &eng::AudioClip::Create("BikeGravelSkid", 1.5f);
    dirt.groundSound = &eng::AudioClip::Create("BikeGravelRoll", 2);
    dirt.brakeColor = eng::Color(0.55f, 0.45f, 0.3f, 0.8f);
    b.bikeSetting.hitGround = {street, dirt};
    b.bikeSetting.bikerMan = &rider.transform();
    // The same three views are handed over twice, as transforms here and as objects below, so a
    // replaced view must be changed in both places.
    b.bikeSetting.cameraSwitchView = {&view1.transform(), &view2.transform(), &view3.transform()};
    b.bikeSetting.MainBody = &body.transform();
    b.bikeSetting.bikeSteer = &steer.transform();
    b.player = &rider;
    b.view1 = &view1;
    b.view2 = &view2;
    b.view3 = &view3;
  });
  root.AddComponentWith<BikeAnimation>([&](BikeAnimation& a) {
    a.animator = &animator;
    a.ikActive = true;
    // The order is right hand, left hand, right foot, left foot.
    a.IKPoints = {&rightGrip.transform(), &leftGrip.transform(), &rightPeg.transform(), &leftPeg.transform()};
    a.myBike = &root.transform();
    a.player = &rider.transform();
    // The same source that BikeControl holds as its crash sound, so either component can play or
    // stop it.
    a.crashSound = &crashSrc;
  });
  root.AddComponentWith<PoliceLights>([&](PoliceLights& p) {
    p.policeAudioSource = &siren;
    p.policeAudioClips = sirenClips;
    p.RedLights = {&redLamp};
    p.BlueLights = {&blueLamp};
  });
  return root;
}

// Creates the camera with its dashboard as a child, so the two share one lifetime. No bike is
// assigned here; the test scene hands the camera to BikeSwitch for that.
eng::GameObject& BuildBikeCamera() {
  eng::GameObject& go = eng::GameObject::Create("BikeCamera");
  go.SetTag("MainCamera");
  go.AddComponentWith<eng::Camera>([](eng::Camera& c) { c.SetFieldOfView(60); });
  go.AddComponent<eng::AudioListener>();
  BikeCamera& cam = go.AddComponent<BikeCamera>();

  eng::GameObject& hud = eng::GameObject::Create("BikeHUD");
  hud.transform().SetParent(&go.transform(), false);
  hud.AddComponent<eng::ui::RectTransform>();
  // Lower than the 10 of the controls canvas, so the buttons are drawn over the dashboard.
  hud.AddComponentWith<eng::ui::Canvas>([](eng::ui::Canvas& c) { c.sortingOrder = 5; });
  eng::GameObject& dial = Rect(hud, "Tachometer", {760, -380}, {300, 300});
  AddImage(dial, "TachometerDial", false);
  eng::GameObject& needle = Rect(dial, "TachometerNeedle", {0, 0}, {20, 130});
  eng::GameObject& boost = Rect(hud, "BoostBar", {760, -180}, {300, 30});
  eng::ui::Image& bar = AddImage(boost, "BoostBar", false);
  // The filled type lets the boost bar show a level through its fill amount without being resized.
  bar.type = eng::ui::ImageType::Filled;
  bar.fillMethod = eng::ui::FillMethod::Horizontal;
  cam.BikeUI.tachometerNeedle = &AddImage(needle, "TachometerNeedle", false);
  cam.BikeUI.barShiftGUI = &bar;
  cam.BikeUI.speedText = &Label(dial, "SpeedText", {0, -60}, "0", 48);
  cam.BikeUI.GearText = &Label(dial, "GearText", {0, 40}, "N", 40);
  return go;
}

// The buttons store the address of the given camera component, so it must exist first and stay
// alive as long as they can be pressed.
eng::GameObject& BuildBikeControls(BikeCamera& camera) {
  eng::GameObject& canvas = eng::GameObject::Create("BikeControls");
  canvas.AddComponent<eng::ui::RectTransform>();
  canvas.AddComponentWith<eng::ui::Canvas>([](eng::ui::Canvas& c) { c.sortingOrder = 10; });
  HoldButton(canvas, camera, kBikeThrottleButton, {800, -380}, "BikeAccelForward", 1.0f, 0.0f);
  HoldButton(canvas, camera, kBikeReverseButton, {580, -400}, "BikeAccelBack", -1.0f, 0.0f);
  // Left and right share one operation and differ in the sign of the value; letting go sends 0,
  // which centres the steering.
  HoldButton(canvas, camera, kBikeLeftButton, {-820, -380}, "BikeSteer", -1.0f, 0.0f);
  HoldButton(canvas, camera, kBikeRightButton, {-600, -380}, "BikeSteer", 1.0f, 0.0f);
  HoldButton(canvas, camera, kBikeBrakeButton, {580, -180}, "BikeHandBrake", true, false);
  HoldButton(canvas, camera, kBikeBoostButton, {800, -160}, "BikeShift", true, false);
  ClickButton(canvas, camera, "BikeCameraBtn", {820, 440}, "CameraSwitch");
  ClickButton(canvas, camera, "BikeLightsBtn", {620, 440}, "PoliceLightSwitch");
  ClickButton(canvas, camera, "BikeRestBtn", {420, 440}, "RestBike");
  return canvas;
}

eng::GameObject& BuildBikeSkidmarks() {
  eng::GameObject& go = eng::GameObject::Create("Skidmarks");
  // The mesh filter and renderer are added first, so both are in place by the time Skidmarks joins
  // the object.
  go.AddComponent<eng::MeshFilter>();
  go.AddComponent<eng::MeshRenderer>();
  go.AddComponent<Skidmarks>();
  return go;
}

// Sets up the street, ramp and light, then the bike, and after it the objects that need the bike
// or the camera.
void BuildBikeTestScene() {
  eng::GameObject& ground = eng::GameObject::Create("Street");
  ground.isStatic = true;
  ground.SetTag(kStreetTag);
  // The box is 1 high, so a centre at -0.5 puts the road surface exactly at y = 0.
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) { c.size = {200, 1, 2000}; });

  // A ramp beside the line the bike rides, for a jump when steered onto it.
  eng::GameObject& ramp = eng::GameObject::Create("Ramp");
  ramp.isStatic = true;
  ramp.SetTag(kStreetTag);
  ramp.transform().SetPosition({12, 0.6f, 60});
  // Tilted by 10 degrees, the 12 long slab rises about 1 on either side of its centre. Its near
  // edge dips below the road, so there is no step to hit, and its far edge stands about 1.8 high.
  ramp.transform().SetEulerAngles({-10, 0, 0});
  ramp.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) { c.size = {5, 0.4f, 12}; });

  eng::GameObject& sun = eng::GameObject::Create("Sun");
  sun.transform().SetEulerAngles({50, -30, 0});
  sun.AddComponentWith<eng::Light>([](eng::Light& l) { l.type = eng::LightType::Directional; });
  // Needed for the controls to receive pointer events; one already in the scene is reused.
  eng::ui::EventSystem::FindOrCreate();

  eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(kPoliceBikeTemplate);
  // Without the template the scene keeps its street, ramp and sun but gets no bike, camera or
  // controls.
  if (!tpl) {
    eng::Log::Error("[BikeTest] the police bike template is missing");
    return;
  }
  eng::GameObject& bike = eng::Instantiate(*tpl, Vec3{0, kPoliceBikeRideHeight, 0}, eng::QuatIdentity());
  bike.SetName("PoliceBike");

  eng::GameObject& camObject = BuildBikeCamera();
  // Dereferenced without a test because BuildBikeCamera has just added this component.
  BikeCamera& camera = *camObject.GetComponent<BikeCamera>();
  BuildBikeControls(camera);
  eng::GameObject& marks = BuildBikeSkidmarks();

  eng::GameObject& switcher = eng::GameObject::Create("BikeSwitch");
  BikeSwitch& bikes = switcher.AddComponent<BikeSwitch>();
  bikes.Bikes = {&bike.transform()};
  bikes.MyCamera = &camObject;
  // Has to follow the two assignments above, since choosing a bike by index needs the list; 0 is
  // the one bike in it.
  bikes.CurrentBikeActive(0);

  eng::GameObject::Create("BikeTestReporter").AddComponentWith<BikeTestReporter>([&](BikeTestReporter& r) {
    // Taken from the copy in the scene and not from the template, whose values do not change as
    // the copy is ridden.
    r.bike = bike.GetComponent<BikeControl>();
    r.camera = &camera;
    r.marks = marks.GetComponent<Skidmarks>();
  });
}

// Call this before the test scene is loaded, because the scene finds the bike by its registered
// name, and building the bike needs the particle template in turn.
void RegisterBikeContent() {
  eng::Resources::RegisterTemplate(kBikeWheelParticleTemplate,
                                   []() -> eng::GameObject& { return BuildBikeWheelParticleTemplate(); });
  eng::Resources::RegisterTemplate(kPoliceBikeTemplate, []() -> eng::GameObject& { return BuildPoliceBikeTemplate(); });
  eng::SceneManager::Register(kBikeTestScene, -1, BuildBikeTestScene);
}

}  // namespace content
