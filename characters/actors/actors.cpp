/*
 * Keeps the shared list and map through which actors are found. The list gives registration order
 * and index access, the map answers look-ups by scene object, and both sit in one function-local
 * static that is built on first use. BaseActor registers itself when enabled and unregisters when
 * disabled and again when destroyed, so both calls tolerate repeats.
 */
#include "characters/actors/actors.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "characters/actors/base_actor.h"
#include "engine/core/event.h"

namespace Ostrim {

namespace {
// Actors unregister when disabled and when destroyed, so raw pointers here never outlive
// their components.
struct Registry {
  std::vector<BaseActor*> list;
  std::unordered_map<const eng::GameObject*, BaseActor*> map;
  Registry() {
    eng::detail::RegisterStaticReset(this, [this] {
      list.clear();
      map.clear();
    });
  }
};
Registry& R() {
  static Registry r;
  return r;
}
}  // namespace

void Actors::Register(BaseActor* actor) {
  if (!actor) return;
  auto& r = R();
  if (std::find(r.list.begin(), r.list.end(), actor) == r.list.end()) r.list.push_back(actor);
  r.map[&actor->gameObject()] = actor;
}

void Actors::Unregister(BaseActor* actor) {
  if (!actor) return;
  auto& r = R();
  if (auto it = std::find(r.list.begin(), r.list.end(), actor); it != r.list.end()) r.list.erase(it);
  // If another actor on the same object registered later, the entry is now its own and must stay.
  if (auto it = r.map.find(&actor->gameObject()); it != r.map.end() && it->second == actor) r.map.erase(it);
}

BaseActor* Actors::Get(const eng::GameObject* object) {
  if (!object) return nullptr;
  auto& m = R().map;
  auto it = m.find(object);
  return it == m.end() ? nullptr : it->second;
}

BaseActor* Actors::Get(int index) {
  auto& l = R().list;
  assert(index >= 0 && index < static_cast<int>(l.size()));
  if (index < 0 || index >= static_cast<int>(l.size())) return nullptr;
  return l[static_cast<size_t>(index)];
}

int Actors::Count() { return static_cast<int>(R().list.size()); }

// This is the live list: enabling or disabling an actor while looping over it invalidates the
// loop's iterators.
const std::vector<BaseActor*>& Actors::All() { return R().list; }

}  // namespace Ostrim
