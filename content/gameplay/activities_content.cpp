#include "content/gameplay/activities_content.h"

#include <string>

#include "engine/core/component.h"
#include "engine/physics/collider.h"
#include "engine/render/particles.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/widgets.h"
#include "gameplay/activities/cash_pickup.h"
#include "gameplay/activities/speed_capture.h"
#include "gameplay/controller/game_manager.h"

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

  // The camera 120 m down the straight, the gate 220 m down; both span the road.
  Volume("SpeedCamera", {kStraightStartX + 120, 1, kStraightZ}, {2, 3, 12})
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
}

}  // namespace content
