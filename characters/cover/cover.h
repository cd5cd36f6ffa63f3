#pragma once
// Covers: a box collider on the Cover layer behind which a character crouches or stands.
//
// A cover's box is a unit box scaled by its object: Width along the object's x, Depth along
// z, Height from the collider's world bounds. Forward points from a character standing at
// the cover into it; the front edge is the face on the -Forward side, and its two ends are
// the cover's left and right corners. Covers do not move: their geometry is computed when
// first needed and recomputed only when the object's pose changes.
//
// CoverSearch finds covers around a character for its motor; AICoverUtil holds the tests AI
// uses to pick a cover position and to judge a cover against an enemy.
#include <array>
#include <vector>

#include "characters/motor/motor_settings.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Ostrim {

class BaseActor;

struct CoverUser {
  eng::Ref<BaseActor> Actor;
  eng::Vec3 Position{0};
};

enum class CoverClimb { No = 0, Climb = 1, Vault = 2 };

class Cover : public eng::Component {
  ENG_COMPONENT(Cover)
  Cover() = default;
  Cover(const Cover&) = default;

  // A cover whose top lies more than this above its bottom is tall.
  static constexpr float TallThreshold = 1.2f;

  bool OpenLeft = true;
  bool OpenRight = true;
  float AdjacentDistance = 1.0f;

  // --- geometry ---
  float Top() const;
  float Bottom() const;
  float Width() const;
  float Height() const;
  float Depth() const;
  float Angle() const;  // yaw in degrees
  bool IsTall() const { return Top() - Bottom() > TallThreshold; }
  bool CheckTall(float y) const { return Top() - y > TallThreshold; }
  eng::Vec3 Forward() const;
  eng::Vec3 Right() const;
  eng::Vec3 Left() const { return -Right(); }

  // The point of the front edge closest to `point` (horizontally; the point's height is kept),
  // with the edge shortened by the radius at each end and pushed out by frontRadius.
  eng::Vec3 ClosestPointTo(const eng::Vec3& point, float sideRadius, float frontRadius) const;
  eng::Vec3 ClosestPointTo(const eng::Vec3& point, float leftRadius, float rightRadius, float frontRadius) const;
  // The ends of the front edge at height y, moved outward by offset (inward when negative).
  eng::Vec3 LeftCorner(float y, float offset = 0) const;
  eng::Vec3 RightCorner(float y, float offset = 0) const;
  // Whether an observer stands before the front edge, facing into the cover. isOld loosens
  // the test for the cover the observer is already in.
  bool IsInFront(const eng::Vec3& observer, bool isOld) const;
  bool IsByLeftCorner(const eng::Vec3& point, float distance) const;
  bool IsByRightCorner(const eng::Vec3& point, float distance) const;
  // -1 for the left corner, 1 for the right, with that corner written out.
  int ClosestCornerTo(const eng::Vec3& point, eng::Vec3& position) const;
  int ClosestCornerToSegment(const eng::Vec3& a, const eng::Vec3& b, eng::Vec3& position) const;

  // Angle tests against the cover's facing (degrees, world yaw).
  bool IsFront(float angle, float margin = 0) const;
  bool IsBack(float angle, float margin = 0) const;
  bool IsLeft(float angle, float margin = 0) const;
  bool IsRight(float angle, float margin = 0) const;
  bool IsFrontField(float angle, float fieldOfView) const;
  bool IsLeftField(float angle, float fieldOfView) const;
  bool IsRightField(float angle, float fieldOfView) const;

  bool IsLeftAdjacent(const Cover* other, const eng::Vec3& position) const;
  bool IsRightAdjacent(const Cover* other, const eng::Vec3& position) const;
  Cover* LeftAdjacent() const { return leftAdjacent_->get(); }
  Cover* RightAdjacent() const { return rightAdjacent_->get(); }
  // Links the sides not linked yet to the covers whose corners meet them (done at Start; the
  // area search calls it earlier, when it builds right after a scene has loaded).
  void FindAdjacent();

  // Whether a character at position (of capsule radius) may climb onto the cover or vault
  // over it, probing for a free top and for ground behind it.
  CoverClimb GetClimbAt(const eng::Vec3& position, float radius, float maxClimbHeight, float maxVaultHeight,
                        float depth) const;

  // One entry per actor; registering again moves the stored position.
  void RegisterUser(BaseActor& actor, const eng::Vec3& position);
  // True when the actor had an entry.
  bool UnregisterUser(BaseActor& actor);
  // Entries of actors that still exist.
  std::vector<CoverUser> Users() const;

  void Start() override;

 private:
  struct Geometry {
    uint64_t pose = ~uint64_t{0};
    eng::Vec3 position{0}, size{1}, forward{0, 0, 1}, right{1, 0, 0};
    float angle = 0, top = 0, bottom = 0;
    eng::Quat orientation{1, 0, 0, 0}, negative{1, 0, 0, 0};
    eng::Vec3 left{0}, rightCorner{0};
  };
  const Geometry& Geo() const;
  eng::Vec3 EdgePoint(const Geometry& g, const eng::Vec3& point, float leftRadius, float rightRadius,
                      float frontRadius) const;

  mutable eng::Transient<Geometry> geometry_;
  eng::Transient<eng::Ref<Cover>> leftAdjacent_, rightAdjacent_;
  eng::Transient<std::vector<CoverUser>> users_;
};

class CoverSearch;

// What a motor keeps of the cover it is in.
struct CoverState {
  eng::Ref<Cover> Main;
  eng::Ref<Cover> LeftAdjacent;
  eng::Ref<Cover> RightAdjacent;
  eng::Vec3 Observer{0};
  int Direction = 1;  // -1 standing at the left side, +1 at the right

  bool In() const { return static_cast<bool>(Main); }
  bool IsTall() const { return Main && Main->CheckTall(Observer.y); }
  bool IsLeftTall() const { return LeftAdjacent && LeftAdjacent->Top() - Observer.y >= 1.1f; }
  bool IsRightTall() const { return RightAdjacent && RightAdjacent->Top() - Observer.y >= 1.1f; }
  bool HasLeftCorner() const;
  bool HasRightCorner() const;
  bool IsStandingLeft() const { return Direction < 0; }
  bool IsStandingRight() const { return Direction > 0; }
  float ForwardAngle() const { return Main ? Main->Angle() : 0.0f; }
  float MovementAngle() const { return ForwardAngle() + 90.0f * static_cast<float>(Direction); }
  float LeftAdjacentAngle() const;
  float RightAngleDiff() const;

  // Outside a cover, takes the search's closest cover; true only when one was entered.
  bool Take(CoverSearch& search, const eng::Vec3& observer);
  // Keeps the cover while the closest one is it or adjacent to it; drops it otherwise.
  void Maintain(CoverSearch& search, const eng::Vec3& observer);
  void Clear() {
    Main = nullptr;
    LeftAdjacent = nullptr;
    RightAdjacent = nullptr;
  }
  void StandLeft() { Direction = -1; }
  void StandRight() { Direction = 1; }
  void MoveToLeftAdjacent();
  void MoveToRightAdjacent();

 private:
  void RefreshAdjacent();
};

// Finds covers around one character.
class CoverSearch {
 public:
  static constexpr int kMaxCovers = 32;

  // The cover component of an object (none for an object without one); looked up once per
  // object and remembered until the engine resets.
  static Cover* GetCover(const eng::GameObject* object);

  // Takes the character's situation for the next searches. The covers around are gathered
  // again only once the character has left the area gathered last time.
  void Update(const eng::Vec3& position, const eng::Vec3& head, const CoverState& current, float capsuleRadius,
              float takeRadius, float crouchRadius, float climbRadius, const CoverSettings& settings);
  void Clear();
  // The current cover while it still fits, else a fitting cover in reach (one within 0.3 of
  // the head is preferred over earlier ones).
  Cover* FindClosest();
  bool IsCloserThan(const Cover* a, const Cover* b, float margin) const;
  // A cover in reach that the direction points at and into.
  Cover* FindClimbCoverInDirection(const eng::Vec3& direction) const;
  // The closest point, within the crouch radius, of a cover low enough to crouch behind.
  bool FindClosestCrouchPosition(eng::Vec3& position) const;

  int Count() const { return count_; }
  Cover* Get(int index) const { return covers_[static_cast<size_t>(index)].get(); }

 private:
  bool Fits(Cover* cover, bool testDistance) const;

  eng::Vec3 position_{0}, head_{0};
  eng::Ref<Cover> current_;
  float capsuleRadius_ = 0.3f, takeRadius_ = 0, crouchRadius_ = 0, climbRadius_ = 0;
  CoverSettings settings_;
  std::array<eng::Ref<Cover>, kMaxCovers> covers_;
  int count_ = 0;
  std::array<eng::Ref<Cover>, kMaxCovers> area_;
  int areaCount_ = 0;
  eng::Vec3 areaCenter_{0};
  float areaRadius_ = 0;
  bool hasArea_ = false;
};

// Cover tests for AI.
struct AICoverUtil {
  // The angle between the way to the target and the cover's facing is within the limit.
  static bool IsGoodAngle(float maxTallAngle, float maxLowAngle, const Cover* cover, const eng::Vec3& position,
                          const eng::Vec3& target, bool isTall);
  // No other user stands within threshold of the position on the cover or its neighbours.
  static bool IsCoverPositionFree(const Cover* cover, const eng::Vec3& position, float threshold,
                                  const BaseActor* newcomer);
  static bool IsJustThisCoverPositionFree(const Cover* cover, const eng::Vec3& position, float threshold,
                                          const BaseActor* newcomer);
  // Whether a character at ground can fire at an enemy at enemyGround from this cover.
  static bool IsValidCoverAgainst(const Cover* cover, const eng::Vec3& ground, const eng::Vec3& enemyGround);
  static bool IsValidCoverFrom(const Cover* cover, const eng::Vec3& ground, const eng::Vec3& enemyGround);
  // Picks a free position on the cover for a newcomer coming from observer; writes it.
  static bool Consider(const Cover* cover, eng::Vec3& position, const eng::Vec3& observer, float maxDistance,
                       float takenThreshold, const BaseActor* newcomer);
};

}  // namespace Ostrim
