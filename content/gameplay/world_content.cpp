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
#include "engine/render/renderer.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/widgets.h"
#include "gameplay/world/destroyable_vehicle_prop.h"
#include "gameplay/world/dog_controller.h"
#include "gameplay/world/rotate_itself.h"
#include "gameplay/world/telephone_booth_sound.h"
#include "gameplay/world/trigger_show_panel.h"

namespace content {

namespace {

// A status line each second of real time: where the dog is and what it does, whether the
// booth rings, how many props are down.
class WorldReporter : public eng::Component {
  ENG_COMPONENT(WorldReporter)

  WorldReporter() = default;
  WorldReporter(const WorldReporter&) = default;

  eng::Ref<dogController> dog;
  eng::Ref<eng::AudioSource> booth;
  std::vector<eng::Ref<DestroyableVehicleProp>> props;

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
    eng::Log::Infof("[World] dog {} at ({:.1f}, {:.1f}, {:.1f}) | booth volume {:.2f} | props down {}", mode, at.x,
                    at.y, at.z, booth ? booth->volume() : 0.0f, down);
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

}  // namespace

void BuildGameplayWorld(eng::GameObject& officer, eng::Transform& hud) {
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
  for (int i = 0; i < 4; ++i) {
    eng::GameObject& cone = Box("TrafficCone", {-18.0f - 3.0f * i, 0.4f, -8}, {0.4f, 0.8f, 0.4f}, false);
    cone.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& b) { b.SetMass(4); });
    cone.AddComponent<eng::MeshRenderer>();
    reporter.props.push_back(&cone.AddComponent<DestroyableVehicleProp>());
  }
}

}  // namespace content
