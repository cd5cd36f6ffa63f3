#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"

namespace eng {

namespace {
constexpr int kMaxCyclesPerStep = 16;  // events of a state looping faster than this are dropped

bool IsUnset(float t) { return !std::isfinite(t); }

}  // namespace

int Animator::StringToHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

bool AnimatorStateInfo::IsName(std::string_view name) const {
  const int h = Animator::StringToHash(name);
  return h == shortNameHash || h == fullPathHash;
}

bool AnimatorStateInfo::IsTag(std::string_view tag) const { return Animator::StringToHash(tag) == tagHash; }

// --- binding ---

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* c) {
  controller_ = c;
  Rebind();
}

void Animator::SetAvatar(Avatar* a) {
  avatar_ = a;
  rt_->bones.clear();
}

void Animator::EnsureBound() {
  const RuntimeAnimatorController* c = controller_.get();
  if (c == rt_->bound && (!c || c->instanceId() == rt_->boundId)) return;
  Rebind();
}

void Animator::Rebind() {
  Runtime& r = *rt_;
  const RuntimeAnimatorController* c = controller_.get();
  r.bound = c;
  r.boundId = c ? c->instanceId() : 0;
  r.params.clear();
  r.layers.clear();
  r.bones.clear();
  r.deltaPosition = Vec3(0);
  r.deltaRotation = QuatIdentity();
  r.velocity = Vec3(0);
  r.angularVelocity = Vec3(0);
  if (!c) return;
  for (const auto& p : c->parameters) {
    Param q;
    q.hash = StringToHash(p.name);
    q.name = p.name;
    q.type = p.type;
    q.f = p.defaultFloat;
    q.i = p.defaultInt;
    q.b = p.type == AnimatorControllerParameterType::Trigger ? false : p.defaultBool;
    r.params.push_back(std::move(q));
  }
  for (size_t li = 0; li < c->layers.size(); ++li) {
    const auto& def = c->layers[li];
    LayerRun L;
    L.weight = li == 0 ? 1.0f : Clamp01(def.defaultWeight);
    int start = def.states.empty() ? -1 : 0;
    for (size_t si = 0; si < def.states.size(); ++si)
      if (!def.defaultState.empty() && def.states[si].name == def.defaultState) start = static_cast<int>(si);
    L.current.state = start;
    r.layers.push_back(L);
  }
}

void Animator::WarnOnce(const std::string& key, std::string_view text) {
  if (rt_->warned.insert(key).second) Log::Warning(text);
}

// --- parameters ---

Animator::Param* Animator::FindParam(int hash, AnimatorControllerParameterType type, std::string_view nameForWarning) {
  EnsureBound();
  for (Param& p : rt_->params) {
    if (p.hash != hash) continue;
    const bool boolish = type == AnimatorControllerParameterType::Bool || type == AnimatorControllerParameterType::Trigger;
    const bool pBoolish = p.type == AnimatorControllerParameterType::Bool || p.type == AnimatorControllerParameterType::Trigger;
    if (p.type == type || (boolish && pBoolish)) return &p;
    WarnOnce("type:" + p.name, fmt::format("Animator on {}: parameter '{}' is of another type", gameObject().name(), p.name));
    return nullptr;
  }
  const std::string shown = nameForWarning.empty() ? std::to_string(hash) : std::string(nameForWarning);
  WarnOnce("missing:" + shown, fmt::format("Animator on {}: parameter '{}' does not exist", gameObject().name(), shown));
  return nullptr;
}

const Animator::Param* Animator::FindParamConst(int hash) const {
  for (const Param& p : rt_->params)
    if (p.hash == hash) return &p;
  return nullptr;
}

void Animator::SetFloat(std::string_view n, float v) {
  if (Param* p = FindParam(StringToHash(n), AnimatorControllerParameterType::Float, n)) p->f = v;
}
void Animator::SetFloat(std::string_view n, float v, float dampTime, float dt) {
  if (Param* p = FindParam(StringToHash(n), AnimatorControllerParameterType::Float, n))
    p->f = SmoothDamp(p->f, v, p->dampVelocity, dampTime, Infinity, dt);
}
float Animator::GetFloat(std::string_view n) const { return GetFloat(StringToHash(n)); }
void Animator::SetInteger(std::string_view n, int v) {
  if (Param* p = FindParam(StringToHash(n), AnimatorControllerParameterType::Int, n)) p->i = v;
}
int Animator::GetInteger(std::string_view n) const { return GetInteger(StringToHash(n)); }
void Animator::SetBool(std::string_view n, bool v) {
  if (Param* p = FindParam(StringToHash(n), AnimatorControllerParameterType::Bool, n)) p->b = v;
}
bool Animator::GetBool(std::string_view n) const { return GetBool(StringToHash(n)); }
void Animator::SetTrigger(std::string_view n) {
  if (Param* p = FindParam(StringToHash(n), AnimatorControllerParameterType::Trigger, n)) p->b = true;
}
void Animator::ResetTrigger(std::string_view n) {
  if (Param* p = FindParam(StringToHash(n), AnimatorControllerParameterType::Trigger, n)) p->b = false;
}

void Animator::SetFloat(int id, float v) {
  if (Param* p = FindParam(id, AnimatorControllerParameterType::Float, {})) p->f = v;
}
void Animator::SetFloat(int id, float v, float dampTime, float dt) {
  if (Param* p = FindParam(id, AnimatorControllerParameterType::Float, {}))
    p->f = SmoothDamp(p->f, v, p->dampVelocity, dampTime, Infinity, dt);
}
float Animator::GetFloat(int id) const {
  const Param* p = FindParamConst(id);
  return p && p->type == AnimatorControllerParameterType::Float ? p->f : 0.0f;
}
void Animator::SetInteger(int id, int v) {
  if (Param* p = FindParam(id, AnimatorControllerParameterType::Int, {})) p->i = v;
}
int Animator::GetInteger(int id) const {
  const Param* p = FindParamConst(id);
  return p && p->type == AnimatorControllerParameterType::Int ? p->i : 0;
}
void Animator::SetBool(int id, bool v) {
  if (Param* p = FindParam(id, AnimatorControllerParameterType::Bool, {})) p->b = v;
}
bool Animator::GetBool(int id) const {
  const Param* p = FindParamConst(id);
  return p && (p->type == AnimatorControllerParameterType::Bool || p->type == AnimatorControllerParameterType::Trigger)
             ? p->b
             : false;
}
void Animator::SetTrigger(int id) {
  if (Param* p = FindParam(id, AnimatorControllerParameterType::Trigger, {})) p->b = true;
}
void Animator::ResetTrigger(int id) {
  if (Param* p = FindParam(id, AnimatorControllerParameterType::Trigger, {})) p->b = false;
}

int Animator::parameterCount() const { return controller_ ? static_cast<int>(controller_->parameters.size()) : 0; }

// --- states ---

bool Animator::Locate(std::string_view stateName, int layer, int& layerOut, int& stateOut) {
  EnsureBound();
  const RuntimeAnimatorController* c = controller_.get();
  if (!c) return false;
  std::string_view layerName;
  std::string_view shortName = stateName;
  if (const size_t dot = stateName.rfind('.'); dot != std::string_view::npos) {
    layerName = stateName.substr(0, dot);
    shortName = stateName.substr(dot + 1);
  }
  for (int li = 0; li < static_cast<int>(c->layers.size()); ++li) {
    if (layer >= 0 && li != layer) continue;
    if (!layerName.empty() && c->layers[li].name != layerName) continue;
    const auto& states = c->layers[li].states;
    for (int si = 0; si < static_cast<int>(states.size()); ++si) {
      if (states[si].name == shortName) {
        layerOut = li;
        stateOut = si;
        return true;
      }
    }
  }
  WarnOnce("state:" + std::string(stateName),
           fmt::format("Animator on {}: state '{}' could not be found", gameObject().name(), stateName));
  return false;
}

void Animator::Enter(LayerRun& L, int state, float normalizedTime) {
  L.inTransition = false;
  L.next = StatePlay{};
  L.current = StatePlay{};
  L.current.state = state;
  L.current.time = normalizedTime;
  L.current.prevTime = normalizedTime;
}

void Animator::StartFade(LayerRun& L, int state, float duration, float offset) {
  if (duration <= 0) {
    Enter(L, state, offset);
    return;
  }
  L.inTransition = true;
  L.elapsed = 0;
  L.duration = duration;
  L.next = StatePlay{};
  L.next.state = state;
  L.next.time = offset;
  L.next.prevTime = offset;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  int li = 0, si = 0;
  if (!Locate(stateName, layer, li, si)) return;
  LayerRun& L = rt_->layers[li];
  if (IsUnset(normalizedTime)) {
    if (L.current.state == si && !L.inTransition) return;
    normalizedTime = 0;
  }
  Enter(L, si, normalizedTime);
}

void Animator::CrossFade(std::string_view stateName, float normalizedDuration, int layer, float normalizedOffset) {
  int li = 0, si = 0;
  if (!Locate(stateName, layer, li, si)) return;
  LayerRun& L = rt_->layers[li];
  if (IsUnset(normalizedOffset)) {
    if (L.current.state == si && !L.inTransition) return;
    normalizedOffset = 0;
  }
  const auto& def = controller_->layers[li];
  const float srcLength = L.current.state >= 0 ? def.states[L.current.state].length : 1.0f;
  StartFade(L, si, normalizedDuration * srcLength, normalizedOffset);
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float fixedDuration, int layer, float fixedOffset) {
  int li = 0, si = 0;
  if (!Locate(stateName, layer, li, si)) return;
  LayerRun& L = rt_->layers[li];
  const float len = controller_->layers[li].states[si].length;
  StartFade(L, si, fixedDuration, len > 0 ? fixedOffset / len : 0.0f);
}

AnimatorStateInfo Animator::InfoOf(int layer, const StatePlay& p) const {
  AnimatorStateInfo info;
  const RuntimeAnimatorController* c = controller_.get();
  if (!c || p.state < 0) return info;
  const auto& def = c->layers[layer];
  const AnimatorState& s = def.states[p.state];
  info.shortNameHash = StringToHash(s.name);
  info.fullPathHash = StringToHash(def.name + "." + s.name);
  info.tagHash = StringToHash(s.tag);
  info.normalizedTime = p.time;
  info.length = s.length;
  info.speed = s.speed;
  info.speedMultiplier = StateSpeed(s) / (s.speed != 0 ? s.speed : 1.0f);
  info.loop = s.loop;
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(rt_->layers.size()) || rt_->bound != controller_.get()) return {};
  return InfoOf(layer, rt_->layers[layer].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(rt_->layers.size()) || rt_->bound != controller_.get()) return {};
  const LayerRun& L = rt_->layers[layer];
  return L.inTransition ? InfoOf(layer, L.next) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(rt_->layers.size())) return false;
  return rt_->layers[layer].inTransition;
}

int Animator::layerCount() const { return controller_ ? static_cast<int>(controller_->layers.size()) : 0; }

std::string Animator::GetLayerName(int layer) const {
  if (!controller_ || layer < 0 || layer >= layerCount()) return {};
  return controller_->layers[layer].name;
}

int Animator::GetLayerIndex(std::string_view name) const {
  for (int i = 0; i < layerCount(); ++i)
    if (controller_->layers[i].name == name) return i;
  return -1;
}

float Animator::GetLayerWeight(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(rt_->layers.size())) return 0;
  return rt_->layers[layer].weight;
}

void Animator::SetLayerWeight(int layer, float w) {
  EnsureBound();
  if (layer <= 0 || layer >= static_cast<int>(rt_->layers.size())) return;
  rt_->layers[layer].weight = Clamp01(w);
}

// --- bones and IK ---

Transform* Animator::GetBoneTransform(HumanBodyBones bone) {
  if (!avatar_) return nullptr;
  auto& cache = rt_->bones;
  if (auto it = cache.find(bone); it != cache.end() && it->second) return it->second.get();
  auto named = avatar_->humanBones.find(bone);
  if (named == avatar_->humanBones.end()) return nullptr;
  Transform* t = transform().FindDeep(named->second);
  if (t) cache[bone] = t;
  return t;
}

void Animator::SetIKPosition(AvatarIKGoal g, const Vec3& p) { rt_->goals[static_cast<int>(g)].position = p; }
Vec3 Animator::GetIKPosition(AvatarIKGoal g) const { return rt_->goals[static_cast<int>(g)].position; }
void Animator::SetIKPositionWeight(AvatarIKGoal g, float w) { rt_->goals[static_cast<int>(g)].positionWeight = Clamp01(w); }
float Animator::GetIKPositionWeight(AvatarIKGoal g) const { return rt_->goals[static_cast<int>(g)].positionWeight; }
void Animator::SetIKRotation(AvatarIKGoal g, const Quat& q) { rt_->goals[static_cast<int>(g)].rotation = q; }
Quat Animator::GetIKRotation(AvatarIKGoal g) const { return rt_->goals[static_cast<int>(g)].rotation; }
void Animator::SetIKRotationWeight(AvatarIKGoal g, float w) { rt_->goals[static_cast<int>(g)].rotationWeight = Clamp01(w); }
float Animator::GetIKRotationWeight(AvatarIKGoal g) const { return rt_->goals[static_cast<int>(g)].rotationWeight; }

// --- evaluation ---

float Animator::StateSpeed(const AnimatorState& s) const {
  float m = 1;
  if (!s.speedParameter.empty()) {
    const Param* p = FindParamConst(StringToHash(s.speedParameter));
    if (p && p->type == AnimatorControllerParameterType::Float) m = p->f;
  }
  return s.speed * m;
}

void Animator::Advance(const AnimatorControllerLayer& def, StatePlay& p, float step, bool collectEvents,
                       std::vector<PendingEvent>& events) {
  if (p.state < 0) return;
  const AnimatorState& s = def.states[p.state];
  const float prev = p.time;
  const float len = s.length > 1e-6f ? s.length : 1e-6f;
  const float t = prev + step * StateSpeed(s) / len;
  p.prevTime = prev;
  p.time = t;
  // Share of this step in which the clip was still running (a held last pose moves nothing).
  if (s.loop || t <= prev) {
    p.motionFraction = t != prev ? 1.0f : 0.0f;
  } else {
    p.motionFraction = Clamp01((std::min(t, 1.0f) - std::min(prev, 1.0f)) / (t - prev));
  }
  const bool fresh = p.fresh;
  p.fresh = false;
  if (!collectEvents || s.events.empty() || t < prev || (t == prev && !fresh)) return;
  auto passed = [&](float at) { return (fresh ? at >= prev : at > prev) && at <= t; };
  if (s.loop) {
    const int first = static_cast<int>(std::floor(prev));
    const int last = std::min(static_cast<int>(std::floor(t)), first + kMaxCyclesPerStep);
    for (int k = first; k <= last; ++k)
      for (const auto& e : s.events)
        if (passed(static_cast<float>(k) + e.normalizedTime)) events.push_back({e.function, e.argument});
  } else {
    for (const auto& e : s.events)
      if (passed(e.normalizedTime)) events.push_back({e.function, e.argument});
  }
}

bool Animator::ConditionsHold(const std::vector<AnimatorCondition>& conds) const {
  for (const auto& c : conds) {
    const Param* p = FindParamConst(StringToHash(c.parameter));
    if (!p) return false;
    const bool isFloat = p->type == AnimatorControllerParameterType::Float;
    const float num = isFloat ? p->f : static_cast<float>(p->i);
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: ok = p->b; break;
      case AnimatorConditionMode::IfNot: ok = !p->b; break;
      case AnimatorConditionMode::Greater: ok = num > c.threshold; break;
      case AnimatorConditionMode::Less: ok = num < c.threshold; break;
      case AnimatorConditionMode::Equals: ok = isFloat ? p->f == c.threshold : p->i == static_cast<int>(c.threshold); break;
      case AnimatorConditionMode::NotEqual: ok = isFloat ? p->f != c.threshold : p->i != static_cast<int>(c.threshold); break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::ConsumeTriggers(const std::vector<AnimatorCondition>& conds) {
  for (const auto& c : conds) {
    const int h = StringToHash(c.parameter);
    for (Param& p : rt_->params)
      if (p.hash == h && p.type == AnimatorControllerParameterType::Trigger) p.b = false;
  }
}

void Animator::CheckTransitions(int layerIndex, LayerRun& L) {
  const auto& def = controller_->layers[layerIndex];
  if (L.current.state < 0) return;
  const AnimatorState& cur = def.states[L.current.state];
  auto exitReached = [&](const AnimatorStateTransition& tr) {
    if (!tr.hasExitTime) return true;
    const float prev = L.current.prevTime, t = L.current.time;
    if (cur.loop && tr.exitTime < 1.0f)
      return t > prev && std::floor(t - tr.exitTime) > std::floor(prev - tr.exitTime);
    return t >= tr.exitTime;
  };
  auto fire = [&](const AnimatorStateTransition& tr) {
    const AnimatorState* dest = def.FindState(tr.destination);
    if (!dest) {
      WarnOnce("dest:" + tr.destination, fmt::format("Animator on {}: transition to unknown state '{}'",
                                                     gameObject().name(), tr.destination));
      return false;
    }
    ConsumeTriggers(tr.conditions);
    const int si = static_cast<int>(dest - def.states.data());
    const float duration = tr.hasFixedDuration ? tr.duration : tr.duration * cur.length;
    StartFade(L, si, duration, tr.offset);
    return true;
  };
  for (const auto& tr : def.anyStateTransitions) {
    if (!tr.canTransitionToSelf && tr.destination == cur.name) continue;
    if (ConditionsHold(tr.conditions) && fire(tr)) return;
  }
  for (const auto& tr : cur.transitions)
    if (exitReached(tr) && ConditionsHold(tr.conditions) && fire(tr)) return;
}

bool Animator::AnyComponentHandles(std::string_view op) const {
  for (const auto& c : gameObject().components())
    if (c.get() != this && !c->destroyRequested() && Ops::Has(*c, op)) return true;
  return false;
}

void Animator::ApplyBuiltinRootMotion() {
  Transform& t = transform();
  t.SetPositionAndRotation(t.position() + rt_->deltaPosition, glm::normalize(rt_->deltaRotation * t.rotation()));
}

void Animator::Evaluate(float dt) {
  EnsureBound();
  Runtime& r = *rt_;
  r.deltaPosition = Vec3(0);
  r.deltaRotation = QuatIdentity();
  r.velocity = Vec3(0);
  r.angularVelocity = Vec3(0);
  const RuntimeAnimatorController* c = controller_.get();
  if (!c) return;
  const float step = std::max(0.0f, dt) * speed;
  std::vector<PendingEvent> events;

  for (int li = 0; li < static_cast<int>(r.layers.size()); ++li) {
    LayerRun& L = r.layers[li];
    const auto& def = c->layers[li];
    const bool collect = li == 0 || L.weight > 0;
    Advance(def, L.current, step, collect, events);
    if (L.inTransition) {
      Advance(def, L.next, step, collect, events);
      L.elapsed += step;
    }
  }

  // Root motion of the first layer, over the step just taken.
  Vec3 localVel(0), localAng(0);
  if (!r.layers.empty()) {
    const LayerRun& L = r.layers[0];
    const auto& def = c->layers[0];
    const float wNext = L.inTransition ? Clamp01(L.duration > 0 ? L.elapsed / L.duration : 1.0f) : 0.0f;
    auto add = [&](const StatePlay& p, float w) {
      if (p.state < 0 || w <= 0) return;
      const AnimatorState& s = def.states[p.state];
      const float k = StateSpeed(s) * w * p.motionFraction;
      localVel += s.rootVelocity * k;
      localAng += s.rootAngularVelocity * k;
    };
    add(L.current, 1.0f - wNext);
    if (L.inTransition) add(L.next, wNext);
  }
  const float scale = std::max(0.0f, dt) * speed;
  const Quat rot = transform().rotation();
  r.deltaPosition = rot * (localVel * scale);
  r.deltaRotation = glm::normalize(rot * FromEuler(localAng * scale) * Inverse(rot));
  if (dt > 0) {
    r.velocity = r.deltaPosition / dt;
    r.angularVelocity = rot * (localAng * speed);
  }

  // Finished fades, then the transitions; triggers count for this evaluation only.
  for (int li = 0; li < static_cast<int>(r.layers.size()); ++li) {
    LayerRun& L = r.layers[li];
    if (L.inTransition && L.elapsed >= L.duration) {
      L.current = L.next;
      L.next = StatePlay{};
      L.inTransition = false;
    }
    if (!L.inTransition) CheckTransitions(li, L);
  }
  for (Param& p : r.params)
    if (p.type == AnimatorControllerParameterType::Trigger) p.b = false;

  const bool scripted = AnyComponentHandles("OnAnimatorMove");
  if (scripted) {
    gameObject().SendMessage("OnAnimatorMove");
  } else if (applyRootMotion) {
    ApplyBuiltinRootMotion();
  }

  for (const PendingEvent& e : events) {
    if (!AnyComponentHandles(e.function)) {
      WarnOnce("event:" + e.function, fmt::format("AnimationEvent '{}' on {} has no receiver", e.function,
                                                  gameObject().name()));
      continue;
    }
    gameObject().SendMessage(e.function, e.argument);
  }

  for (int li = 0; li < static_cast<int>(r.layers.size()); ++li)
    if (c->layers[li].ikPass && AnyComponentHandles("OnAnimatorIK")) gameObject().SendMessage("OnAnimatorIK", li);
}

void Animator::OnEnable() {
  if (rt_->resetOnEnable) {
    rt_->resetOnEnable = false;
    Rebind();
  }
  EnsureBound();
  AnimatorSystem::Get().Add(*this);
}

void Animator::OnDisable() {
  AnimatorSystem::Get().Remove(*this);
  rt_->deltaPosition = Vec3(0);
  rt_->deltaRotation = QuatIdentity();
  rt_->velocity = Vec3(0);
  rt_->angularVelocity = Vec3(0);
  if (!keepAnimatorStateOnDisable) rt_->resetOnEnable = true;
}

// --- system ---

void AnimatorSystem::Add(Animator& a) {
  for (auto& r : animators_)
    if (r.get() == &a) return;
  animators_.emplace_back(&a);
}

void AnimatorSystem::Remove(Animator& a) {
  std::erase_if(animators_, [&](const Ref<Animator>& r) { return !r || r.get() == &a; });
}

void AnimatorSystem::FrameUpdate(float dt) {
  std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
  // By index over a snapshot: events may enable or disable animators meanwhile.
  const std::vector<Ref<Animator>> snapshot = animators_;
  for (const auto& ref : snapshot) {
    Animator* a = ref.get();
    if (!a || a->destroyRequested() || !a->isActiveAndEnabled()) continue;
    a->Evaluate(a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : dt);
  }
}

}  // namespace eng
