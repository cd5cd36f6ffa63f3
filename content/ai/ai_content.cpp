#include "content/ai/ai_content.h"

#include <cmath>
#include <map>

#include "ai_graph/ai_controller.h"
#include "ai_graph/brain_storage.h"
#include "characters/actors/actor.h"
#include "characters/actors/waypoints.h"
#include "characters/cover/cover.h"
#include "characters/health/character_health.h"
#include "characters/motor/character_motor.h"
#include "characters/player/character_inventory.h"
#include "characters/weapons/weapons.h"
#include "content/characters/humanoid_content.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/nav/nav_mesh.h"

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
  // An AI character walking to a cover stops about half a metre short of its face (its
  // path keeps off obstacles); it takes the cover from there.
  if (auto* motor = go.GetComponent<Ostrim::CharacterMotor>()) motor->CoverSettings.EnterDistance = 0.35f;
  go.AddComponent<AIController>();
  return go;
}

constexpr float kOfficerHealth = 500;

std::string NameOf(const eng::GameObject* o) { return o ? o->name() : "none"; }

// The current node with the super actions around it, outermost first ("Engage/TakeCover").
std::string NodeName(const AIController& d) {
  const Ostrim::AI::Brain* b = d.State->Brain();
  const int32_t id = d.State->GetCurrentNode(0);
  const Ostrim::AI::ActionNode* a = b ? b->GetAction(id) : nullptr;
  if (!a) return "entry";
  std::string name = a->Name;
  for (int depth = 0; a && a->Parent != 0 && depth < 16; ++depth) {
    a = b->GetAction(a->Parent);
    if (a) name = a->Name + "/" + name;
  }
  return name;
}

// Every shot of the character's guns so far, whichever is in hand.
int ShotsOf(const eng::GameObject& go) {
  int shots = 0;
  if (auto* inv = go.GetComponent<Ostrim::CharacterInventory>())
    for (Ostrim::WeaponDescription w : inv->Weapons)
      if (const Ostrim::BaseGun* g = w.Gun()) shots += g->ShotsFired();
  return shots;
}

// "Rifle 14/90, 37 shots, health 72": the gun in hand with loaded and spare bullets.
std::string ArmsAndHealth(const AIController& d) {
  std::string text = "unarmed";
  if (const auto* actor = d.GetComponent<Ostrim::Actor>())
    if (Ostrim::WeaponDescription w = actor->Weapon(); const Ostrim::BaseGun* g = w.Gun())
      text = fmt::format("{} {}/{}", g->gameObject().name(), g->LoadedBulletsLeft, g->BulletInventory);
  const auto* health = d.GetComponent<Ostrim::CharacterHealth>();
  return fmt::format("{}, {} shots, health {:.0f}", text, ShotsOf(d.gameObject()), health ? health->Health : 0.0f);
}

std::string CoverName(const AIController& d) {
  const auto* actor = d.GetComponent<Ostrim::Actor>();
  const Ostrim::Cover* c = actor ? actor->GetCover() : nullptr;
  return c ? c->gameObject().name() : "";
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
        d->State->OnResult = [who](const Ostrim::AI::ActionNode& source, const Ostrim::AI::NodeTrigger& t) {
          eng::Log::Infof("[AI] {}: {} → \"{}\"", who, source.Name, t.Name);
        };
        d->State->OnFeed = [who](const Ostrim::AI::EventDesc& e) {
          if (e.Type == AIEvent::NewTargetPosition) return;  // every move of a seen target
          eng::GameObject* o = e.Value0.SceneObject();
          if (e.Type == AIEvent::Trigger) eng::Log::Infof("[AI] {} gets trigger \"{}\"", who, e.Name);
          else if (o) eng::Log::Infof("[AI] {} gets {} ({})", who, Ostrim::AI::AIEventName(e.Type), o->name());
          else eng::Log::Infof("[AI] {} gets {}", who, Ostrim::AI::AIEventName(e.Type));
        };
      }
      const Ostrim::AI::NodeState record = d->State->Layers.empty()
                                               ? Ostrim::AI::NodeState{}
                                               : d->State->Layers[0].GetActionState(d->State->GetCurrentNode(0));
      if (node == s.node && record.HasFinished && !s.finished)
        eng::Log::Infof("[AI] {}: {} → Done", d->gameObject().name(), node);
      s.finished = record.HasFinished;
      if (node != s.node) {
        eng::Log::Infof("[AI] {}: {} → {}", d->gameObject().name(), s.node.empty() ? "start" : s.node, node);
        s.node = node;
      }
      // The layers past the first by their own names ("Gunman 1 (Alarm): Listen → AlarmHeard").
      const Ostrim::AI::Brain* brain = d->State->Brain();
      s.upper.resize(d->State->Layers.size());
      for (size_t i = 1; brain && i < d->State->Layers.size() && i < brain->Layers.size(); ++i) {
        const Ostrim::AI::ActionNode* a = brain->GetAction(d->State->GetCurrentNode(static_cast<int>(i)));
        const std::string now = a ? a->Name : "entry";
        if (now != s.upper[i])
          eng::Log::Infof("[AI] {} ({}): {} → {}", d->gameObject().name(), brain->Layers[i].Name,
                          s.upper[i].empty() ? "start" : s.upper[i], now);
        s.upper[i] = now;
      }
      const std::string cover = CoverName(*d);
      if (cover != s.cover) {
        if (!cover.empty()) eng::Log::Infof("[AI] {} takes cover at {}", d->gameObject().name(), cover);
        else eng::Log::Infof("[AI] {} leaves cover at {}", d->gameObject().name(), s.cover);
        s.cover = cover;
      }
      if (const auto* actor = d->GetComponent<Ostrim::Actor>()) {
        const bool reloading = actor->IsReloading();
        if (reloading && !s.reloading) eng::Log::Infof("[AI] {} reloads ({})", d->gameObject().name(), ArmsAndHealth(*d));
        s.reloading = reloading;
        if (!actor->IsAlive() && s.alive) eng::Log::Infof("[AI] {} is down", d->gameObject().name());
        s.alive = actor->IsAlive();
      }
      eng::GameObject* target = d->State->Target.get();
      if (target != s.target.get() || !s.started) {
        if (s.started || target) eng::Log::Infof("[AI] {}: target → {}", d->gameObject().name(), NameOf(target));
        s.target = target;
        s.started = true;
      }
    }
    // The alarm clip, each time it starts, where it plays.
    if (const int alarms = eng::AudioLog::Count(kAlarmClip); alarms != alarms_) {
      alarms_ = alarms;
      const auto& log = eng::AudioLog::Entries();
      for (auto e = log.rbegin(); e != log.rend(); ++e) {
        if (e->clip != kAlarmClip) continue;
        const eng::Vec3 at = e->source ? e->source->transform().position() : eng::Vec3(0.0f);
        eng::Log::Infof("[AI] the alarm sounds at ({:.1f}, {:.1f})", at.x, at.z);
        break;
      }
    }
    timer_ += eng::Time::deltaTime();
    if (timer_ < 1) return;
    timer_ -= 1;
    for (AIController* d : AIController::All()) {
      const eng::Vec3 p = d->transform().position();
      auto* actor = d->GetComponent<Ostrim::Actor>();
      const std::string cover = CoverName(*d);
      // An approach heading for the flank of the cover its target uses.
      std::string flank;
      if (!d->State->Layers.empty()) {
        const Ostrim::AI::ActionState v = d->State->Layers[0].GetActionState(d->State->GetCurrentNode(0)).Values;
        if (const Ostrim::Cover* c = v.ApproachCover.get())
          flank = fmt::format(", flanking {} via ({:.1f}, {:.1f})", c->gameObject().name(), v.ApproachPosition.x,
                              v.ApproachPosition.z);
      }
      eng::Log::Infof("[AI] {} at ({:.1f}, {:.1f}) {} in {}, target {}{}{}{}; {}", d->gameObject().name(), p.x, p.z,
                      actor && actor->IsAlive() ? "alive" : "dead", NodeName(*d), NameOf(d->State->Target.get()),
                      d->State->Target ? (d->State->IsTargetVisible ? " visible" : " out of sight") : "",
                      cover.empty() ? "" : ", in cover at " + cover, flank, ArmsAndHealth(*d));
    }
  }

 private:
  struct Seen {
    std::string node;
    std::string cover;
    bool finished = false;
    eng::Ref<eng::GameObject> target;
    bool listening = false;
    bool started = false;
    bool reloading = false;
    bool alive = true;
    std::vector<std::string> upper;
  };
  eng::Transient<std::map<const AIController*, Seen>> seen_;
  float timer_ = 0;
  int alarms_ = 0;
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

// A driven humanoid walking a round of waypoints.
static eng::GameObject& Patroller(const char* name, const char* brain, const eng::Vec3& at, int side, float yaw,
                           std::vector<Ostrim::Waypoint> round) {
  auto& go = SpawnAIHumanoid(name, brain, at, side, yaw);
  go.AddComponent<Ostrim::Waypoints>().Points = std::move(round);
  return go;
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
    eng::Log::Info("[AI] three gunmen spawn north of the wall, walking their rounds away from it");
    // Each walks north first (its back to the officers), waits, then turns back south.
    // Each round starts where the gunman stands and leads north first (its back to the
    // officers), waits there, then turns back south.
    Gunman("Gunman 1", {-8, 0, 7}, {{{-8, 0, 7}, false, 0}, {{-8, 0, 10.5f}, false, 1}, {{-6, 0, 8.5f}, false, 0}});
    Gunman("Gunman 2", {9, 0, 8}, {{{9, 0, 8}, false, 0}, {{9, 0, 11.5f}, false, 1}, {{7, 0, 9.5f}, false, 0}});
    Gunman("Gunman 3", {0, 0, 10}, {{{0, 0, 10}, false, 0}, {{0, 0, 13.5f}, false, 1}, {{2, 0, 11.5f}, true, 0}});
  }

  static void Gunman(const char* name, const eng::Vec3& at, std::vector<Ostrim::Waypoint> round) {
    Patroller(name, "Gunman", at, 1, 0, std::move(round));
  }

 private:
  float elapsed_ = 0;
  bool done_ = false;
};

void BuildAIGraphTestScene() {
  BuildActorsTestCovers();
  // Crates on the gunmen's side, facing the officers' side.
  BuildCover("Crate North West", {-6, 0, 4}, 2, 1, 0.5f, 180, true);
  BuildCover("Crate North East", {12, 0, 5}, 2, 1, 0.5f, 180, true);
  // Walkable ground baked for a humanoid's capsule, so that characters reach cover faces.
  eng::NavMeshBuildSettings nav = eng::NavMesh::buildSettings();
  nav.agentRadius = 0.3f;
  eng::NavMesh::SetBuildSettings(nav);
  if (!eng::NavMesh::Build()) eng::Log::Error("[AI] no walkable ground baked");
  // Officers south of the wall; the gunmen come north of it. The wall hides the middle of
  // each line from the other; the ends see each other past it.
  // The officers first walk south, their backs to where the gunmen come, then turn back.
  auto& o1 = Patroller("Officer 1", "Officer", {-9, 0, -7}, 0, 180,
                       {{{-9, 0, -7}, false, 0}, {{-9, 0, -14}, false, 2}, {{-7, 0, -8}, false, 1}});
  auto& o2 = Patroller("Officer 2", "Officer", {9, 0, -8}, 0, 180,
                       {{{9, 0, -8}, false, 0}, {{9, 0, -15}, false, 2}, {{7, 0, -9}, false, 1}});
  // Body armour: two pistols against three rifles hold out for a while.
  for (eng::GameObject* o : {&o1, &o2})
    if (auto* h = o->GetComponent<Ostrim::CharacterHealth>()) h->Health = h->MaxHealth = kOfficerHealth;
  auto& director = eng::GameObject::Create("AI Director");
  director.AddComponent<AIGraphReporter>();
  director.AddComponent<AIGraphTestSpawner>();
}

void RegisterAIGraphContent() {
  // The gunmen's alarm, played where the one who raises it stands (the brain names it).
  eng::Resources::RegisterAsset(kAlarmClip, [] { return std::make_shared<eng::AudioClip>(kAlarmClip, 3.0f); });
  RegisterBrain("Gunman", "gunman.json");
  RegisterBrain("Officer", "officer.json");
  eng::Resources::RegisterTemplate(kAIHumanoidTemplate, []() -> eng::GameObject& { return MakeAIHumanoidTemplate(); });
  eng::SceneManager::Register("AIGraphTest", -1, [] { BuildAIGraphTestScene(); });
}

std::vector<std::pair<std::string, AutoplayHandler>> AIGraphAutoplayActions() { return {{"hit", HitAction}}; }

}  // namespace content
