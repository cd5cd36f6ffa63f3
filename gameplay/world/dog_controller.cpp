/*
 * Drives the dog as three states held in two flags: isFollowingPlayer selects FollowPlayer,
 * otherwise isFetchingBall selects FetchBall, and with neither set the dog returns. FixedUpdate
 * runs one of them per physics step. The timed ThrowBall routine moves the dog from following to
 * fetching, picking up the ball moves it to returning, and arriving at the player restores
 * following and the ball button.
 */
#include "gameplay/world/dog_controller.h"

#include "engine/core/ops.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"

ENG_OP(dogController, ballThrowing);

// Enabling starts over from following: a ball still out is destroyed and the button is shown
// again, whatever state the dog was in when it was disabled.
void dogController::OnEnable() {
  nextBall = false;
  isFetchingBall = false;
  isFollowingPlayer = true;
  if (eng::GameObject* b = ball.get()) eng::Destroy(b);
  ball = nullptr;
  if (BallBtn) BallBtn->SetActive(true);
}

float dogController::Step() const { return eng::Time::fixedDeltaTime(); }

void dogController::FixedUpdate() {
  if (!player) return;
  if (isFollowingPlayer) {
    FollowPlayer();
  } else if (isFetchingBall) {
    FetchBall();
  } else {
    ReturnToPlayer();
  }
}

void dogController::SetFlags(bool running, bool walking) {
  if (eng::Animator* a = dogAnimator.get()) {
    a->SetBool("IsRunning", running);
    a->SetBool("IsWalking", walking);
  }
}

void dogController::FollowPlayer() {
  eng::Transform& p = *player;
  eng::Transform& self = transform();
  // The offsets use the player's own axes, so the spot turns with the player. The defaults put it
  // 2 ahead, 2 to the right and 1 up.
  const eng::Vec3 target = p.position() + p.forward() * forwardDistance + p.right() * distanceFromPlayer +
                           p.up() * upwardDistance;
  // Each step closes a fraction of the remaining gap: with followSpeed 5 and a 0.02 s step that is
  // 0.1, so a 3 m gap shrinks by 0.3 m. Clamp01 stops a large step from overshooting the target.
  self.SetPosition(eng::Lerp(self.position(), target, eng::Clamp01(followSpeed * Step())));
  self.SetRotation(p.rotation());
  float speed = 0;
  // The gait follows the speed of the player's body, not the dog's own; without a rigidbody the
  // speed stays 0 and the dog stands.
  if (auto* body = p.GetComponent<eng::Rigidbody>()) speed = glm::length(body->velocity());
  // With the defaults, 0.5 m/s walks, 3 m/s runs and 0.05 m/s clears both flags.
  if (speed >= kIdleSpeed && speed < walkSpeedThreshold) {
    SetFlags(false, true);
  } else {
    SetFlags(speed > walkSpeedThreshold, false);
  }
}

void dogController::FetchBall() {
  eng::GameObject* b = ball.get();
  if (!b) return;
  eng::Transform& self = transform();
  const eng::Vec3 target = b->transform().position() + eng::vec3::up * upwardDistance;
  // Constant speed, unlike the easing in FollowPlayer: at fetchSpeed 10 and a 0.02 s step the dog
  // covers at most 0.2 m, and it stops at the target rather than passing it.
  self.SetPosition(eng::MoveTowards(self.position(), target, fetchSpeed * Step()));
  SetFlags(true, false);
  if (eng::Distance(self.position(), target) < kPickUpDistance) {
    isFetchingBall = false;
    eng::Destroy(b);
    ball = nullptr;
    // Both state flags are now false, which FixedUpdate takes as returning to the player.
    isFollowingPlayer = false;
    eng::Log::Info("[Dog] Ball picked up");
  }
}

void dogController::ReturnToPlayer() {
  eng::Transform& p = *player;
  eng::Transform& self = transform();
  // There is no sideways offset here, so the dog comes back straight in front of the player and
  // drifts to its side once following resumes.
  const eng::Vec3 target = p.position() + p.forward() * forwardDistance + eng::vec3::up * upwardDistance;
  self.SetPosition(eng::MoveTowards(self.position(), target, returnSpeed * Step()));
  self.LookAt(p.position());
  SetFlags(true, false);
  if (eng::Distance(self.position(), target) <= kBackDistance) {
    nextBall = false;
    isFollowingPlayer = true;
    if (BallBtn) BallBtn->SetActive(true);
    eng::Log::Info("[Dog] Back beside the player");
  }
}

void dogController::ballThrowing() {
  // nextBall stays set until the dog is back, so it blocks a new throw during the return, when
  // ball is already null.
  if (nextBall || ball) return;
  StartRoutine(ThrowBall());
}

eng::Routine dogController::ThrowBall() {
  if (BallBtn) BallBtn->SetActive(false);
  // The waits add up: the throw animation triggers at 1 s, the sound plays at 1.5 s and the ball
  // appears at 1.65 s.
  co_await eng::Wait(1.0f);
  if (eng::Animator* a = playerAnim.get()) a->SetTrigger("BallThrow");
  nextBall = true;
  co_await eng::Wait(0.5f);
  if (eng::AudioSource* s = dogSound.get()) s->Play();
  co_await eng::Wait(0.15f);
  if (!player || !ballPrefab) co_return;
  eng::Transform& p = *player;
  const eng::Vec3 at = p.position() + p.forward() * kThrowForward + eng::vec3::up * kThrowUp;
  eng::GameObject& thrown = eng::Instantiate(*ballPrefab, at, eng::QuatIdentity());
  ball = &thrown;
  if (auto* body = thrown.GetComponent<eng::Rigidbody>()) body->AddForce(p.forward() * kThrowImpulse, eng::ForceMode::Impulse);
  // The state changes only once the ball exists, because FetchBall does nothing without one; until
  // then the dog keeps following.
  isFollowingPlayer = false;
  isFetchingBall = true;
  eng::Log::Info("[Dog] Ball thrown");
}
