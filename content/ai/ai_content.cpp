#include "content/ai/ai_content.h"

#include <cmath>
#include <map>

#include "ai_graph/ai_controller.h"
#include "ai_graph/brain_storage.h"
#include "characters/actors/actor.h"
#include "characters/health/character_health.h"
#include "characters/motor/character_motor.h"
#include "content/characters/character_reporter.h"
#include "content/characters/humanoid_content.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace content {
namespace {

using Ostrim::AIController;
using Ostrim::AI::AIEvent;

// A brain file refused by the reader leaves its asset missing: drivers given it idle.
void RegisterBrain(const char* name, const char* file) {
  eng::Resources::RegisterAsset(name, [name, file]() -> std::shared_ptr<eng::Asset> {
    std::string error;
    auto brain = Ostrim::AI::ReadBrainFile(std::string(PATROL_CONTENT_DIR) + "/ai/" + file, error);
    if (!brain) {
      eng::Log::Errorf("[AI] {}", error);
      return nullptr;
    }
    brain->SetName(name);
    return brain;
  });
}

eng::GameObject& MakeAIHumanoidTemplate() {
  auto& go = BuildHumanoidTemplate(kAIHumanoidTemplate);
  // The rifle is the chosen weapon, slung until the graph asks for it.
  if (auto* motor = go.GetComponent<Ostrim::CharacterMotor>()) {
    for (Ostrim::WeaponDescription& w : motor->Weapons)
      if (Ostrim::BaseGun* g = w.Gun(); g && g->Type == Ostrim::WeaponType::Rifle) motor->Weapon = w;
    motor->IsEquipped = false;
  }
  go.AddComponent<AIController>();
  return go;
}

std::string NameOf(const eng::GameObject* o) { return o ? o->name() : "none"; }

std::string NodeName(const AIController& d) {
  const Ostrim::AI::Brain* b = d.State->Brain();
  const int32_t id = d.State->GetCurrentNode(0);
  const Ostrim::AI::ActionNode* a = b ? b->GetAction(id) : nullptr;
  return a ? a->Name : "entry";
}

// Logs what the drivers of the scene do: node and target changes and the events they get,
// and each second where everybody is, whom they target and whether they see them.
class AIGraphReporter final : public eng::Component {
  ENG_COMPONENT(AIGraphReporter)
  AIGraphReporter() = default;
  AIGraphReporter(const AIGraphReporter&) = default;

  // Ahead of the drivers, so that it listens before their first events.
  int ExecutionOrder() const override { return -100; }

  void Update() override {
    for (AIController* d : AIController::All()) {
      Seen& s = (*seen_)[d];
      const std::string node = NodeName(*d);
      if (!s.listening) {
        s.listening = true;
        const std::string who = d->gameObject().name();
        d->State->OnFeed = [who](const Ostrim::AI::EventDesc& e) {
          if (e.Type == AIEvent::NewTargetPosition) return;  // every move of a seen target
          eng::GameObject* o = e.Value0.SceneObject();
          if (o) eng::Log::Infof("[AI] {} gets {} ({})", who, Ostrim::AI::AIEventName(e.Type), o->name());
          else eng::Log::Infof("[AI] {} gets {}", who, Ostrim::AI::AIEventName(e.Type));
        };
      }
      if (node != s.node) {
        eng::Log::Infof("[AI] {}: {} → {}", d->gameObject().name(), s.node.empty() ? "start" : s.node, node);
        s.node = node;
      }
      eng::GameObject* target = d->State->Target.get();
      if (target != s.target.get() || !s.started) {
        if (s.started || target) eng::Log::Infof("[AI] {}: target → {}", d->gameObject().name(), NameOf(target));
        s.target = target;
        s.started = true;
      }
    }
    timer_ += eng::Time::deltaTime();
    if (timer_ < 1) return;
    timer_ -= 1;
    for (AIController* d : AIController::All()) {
      const eng::Vec3 p = d->transform().position();
      auto* actor = d->GetComponent<Ostrim::Actor>();
      eng::Log::Infof("[AI] {} at ({:.1f}, {:.1f}) {} in {}, target {} {}", d->gameObject().name(), p.x, p.z,
                      actor && actor->IsAlive() ? "alive" : "dead", NodeName(*d), NameOf(d->State->Target.get()),
                      d->State->Target ? (d->State->IsTargetVisible ? "visible" : "out of sight") : "");
    }
  }

 private:
  struct Seen {
    std::string node;
    eng::Ref<eng::GameObject> target;
    bool listening = false;
    bool started = false;
  };
  eng::Transient<std::map<const AIController*, Seen>> seen_;
  float timer_ = 0;
};

bool FindByName(const nlohmann::json& a, const char* key, eng::GameObject*& out, std::string& error) {
  if (!a.contains(key) || !a[key].is_string()) {
    error = std::string("\"") + key + "\" must name a character";
    return false;
  }
  out = eng::GameObject::Find(a[key].get<std::string>());
  if (!out || !out->GetComponent<Ostrim::CharacterHealth>()) {
    error = std::string("no character named \"") + a[key].get<std::string>() + "\"";
    return false;
  }
  return true;
}

// A hit as a weapon delivers it: by the name "OnHit" to every component of the target (its
// health among them).
bool HitAction(const nlohmann::json& a, std::string& error) {
  eng::GameObject *target = nullptr, *attacker = nullptr;
  if (!FindByName(a, "target", target, error) || !FindByName(a, "attacker", attacker, error)) return false;
  if (!a.contains("damage") || !a["damage"].is_number() || !(a["damage"].get<double>() >= 0) ||
      !std::isfinite(a["damage"].get<double>())) {
    error = "\"damage\" must be a number, 0 or more";
    return false;
  }
  const float damage = a["damage"].get<float>();
  Ostrim::Hit hit;
  const eng::Vec3 from = attacker->transform().position(), to = target->transform().position();
  hit.Position = to + eng::vec3::up * 1.2f;
  const eng::Vec3 d = to - from;
  hit.Direction = glm::length(d) > 1e-5f ? glm::normalize(d) : eng::vec3::forward;
  hit.Normal = -hit.Direction;
  hit.Damage = damage;
  hit.Attacker = attacker;
  eng::Log::Infof("[Autoplay] hit {} by {} for {:.0f}", target->name(), attacker->name(), damage);
  // The character's health takes the damage in its own "OnHit" handler, once.
  target->SendMessage("OnHit", hit);
  return true;
}

}  // namespace

eng::GameObject& SpawnAIHumanoid(const char* name, const char* brain, const eng::Vec3& position, int side, float yaw) {
  // The copy wakes once its brain is set, as a character placed in a scene does.
  eng::BuildBatch batch;
  eng::GameObject* tmpl = eng::Resources::Load<eng::GameObject>(kAIHumanoidTemplate);
  if (!tmpl) tmpl = &MakeAIHumanoidTemplate();
  auto& go = eng::Instantiate(*tmpl, position, eng::AngleAxis(yaw, eng::vec3::up));
  go.SetName(name);
  if (auto* a = go.GetComponent<Ostrim::Actor>()) a->Side = side;
  if (auto* d = go.GetComponent<AIController>()) d->Brain = eng::Resources::Load<Ostrim::AI::Brain>(brain);
  return go;
}

// A scene character that also reports its gait, cover, ammunition, health and every shot. The
// squads take a tenth of a shot's damage, so that a fight lasts long enough to follow.
static void SpawnReported(const char* name, const char* brain, const eng::Vec3& position, int side, float yaw) {
  eng::GameObject& go = SpawnAIHumanoid(name, brain, position, side, yaw);
  if (auto* motor = go.GetComponent<Ostrim::CharacterMotor>()) motor->DamageMultiplier = 0.1f;
  go.AddComponent<CharacterReporter>();
}

// Brings the gunmen in after the officers have patrolled a while, all three in one frame.
class AIGraphTestSpawner final : public eng::Component {
  ENG_COMPONENT(AIGraphTestSpawner)
  AIGraphTestSpawner() = default;
  AIGraphTestSpawner(const AIGraphTestSpawner&) = default;
  float Delay = 2;

  void Update() override {
    if (done_ || (elapsed_ += eng::Time::deltaTime()) < Delay) return;
    done_ = true;
    eng::Log::Info("[AI] three gunmen spawn north of the wall");
    SpawnReported("Gunman 1", "Gunman", {-8, 0, 7}, 1, 180);
    SpawnReported("Gunman 2", "Gunman", {9, 0, 8}, 1, 180);
    SpawnReported("Gunman 3", "Gunman", {0, 0, 10}, 1, 180);
  }

 private:
  float elapsed_ = 0;
  bool done_ = false;
};

void BuildAIGraphTestScene() {
  BuildActorsTestCovers();
  // Officers south of the wall; the gunmen come north of it. The wall hides the middle of
  // each line from the other; the ends see each other past it.
  SpawnReported("Officer 1", "Officer", {-9, 0, -7}, 0, 0);
  SpawnReported("Officer 2", "Officer", {9, 0, -8}, 0, 0);
  auto& director = eng::GameObject::Create("AI Director");
  director.AddComponent<AIGraphReporter>();
  director.AddComponent<AIGraphTestSpawner>();
}

void RegisterAIGraphContent() {
  RegisterBrain("Gunman", "gunman.json");
  RegisterBrain("Officer", "officer.json");
  eng::Resources::RegisterTemplate(kAIHumanoidTemplate, []() -> eng::GameObject& { return MakeAIHumanoidTemplate(); });
  eng::SceneManager::Register("AIGraphTest", -1, [] { BuildAIGraphTestScene(); });
}

std::vector<std::pair<std::string, AutoplayHandler>> AIGraphAutoplayActions() { return {{"hit", HitAction}}; }

}  // namespace content
