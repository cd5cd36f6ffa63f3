#include "content/gameplay/world_content.h"

#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/world/destroyable_vehicle_prop.h"
#include "gameplay/world/dog_controller.h"
#include "gameplay/world/ferris_wheel.h"
#include "gameplay/world/rotate_itself.h"
#include "gameplay/world/telephone_booth_sound.h"
#include "gameplay/world/trigger_show_panel.h"
#include "gameplay/world/water_check.h"

namespace content {

namespace {

// A status line each second of real time: where the dog is and what it does, whether the
// booth rings, how many props are down, how the ferris wheel turns and whether it is ridden.
class WorldReporter : public eng::Component {
  ENG_COMPONENT(WorldReporter)

  WorldReporter() = default;
  WorldReporter(const WorldReporter&) = default;

  eng::Ref<dogController> dog;
  eng::Ref<eng::AudioSource> booth;
  std::vector<eng::Ref<DestroyableVehicleProp>> props;
  eng::Ref<FerrisWheelController> wheel;
  eng::Ref<eng::GameObject> rideCanvas;

  void Update() override {
    if (eng::Time::realtimeSinceStartup() < next_) return;
    next_ = std::floor(eng::Time::realtimeSinceStartup()) + 1;
    std::string mode = "-";
    eng::Vec3 at(0);
    if (dogController* d = dog.get()) {
      mode = d->isFollowingPlayer ? "following" : d->isFetchingBall ? "fetching" : "returning";
      at = d->transform().position();
    }
    int down = 0;
    for (auto& p : props)
      if (p && p->hit) ++down;
    float angle = 0, speed = 0;
    if (FerrisWheelController* w = wheel.get()) {
      angle = eng::ToEuler(w->transform().localRotation()).z;
      speed = w->rotationSpeed;
    }
    const bool riding = rideCanvas && rideCanvas->activeSelf();
    eng::Log::Infof(
        "[World] dog {} at ({:.1f}, {:.1f}, {:.1f}) | booth volume {:.2f} | props down {} | wheel {:.0f} deg at {:.0f} "
        "deg/s{}",
        mode, at.x, at.y, at.z, booth ? booth->volume() : 0.0f, down, angle, speed, riding ? ", ridden" : "");
  }

 private:
  double next_ = 0;
};

eng::GameObject& Box(const char* name, const eng::Vec3& at, const eng::Vec3& size, bool trigger) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetPosition(at);
  go.AddComponentWith<eng::BoxCollider>([&](eng::BoxCollider& b) {
    b.size = size;
    b.isTrigger = trigger;
  });
  return go;
}

eng::GameObject& At(const char* name, eng::Transform& parent, const eng::Vec3& local) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&parent, false);
  go.transform().SetLocalPosition(local);
  return go;
}

eng::ui::Button& RideButton(const char* name, eng::Transform& canvas, eng::Vec2 at, eng::Component& target,
                            const char* op) {
  auto& button = eng::ui::CreateRect(name, canvas, at, {160, 80}).AddComponent<eng::ui::Button>();
  button.onClick.AddPersistentCall(eng::ui::PersistentCall(&target, op));
  return button;
}

// The ferris wheel north of the spawn: a 12 m hub with eight level cabins, the approach
// volume at its foot, the seat and overview cameras, the ride's canvas and the fade.
FerrisWheelController& BuildFerrisWheel(GameManager& gm, eng::Transform& hud, eng::GameObject*& rideCanvasOut) {
  constexpr float kRadius = 10;
  eng::GameObject& root = eng::GameObject::Create("FerrisWheel");
  root.transform().SetPosition({kFerrisWheelX, 0, kFerrisWheelZ});
  auto& wheel = root.AddComponent<FerrisWheel>();

  eng::GameObject& rotor = At("WheelRotor", root.transform(), {0, 12, 0});
  auto& controller = rotor.AddComponent<FerrisWheelController>();
  eng::GameObject* firstCabin = nullptr;
  for (int i = 0; i < 8; ++i) {
    const float a = glm::radians(45.0f * i - 90.0f);  // cabin 0 starts at the bottom
    eng::GameObject& cabin =
        At(("Cabin" + std::to_string(i)).c_str(), rotor.transform(), {kRadius * std::cos(a), kRadius * std::sin(a), 0});
    cabin.AddComponent<FerrisWheelSeat>();
    if (!firstCabin) firstCabin = &cabin;
  }
  // The four seated models (one per character, the fourth also the companion) in cabin 0.
  for (int i = 0; i < 4; ++i) {
    eng::GameObject& model = At(("CabinModel" + std::to_string(i)).c_str(), firstCabin->transform(),
                                {-0.4f + 0.3f * i, -0.6f, 0});
    model.AddComponent<eng::MeshRenderer>();
    model.SetActive(false);
    wheel.Player.push_back(&model);
  }
  eng::GameObject& seatView = At("SwingMission", firstCabin->transform(), {0, 0, 0});
  eng::GameObject& seatCamera = At("SwingCamera", seatView.transform(), {0, 0.2f, -0.8f});
  wheel.swingCamera = &seatCamera.AddComponent<eng::Camera>();
  seatView.SetActive(false);
  wheel.SwingCamPos = &At("SwingCamPos", firstCabin->transform(), {0, 0.2f, -0.8f}).transform();
  wheel.ViewCamPos = &At("ViewCamPos", root.transform(), {0, 4, -18}).transform();
  eng::GameObject& overview = At("FerrisOverviewCamera", root.transform(), {0, 8, -28});
  overview.AddComponent<eng::Camera>();
  overview.SetActive(false);
  wheel._camera = &overview;
  // Both exits lie outside the approach volume, the vehicle's off the traffic lane.
  wheel.playerExitPoint = &At("FerrisPlayerExit", root.transform(), {-8, 0.1f, -11}).transform();
  wheel.vehicleExitPoint = &At("FerrisVehicleExit", root.transform(), {2, 0.6f, -12}).transform();

  // The approach volume at the wheel's foot (3 to 9 m in front of the hub's plane).
  eng::GameObject& approach = At("FerrisWheelTrigger", root.transform(), {0, 1.5f, -6});
  approach.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) {
    b.size = {10, 3, 6};
    b.isTrigger = true;
  });
  approach.AddComponent<FerrisWheelTrigger>();

  eng::GameObject& enter = eng::ui::CreateRect("SwingEnterBtn", hud, {380, -140}, {160, 80});
  enter.AddComponent<eng::ui::Button>().onClick.AddPersistentCall(eng::ui::PersistentCall(&wheel, "SwingOnRewarded"));
  enter.SetActive(false);
  wheel.enterBtn = &enter;

  // The ride's own canvas: the HUD is hidden while riding.
  eng::GameObject& ride = eng::ui::CreateCanvas("FerrisRideCanvas", eng::ui::RenderMode::ScreenSpaceOverlay, 5);
  RideButton("SwingSeatBtn", ride.transform(), {-300, -300}, wheel, "OnClickSwing");
  RideButton("SwingViewBtn", ride.transform(), {-100, -300}, wheel, "OnClickCamera");
  RideButton("SwingBackBtn", ride.transform(), {100, -300}, wheel, "OnClickBack");
  RideButton("SwingExitBtn", ride.transform(), {300, -300}, wheel, "Exit");
  auto& slider = eng::ui::CreateRect("SwingSpeedSlider", ride.transform(), {0, -200}, {400, 40})
                     .AddComponentWith<eng::ui::Slider>([](eng::ui::Slider& s) {
                       s.SetMinValue(0);
                       s.SetMaxValue(40);
                       s.SetValueWithoutNotify(FerrisWheelController::kDefaultSpeed);
                     });
  slider.onValueChanged.AddPersistentCall(eng::ui::PersistentCall(&controller, "OnSpeedSliderChanged"));
  controller.speedSlider = &slider;
  ride.SetActive(false);
  wheel._canvas = &ride;
  wheel.wheelController = &controller;
  rideCanvasOut = &ride;

  // The fade: a black full-screen image above everything, see-through until a fade runs.
  eng::GameObject& fadeCanvas = eng::ui::CreateCanvas("FerrisFadeCanvas", eng::ui::RenderMode::ScreenSpaceOverlay, 10);
  wheel.fadeImage = &eng::ui::CreateRect("FerrisFadeImage", fadeCanvas.transform(), {0, 0}, {1920, 1080})
                         .AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) {
                           img.color = eng::Color(0, 0, 0, 0);
                           img.raycastTarget = false;
                         });
  gm.genericCanvas = &hud.gameObject();
  return controller;
}

// A pond west of the wheel: walking, driving or flying into it is the end of the visit.
void BuildWater() {
  eng::GameObject& pond = Box("WaterPond", {kWaterX, 0.5f, kWaterZ}, {12, 2, 8}, true);
  auto& splash = eng::AudioClip::Create("WaterSplash", 1.2f);
  pond.AddComponentWith<eng::AudioSource>([&](eng::AudioSource& s) {
    s.SetClip(&splash);
    s.playOnAwake = false;
  });
  pond.AddComponent<WaterCheck>();
}

}  // namespace

void BuildGameplayWorld(GameManager& gm, eng::GameObject& officer, eng::Transform& hud) {
  // The ball: a small body that rolls to a stop.
  eng::GameObject& ball = eng::GameObject::CreateTemplate("DogBall");
  ball.AddComponentWith<eng::SphereCollider>([](eng::SphereCollider& s) { s.radius = 0.12f; });
  ball.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& b) {
    b.SetMass(0.2f);
    b.SetDrag(2.0f);
  });

  eng::GameObject& ballBtn = eng::ui::CreateRect("BallBtn", hud);
  ballBtn.transform().SetLocalPosition({380, -260, 0});
  auto& button = ballBtn.AddComponent<eng::ui::Button>();
  eng::GameObject& dogObject = eng::GameObject::Create("Dog");
  dogObject.transform().SetPosition(officer.transform().position() + eng::Vec3(2, 1, 2));
  auto& dogAnims = eng::RuntimeAnimatorController::Create("DogAnimator");
  dogAnims.AddBool("IsRunning").AddBool("IsWalking");
  dogAnims.AddState("Idle", 1.0f, true);
  dogAnims.AddState("Walk", 0.8f, true);
  dogAnims.AddState("Run", 0.5f, true);
  auto& bark = eng::AudioClip::Create("DogBark", 0.6f);
  auto& dog = dogObject.AddComponentWith<dogController>([&](dogController& d) {
    d.BallBtn = &ballBtn;
    d.player = &officer.transform();
    d.playerAnim = officer.GetComponentInChildren<eng::Animator>();
    d.ballPrefab = &ball;
    d.dogAnimator = &dogObject.AddComponentWith<eng::Animator>(
        [&](eng::Animator& a) { a.SetRuntimeAnimatorController(&dogAnims); });
    d.dogSound = &dogObject.AddComponentWith<eng::AudioSource>([&](eng::AudioSource& s) {
      s.SetClip(&bark);
      s.playOnAwake = false;
    });
  });
  button.onClick.AddPersistentCall(eng::ui::PersistentCall(&dog, "ballThrowing"));

  // A telephone booth on the plaza's east side, ringing while anyone is within 3 m.
  eng::GameObject& booth = Box("TelephoneBooth", {14, 1, -6}, {6, 3, 6}, true);
  auto& ring = eng::AudioClip::Create("BoothRing", 2.0f);
  auto& ringer = booth.AddComponentWith<eng::AudioSource>([&](eng::AudioSource& s) {
    s.SetClip(&ring);
    s.loop = true;
    s.playOnAwake = false;
    s.SetVolume(0);
  });
  eng::GameObject& handset = eng::GameObject::Create("Handset");
  handset.transform().SetParent(&booth.transform(), false);
  auto& shake = handset.AddComponentWith<eng::TweenAnimation>([](eng::TweenAnimation& t) {
    t.kind = eng::TweenAnimation::Kind::LocalRotate;
    t.by = {0, 0, 8};
    t.duration = 0.12f;
  });
  booth.AddComponentWith<TelephoneBoothSound>([&](TelephoneBoothSound& b) {
    b.callAudio = &ringer;
    b.boothAnimation = &shake;
  });

  // A notice board: walking up to it shows its panel at half speed, leaving hides it.
  eng::GameObject& notice = eng::ui::CreateRect("NoticeBoardPanel", hud);
  eng::GameObject& board = Box("NoticeBoardTrigger", {14, 1, 6}, {4, 3, 4}, true);
  auto& panelTrigger = board.AddComponentWith<TriggerShowPanel>([&](TriggerShowPanel& t) {
    t.allowedTags = {"Player"};
    t.panelToShow = &notice;
  });
  panelTrigger.onTriggerEnterEvent.AddPersistentCall(eng::ui::PersistentCall(&panelTrigger, "ShowPanel"));
  panelTrigger.onTriggerExitEvent.AddPersistentCall(eng::ui::PersistentCall(&panelTrigger, "HidePanel"));

  // A sign at the plaza's corner that turns to face the player; it holds still within 2 m.
  eng::GameObject& sign = Box("FacingSign", {8, 1.5f, 8}, {4, 3, 4}, true);
  sign.AddComponent<RotateItself>();

  // Cones along the chase's route west of the plaza.
  auto& reporter = eng::GameObject::Create("WorldReporter").AddComponentWith<WorldReporter>([&](WorldReporter& r) {
    r.dog = &dog;
    r.booth = &ringer;
  });
  eng::GameObject* rideCanvas = nullptr;
  reporter.wheel = &BuildFerrisWheel(gm, hud, rideCanvas);
  reporter.rideCanvas = rideCanvas;
  BuildWater();
  for (int i = 0; i < 4; ++i) {
    eng::GameObject& cone = Box("TrafficCone", {-18.0f - 3.0f * i, 0.4f, -8}, {0.4f, 0.8f, 0.4f}, false);
    cone.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& b) { b.SetMass(4); });
    cone.AddComponent<eng::MeshRenderer>();
    reporter.props.push_back(&cone.AddComponent<DestroyableVehicleProp>());
  }
}

}  // namespace content
