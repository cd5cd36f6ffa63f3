#include "characters/cover/cover.h"

#include <algorithm>
#include <unordered_map>

#include "characters/actors/base_actor.h"
#include "engine/core/event.h"
#include "engine/physics/collider.h"

namespace Ostrim {

float Cover::Top() const {
  if (auto* c = GetComponent<eng::Collider>()) return c->bounds().max().y;
  return transform().position().y;
}

float Cover::Bottom() const {
  if (auto* c = GetComponent<eng::Collider>()) return c->bounds().min().y;
  return transform().position().y;
}

void Cover::RegisterUser(BaseActor& actor, const eng::Vec3& position) {
  for (auto& u : *users_) {
    if (u.Actor.get() == &actor) {
      u.Position = position;
      return;
    }
  }
  users_->push_back({eng::Ref<BaseActor>(&actor), position});
}

bool Cover::UnregisterUser(BaseActor& actor) {
  auto& v = *users_;
  auto it = std::find_if(v.begin(), v.end(), [&](const CoverUser& u) { return u.Actor.get() == &actor; });
  if (it == v.end()) return false;
  v.erase(it);
  return true;
}

std::vector<CoverUser> Cover::Users() const {
  std::vector<CoverUser> out;
  for (const auto& u : *users_)
    if (u.Actor) out.push_back(u);
  return out;
}

namespace {
struct CoverMap {
  std::unordered_map<const eng::GameObject*, eng::Ref<Cover>> map;
  // Objects are keyed by address, so a remembered entry is only trusted while its object
  // lives; an engine reset clears the whole map.
  std::unordered_map<const eng::GameObject*, eng::RefBase> alive;
  CoverMap() {
    eng::detail::RegisterStaticReset(this, [this] {
      map.clear();
      alive.clear();
    });
  }
};
CoverMap& Map() {
  static CoverMap m;
  return m;
}
}  // namespace

Cover* CoverSearch::GetCover(const eng::GameObject* object) {
  if (!object) return nullptr;
  auto& m = Map();
  auto it = m.map.find(object);
  if (it != m.map.end() && m.alive[object].object() == object) return it->second.get();
  Cover* c = object->GetComponent<Cover>();
  m.map[object] = c;
  m.alive[object] = eng::RefBase(object);
  return c;
}

}  // namespace Ostrim
