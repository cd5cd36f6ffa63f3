#pragma once
// What every character that AI may see, target or steer has: a side, liveness, height,
// alertness and its bookkeeping of covers. The motor tells it about heights, covers and
// death through the listener interfaces.
#include "characters/motor/motor_listeners.h"
#include "engine/core/component.h"

namespace eng {
class Collider;
class Rigidbody;
}  // namespace eng

namespace Ostrim {

class Cover;
class CharacterHealth;

class BaseActor : public eng::Component, public IHeightListener, public IHealthListener, public ICoverListener {
  ENG_COMPONENT(BaseActor)
  BaseActor() = default;
  BaseActor(const BaseActor&) = default;

  // Actors of equal side are friends, of different sides enemies.
  int Side = 0;
  bool IsAggressive = true;

  // --- listener operations ---
  void OnStandingHeight(float height) override;
  void OnCurrentHeight(float height) override;
  void OnDead() override;
  void OnResurrect() override;
  void OnEnterCover(Cover* cover) override;
  void OnLeaveCover() override;
  virtual void OnAlerted();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  // --- queries ---
  eng::Vec3 StandingTopPosition() const { return transform().position() + RelativeStandingTopPosition(); }
  eng::Vec3 TopPosition() const { return transform().position() + RelativeTopPosition(); }
  eng::Vec3 RelativeStandingTopPosition() const;
  eng::Vec3 RelativeTopPosition() const { return eng::vec3::up * height_; }
  float HealthFraction() const;
  float Health() const;
  bool IsAlive() const { return isAlive_; }
  bool IsAlerted() const { return isAlerted_; }
  Cover* GetCover() const;
  eng::Collider* Collider() const;
  eng::Rigidbody* Body() const;
  float Height() const { return height_; }
  Cover* PotentialFutureCover() const;
  Cover* RegisteredCover() const;

 protected:
  // Looks for the cover an actor heading to `position` would use; unless forced, only after
  // moving 1 unit from the last check.
  void UpdatePotentialFutureCover(const eng::Vec3& position, bool force);
  // Registers the actor as a user of the cover it is in, or else of its potential future one.
  void UpdateRegisteredCover(const eng::Vec3& position);
  void RefreshHeight();

 private:
  eng::Transient<float> standingHeight_;
  eng::Transient<bool> hasStandingHeight_;
  float height_ = 0;
  bool isAlive_ = true;
  bool isAlerted_ = false;
  eng::Transient<eng::Ref<Cover>> cover_;
  eng::Transient<eng::Ref<Cover>> futureCover_;
  eng::Transient<eng::Vec3> futureCoverCheck_;
  eng::Transient<bool> hasFutureCoverCheck_;
  eng::Transient<eng::Ref<Cover>> registeredCover_;
  eng::Transient<eng::Ref<eng::Collider>> collider_;
  eng::Transient<eng::Ref<eng::Rigidbody>> body_;
  eng::Transient<eng::Ref<CharacterHealth>> health_;
};

}  // namespace Ostrim
