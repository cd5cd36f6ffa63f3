/*
 * Keeps enabled constraints in the physics world's list and works out the pose each gives its
 * transform. Enabling enters the constraint once and applies it immediately; disabling and
 * destruction both erase it, and ConstraintsChanging is called before the list is edited. Source
 * and offset setters only store values, which take effect at the next Apply. Apply blends the
 * sources, mixes the result with the rest pose, masks the axes and writes the transform only when
 * the pose differs noticeably.
 */
#include "engine/physics/parent_constraint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/physics/physics_world.h"
#include "engine/physics/world_internal.h"

namespace eng {

ParentConstraint::~ParentConstraint() {
  if (auto* w = physics_detail::CurrentWorld()) {
    w->ConstraintsChanging();
    // std::erase returns how many entries it took out, so after an earlier OnDisable this adds 0
    // and the removal is not counted twice.
    w->constraintsRemoved += std::erase(w->constraints, this);
  }
}

void ParentConstraint::OnEnable() {
  physics_detail::World& w = physics_detail::GetWorld();
  if (std::find(w.constraints.begin(), w.constraints.end(), this) == w.constraints.end()) {
    w.ConstraintsChanging();
    w.constraints.push_back(this);
    ++w.constraintsAdded;
  }
  Apply();
}

void ParentConstraint::OnDisable() {
  if (auto* w = physics_detail::CurrentWorld()) {
    w->ConstraintsChanging();
    w->constraintsRemoved += std::erase(w->constraints, this);
  }
}

int ParentConstraint::AddSource(const ConstraintSource& s) {
  Entry e;
  e.Set(s);
  sources_.push_back(e);
  return sourceCount() - 1;
}

void ParentConstraint::RemoveSource(int i) {
  if (i >= 0 && i < sourceCount()) sources_.erase(sources_.begin() + i);
}

ConstraintSource ParentConstraint::GetSource(int i) const {
  return i >= 0 && i < sourceCount() ? sources_[i].source() : ConstraintSource{};
}

void ParentConstraint::SetSource(int i, const ConstraintSource& s) {
  if (i >= 0 && i < sourceCount()) sources_[i].Set(s);
}

void ParentConstraint::SetSources(const std::vector<ConstraintSource>& s) {
  std::vector<Entry> next;
  for (size_t i = 0; i < s.size(); ++i) {
    // Slots are matched by index: offsets already at i stay there even if the transform changes,
    // and added slots start with zero offsets.
    Entry e = i < sources_.size() ? sources_[i] : Entry{};
    e.Set(s[i]);
    next.push_back(e);
  }
  sources_ = std::move(next);
}

Vec3 ParentConstraint::GetTranslationOffset(int i) const {
  return i >= 0 && i < sourceCount() ? sources_[i].translationOffset : Vec3(0);
}
void ParentConstraint::SetTranslationOffset(int i, const Vec3& v) {
  if (i >= 0 && i < sourceCount()) sources_[i].translationOffset = v;
}
Vec3 ParentConstraint::GetRotationOffset(int i) const {
  return i >= 0 && i < sourceCount() ? sources_[i].rotationOffset : Vec3(0);
}
void ParentConstraint::SetRotationOffset(int i, const Vec3& e) {
  if (i < 0 || i >= sourceCount()) return;
  sources_[i].rotationOffset = e;
  sources_[i].offsetRotation = FromEuler(e);
}

namespace {
// No rest rotation (every angle +0, the usual case): its quaternion, worked out once, so Apply
// needs no look at the memo.
const Vec3 kNoAngles(0);
const Quat kNoRotation = FromEuler(kNoAngles);
}  // namespace

const Quat& ParentConstraint::EulerMemo::Of(const Vec3& e) {
  // Compared bit by bit: -0 against +0 only costs a recomputation, and unchanged NaN angles still
  // match.
  if (!valid || std::memcmp(&e, &euler, sizeof e) != 0) {
    euler = e;
    rotation = FromEuler(e);
    valid = true;
  }
  return rotation;
}

void ParentConstraint::Apply() {
  if (!constraintActive || !isActiveAndEnabled()) return;
  Transform& t = transform();
  // Rest pose in world space.
  Vec3 restPos = translationAtRest;
  Quat restRot = std::memcmp(&rotationAtRest, &kNoAngles, sizeof kNoAngles) == 0 ? kNoRotation
                                                                                : restRotation_.Of(rotationAtRest);
  if (Transform* p = t.parent()) {
    restPos = p->TransformPoint(translationAtRest);
    restRot = p->rotation() * restRot;
  }
  float total = 0;
  Vec3 pos(0);
  Quat rot = QuatIdentity();
  bool first = true;
  for (Entry& e : sources_) {
    Transform* s = e.sourceTransform.get();
    if (!s || e.weight <= 0) continue;
    float w = e.weight;
    Vec3 sp = s->TransformPoint(e.translationOffset);
    Quat sr = s->rotation() * e.offsetRotation;
    total += w;
    pos += sp * w;
    if (first) {
      rot = sr;
      first = false;
    } else {
      if (glm::dot(rot, sr) < 0) sr = -sr;
      // total already includes w, which makes this a running weighted mean: with weights 1, 1, 2
      // the second source is blended in by 1/2 and the third by 2/4. With three or more sources
      // the rotation can depend on their order.
      rot = glm::slerp(rot, sr, w / total);
    }
  }
  Vec3 targetPos = restPos;
  Quat targetRot = restRot;
  if (total > 0) {
    float k = Clamp01(weight);
    targetPos = glm::mix(restPos, pos / total, k);
    targetRot = glm::slerp(restRot, rot, k);
  }
  Vec3 cur = t.position();
  Vec3 p = cur;
  if (translationAxis & Axis::X) p.x = targetPos.x;
  if (translationAxis & Axis::Y) p.y = targetPos.y;
  if (translationAxis & Axis::Z) p.z = targetPos.z;
  const Quat curRot = t.rotation();
  Quat r = curRot;
  // A full mask takes the target quaternion as it is; a partial one goes through Euler angles,
  // replacing the chosen angles and keeping the current others.
  if ((rotationAxis & Axis::All) == Axis::All) {
    r = targetRot;
  } else if (rotationAxis != Axis::None) {
    Vec3 ce = ToEuler(r), te = ToEuler(targetRot);
    if (rotationAxis & Axis::X) ce.x = te.x;
    if (rotationAxis & Axis::Y) ce.y = te.y;
    if (rotationAxis & Axis::Z) ce.z = te.z;
    r = FromEuler(ce);
  }
  bool movePos = translationAxis != Axis::None && glm::length(p - cur) > 1e-6f;
  // q and -q are the same rotation, hence the inner fabs: the dot product is near 1 or -1 when
  // nothing turned.
  bool moveRot = rotationAxis != Axis::None && std::fabs(std::fabs(glm::dot(r, curRot)) - 1) > 1e-7f;
  if (movePos || moveRot) t.SetPositionAndRotation(p, r);
}

}  // namespace eng
