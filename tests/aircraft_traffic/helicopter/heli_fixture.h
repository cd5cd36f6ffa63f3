/*
 * Sets up a helicopter standing on a ground plane and hands each test pointers to its parts. SetUp
 * registers the content, which Spawn needs to load the helicopter template; Spawn then
 * instantiates it, gathers the singletons into a Rig and writes the settings, all without running
 * a frame. Tests add enemies that log the damage they take, then advance time in frames of kStep
 * with Steps or Fly.
 */
#pragma once
// A ground plane and the content's helicopter, with stand-ins for the gameplay controller,
// its follow camera and ground enemies.
#include <gtest/gtest.h>

#include <vector>

#include "aircraft_traffic/helicopter/enemy_ai.h"
#include "aircraft_traffic/helicopter/game_canvas.h"
#include "aircraft_traffic/helicopter/gasoline.h"
#include "aircraft_traffic/helicopter/gun_controller.h"
#include "aircraft_traffic/helicopter/helicopter_controller.h"
#include "aircraft_traffic/helicopter/helicopter_system_manager.h"
#include "aircraft_traffic/helicopter/simple_joystick.h"
#include "content/helicopter/helicopter_content.h"
#include "content/registry.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/physics/physics.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/controls/follow_target_camera.h"
#include "tests/support/engine_test.h"

namespace ht {

struct RecordingGameManager : GameManager {
  ENG_COMPONENT(RecordingGameManager)
  int interstitials = 0;
  // The base Awake is not called; this one takes the instance slot only when it is free, so an
  // earlier manager keeps it.
  void Awake() override {
    if (!instance()) *instance_ = this;
  }
  void ShowInt() override { ++interstitials; }
};

struct StandInFollowCamera : FollowTargetCamera {
  ENG_COMPONENT(StandInFollowCamera)
};

// Keeps each damage amount in order of arrival, so a test can check the number of hits as well as
// their size.
struct TargetEnemy : Rotavel::EnemyAI {
  ENG_COMPONENT(TargetEnemy)
  std::vector<int> hits;
  void GetDamage(int damage) override { hits.push_back(damage); }
};

// Plain pointers into the scene, owning nothing; after an engine reset they must be fetched again
// through Spawn.
struct Rig {
  eng::GameObject* root = nullptr;
  Rotavel::HelicopterController* heli = nullptr;
  eng::Rigidbody* body = nullptr;
  Rotavel::GameCanvas* hud = nullptr;
  Rotavel::GunController* guns = nullptr;
  Rotavel::Gasoline* tank = nullptr;
  Rotavel::HelicopterSystemManager* settings = nullptr;
  Rotavel::SimpleJoystick* stick = nullptr;
};

class HeliTest : public patrol::test::EngineTest {
 protected:
  static constexpr float kStep = 0.02f;

  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterAll();
    eng::Log::ClearCapture();
  }

  eng::GameObject& Ground() {
    eng::GameObject& g = eng::GameObject::Create("Ground");
    g.SetTag("Ground");
    g.transform().SetPosition({0, -0.5f, 0});
    // The box is 1 m thick and centred at -0.5, which puts its top at y = 0, where Spawn places
    // the helicopter.
    g.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) { c.size = {2000, 1, 2000}; });
    return g;
  }

  // The helicopter resting on the ground; settings apply at its first frame.
  Rig Spawn(Rotavel::ControllerType scheme, Rotavel::HelicopterGameType type,
            Rotavel::CameraType camera = Rotavel::CameraType::Outdoor_TPS) {
    Ground();
    eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(content::kHelicopterTemplate);
    EXPECT_NE(tpl, nullptr);
    Rig r;
    r.root = &eng::Instantiate(*tpl, eng::Vec3{0, 0, 0}, eng::QuatIdentity());
    r.heli = Rotavel::HelicopterController::Instance();
    r.body = r.heli ? r.heli->HelicopterModel.get() : nullptr;
    r.hud = Rotavel::GameCanvas::Instance();
    r.guns = Rotavel::GunController::Instance();
    r.tank = Rotavel::Gasoline::Instance();
    r.settings = Rotavel::HelicopterSystemManager::Instance();
    r.stick = Rotavel::SimpleJoystick::Instance();
    EXPECT_TRUE(r.heli && r.body && r.hud && r.guns && r.tank && r.settings && r.stick);
    r.settings->controllerType = scheme;
    r.settings->gameType = type;
    r.settings->cameraType = camera;
    return r;
  }

  // A 2 m cube without a rigidbody. Its hits are read back through the TargetEnemy component.
  eng::GameObject& Enemy(const eng::Vec3& at, const char* name = "Enemy") {
    eng::GameObject& e = eng::GameObject::Create(name);
    e.SetTag("Enemy");
    e.transform().SetPosition(at);
    e.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) { c.size = {2, 2, 2}; });
    e.AddComponent<TargetEnemy>();
    return e;
  }

  void Steps(int n) { Frames(n, kStep); }
  void Fly(double seconds) { Seconds(seconds, kStep); }
};

template <class T>
int CountAlive() {
  int n = 0;
  // An object marked for destruction can still be found in the scene, so it is left out of the
  // count.
  for (T* t : eng::FindObjectsOfType<T>(true)) n += t->gameObject().destroyRequested() ? 0 : 1;
  return n;
}

}  // namespace ht
