/*
 * Models a cover as a box whose front edge characters stand against, and finds, keeps and judges
 * covers for them. Geometry is derived from the transform and cached, and the corner, angle and
 * adjacency tests build on it. CoverSearch::Update must run first: it collects nearby covers and
 * records the current one, which FindClosest then favours. CoverState takes, keeps or drops a
 * cover by that answer. The AI tests at the end combine the geometry with the registered users to
 * choose free positions that face an enemy.
 */
#include "characters/cover/cover.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "characters/actors/ai_util.h"
#include "characters/actors/base_actor.h"
#include "characters/actors/layers.h"
#include "characters/actors/util.h"
#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"

namespace Ostrim {

namespace {

// Signed difference wrapped into -180..180.
float Wrap(float delta) {
  // Repeat gives 0 to 360 and the upper half is moved down: 270 becomes -90, while both 180 and
  // -180 come out as 180.
  float d = eng::Repeat(delta, 360.0f);
  if (d > 180) d -= 360;
  return d;
}

bool Blocked(const eng::Vec3& origin, const eng::Vec3& direction, float distance) {
  return eng::Physics::Raycast(origin, direction, distance, Layers::Mask(Layers::Geometry),
                               eng::QueryTriggerInteraction::Ignore);
}

}  // namespace

// ---------------------------------------------------------------- geometry

const Cover::Geometry& Cover::Geo() const {
  Geometry& g = *geometry_;
  const eng::Transform& t = transform();
  // Everything below is derived from the pose, so it is rebuilt only after the transform's version
  // has changed.
  if (g.pose == t.poseVersion()) return g;
  g.pose = t.poseVersion();
  g.position = t.position();
  // Only the turn about up is kept. A tilted object still gets a horizontal forward and right,
  // which the edge and angle tests depend on.
  g.angle = Util::HorizontalAngle(t.forward());
  g.orientation = eng::AngleAxis(g.angle, eng::vec3::up);
  g.negative = eng::AngleAxis(-g.angle, eng::vec3::up);
  g.forward = g.orientation * eng::vec3::forward;
  g.right = g.orientation * eng::vec3::right;
  // The box is a unit box scaled by the object: the extent along a horizontal axis is the
  // inverse of that axis' length in the object's local space.
  const float wx = eng::Magnitude(t.InverseTransformVector(g.right));
  // For an object scaled by 4 along an axis, a world unit on that axis measures 0.25 locally, and
  // 1 / 0.25 gives the extent 4. A length near zero gives extent 0 instead of a division by zero.
  const float wz = eng::Magnitude(t.InverseTransformVector(g.forward));
  g.size.x = wx > 1e-6f ? 1 / wx : 0;
  g.size.z = wz > 1e-6f ? 1 / wz : 0;
  if (auto* c = GetComponent<eng::Collider>()) {
    const eng::Bounds b = c->bounds();
    g.top = b.max().y;
    g.bottom = b.min().y;
  } else {
    // Without a collider the cover has no height and lies at the object's position.
    g.top = g.bottom = g.position.y;
  }
  g.size.y = g.top - g.bottom;
  // A point far out to one side is clamped to the end of the front edge, which is the corner. This
  // must come after orientation and size are set, as EdgePoint reads both from g.
  g.left = EdgePoint(g, g.position - g.right * 999.0f, 0, 0, 0);
  g.rightCorner = EdgePoint(g, g.position + g.right * 999.0f, 0, 0, 0);
  return g;
}

float Cover::Top() const { return Geo().top; }
float Cover::Bottom() const { return Geo().bottom; }
float Cover::Width() const { return Geo().size.x; }
float Cover::Height() const { return Geo().size.y; }
float Cover::Depth() const { return Geo().size.z; }
float Cover::Angle() const { return Geo().angle; }
eng::Vec3 Cover::Forward() const { return Geo().forward; }
eng::Vec3 Cover::Right() const { return Geo().right; }

eng::Vec3 Cover::EdgePoint(const Geometry& g, const eng::Vec3& point, float leftRadius, float rightRadius,
                           float frontRadius) const {
  // In local space the front edge lies at -z/2, since forward points from the character into the
  // cover. Both ends take the point's own height, so the result keeps it. With width 4 and radii
  // of 0.3 the edge runs from -1.7 to 1.7. A positive frontRadius then moves the result away from
  // the cover.
  const eng::Vec3 local = g.negative * (point - g.position);
  const eng::Vec3 a{-g.size.x / 2 + leftRadius, local.y, -g.size.z / 2};
  const eng::Vec3 b{g.size.x / 2 - rightRadius, local.y, -g.size.z / 2};
  const eng::Vec3 c = Util::FindClosestToPath(a, b, local);
  return g.orientation * c + g.position - g.forward * frontRadius;
}

eng::Vec3 Cover::ClosestPointTo(const eng::Vec3& point, float sideRadius, float frontRadius) const {
  return ClosestPointTo(point, sideRadius, sideRadius, frontRadius);
}

eng::Vec3 Cover::ClosestPointTo(const eng::Vec3& point, float leftRadius, float rightRadius,
                                float frontRadius) const {
  return EdgePoint(Geo(), point, leftRadius, rightRadius, frontRadius);
}

eng::Vec3 Cover::LeftCorner(float y, float offset) const {
  const Geometry& g = Geo();
  // A positive offset goes outward past the end of the cover, a negative one inward along it.
  eng::Vec3 p = g.left - g.right * offset;
  p.y = y;
  return p;
}

eng::Vec3 Cover::RightCorner(float y, float offset) const {
  const Geometry& g = Geo();
  eng::Vec3 p = g.rightCorner + g.right * offset;
  p.y = y;
  return p;
}

bool Cover::IsInFront(const eng::Vec3& observer, bool isOld) const {
  const eng::Vec3 d = eng::Normalized(ClosestPointTo(observer, 0, 0) - observer);
  // The direction to the nearest edge point must agree with forward within about 18 degrees, or
  // about 32 for a cover already held, so a small movement does not drop it. Beyond an end the
  // nearest point is the corner and the direction turns aside. An observer exactly on the edge has
  // no direction and fails.
  return glm::dot(d, Forward()) >= (isOld ? 0.85f : 0.95f);
}

bool Cover::IsByLeftCorner(const eng::Vec3& point, float distance) const {
  return eng::Distance(point, LeftCorner(point.y)) <= distance;
}

bool Cover::IsByRightCorner(const eng::Vec3& point, float distance) const {
  return eng::Distance(point, RightCorner(point.y)) <= distance;
}

int Cover::ClosestCornerTo(const eng::Vec3& point, eng::Vec3& position) const {
  const Geometry& g = Geo();
  // A tie goes to the right corner. The answer is -1 for left and 1 for right.
  if (eng::Distance(point, g.left) < eng::Distance(point, g.rightCorner)) {
    position = g.left;
    return -1;
  }
  position = g.rightCorner;
  return 1;
}

int Cover::ClosestCornerToSegment(const eng::Vec3& a, const eng::Vec3& b, eng::Vec3& position) const {
  const Geometry& g = Geo();
  if (Util::DistanceToSegment(g.left, a, b) < Util::DistanceToSegment(g.rightCorner, a, b)) {
    position = g.left;
    return -1;
  }
  position = g.rightCorner;
  return 1;
}

bool Cover::IsFront(float angle, float margin) const {
  const float d = Wrap(Angle() - angle);
  // A larger margin narrows the range: 0 accepts 90 degrees to either side, 30 accepts 60.
  return d >= margin - 90 && d <= 90 - margin;
}

bool Cover::IsBack(float angle, float margin) const {
  const float d = Wrap(Angle() - angle);
  return d <= -90 - margin || d >= 90 + margin;
}

bool Cover::IsLeft(float angle, float margin) const {
  const float d = Wrap(Angle() - angle);
  // The difference is the cover's angle minus the given one, so a direction to the left gives a
  // positive value: a cover at 0 and a direction of -90 give 90.
  return d >= margin && d <= 180 - margin;
}

bool Cover::IsRight(float angle, float margin) const {
  const float d = Wrap(Angle() - angle);
  return d >= margin - 180 && d <= -margin;
}

// The field of view is centred on the side in question: 120 degrees becomes a margin of 30, which
// accepts 60 to either side.
bool Cover::IsFrontField(float angle, float fieldOfView) const { return IsFront(angle, (180 - fieldOfView) / 2); }
bool Cover::IsLeftField(float angle, float fieldOfView) const { return IsLeft(angle, (180 - fieldOfView) / 2); }
bool Cover::IsRightField(float angle, float fieldOfView) const { return IsRight(angle, (180 - fieldOfView) / 2); }

bool Cover::IsLeftAdjacent(const Cover* other, const eng::Vec3& position) const {
  if (!other) return false;
  if (eng::Distance(other->ClosestPointTo(position, 0, 0), position) > AdjacentDistance) return false;
  const float d = Wrap(other->Angle() - Angle());
  // The range is lopsided on purpose of shape: a left neighbour may turn up to 120 degrees to form
  // an inner corner around the character, but only 60 the other way around an outer one. The right
  // side mirrors this.
  return d >= -120 && d <= 60;
}

bool Cover::IsRightAdjacent(const Cover* other, const eng::Vec3& position) const {
  if (!other) return false;
  if (eng::Distance(other->ClosestPointTo(position, 0, 0), position) > AdjacentDistance) return false;
  const float d = Wrap(other->Angle() - Angle());
  return d >= -60 && d <= 120;
}

void Cover::Start() {
  if (!GetComponent<eng::BoxCollider>()) eng::Log::Errorf("Cover {} has no box collider", gameObject().name());
  FindAdjacent();
}

void Cover::FindAdjacent() {
  const float y = Bottom();
  const auto all = eng::FindObjectsOfType<Cover>();
  // A side that a neighbour has already linked is kept and not searched again.
  if (!*leftAdjacent_) {
    Cover* best = nullptr;
    float bestDistance = eng::Infinity;
    for (Cover* other : all) {
      if (other == this) continue;
      // Both corners are taken at the same height, so only the horizontal gap between them counts.
      const float d = eng::Distance(other->RightCorner(y), LeftCorner(y));
      const float angle = Wrap(other->Angle() - Angle());
      if (d <= AdjacentDistance && angle >= -120 && angle <= 60 && d < bestDistance) {
        best = other;
        bestDistance = d;
      }
    }
    // The link is set from both ends at once, so the neighbour finds its side filled when its own
    // search runs.
    if (best) {
      *leftAdjacent_ = best;
      *best->rightAdjacent_ = this;
    }
  }
  if (!*rightAdjacent_) {
    Cover* best = nullptr;
    float bestDistance = eng::Infinity;
    for (Cover* other : all) {
      if (other == this) continue;
      const float d = eng::Distance(other->LeftCorner(y), RightCorner(y));
      const float angle = Wrap(other->Angle() - Angle());
      if (d <= AdjacentDistance && angle >= -60 && angle <= 120 && d < bestDistance) {
        best = other;
        bestDistance = d;
      }
    }
    if (best) {
      *rightAdjacent_ = best;
      *best->leftAdjacent_ = this;
    }
  }
}

CoverClimb Cover::GetClimbAt(const eng::Vec3& position, float radius, float maxClimbHeight, float maxVaultHeight,
                             float depth) const {
  const Geometry& g = Geo();
  const float width = std::max(g.size.x, 1e-4f);
  // The position along the front edge as a fraction, 0 at the left corner and 1 at the right.
  // Beyond an end, climbing is possible only where a neighbour continues the cover.
  const float t = glm::dot(position - g.left, g.right) / width;
  if ((t < 0 && !LeftAdjacent()) || (t > 1 && !RightAdjacent())) return CoverClimb::No;
  const float height = Height();
  if (height > maxClimbHeight && height > maxVaultHeight) return CoverClimb::No;

  const float r = radius / width;
  // The character's left side, middle and right side are probed, so an obstacle in front of one
  // shoulder is noticed too.
  const float fractions[3] = {t - r, t, t + r};
  auto base = [&](float f, float h) {
    eng::Vec3 p = g.left + g.right * (width * f);
    p.y = g.top + h;
    return p;
  };
  for (float f : fractions) {
    // The three probes look for something standing on the top, for room to rise just before the
    // edge, and for headroom above the top. One hit on any of the fractions rules out climbing and
    // vaulting.
    if (Blocked(base(f, 0.1f), g.forward, 0.5f)) return CoverClimb::No;
    if (Blocked(base(f, -0.2f) - g.forward * 0.2f, eng::vec3::up, 2)) return CoverClimb::No;
    if (Blocked(base(f, 0.1f) + g.forward * 0.3f, eng::vec3::up, 2)) return CoverClimb::No;
  }
  if (maxVaultHeight <= height) return CoverClimb::Climb;
  // Vaulting needs a drop behind the cover. The ray starts 0.1 above the top and is 0.5 long, so a
  // surface less than 0.4 below the top at that depth makes it a climb.
  for (float f : fractions)
    if (Blocked(base(f, 0.1f) + g.forward * depth, eng::vec3::down, 0.5f)) return CoverClimb::Climb;
  return CoverClimb::Vault;
}

// ---------------------------------------------------------------- users

void Cover::RegisterUser(BaseActor& actor, const eng::Vec3& position) {
  // An actor has one record per cover; registering again only moves it.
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
  // Users whose actor has gone are left out. The result is a copy, so registering or unregistering
  // while walking it does no harm to the loop.
  for (const auto& u : *users_)
    if (u.Actor) out.push_back(u);
  return out;
}

// ---------------------------------------------------------------- cover state

bool CoverState::HasLeftCorner() const {
  // A neighbour normally continues the cover and hides the corner, but a lower neighbour beside a
  // tall cover leaves it usable.
  return Main && Main->OpenLeft && (!LeftAdjacent || (IsTall() && !IsLeftTall()));
}

bool CoverState::HasRightCorner() const {
  return Main && Main->OpenRight && (!RightAdjacent || (IsTall() && !IsRightTall()));
}

float CoverState::LeftAdjacentAngle() const {
  if (!Main || !LeftAdjacent) return 0;
  return eng::DeltaAngle(Main->Angle(), LeftAdjacent->Angle());
}

float CoverState::RightAngleDiff() const {
  if (!Main || !RightAdjacent) return 0;
  return eng::DeltaAngle(Main->Angle(), RightAdjacent->Angle());
}

void CoverState::RefreshAdjacent() {
  LeftAdjacent = Main ? Main->LeftAdjacent() : nullptr;
  RightAdjacent = Main ? Main->RightAdjacent() : nullptr;
}

bool CoverState::Take(CoverSearch& search, const eng::Vec3& observer) {
  // The observer is stored even when no cover is taken.
  Observer = observer;
  if (In()) return false;
  Cover* c = search.FindClosest();
  if (!c) return false;
  Main = c;
  RefreshAdjacent();
  return true;
}

void CoverState::Maintain(CoverSearch& search, const eng::Vec3& observer) {
  Observer = observer;
  if (!Main) return;
  Cover* c = search.FindClosest();
  // A different closest cover is tolerated when it adjoins Main near the observer. Main then stays
  // as it is, and the change is left to the MoveTo methods; otherwise the state is cleared.
  if (c != Main.get() && !(c && (Main->IsLeftAdjacent(c, observer) || Main->IsRightAdjacent(c, observer)))) Clear();
  RefreshAdjacent();
}

void CoverState::MoveToLeftAdjacent() {
  if (!LeftAdjacent) return;
  // The old main cover becomes the neighbour on the other side, so it must be saved before Main is
  // overwritten. The new far neighbour stays empty until RefreshAdjacent runs.
  RightAdjacent = Main;
  Main = LeftAdjacent;
  LeftAdjacent = nullptr;
}

void CoverState::MoveToRightAdjacent() {
  if (!RightAdjacent) return;
  LeftAdjacent = Main;
  Main = RightAdjacent;
  RightAdjacent = nullptr;
}

// ---------------------------------------------------------------- search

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

std::span<eng::Collider*> SearchBuffer() {
  // A buffer of its own keeps this search from overwriting results held in Util::Colliders.
  static std::array<eng::Collider*, 512> buffer{};
  return buffer;
}
}  // namespace

Cover* CoverSearch::GetCover(const eng::GameObject* object) {
  if (!object) return nullptr;
  auto& m = Map();
  auto it = m.map.find(object);
  // If the address now belongs to another object, the old handle no longer answers it and the
  // component is looked up again. An object found to have no Cover is remembered as well.
  if (it != m.map.end() && m.alive[object].object() == object) return it->second.get();
  Cover* c = object->GetComponent<Cover>();
  m.map[object] = c;
  m.alive[object] = eng::RefBase(object);
  return c;
}

void CoverSearch::Update(const eng::Vec3& position, const eng::Vec3& head, const CoverState& current,
                         float capsuleRadius, float takeRadius, float crouchRadius, float climbRadius,
                         const CoverSettings& settings) {
  position_ = position;
  head_ = head;
  current_ = current.Main;
  capsuleRadius_ = capsuleRadius;
  settings_ = settings;
  takeRadius_ = takeRadius;
  // The radii are forced to nest, take within crouch within climb, so the area sized by the climb
  // radius serves all three.
  crouchRadius_ = std::max(crouchRadius, takeRadius_);
  climbRadius_ = std::max(climbRadius, crouchRadius_);

  // The queried sphere is twice the climb radius, so it holds everything in reach until the
  // character has moved one climb radius. With a climb radius of 3 the area is 6 and is queried
  // again after more than 3. A larger climb radius brings the next query forward.
  if (!hasArea_ || eng::Distance(position_, areaCenter_) > areaRadius_ - climbRadius_) {
    hasArea_ = true;
    areaCenter_ = position_;
    areaRadius_ = 2 * climbRadius_;
    areaCount_ = 0;
    auto buffer = SearchBuffer();
    const int n = eng::Physics::OverlapSphereNonAlloc(areaCenter_, areaRadius_, buffer, Layers::Mask(Layers::Cover));
    for (int i = 0; i < n && areaCount_ < kMaxCovers; ++i) {
      Cover* c = GetCover(&buffer[static_cast<size_t>(i)]->gameObject());
      if (!c) continue;
      bool known = false;
      // Several colliders can lead to the same cover, which must be listed once.
      for (int j = 0; j < areaCount_ && !known; ++j) known = area_[static_cast<size_t>(j)].get() == c;
      if (!known) area_[static_cast<size_t>(areaCount_++)] = c;
    }
  }
  count_ = areaCount_;
  for (int i = 0; i < count_; ++i) covers_[static_cast<size_t>(i)] = area_[static_cast<size_t>(i)];
}

void CoverSearch::Clear() {
  count_ = 0;
  areaCount_ = 0;
  // Forces the next Update to query the physics world even if the character has not moved.
  hasArea_ = false;
  current_ = nullptr;
}

bool CoverSearch::Fits(Cover* cover, bool testDistance) const {
  if (!cover) return false;
  // A cover must rise at least 0.5 above the feet to be of use.
  if (cover->Top() < position_.y + 0.5f) return false;
  const bool isCurrent = cover == current_.get();
  if (!cover->IsInFront(position_, isCurrent)) return false;
  const bool tall = cover->Top() - position_.y > Cover::TallThreshold;
  // Separate leave and enter radii keep a character near the limit from switching in and out of
  // cover.
  const float side = isCurrent ? (tall ? settings_.TallSideLeaveRadius : settings_.LowSideLeaveRadius)
                               : (tall ? settings_.TallSideEnterRadius : settings_.LowSideEnterRadius);
  // A point shifted sideways must still have the cover before it, or the character stands too near
  // that end. A neighbour on that side lifts the demand.
  if (!cover->IsInFront(position_ + cover->Right() * side, isCurrent) && !cover->RightAdjacent()) return false;
  if (!cover->IsInFront(position_ + cover->Left() * side, isCurrent) && !cover->LeftAdjacent()) return false;
  if (testDistance) {
    // Measured from the front of the capsule instead of its centre, so the limit applies to the
    // gap between body and cover.
    const eng::Vec3 moved = position_ + cover->Forward() * capsuleRadius_;
    const float d = eng::Distance(moved, cover->ClosestPointTo(moved, 0, 0));
    const float limit = (isCurrent ? settings_.LeaveDistance : settings_.EnterDistance) + 0.05f;
    if (d > limit) return false;
  }
  return true;
}

Cover* CoverSearch::FindClosest() {
  head_.y = position_.y;
  // The current cover wins outright while it still fits, whatever else is nearby.
  if (Fits(current_.get(), true)) return current_.get();
  Cover* result = nullptr;
  for (int i = 0; i < count_; ++i) {
    Cover* c = Get(i);
    if (!c || c == current_.get() || !Fits(c, true)) continue;
    if (!result || eng::Distance(c->ClosestPointTo(head_, 0, 0), head_) <= 0.3f) result = c;
  }
  return result;
}

bool CoverSearch::IsCloserThan(const Cover* a, const Cover* b, float margin) const {
  // A missing a is never closer, and an existing a beats a missing b. Otherwise a must win by more
  // than margin: with 0.2, distances of 1.0 and 1.1 answer false.
  if (!a) return false;
  if (!b) return true;
  return eng::Distance(head_, a->ClosestPointTo(head_, 0, 0)) + margin <
         eng::Distance(head_, b->ClosestPointTo(head_, 0, 0));
}

Cover* CoverSearch::FindClimbCoverInDirection(const eng::Vec3& direction) const {
  const eng::Vec3 dir = eng::Normalized(eng::Vec3{direction.x, 0, direction.z});
  Cover* result = nullptr;
  float resultDistance = 0, resultDot = 0;
  for (int i = 0; i < count_; ++i) {
    Cover* c = Get(i);
    if (!c) continue;
    const float facing = glm::dot(c->Forward(), dir);
    // The cover must be faced within 60 degrees. A direction without a horizontal part fails this
    // for every cover.
    if (facing < 0.5f) continue;
    const eng::Vec3 p = c->ClosestPointTo(position_, 0, 0);
    const float distance = eng::Distance(p, position_);
    if (distance > climbRadius_) continue;
    if (glm::dot(dir, eng::Normalized(p - position_)) < 0) continue;
    // A later cover replaces the pick only if it is both nearer and faced more squarely.
    if (!result || (distance < resultDistance && facing > resultDot)) {
      result = c;
      resultDistance = distance;
      resultDot = facing;
    }
  }
  return result;
}

bool CoverSearch::FindClosestCrouchPosition(eng::Vec3& position) const {
  bool found = false;
  float best = eng::Infinity;
  for (int i = 0; i < count_; ++i) {
    Cover* c = Get(i);
    // Only low covers qualify, as crouching is meant for those that do not reach the tall height
    // from these feet.
    if (!c || c->Top() < position_.y + 0.5f || c->CheckTall(position_.y) || !c->IsInFront(position_, false)) continue;
    const eng::Vec3 p = c->ClosestPointTo(position_, capsuleRadius_, capsuleRadius_);
    const float d = eng::Distance(p, position_);
    // The nearest spot within reach wins. position is written only on success, so it keeps the
    // caller's value when nothing is found.
    if (d <= crouchRadius_ && d >= settings_.MinCrouchDistance && d < best) {
      best = d;
      position = p;
      found = true;
    }
  }
  return found;
}

// ---------------------------------------------------------------- AI tests

bool AICoverUtil::IsGoodAngle(float maxTallAngle, float maxLowAngle, const Cover* cover, const eng::Vec3& position,
                              const eng::Vec3& target, bool isTall) {
  if (!cover) return false;
  const float angle = eng::Angle(eng::Normalized(target - position), cover->Forward());
  return angle <= (isTall ? maxTallAngle : maxLowAngle);
}

bool AICoverUtil::IsJustThisCoverPositionFree(const Cover* cover, const eng::Vec3& position, float threshold,
                                              const BaseActor* newcomer) {
  if (!cover) return true;
  for (const CoverUser& u : cover->Users())
    if (u.Actor.get() != newcomer && eng::Distance(u.Position, position) <= threshold) return false;
  return true;
}

bool AICoverUtil::IsCoverPositionFree(const Cover* cover, const eng::Vec3& position, float threshold,
                                      const BaseActor* newcomer) {
  if (!IsJustThisCoverPositionFree(cover, position, threshold, newcomer)) return false;
  if (!cover) return true;
  // A user near a shared end may be registered with the neighbour, so both neighbours are asked
  // too.
  if (Cover* l = cover->LeftAdjacent(); l && !IsJustThisCoverPositionFree(l, position, threshold, newcomer))
    return false;
  if (Cover* r = cover->RightAdjacent(); r && !IsJustThisCoverPositionFree(r, position, threshold, newcomer))
    return false;
  return true;
}

bool AICoverUtil::IsValidCoverFrom(const Cover* cover, const eng::Vec3& ground, const eng::Vec3& enemyGround) {
  return cover && IsGoodAngle(60, 60, cover, ground, enemyGround, cover->IsTall());
}

bool AICoverUtil::IsValidCoverAgainst(const Cover* cover, const eng::Vec3& ground, const eng::Vec3& enemyGround) {
  if (!cover) return false;
  const bool tall = cover->IsTall();
  float side = 0;
  if (tall) {
    // Corners are measured at the ground's own height, so covers on raised floors work too.
    const float a = Util::HorizontalAngle(enemyGround - ground);
    // A tall cover is used from a corner, with the enemy on that corner's side. The spots Consider
    // offers lie 0.3 in from the corners and so pass the 0.4 limit.
    if (eng::Distance(ground, cover->LeftCorner(ground.y)) <= 0.4f) {
      if (!cover->IsLeft(a, 0)) return false;
      side = -1;
    } else if (eng::Distance(ground, cover->RightCorner(ground.y)) <= 0.4f && cover->IsRight(a, 0)) {
      side = 1;
    } else {
      return false;
    }
  }
  if (!IsGoodAngle(60, 60, cover, ground, enemyGround, tall)) return false;
  // At 2 units or less the line of sight is not tested.
  if (eng::Distance(ground, enemyGround) <= 2) return true;
  eng::Vec3 origin = ground + eng::vec3::up * 1.8f;
  // Behind a tall cover the view is taken from half a unit out past the corner; over a low one it
  // goes straight across the top.
  if (tall) origin += cover->Right() * (side * 0.5f);
  return !AIUtil::IsObstructed(origin, enemyGround + eng::vec3::up * 2.0f, 0.4f);
}

bool AICoverUtil::Consider(const Cover* cover, eng::Vec3& position, const eng::Vec3& observer, float maxDistance,
                           float takenThreshold, const BaseActor* newcomer) {
  if (!cover) return false;
  const bool tall = cover->IsTall();
  auto consider = [&](eng::Vec3& candidate) {
    if (std::isnan(candidate.x) || std::isnan(candidate.z)) return false;
    if (eng::Distance(candidate, observer) > maxDistance) return false;
    if (tall) return IsCoverPositionFree(cover, candidate, takenThreshold, newcomer);
    // A taken spot on a low cover is moved in steps of 0.5 along the edge, away from the observer,
    // until it is free or has left the cover's front. Tall covers offer only their corners, so no
    // sliding is done there.
    const eng::Vec3 side =
        glm::dot(eng::Normalized(candidate - observer), cover->Right()) > 0 ? cover->Right() : cover->Left();
    while (!IsCoverPositionFree(cover, candidate, takenThreshold, newcomer)) {
      candidate += side * 0.5f;
      // Candidates lie on the front edge itself; whether one is still before the cover is
      // judged where a character would stand, a little back from the edge.
      if (!cover->IsInFront(candidate - cover->Forward() * 0.3f, false)) return false;
    }
    return true;
  };

  if (tall) {
    // The negative offset puts the spot 0.3 inside the corner. Each corner counts only if that
    // side is open, and the nearer one wins when both pass.
    eng::Vec3 left = cover->LeftCorner(cover->Bottom(), -0.3f);
    eng::Vec3 right = cover->RightCorner(cover->Bottom(), -0.3f);
    const bool leftOk = cover->OpenLeft && consider(left);
    const bool rightOk = cover->OpenRight && consider(right);
    if (leftOk && rightOk) {
      position = eng::Distance(left, observer) < eng::Distance(right, observer) ? left : right;
      return true;
    }
    if (leftOk) position = left;
    else if (rightOk) position = right;
    return leftOk || rightOk;
  }
  eng::Vec3 candidate = cover->ClosestPointTo(observer, 0.3f, 0);
  // Written before the test, so on failure position holds the untested first spot and callers must
  // go by the return value.
  position = candidate;
  if (!consider(candidate)) return false;
  position = candidate;
  return true;
}

}  // namespace Ostrim
