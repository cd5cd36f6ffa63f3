#include "characters/effects/base_effects.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>

#include "engine/core/event.h"
#include "engine/core/time.h"

namespace Ostrim {

namespace {

struct Instance {
  eng::Ref<eng::GameObject> Object;
  float Age = 0;
};

struct InstanceStorage {
  eng::Ref<eng::GameObject> Template;
  std::vector<Instance> Active;
  std::vector<Instance> Old;
};

// Shared by every effect component for the life of the process (cleared with the engine).
struct Pool {
  // Keyed by the template's id, never its address: a destroyed template's address can come
  // back as another template, whose spawns must not reuse the old copies.
  std::unordered_map<uint64_t, InstanceStorage*> instanceMap;
  std::vector<std::unique_ptr<InstanceStorage>> instances;  // creation order, for ageing
  uint64_t frame = std::numeric_limits<uint64_t>::max();

  Pool() {
    eng::detail::RegisterStaticReset(this, [this] {
      instanceMap.clear();
      instances.clear();
      frame = std::numeric_limits<uint64_t>::max();
    });
  }
};

Pool& P() {
  static Pool p;
  return p;
}

// Destroyed includes a destroy requested this frame: such a copy must not be handed out again.
bool Gone(const eng::Ref<eng::GameObject>& o) { return !o || o->destroyRequested(); }

InstanceStorage* Find(const eng::GameObject& effectTemplate) {
  auto it = P().instanceMap.find(effectTemplate.instanceId());
  return it == P().instanceMap.end() ? nullptr : it->second;
}

InstanceStorage& FindOrCreate(const eng::GameObject& effectTemplate) {
  if (InstanceStorage* s = Find(effectTemplate)) return *s;
  auto& s = *P().instances.emplace_back(std::make_unique<InstanceStorage>());
  s.Template = &effectTemplate;
  P().instanceMap[effectTemplate.instanceId()] = &s;
  return s;
}

void DropGone(std::vector<Instance>& list) {
  for (size_t i = list.size(); i-- > 0;)
    if (Gone(list[i].Object)) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
}

// The most recently retired copy that still exists, taken out of the idle list.
eng::GameObject* TakeIdle(InstanceStorage& s) {
  while (!s.Old.empty()) {
    eng::Ref<eng::GameObject> o = s.Old.back().Object;
    s.Old.pop_back();
    if (!Gone(o)) return o.get();
  }
  return nullptr;
}

void Place(eng::GameObject& copy, eng::Transform* parent, bool local, const eng::Vec3& position,
           const eng::Quat& rotation) {
  eng::Transform& t = copy.transform();
  if (local) {
    t.SetParent(parent, false);
    t.SetLocalPosition(position);
    t.SetLocalRotation(rotation);
  } else {
    // A copy last spawned under a moving parent must not keep following it.
    t.SetParent(nullptr, true);
    t.SetPosition(position);
  }
}

eng::GameObject* Spawn(eng::GameObject* effectTemplate, eng::Transform* parent, bool local,
                       const eng::Vec3& position, const eng::Quat& rotation) {
  if (!effectTemplate || effectTemplate->destroyRequested()) return nullptr;
  InstanceStorage& s = FindOrCreate(*effectTemplate);
  eng::GameObject* copy = TakeIdle(s);
  if (!copy) {
    // Created in place, so whatever the copy does as it wakes (a sound, a burst) happens there.
    const eng::Transform& t = effectTemplate->transform();
    copy = local ? &eng::Instantiate(*effectTemplate, parent->TransformPoint(position), parent->rotation() * rotation,
                                     parent)
                 : &eng::Instantiate(*effectTemplate, position, t.rotation());
  }
  Place(*copy, parent, local, position, rotation);
  s.Active.push_back(Instance{copy, 0});
  copy->SetActive(true);
  return copy;
}

void Age(float dt) {
  auto& list = P().instances;
  // Switched off only after the walk: a copy's own callbacks may spawn or retire effects,
  // which must not change the lists while they are walked.
  std::vector<eng::Ref<eng::GameObject>> retired;
  for (auto& sp : list) {
    InstanceStorage& s = *sp;
    for (size_t i = s.Active.size(); i-- > 0;) {
      Instance& in = s.Active[i];
      if (Gone(in.Object)) {
        s.Active.erase(s.Active.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      in.Age += dt;
      if (in.Age >= BaseEffects::kLifetime) {
        retired.push_back(in.Object);
        s.Old.push_back(in);
        s.Active.erase(s.Active.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    DropGone(s.Old);
    // Nothing can spawn from a destroyed template again: its idle copies are dead weight.
    if (!s.Template) {
      for (Instance& in : s.Old) eng::Destroy(in.Object.get());
      s.Old.clear();
    }
  }
  // Forget the storages of destroyed templates once their last copy has retired. Their map
  // entries go first, while the storages they point to still exist.
  for (auto it = P().instanceMap.begin(); it != P().instanceMap.end();) {
    const InstanceStorage& s = *it->second;
    it = !s.Template && s.Active.empty() ? P().instanceMap.erase(it) : std::next(it);
  }
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](const auto& s) { return !s->Template && s->Active.empty(); }),
             list.end());
  for (auto& o : retired)
    if (!Gone(o)) o->SetActive(false);
}

}  // namespace

eng::GameObject* BaseEffects::Instantiate(eng::GameObject* effectTemplate, const eng::Vec3& position) {
  return Spawn(effectTemplate, nullptr, false, position, eng::Quat(1, 0, 0, 0));
}

eng::GameObject* BaseEffects::InstantiateLocal(eng::GameObject* effectTemplate, eng::Transform* parent,
                                               const eng::Vec3& localPosition, const eng::Quat& localRotation) {
  if (!parent) {
    eng::GameObject* copy = Spawn(effectTemplate, nullptr, false, localPosition, localRotation);
    if (copy) copy->transform().SetRotation(localRotation);
    return copy;
  }
  return Spawn(effectTemplate, parent, true, localPosition, localRotation);
}

void BaseEffects::InstantiateIn(float delay, eng::GameObject* effectTemplate, const eng::Vec3& position) {
  coroutines_->push_back(
      StartRoutine(SpawnAfter(delay, effectTemplate, false, nullptr, position, eng::Quat(1, 0, 0, 0))));
}

void BaseEffects::InstantiateLocallyIn(float delay, eng::GameObject* effectTemplate, eng::Transform* parent,
                                       const eng::Vec3& localPosition, const eng::Quat& localRotation) {
  coroutines_->push_back(StartRoutine(SpawnAfter(delay, effectTemplate, true, parent, localPosition, localRotation)));
}

eng::Routine BaseEffects::SpawnAfter(float delay, eng::Ref<eng::GameObject> effectTemplate, bool local,
                                     eng::Ref<eng::Transform> parent, eng::Vec3 position, eng::Quat rotation) {
  if (!effectTemplate) co_return;
  const bool hadParent = static_cast<bool>(parent);
  co_await eng::Wait(delay);
  if (!local) {
    Instantiate(effectTemplate.get(), position);
    co_return;
  }
  // The parent (a gun) went away while the spawn waited: there is nothing to attach to.
  if (hadParent && (!parent || parent->destroyRequested())) co_return;
  InstantiateLocal(effectTemplate.get(), parent.get(), position, rotation);
}

void BaseEffects::Disable(eng::GameObject* effectTemplate) {
  if (!effectTemplate) return;
  InstanceStorage* s = Find(*effectTemplate);
  if (!s) return;
  std::vector<Instance> active = std::move(s->Active);
  s->Active.clear();
  std::erase_if(active, [](const Instance& in) { return Gone(in.Object); });
  s->Old.insert(s->Old.end(), active.begin(), active.end());
  DropGone(s->Old);
  for (Instance& in : active)
    if (!Gone(in.Object)) in.Object->SetActive(false);
}

void BaseEffects::LateUpdate() {
  // However many effect components run, the pool ages once per frame.
  const uint64_t frame = eng::Time::frameCount();
  if (P().frame != frame) {
    P().frame = frame;
    Age(eng::Time::deltaTime());
  }
  auto& handles = *coroutines_;
  handles.erase(std::remove_if(handles.begin(), handles.end(), [](const eng::RoutineHandle& h) { return !h.running(); }),
                handles.end());
}

void BaseEffects::OnDisable() {
  for (const eng::RoutineHandle& h : *coroutines_) StopRoutine(h);
  coroutines_->clear();
}

}  // namespace Ostrim
