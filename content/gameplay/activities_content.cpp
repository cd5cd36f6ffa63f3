#include "content/gameplay/activities_content.h"

#include <string>

#include <fmt/format.h>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particles.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/widgets.h"
#include "gameplay/activities/cash_pickup.h"
#include "gameplay/activities/parking_complete.h"
#include "gameplay/activities/parking_trigger.h"
#include "gameplay/activities/ramp_platform_manager.h"
#include "gameplay/activities/ramp_victory_trigger.h"
#include "gameplay/activities/speed_capture.h"
#include "gameplay/activities/stunt_triggers.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/input/motrel_ui_controller.h"

namespace content {

namespace {

// The straight runs along x from the plaza's east edge.
constexpr float kStraightStartX = 30, kStraightZ = 0;

eng::GameObject& HudPanel(const char* name, eng::Transform& parent) {
  eng::GameObject& p = eng::ui::CreateRect(name, parent);
  p.SetActive(false);
  return p;
}
eng::ui::Text& HudLabel(const char* name, eng::Transform& parent) {
  return eng::ui::CreateRect(name, parent).AddComponent<eng::ui::Text>();
}
void HudButton(const char* name, eng::Transform& parent, GameManager& gm, const char* op) {
  auto& b = eng::ui::CreateRect(name, parent).AddComponent<eng::ui::Button>();
  b.onClick.AddPersistentCall(eng::ui::PersistentCall(&gm, op));
}
eng::GameObject& Volume(const char* name, const eng::Vec3& at, const eng::Vec3& size) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetPosition(at);
  go.AddComponentWith<eng::BoxCollider>([&](eng::BoxCollider& b) {
    b.size = size;
    b.isTrigger = true;
  });
  return go;
}
template <class Pickup>
void CashAt(const char* name, const eng::Vec3& at, bool stunt) {
  eng::GameObject& root = eng::GameObject::Create(name);
  root.transform().SetPosition(at);
  eng::GameObject& glow = eng::GameObject::Create("CashGlow");
  glow.transform().SetParent(&root.transform(), false);
  glow.SetActive(false);
  eng::GameObject& trigger = Volume("CashTrigger", at, {3, 2, 3});
  trigger.transform().SetParent(&root.transform(), true);
  trigger.AddComponentWith<Pickup>([&](Pickup& p) {
    p.isStuntCash = stunt;
    p.particle = &glow;
  });
}

eng::ui::Image& HudImage(const char* name, eng::Transform& parent, bool active) {
  eng::GameObject& go = eng::ui::CreateRect(name, parent);
  auto& image = go.AddComponentWith<eng::ui::Image>([](eng::ui::Image& i) { i.type = eng::ui::ImageType::Filled; });
  go.SetActive(active);
  return image;
}
eng::GameObject& Marker(const char* name, eng::Transform& parent, bool active) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&parent, false);
  go.SetActive(active);
  return go;
}
eng::GameObject& Solid(const char* name, const eng::Vec3& at, const eng::Vec3& size, const eng::Quat& rot) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.isStatic = true;
  go.transform().SetPositionAndRotation(at, rot);
  go.AddComponentWith<eng::BoxCollider>([&](eng::BoxCollider& b) { b.size = size; });
  return go;
}

// The driven car's root rests this high above the road; a spot's origin sits at that height
// so the distance score measures the car's offset on the ground.
constexpr float kCarRestHeight = 0.1f;

// Prints the activities each second of real time (time scale, cash, the parking hold, the
// jump counter, the open panel) and a line whenever the open panel changes.
class ActivitiesReporter final : public eng::Component {
  ENG_COMPONENT(ActivitiesReporter)
 public:
  eng::Ref<ParkingTrigger> spot;
  eng::Ref<RampPlatformManager> jumps;
  eng::Ref<Motrel_UIController> nos;

  void Update() override {
    GameManager* gm = GameManager::instance();
    if (!gm) return;
    auto shown = [](const eng::Ref<eng::GameObject>& go) { return go && go->activeInHierarchy(); };
    const char* panel = shown(gm->parkingCompletePanel)  ? "parking"
                        : shown(gm->CaptureSpeedPanel)   ? "speed capture"
                        : shown(gm->missionCompletePanel) ? "ramp"
                                                          : "none";
    if (panel != lastPanel_) {
      std::string pays;
      if (panel == std::string("parking")) pays = fmt::format(", total {}", gm->parkingReward);
      eng::Log::Infof("[Activities] panel: {} (time scale {:.2f}{})", panel, eng::Time::timeScale(), pays);
      lastPanel_ = panel;
    }
    clock_ += eng::Time::unscaledDeltaTime();
    if (clock_ < 1) return;
    clock_ -= 1;
    std::string parking = "-";
    if (ParkingTrigger* p = spot.get())
      parking = p->isCompleted ? "completing" : p->isInside ? fmt::format("{:.2f}/{:.0f} s", p->timer, p->requiredTime)
                                                            : (p->gameObject().activeInHierarchy() ? "idle" : "hidden");
    eng::Log::Infof("[Activities] time scale {:.2f} | cash {} | parking {} | jumps {} | nos {:.2f} | panel {}",
                    eng::Time::timeScale(), eng::SettingsStore::GetInt(GameManager::kCoinsKey, 0), parking,
                    jumps ? std::to_string(jumps->jumpCounter) : "-", nos ? nos->input : 0.0f, panel);
  }

 private:
  float clock_ = 0;
  const char* lastPanel_ = "";
};

// The completion panel of the parking spots with its stars and labels.
struct ParkingPanel {
  std::vector<eng::Ref<eng::ui::Image>> stars;
  eng::Ref<eng::ui::Text> score, reward, total;
};

ParkingPanel BuildParkingPanel(GameManager& gm, eng::Transform& hud) {
  eng::GameObject& panel = HudPanel("ParkingCompletePanel", hud);
  gm.parkingCompletePanel = &panel;
  ParkingPanel p;
  for (const char* name : {"Star1", "Star2", "Star3"}) p.stars.push_back(&HudImage(name, panel.transform(), false));
  p.score = &HudLabel("ParkingScoreText", panel.transform());
  p.reward = &HudLabel("ParkingRewardText", panel.transform());
  p.total = &HudLabel("TotalRewardText", panel.transform());
  HudButton("NoThanksBtn", panel.transform(), gm, "OnClickParkingNoThanks");
  HudButton("TripleBtn", panel.transform(), gm, "OnClickParking3x");
  eng::ui::Text& hint = HudLabel("ParkingCompleteText", hud);
  hint.SetText("Park here");
  gm.parkingCompleteText = &hint;
  return p;
}

// A spot: the root (hidden at completion) holding a marker, the win effect and the trigger,
// whose origin is the bay's centre and whose forward is the way a car should stand.
eng::GameObject& SpotRoot(const char* name, const eng::Vec3& at, float yaw, const eng::Vec3& boxCenter,
                          const eng::Vec3& boxSize, eng::GameObject*& trigger, eng::GameObject*& fx) {
  eng::GameObject& root = eng::GameObject::Create(name);
  root.transform().SetPositionAndRotation(at, eng::FromEuler(0, yaw, 0));
  Marker("SpotLines", root.transform(), true);
  fx = &Marker("WinFx", root.transform(), false);
  trigger = &eng::GameObject::Create(std::string(name) + "Trigger");
  trigger->transform().SetParent(&root.transform(), false);
  trigger->AddComponentWith<eng::BoxCollider>([&](eng::BoxCollider& b) {
    b.center = boxCenter;
    b.size = boxSize;
    b.isTrigger = true;
  });
  return root;
}

void BuildParking(GameManager& gm, eng::Transform& hud, ActivitiesReporter& reporter) {
  const ParkingPanel panel = BuildParkingPanel(gm, hud);
  // The scored spot 80 m beyond the straight's end, lined up with the road (+x). Its volume is
  // the kerb block at the bay's head: a car arrives when its nose reaches it, so the hold
  // starts with the car in the bay rather than with its nose at the entrance.
  eng::GameObject *trigger = nullptr, *fx = nullptr;
  eng::GameObject& spot = SpotRoot("ParkingSpot", {kStraightStartX + 380, kCarRestHeight, kStraightZ}, 90,
                                   {0, 0.4f, 2.0f}, {3, 2, 1}, trigger, fx);
  eng::ui::Image& bar = HudImage("ParkingFillBar", hud, false);
  reporter.spot = &trigger->AddComponentWith<ParkingTrigger>([&](ParkingTrigger& p) {
    p.winFx = fx;
    p.parkingPointRoot = &spot;
    p.fillParking = &bar;
    p.starImages = panel.stars;
    p.parkingScoreText = panel.score;
    p.parkingRewardText = panel.reward;
    p.totalRewardText = panel.total;
  });
  // The approach the player creeps in from.
  eng::GameObject& approach = eng::GameObject::Create("ParkingApproach");
  approach.transform().SetPosition({kStraightStartX + 375, 0, kStraightZ});

  // The older spot south of the plaza.
  eng::GameObject *oldTrigger = nullptr, *oldFx = nullptr;
  eng::GameObject& old = SpotRoot("OldParkingSpot", {40, kCarRestHeight, -30}, 0, {0, 0.4f, 0}, {3, 2, 5.6f},
                                  oldTrigger, oldFx);
  eng::ui::Image& oldBar = HudImage("OldParkingFillBar", hud, false);
  oldTrigger->AddComponentWith<ParkingComplete>([&](ParkingComplete& p) {
    p.winFx = oldFx;
    p.ParkingPoint = &old;
    p.Fill_parking = &oldBar;
  });
}

// The stunt road north-east of the plaza: its trigger fires the NOS boost and opens the goal
// 80 m further north.
void BuildStunts(GameManager& gm, eng::Transform& hud, ActivitiesReporter& reporter) {
  Motrel_UIController* nos = gm.Motrel_UIController.get();
  if (!nos) {
    eng::GameObject& button = eng::ui::CreateRect("NosBtn", gm.MotrelControls ? gm.MotrelControls->transform() : hud);
    nos = &button.AddComponentWith<Motrel_UIController>([&](Motrel_UIController& c) {
      c.isNos = true;
      c.count = 3;
      c.Counter = &HudLabel("NosCounter", button.transform());
    });
    gm.Motrel_UIController = nos;
  }
  reporter.nos = nos;
  eng::GameObject& goal = Volume("StuntGoal", {80, 1, 150}, {12, 3, 3});
  goal.AddComponent<StuntVictoryTrigger>();
  Volume("StuntRoad", {80, 1, 70}, {12, 3, 2}).AddComponentWith<RoadStuntTrigger>([&](RoadStuntTrigger& r) {
    r.controller = nos;
    r.victoryTrigger = &goal;
  });
}

// The jump platform (a wedge the manager places ahead of the driven vehicle) and its button.
void BuildJumpPlatform(eng::Transform& hud, ActivitiesReporter& reporter) {
  eng::GameObject& platform = eng::GameObject::Create("JumpPlatform");
  eng::GameObject& wedge = eng::GameObject::Create("Wedge");
  wedge.transform().SetParent(&platform.transform(), false);
  wedge.transform().SetLocalPosition({0, 0.4f, 0});
  wedge.transform().SetLocalRotation(eng::FromEuler(-12, 0, 0));
  wedge.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.size = {4, 0.3f, 6}; });
  eng::GameObject& button = eng::ui::CreateRect("JumpBtn", hud, {380, -120});
  auto& b = button.AddComponent<eng::ui::Button>();
  button.SetActive(false);  // shown with the car and bike views
  eng::ui::Text& counter = HudLabel("JumpCounterText", button.transform());
  eng::ui::Text& warning = HudLabel("JumpWarningText", hud);
  reporter.jumps = &eng::GameObject::Create("RampPlatformManager").AddComponentWith<RampPlatformManager>([&](RampPlatformManager& m) {
    m.jumpButton = &b;
    m.jumpPlatformPrefab = &platform;
    m.jumpCounterText = &counter;
    m.warningText = &warning;
  });
}

// A fixed ramp west of the plaza with its goal where a car lands, and the goal's panel.
void BuildRamp(GameManager& gm, eng::Transform& hud) {
  eng::GameObject& panel = HudPanel("RampCompletePanel", hud);
  gm.missionCompletePanel = &panel;
  HudButton("ClaimBtn", panel.transform(), gm, "ResetRampMission");
  HudButton("VideoBtn", panel.transform(), gm, "OnClickRamp3XReward");
  Solid("Ramp", {-120, 1.0f, 60}, {6, 0.4f, 10}, eng::FromEuler(-14, 0, 0));
  eng::GameObject& goal = Volume("RampGoal", {-120, 1, 90}, {12, 3, 20});  // where a jump lands
  eng::GameObject& marker = Marker("RampGoalMarker", goal.transform(), true);
  eng::GameObject& fx = Marker("RampWinFx", goal.transform(), false);
  goal.AddComponentWith<RampVictoryTrigger>([&](RampVictoryTrigger& r) {
    r.particle = &marker;
    r.winFX = &fx;
  });
}

}  // namespace


void BuildGameplayActivities(GameManager& gm, eng::Transform& hud) {
  gm.ScreenShotFlash = &HudPanel("ScreenShotFlash", hud);
  eng::GameObject& slow = HudPanel("SlowSpeedBar", hud);
  gm.SlowSpeedBar = &slow;
  gm.CapSlowSpeed = &HudLabel("CapSlowSpeed", slow.transform());
  gm.Req = &HudLabel("Req", slow.transform());
  eng::GameObject& capture = HudPanel("CaptureSpeedPanel", hud);
  gm.CaptureSpeedPanel = &capture;
  gm.CapturedSpeed = &HudLabel("CapturedSpeed", capture.transform());
  gm.RequireSpeed = &HudLabel("RequireSpeed", capture.transform());
  HudButton("CaptureClaimBtn", capture.transform(), gm, "ClaimReward");
  HudButton("CaptureVideoBtn", capture.transform(), gm, "OnClickWatchVideo");
  eng::GameObject& coinAnim = HudPanel("CoinAnimation", hud);
  gm.CoinAnimatnTxt = &HudLabel("CoinAnimatnTxt", coinAnim.transform());
  gm.Cashparticle = &eng::ui::CreateRect("Cashparticle", hud).AddComponentWith<eng::ParticleSystem>(
      [](eng::ParticleSystem& ps) {
        ps.main.loop = false;
        ps.main.duration = 1;
        ps.main.playOnAwake = false;
      });
  if (!gm.BringVehicleText) gm.BringVehicleText = &HudPanel("BringVehicleText", hud);  // the vehicles HUD may have it
  if (gm.Cash2xButton) {
    auto& b = gm.Cash2xButton->AddComponent<eng::ui::Button>();
    b.onClick.AddPersistentCall(eng::ui::PersistentCall(&gm, "OnClick2x"));
  }

  // The straight's start, where a car lines up with the road.
  eng::GameObject::Create("StraightStart").transform().SetPosition({kStraightStartX, 0, kStraightZ});
  // The camera 150 m down the straight, the gate 220 m down; both span the road.
  Volume("SpeedCamera", {kStraightStartX + 150, 1, kStraightZ}, {2, 3, 12})
      .AddComponentWith<CheckSpeed>([](CheckSpeed& c) {
        c.ReqSpeed = 80;
        c.Reward = 100;
      });
  eng::GameObject& gate = eng::GameObject::Create("SpeedGate");
  gate.transform().SetPosition({kStraightStartX + 220, 0, kStraightZ});
  Volume("SpeedGateTrigger", {kStraightStartX + 220, 1, kStraightZ}, {2, 3, 12})
      .transform()
      .SetParent(&gate.transform(), true);
  gate.transform().GetChild(0)->gameObject().AddComponent<SpeedCaptureTrigger>();

  CashAt<CashCollectable>("CashPickup", {kStraightStartX + 60, 1, kStraightZ}, false);
  CashAt<CollectableTrigger>("CashPickupSide", {-10, 1, 30}, false);
  for (int i = 0; i < 3; ++i)
    CashAt<CashCollectable>("StuntCash", {kStraightStartX + 270 + 8.0f * i, 1, kStraightZ}, true);

  auto& reporter = eng::GameObject::Create("ActivitiesReporter").AddComponent<ActivitiesReporter>();
  BuildParking(gm, hud, reporter);
  BuildStunts(gm, hud, reporter);
  BuildJumpPlatform(hud, reporter);
  BuildRamp(gm, hud);
}

}  // namespace content
