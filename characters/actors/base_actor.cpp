/*
 * Holds the state of a character that AI reads, fed by listener calls and a height refresh on each
 * update. Enabling and disabling keep the actor registry in step. Three cover references work
 * together: the cover the actor is in, the one it may be heading for, and the one it is registered
 * with. UpdateRegisteredCover derives the third from the other two, so it has to run after either
 * of them changes.
 */
#include "characters/actors/base_actor.h"

#include "characters/actors/actors.h"
#include "characters/actors/layers.h"
#include "characters/actors/util.h"
#include "characters/cover/cover.h"
#include "characters/health/character_health.h"
#include "engine/physics/physics.h"

namespace Ostrim {

void BaseActor::Awake() {
  *body_ = GetComponent<eng::Rigidbody>();
  *collider_ = GetComponent<eng::Collider>();
  *health_ = GetComponent<CharacterHealth>();
  RefreshHeight();
}

void BaseActor::OnEnable() { Actors::Register(this); }
void BaseActor::OnDisable() { Actors::Unregister(this); }

void BaseActor::OnDestroy() {
  Actors::Unregister(this);
  // The cover has to drop this actor before the component goes away.
  if (Cover* c = registeredCover_->get()) c->UnregisterUser(*this);
}

void BaseActor::Update() { RefreshHeight(); }

void BaseActor::RefreshHeight() {
  // Extents are half sizes: 0.9 gives a height of 1.8. Without a collider the last height stays.
  if (eng::Collider* c = collider_->get()) height_ = c->bounds().extents.y * 2;
}

void BaseActor::OnStandingHeight(float height) {
  *standingHeight_ = height;
  *hasStandingHeight_ = true;
}

void BaseActor::OnCurrentHeight(float) {}

void BaseActor::OnDead() { isAlive_ = false; }
void BaseActor::OnResurrect() { isAlive_ = true; }
void BaseActor::OnAlerted() { isAlerted_ = true; }

void BaseActor::OnEnterCover(Cover* cover) {
  *cover_ = cover;
  UpdateRegisteredCover(transform().position());
}

void BaseActor::OnLeaveCover() {
  *cover_ = nullptr;
  UpdateRegisteredCover(transform().position());
}

eng::Vec3 BaseActor::RelativeStandingTopPosition() const {
  // Until a standing height is reported, the current collider height stands in for it.
  return eng::vec3::up * (*hasStandingHeight_ ? *standingHeight_ : height_);
}

float BaseActor::HealthFraction() const {
  // A character without a health component counts as unhurt. A maximum of 0 or less gives 0
  // instead of a division by zero; 30 of 120 gives 0.25.
  if (CharacterHealth* h = health_->get()) return h->MaxHealth > 0 ? h->Health / h->MaxHealth : 0.0f;
  return 1;
}

float BaseActor::Health() const {
  if (CharacterHealth* h = health_->get()) return h->Health;
  return 1e9f;
}

eng::Collider* BaseActor::Collider() const { return collider_->get(); }
eng::Rigidbody* BaseActor::Body() const { return body_->get(); }

Cover* BaseActor::GetCover() const { return cover_->get(); }
Cover* BaseActor::PotentialFutureCover() const { return futureCover_->get(); }
Cover* BaseActor::RegisteredCover() const { return registeredCover_->get(); }

void BaseActor::UpdatePotentialFutureCover(const eng::Vec3& position, bool force) {
  // The distance is measured from the last search, not the last call, so small steps add up: with
  // steps of 0.6, the second reaches 1.2 and searches again.
  if (!force && *hasFutureCoverCheck_ && eng::Distance(position, *futureCoverCheck_) <= 1.0f) return;
  *futureCoverCheck_ = position;
  *hasFutureCoverCheck_ = true;
  *futureCover_ = nullptr;
  auto colliders = Util::Colliders();
  const int n = eng::Physics::OverlapSphereNonAlloc(position, 0.5f, colliders, Layers::Mask(Layers::Cover));
  for (int i = 0; i < n; ++i) {
    if (Cover* c = CoverSearch::GetCover(&colliders[static_cast<size_t>(i)]->gameObject())) {
      *futureCover_ = c;
      break;
    }
  }
}

void BaseActor::UpdateRegisteredCover(const eng::Vec3& position) {
  // The cover the actor is in wins over one it may only be heading for.
  Cover* wanted = cover_->get() ? cover_->get() : futureCover_->get();
  if (wanted != registeredCover_->get()) {
    if (Cover* old = registeredCover_->get()) old->UnregisterUser(*this);
    *registeredCover_ = wanted;
  }
  // This runs even when the cover is unchanged, so that it receives the actor's latest position.
  if (Cover* c = registeredCover_->get()) c->RegisterUser(*this, position);
}

}  // namespace Ostrim
