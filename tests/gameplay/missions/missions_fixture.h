#pragma once
// A fresh engine with a gameplay controller carrying the missions' panels as the scene builds
// them, the incoming-call manager and one probe mission that records what it sees when its
// object is switched on.
#include <gtest/gtest.h>

#include "content/ads_content.h"
#include "content/frontend/rank_ui.h"
#include "content/gameplay/missions_content.h"
#include "content/registry.h"
#include "engine/core/component.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/device/application.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/missions/auto_call_manager.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "services/check_internet_connection.h"
#include "tests/support/engine_test.h"
#include "vehicle/input/motrel_ui_controller.h"

namespace missions_test {

// Switched on by StartMission: records the world as the mission script finds it.
class MissionProbe : public eng::Component {
  ENG_COMPONENT(MissionProbe)
 public:
  int enabled = 0;
  bool sawBusy = false, sawTriggersOn = true, sawHiddenOn = true;
  eng::Ref<eng::GameObject> triggers, hidden;
  void OnEnable() override {
    ++enabled;
    GameManager* gm = GameManager::instance();
    sawBusy = gm && gm->isMissionStarted;
    sawTriggersOn = triggers && triggers->activeSelf();
    sawHiddenOn = hidden && hidden->activeSelf();
  }
};

class MissionsTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    eng::SettingsStore::Open("");
    eng::SettingsStore::DeleteAll();
    content::RegisterAll();
    eng::Time::SetTimeScale(1);
    eng::Application::SetInternetReachability(eng::NetworkReachability::ReachableViaLocalAreaNetwork);
  }
  void TearDown() override {
    eng::Time::SetTimeScale(1);
    EngineTest::TearDown();
  }

  // The controller with the missions' widgets, a probe mission rewarding 200, the call manager;
  // past its first frame.
  GameManager& Build(bool withCalls = true) {
    eng::Transform& hud = eng::ui::CreateCanvas("GameplayCanvas").transform();
    eng::GameObject& civilians = eng::GameObject::Create("CheckCivilianParent");
    eng::GameObject& triggers = eng::GameObject::Create("MissionTriggersParent");
    eng::GameObject& hidden = eng::GameObject::Create("HiddenProp");
    eng::GameObject& mission = eng::GameObject::Create("ProbeMission");
    probe = &mission.AddComponentWith<MissionProbe>([&](MissionProbe& p) {
      p.triggers = &triggers;
      p.hidden = &hidden;
    });
    mission.SetActive(false);
    motrelControls = &eng::ui::CreateRect("MotrelControls", hud);
    motrelControls->AddComponent<eng::ui::Canvas>();
    playerControls = &eng::ui::CreateRect("PlayerControls", hud);
    playerControls->AddComponent<eng::ui::Canvas>();
    eng::GameObject& nosBtn = eng::ui::CreateRect("NosBtn", hud);
    nos = &nosBtn.AddComponentWith<Motrel_UIController>([](Motrel_UIController& u) {
      u.isNos = true;
      u.count = 1;
    });
    gm = &eng::GameObject::Create("GameManager").AddComponentWith<GameManager>([&](GameManager& g) {
      content::BuildMissionPanels(g, hud);
      g.CheckCivilianParent = &civilians;
      g.MissionTriggersParent = &triggers;
      g.HidenObject.push_back(&hidden);
      g.Missions.push_back(MissionThings{&mission, 200, {}, "Probe mission"});
      g.MotrelControls = motrelControls;
      g.PlayerControls = playerControls;
      g.Motrel_UIController = nos;
    });
    if (withCalls) calls = &content::BuildAutoCallManager(*gm);
    Frame();
    probe->enabled = 0;
    return *gm;
  }

  // The ad services and a connectivity check, warmed up so videos fill.
  void Ads() {
    content::BuildAdsServices(nullptr);
    eng::GameObject::Create("CheckInternetConnection").AddComponent<CheckInternetConnection>();
    Seconds(2.0, 0.02f);
  }

  // A driven vehicle: a body with the driving layer, standing still.
  PlayerVehicle& Drive(const eng::Vec3& at = {0, 0, 0}) {
    eng::GameObject& car = eng::GameObject::Create("DrivenCar");
    car.transform().SetPosition(at);
    car.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& b) { b.SetIsKinematic(true); });
    auto& v = car.AddComponent<PlayerVehicle>();
    gm->CurrentPlayerVehicle = &v;
    return v;
  }

  static bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeInHierarchy(); }
  static std::string TextOf(const eng::Ref<eng::ui::Text>& t) { return t ? t->text : std::string(); }
  static bool Enabled(eng::GameObject* controls) { return controls->GetComponent<eng::ui::Canvas>()->enabled(); }

  GameManager* gm = nullptr;
  AutoCallManager* calls = nullptr;
  MissionProbe* probe = nullptr;
  Motrel_UIController* nos = nullptr;
  eng::GameObject* motrelControls = nullptr;
  eng::GameObject* playerControls = nullptr;
};

}  // namespace missions_test
