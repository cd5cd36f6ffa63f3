#pragma once
// Cover objects: a box collider on the Cover layer behind which a character crouches or
// stands. This header holds what the actor layer and the motor read of a cover (its extent,
// its users and the state a motor keeps of the cover it is in); the cover geometry tests
// (corners, fronts, adjacency, climbing) and the cover search come with the cover module.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Ostrim {

class BaseActor;

struct CoverUser {
  eng::Ref<BaseActor> Actor;
  eng::Vec3 Position{0};
};

class Cover : public eng::Component {
  ENG_COMPONENT(Cover)
  // A cover whose top lies more than this above its bottom is tall.
  static constexpr float TallThreshold = 1.2f;

  bool OpenLeft = true;
  bool OpenRight = true;
  float AdjacentDistance = 1.0f;

  // Heights of the collider's world bounds (the object's position without a collider).
  float Top() const;
  float Bottom() const;
  bool IsTall() const { return Top() - Bottom() > TallThreshold; }
  bool CheckTall(float y) const { return Top() - y > TallThreshold; }
  eng::Vec3 Forward() const { return transform().forward(); }
  eng::Vec3 Right() const { return transform().right(); }
  eng::Vec3 Left() const { return -transform().right(); }

  // One entry per actor; registering again moves the stored position.
  void RegisterUser(BaseActor& actor, const eng::Vec3& position);
  // True when the actor had an entry.
  bool UnregisterUser(BaseActor& actor);
  // Entries of actors that still exist.
  std::vector<CoverUser> Users() const;

 private:
  eng::Transient<std::vector<CoverUser>> users_;
};

// What a motor keeps of the cover it is in.
struct CoverState {
  eng::Ref<Cover> Main;
  eng::Ref<Cover> LeftAdjacent;
  eng::Ref<Cover> RightAdjacent;
  eng::Vec3 Observer{0};
  int Direction = 1;  // -1 standing at the left side, +1 at the right

  bool In() const { return static_cast<bool>(Main); }
  bool IsTall() const { return Main && Main->CheckTall(Observer.y); }
  void Clear() {
    Main = nullptr;
    LeftAdjacent = nullptr;
    RightAdjacent = nullptr;
  }
};

struct CoverSearch {
  // The cover component of an object (none for an object without one); looked up once per
  // object and remembered until the engine resets.
  static Cover* GetCover(const eng::GameObject* object);
};

}  // namespace Ostrim
