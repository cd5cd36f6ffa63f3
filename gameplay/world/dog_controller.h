#pragma once
// The pet dog: trots beside the on-foot player at a fixed offset, and fetches the ball the
// player throws with the ball button. It moves its own position each physics step (no physics,
// no navigation), so it passes walls and climbs to a ball on a roof.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {
class Animator;
class AudioSource;
}  // namespace eng

class dogController : public eng::Component {
  ENG_COMPONENT(dogController)

  static constexpr float kIdleSpeed = 0.1f;      // m/s under which the dog stands
  static constexpr float kPickUpDistance = 0.5f;  // m from the point above the ball
  static constexpr float kBackDistance = 0.1f;    // m from the return point
  static constexpr float kThrowForward = 2.0f;
  static constexpr float kThrowUp = 1.0f;
  static constexpr float kThrowImpulse = 10.0f;

  dogController() = default;
  dogController(const dogController&) = default;

  eng::Ref<eng::GameObject> BallBtn;
  eng::Ref<eng::Transform> player;
  eng::Ref<eng::Animator> playerAnim;
  float distanceFromPlayer = 2;
  float forwardDistance = 2;
  float upwardDistance = 1;
  float walkSpeedThreshold = 1;
  float followSpeed = 5;
  float fetchSpeed = 10;
  float returnSpeed = 5;
  eng::Ref<eng::Animator> dogAnimator;
  eng::Ref<eng::GameObject> ball;
  eng::Ref<eng::GameObject> ballPrefab;
  bool isFollowingPlayer = true;
  bool isFetchingBall = false;
  bool nextBall = false;
  eng::Ref<eng::AudioSource> dogSound;

  void OnEnable() override;
  void FixedUpdate() override;

  // The ball button: starts a throw unless one is under way or a ball is out.
  void ballThrowing();
  void FollowPlayer();
  void FetchBall();
  void ReturnToPlayer();
  eng::Routine ThrowBall();

 private:
  void SetFlags(bool running, bool walking);
  float Step() const;
};
