// The motor's equipment and terrain actions: switching weapons through equip and unequip
// animations, firing, reloading and pumping, tool use, the grenade sequence, taking and
// keeping covers, and climbing or vaulting over them.
#include <algorithm>
#include <array>
#include <cmath>

#include "characters/actors/actor.h"
#include "characters/actors/grenade_path.h"
#include "characters/actors/layers.h"
#include "characters/actors/util.h"
#include "characters/motor/character_motor.h"
#include "engine/anim/animator.h"
#include "engine/physics/physics.h"

namespace Ostrim {

namespace {

// SetActive is reached only on a real change, so UpdateWeapons can call this on each pass. Null
// items are skipped, which lets an empty description through.
void ShowItems(WeaponDescription& w, bool show) {
  if (w.RightItem && w.RightItem->activeSelf() != show) w.RightItem->SetActive(show);
  if (w.LeftItem && w.LeftItem->activeSelf() != show) w.LeftItem->SetActive(show);
}

// Kept apart from ShowItems because the timing differs: the items appear at the grab, the shield
// only once InputFinishEquip completes the equip. InputUnequip hides both.
void ShowShield(WeaponDescription& w, bool show) {
  if (w.Shield && w.Shield->activeSelf() != show) w.Shield->SetActive(show);
}

void SetShown(eng::GameObject* o, bool show) {
  if (o && o->activeSelf() != show) o->SetActive(show);
}

float Yaw(const eng::Transform& t) { return Util::HorizontalAngle(t.forward()); }

// Length of the first state of the controller's base layer carrying the tag.
float TaggedStateLength(const eng::Animator* a, const char* tag, float fallback) {
  // Without a controller or a layer there is nothing to measure, so callers get their own default,
  // such as the one second StartClimb passes.
  if (!a || !a->runtimeAnimatorController()) return fallback;
  const auto& layers = a->runtimeAnimatorController()->layers;
  if (layers.empty()) return fallback;
  // The result is playing time, not clip length: a state of length 1.2 at speed 2 gives 0.6. The
  // absolute value covers states played backwards, and the floor of 1e-3 avoids dividing by a zero
  // speed.
  for (const auto& s : layers[0].states)
    if (s.tag == tag) return s.length / std::max(std::fabs(s.speed), 1e-3f);
  return fallback;
}

}  // namespace

// ---------------------------------------------------------------- queries

float CharacterMotor::CapsuleRadius() const {
  if (eng::CapsuleCollider* c = capsule_->get()) return c->radius;
  return 0.3f;
}

// The gate UpdateFire checks before each shot. Any one busy state closes it, so an action that
// sets its flag and never clears it would silence the gun for good.
bool CharacterMotor::IsWeaponReady() const {
  return equipState_ == Ostrim::WeaponEquipState::Equipped && equippedWeapon_->Gun() && !isPumping_ &&
         postPumpDelay_ <= 0 && !isLoadingBullet_ && !isLoadingMagazine_ && !HasGrenadeInHand() &&
         !IsInGrenadeAnimation() && !isClimbing_ && !isRolling_ && !isPerformingMelee_ && !isWeaponBlocked_;
}

// The gun pointer needs no check of its own: IsWeaponReady already demands a gun, and the right
// side is not evaluated when it fails.
bool CharacterMotor::IsWeaponScopeReady() const { return IsWeaponReady() && equippedWeapon_->Gun()->HasScope; }

bool CharacterMotor::IsInGrenadeAnimation() const {
  // The flags answer for the gap between setting the trigger and the animator entering a tagged
  // state. InputThrow clears isThrowingGrenade_, after which only the tag test below can report
  // the rest of the throw.
  if (isThrowingGrenade_ && throwAnimationBegun_) return true;
  if (eng::Animator* a = Anim(); a && a->isInitialized())
    for (int i = 0; i < a->layerCount(); ++i)
      if (a->GetCurrentAnimatorStateInfo(i).IsTag("Grenade")) return true;
  return false;
}

// The one place that picks the hand, so the model shown, the path origin and the thrown object
// agree while nothing changes side. A throw under way uses isThrowingLeft_ instead.
bool CharacterMotor::ThrowsLeft() const { return isMirrored_ || (cover_.In() && cover_.IsStandingLeft()); }

eng::GameObject* CharacterMotor::GrenadeInHand(bool left) const {
  return left ? leftHandGrenade_->get() : rightHandGrenade_->get();
}

// A grenade already in the throwing hand wins over the template for that hand. The result is null
// when neither is set or the object has no Grenade component.
Ostrim::Grenade* CharacterMotor::PotentialGrenade() const {
  const bool left = ThrowsLeft();
  eng::GameObject* o = GrenadeInHand(left);
  if (!o) o = left ? Grenade.Left.get() : Grenade.Right.get();
  return o ? o->GetComponent<Ostrim::Grenade>() : nullptr;
}

Cover* CharacterMotor::FindClimbCoverInDirection(const eng::Vec3& direction) const {
  return coverSearch_->FindClimbCoverInDirection(direction);
}

void CharacterMotor::ReportSuccessfulHit(const Hit& hit, eng::GameObject& target) {
  (void)target;
  SuccessfullyHit->Invoke(hit);
  Notify<ISuccessfulHitListener>([&](auto& l) { l.OnSuccessfulHit(hit); });
}

// ---------------------------------------------------------------- equipment

void CharacterMotor::SetEquipped(const WeaponDescription& weapon) {
  *equippedWeapon_ = weapon;
  // Goes straight to the final state, without the animator triggers or the weapon change events.
  // If IsEquipped and Weapon ask for something else, a later UpdateWeapons starts to put this
  // weapon away.
  equipState_ = Ostrim::WeaponEquipState::Equipped;
  ShowItems(*equippedWeapon_, true);
  ShowShield(*equippedWeapon_, true);
}

// Brings the hand in line with IsEquipped and Weapon one step at a time. A swap runs Equipped,
// Unequipping, Unequipped, Equipping, Equipped; this method starts the two halves, and
// InputUnequip, InputGrabWeapon and InputFinishEquip move the state on.
void CharacterMotor::UpdateWeapons() {
  WeaponDescription& hand = *equippedWeapon_;
  // Only the two resting states may start a change, so a wish that alters in mid-animation waits
  // until the current half has finished.
  const bool steady = equipState_ == Ostrim::WeaponEquipState::Unequipped ||
                      equipState_ == Ostrim::WeaponEquipState::Equipped;
  const bool canSwitch = steady && isGrounded_ && !isPerformingMelee_ && !isGettingHit_ && !isGrenadeTakenOut_ &&
                         !isThrowingGrenade_ && !IsInGrenadeAnimation() && !isPumping_ && postPumpDelay_ <= 0 &&
                         !isLoadingBullet_ && !isLoadingMagazine_ && !unequippedThisFrame_;
  // The next weapon's equip starts in the frame after the old one was put away.
  unequippedThisFrame_ = false;
  if (canSwitch) {
    static const WeaponDescription kNothing;
    const WeaponDescription& wish = IsEquipped ? Weapon : kNothing;
    // The second half asks for a change whenever something is held and nothing is wanted, whatever
    // IsTheSame answers for an empty description.
    const bool needed = !hand.IsTheSame(wish) || (wish.IsNull() && !hand.IsNull());
    bool proceed = needed;
    if (needed && isUsingWeapon_) {
      // A tool keeps the hand until it has been used once.
      if (!weaponWasUsed_) {
        proceed = false;
      } else {
        // The tool has to be told now, while hand still refers to it; InputUnequip empties the
        // description later.
        if (Tool* t = hand.Tool()) t->OnStopUse();
        isUsingWeapon_ = false;
      }
    }
    if (proceed) {
      bool started = false;
      if (equipState_ == Ostrim::WeaponEquipState::Equipped) {
        isMirrored_ = false;
        equipState_ = Ostrim::WeaponEquipState::Unequipping;
        // A trigger stays set until a transition consumes it, so a melee trigger left pending
        // could start a hit after the weapon has changed.
        ResetTrigger("Hit");
        ResetTrigger("ComboHit");
        SetTrigger("Unequip");
        if (BaseGun* g = hand.Gun()) g->CancelFire();
        started = true;
      } else if (!isGoingToGrab_) {
        // The state stays Unequipped until InputGrabWeapon, so without isGoingToGrab_ each pass in
        // between would set the Equip trigger again.
        isMirrored_ = false;
        isGoingToGrab_ = true;
        // The wish is copied into pendingWeapon_ for the coming grab. If Weapon changes meanwhile,
        // this grab still completes with the old choice, and a later pass swaps it.
        hand = WeaponDescription{};
        *pendingWeapon_ = wish;
        ResetTrigger("Hit");
        ResetTrigger("ComboHit");
        SetTrigger("Equip");
        started = true;
      }
      // Raised for the putting away and again for the taking out, so a full swap reports two
      // starts. WeaponChanged comes once, from InputFinishEquip.
      if (started) {
        Notify<IWeaponListener>([&](auto& l) { l.OnWeaponChangeStart(); });
        WeaponChangeStarted->Invoke();
        // Without animations the change completes at once (the equip of a new weapon still
        // waits for the frame after the old one is put away).
        if (!Anim()) {
          if (equipState_ == Ostrim::WeaponEquipState::Unequipping) {
            InputUnequip();
          } else {
            // The order matters: the grab moves the state from Unequipped to Equipping, and
            // InputFinishEquip ignores the call in any other state.
            InputGrabWeapon();
            InputFinishEquip();
          }
        }
      }
    }
  }

  WeaponDescription& held = *equippedWeapon_;
  // A grenade takes over the hands, so the weapon's items are hidden for its whole sequence.
  // During Equipping and Unequipping their visibility is left to the Input calls.
  if (HasGrenadeInHand() || IsInGrenadeAnimation()) ShowItems(held, false);
  else if (equipState_ == Ostrim::WeaponEquipState::Equipped) ShowItems(held, true);

  if (BaseGun* gun = ActiveWeapon().Gun()) {
    gun->SetCharacter(this);
    float error = 0;
    // The movement error and the bloom add up: a walk error of 1 with a gun error of 2 and a
    // BloomMultiplier of 1.5 passes 4 to the gun.
    switch (lastWalkMode_) {
      case WalkMode::None: break;
      case WalkMode::Walk: error = AimSettings.WalkError; break;
      case WalkMode::Run: error = AimSettings.RunError; break;
      case WalkMode::Sprint: error = AimSettings.SprintError; break;
    }
    if (wantsBloom_) error += gun->Error * BloomMultiplier;
    gun->AddErrorThisFrame(error);
    // wasZooming_ holds the zoom wish of the last UpdateEquipmentAfterMove, so the zoomed
    // multiplier outlasts the release of the zoom by one pass while aiming goes on.
    gun->ErrorMultiplier = wantsToAim_ && (wantsToZoom_ || wasZooming_) ? ZoomErrorMultiplier : 1.0f;
  }
}

void CharacterMotor::InputGrabWeapon() {
  // Accepted only while a grab is pending, so a repeated or late call cannot overwrite the held
  // weapon with the emptied pendingWeapon_.
  if (equipState_ != Ostrim::WeaponEquipState::Unequipped || !isGoingToGrab_) return;
  *equippedWeapon_ = *pendingWeapon_;
  *pendingWeapon_ = WeaponDescription{};
  weaponGrabTimer_ = 0.35f;
  isGoingToGrab_ = false;
  equipState_ = Ostrim::WeaponEquipState::Equipping;
  ShowItems(*equippedWeapon_, true);
  if (BaseGun* g = equippedWeapon_->Gun()) g->CancelFire();
}

void CharacterMotor::InputFinishEquip() {
  if (equipState_ != Ostrim::WeaponEquipState::Equipping) return;
  equipState_ = Ostrim::WeaponEquipState::Equipped;
  // Listeners are told after the state and the shield are set, so a handler that queries the motor
  // sees the finished equip.
  ShowShield(*equippedWeapon_, true);
  Notify<IWeaponListener>([&](auto& l) { l.OnWeaponChange(); });
  WeaponChanged->Invoke();
}

void CharacterMotor::InputUnequip() {
  if (equipState_ != Ostrim::WeaponEquipState::Unequipping) return;
  equipState_ = Ostrim::WeaponEquipState::Unequipped;
  // Makes the next UpdateWeapons pass refuse to switch. That pass clears the flag again, so a
  // following equip can start on the one after it.
  unequippedThisFrame_ = true;
  // Hiding must come before the description is emptied below, since that drops the references to
  // these objects.
  ShowItems(*equippedWeapon_, false);
  ShowShield(*equippedWeapon_, false);
  *equippedWeapon_ = WeaponDescription{};
}

void CharacterMotor::UpdateFire(float) {
  BaseGun* gun = ActiveWeapon().Gun();
  const bool firing = gun && wantsToFire_ && IsWeaponReady();
  if (!firing) {
    if (isFiring_) {
      isFiring_ = false;
      FireStopped->Invoke();
    Notify<ICharacterGunListener>([](auto& l) { l.OnStopGunFire(); });
      Notify<ICharacterGunListener>([](auto& l) { l.OnStopGunFire(); });
    }
    return;
  }
  // isFiring_ turns a held trigger into a single start event: later passes with the trigger still
  // down go directly to TryFire.
  if (!isFiring_) {
    isFiring_ = true;
    FireStarted->Invoke();
    Notify<ICharacterGunListener>([](auto& l) { l.OnStartGunFire(); });
  }
  // With no aim target the shot goes to a point 100 units ahead of the head along the body's
  // facing.
  const eng::Vec3 target = hasAimTarget_ ? aimTarget_ : VirtualHead() + transform().forward() * 100.0f;
  // A pump follows only when TryFire reports a shot, so a held trigger between shots does not
  // pump. A PumpDelay of zero starts it within this call.
  if (gun->TryFire(target, hasFireCondition_, fireConditionSide_) && gun->PumpAfterFire) InputPump(gun->PumpDelay);
}

void CharacterMotor::UpdateEquipmentAfterMove(float dt) {
  isMirrored_ = wantsToMirror_;
  BaseGun* gun = ActiveWeapon().Gun();
  // Both this and UpdateFire can notice the released trigger. Whichever comes first reports the
  // stop and clears isFiring_, which keeps the other silent.
  if (isFiring_ && !wantsToFire_) {
    isFiring_ = false;
    FireStopped->Invoke();
    Notify<ICharacterGunListener>([](auto& l) { l.OnStopGunFire(); });
  }
  if (gun) gun->ManualUpdate(dt);

  // Zoom is a wish until a gun is fully equipped, so starting to put the gun away ends the zoom
  // even with the input held.
  const bool zoomed = wantsToZoom_ && gun && equipState_ == Ostrim::WeaponEquipState::Equipped;
  // Scoped implies zoomed, and zoomed implies a gun, which is why HasScope can be read here
  // without another check.
  const bool scoped = zoomed && wantsToScope_ && gun->HasScope;
  wasZooming_ = wantsToZoom_;
  if (zoomed != isZoomed_) {
    isZoomed_ = zoomed;
    (zoomed ? Zoomed : Unzoomed)->Invoke();
    Notify<IZoomListener>([zoomed](auto& l) { zoomed ? l.OnZoom() : l.OnUnzoom(); });
  }
  if (scoped != isScoped_) {
    isScoped_ = scoped;
    (scoped ? Scoped : Unscoped)->Invoke();
    Notify<IZoomListener>([scoped](auto& l) { scoped ? l.OnScope() : l.OnUnscope(); });
  }
  // The use of a tool has to be renewed by InputUseTool after this point; if it is not, the next
  // UpdateTool ends it.
  keepUsingWeapon_ = false;
}

// ---------------------------------------------------------------- tools

void CharacterMotor::InputUseTool(bool alternate) {
  // While a tool is in use, only the same mode prolongs it. Asking for the other mode is ignored,
  // so the first use runs out before the second can begin.
  if (isUsingWeapon_) {
    if (alternate == isAlternateUse_) keepUsingWeapon_ = true;
    return;
  }
  WeaponDescription& w = ActiveWeapon();
  if (w.IsNull()) return;
  if (w.Gun()) {
    InputFire();
  } else if (equipState_ == Ostrim::WeaponEquipState::Equipping ||
             equipState_ == Ostrim::WeaponEquipState::Equipped) {
    isUsingWeapon_ = true;
    keepUsingWeapon_ = true;
    // Arms exactly one OnUse. It also holds back a weapon change in UpdateWeapons until that use
    // has happened.
    weaponWasUsed_ = false;
    isAlternateUse_ = alternate;
  }
}

// One use spans several passes: the first calls OnUse, later ones return early while the input is
// renewed, and the first pass without renewal calls OnStopUse and frees the hand.
void CharacterMotor::UpdateTool() {
  Tool* tool = ActiveWeapon().Tool();
  if (!keepUsingWeapon_) {
    if (tool) tool->OnStopUse();
    isUsingWeapon_ = false;
    return;
  }
  if (weaponWasUsed_) return;
  weaponWasUsed_ = true;
  if (tool) tool->OnUse(isAlternateUse_);
  (isAlternateUse_ ? UsedToolAlternate : UsedTool)->Invoke();
  Notify<IToolListener>([alt = isAlternateUse_](auto& l) { l.OnToolUsed(alt); });
}

// ---------------------------------------------------------------- reloads and pumps

void CharacterMotor::InputReload() {
  if (isPumping_ || postPumpDelay_ > 0 || isLoadingBullet_ || isLoadingMagazine_) return;
  BaseGun* gun = ActiveWeapon().Gun();
  if (!gun || !gun->CanLoad()) return;
  // A pump is already waiting on its timer, so the reload is only noted here and EndPump starts it
  // afterwards.
  if (willPerformPump_) {
    willReloadAfterPump_ = true;
    return;
  }
  ReloadStarted->Invoke();
  Notify<ICharacterGunListener>([](auto& l) { l.OnReloadStart(); });
  // Pistols take the magazine path even when ReloadWithMagazines is off; every other gun without
  // magazines loads bullet by bullet.
  if (!gun->ReloadWithMagazines && gun->Type != WeaponType::Pistol) {
    StartBulletLoad(*gun);
  } else {
    isLoadingMagazine_ = true;
    SetTrigger("LoadMagazine");
    gun->OnMagazineLoadStart();
    // With an animator the load lasts until InputEndMagazineLoad is called. Until then
    // isLoadingMagazine_ blocks firing, pumping, another reload and weapon changes.
    if (!Anim()) InputEndMagazineLoad();
  }
}

// Without an animator this and InputEndBulletLoad call each other until the gun is full or CanLoad
// fails: a gun three bullets short goes round three times inside one InputReload. The chain ends
// only because each LoadBullet brings one of those limits closer.
void CharacterMotor::StartBulletLoad(BaseGun& gun) {
  isLoadingBullet_ = true;
  SetTrigger("LoadBullet");
  gun.OnBulletLoadStart();
  if (!Anim()) InputEndBulletLoad();
}

void CharacterMotor::InputPump(float wait) {
  if (isPumping_ || postPumpDelay_ > 0 || isLoadingBullet_ || isLoadingMagazine_) return;
  if (!ActiveWeapon().Gun()) return;
  // With a wait of 0.3 only the flag and the timer are set and nothing is pumped in this call.
  // InputReload reads the flag to postpone itself.
  if (wait <= 0) {
    StartPump();
  } else {
    willPerformPump_ = true;
    pumpTimer_ = wait;
  }
}

void CharacterMotor::StartPump() {
  if (!ActiveWeapon().Gun()) return;
  // Has to be set before InputEndPump can run, because that call is ignored without it.
  isPumping_ = true;
  ActiveWeapon().Gun()->OnPumpStart();
  SetTrigger("Pump");
  if (!Anim()) InputEndPump();
}

void CharacterMotor::InputEndPump() {
  if (!isPumping_) return;
  // A pump that follows a shot does not top the gun up: loading after every pumped shot
  // would keep the gun busy and cut its fire rate. Pumps inside a bullet-by-bullet reload
  // (EndPump(true) from the bullet load) go on loading.
  EndPump(false);
}

// The load methods call this directly with no StartPump before it, so isPumping_ may already be
// false and the pump is reported all the same.
void CharacterMotor::EndPump(bool continueLoading) {
  isPumping_ = false;
  // Keeps IsWeaponReady false and refuses reloads, pumps and weapon changes until the delay has
  // run down.
  postPumpDelay_ = 0.2f;
  Pumped->Invoke();
  Notify<ICharacterGunListener>([](auto& l) { l.OnPumped(); });
  BaseGun* gun = ActiveWeapon().Gun();
  if (!gun) return;
  gun->OnPumpEnd();
  // StartBulletLoad does not look at postPumpDelay_, so a bullet-by-bullet reload goes on at once
  // instead of waiting out the delay just set.
  if (continueLoading && !gun->ReloadWithMagazines && gun->Type != WeaponType::Pistol && gun->CanLoad()) {
    StartBulletLoad(*gun);
  } else if (willReloadAfterPump_) {
    // Cleared before the call because InputReload may set it again when another pump is still
    // waiting.
    willReloadAfterPump_ = false;
    // The reload asked for during the pump starts now, the post-pump delay notwithstanding.
    postPumpDelay_ = 0;
    InputReload();
  }
}

void CharacterMotor::InputEndBulletLoad() {
  if (!isLoadingBullet_) return;
  // Cleared before anything else, so that leaving early without a gun or bullets does not keep the
  // motor busy. StartBulletLoad sets it again for the next bullet.
  isLoadingBullet_ = false;
  BaseGun* gun = ActiveWeapon().Gun();
  if (!gun) return;
  if (gun->LoadBullet()) {
    BulletLoaded->Invoke();
    Notify<ICharacterGunListener>([](auto& l) { l.OnBulletLoaded(); });
  }
  if (!gun->IsFullyLoaded()) {
    if (!gun->CanLoad()) return;  // out of bullets
    // Guns that pump between bullets continue through EndPump(true), which starts the next load
    // itself; the others start it directly.
    if (gun->PumpAfterBulletLoad) EndPump(true);
    else StartBulletLoad(*gun);
    return;
  }
  // Reached only with a full gun. A reload that runs out of bullets returns above without this
  // event and without the final pump.
  FullyLoaded->Invoke();
  Notify<ICharacterGunListener>([](auto& l) { l.OnFullyLoaded(); });
  if (gun->PumpAfterFinalLoad) EndPump(false);
}

void CharacterMotor::InputEndMagazineLoad() {
  if (!isLoadingMagazine_) return;
  isLoadingMagazine_ = false;
  BaseGun* gun = ActiveWeapon().Gun();
  // A failed magazine load ends quietly: the busy flag is already off, but neither the event nor
  // the pump follows.
  if (!gun || !gun->LoadMagazine()) return;
  FullyLoaded->Invoke();
  Notify<ICharacterGunListener>([](auto& l) { l.OnFullyLoaded(); });
  if (gun->PumpAfterFinalLoad) EndPump(false);
}

// ---------------------------------------------------------------- grenades

void CharacterMotor::DestroyHandGrenades() {
  for (auto* r : {&leftHandGrenade_.value, &rightHandGrenade_.value}) {
    if (eng::GameObject* o = r->get()) eng::Destroy(*o);
    r->Reset();
  }
}

// Makes a hidden clone for each hand, both from the given object or each from its own template.
// The object passed in must not be one of the current hand grenades, since those are destroyed
// before the copying starts.
void CharacterMotor::RebuildHandGrenades(eng::GameObject* from) {
  DestroyHandGrenades();
  // Both hands are filled so that ShowGrenades can move the grenade across when the throwing side
  // changes, without cloning again.
  for (bool left : {true, false}) {
    eng::GameObject* source = from ? from : (left ? Grenade.Left.get() : Grenade.Right.get());
    if (!source) continue;
    eng::Transform* handBone = nullptr;
    if (eng::Animator* a = Anim())
      handBone = a->GetBoneTransform(left ? eng::HumanBodyBones::LeftHand : eng::HumanBodyBones::RightHand);
    // Without a hand bone the clone hangs on the character itself, and StandingOrigin then
    // supplies the offset the bone would have given.
    eng::Transform& parent = handBone ? *handBone : transform();
    eng::GameObject& clone = eng::Instantiate(*source, &parent, false);
    clone.transform().SetLocalPosition(handBone ? eng::vec3::zero : Grenade.StandingOrigin);
    clone.transform().SetLocalRotation(eng::QuatIdentity());
    // Kinematic while held, so gravity and collisions do not pull it off the hand. InputThrow
    // reverses this.
    if (auto* b = clone.GetComponent<eng::Rigidbody>()) b->SetIsKinematic(true);
    clone.SetActive(false);
    (left ? leftHandGrenade_ : rightHandGrenade_).value = &clone;
  }
}

// The side is worked out again on each call, so a grenade taken out follows a change of mirroring
// or cover side. UpdateGrenade stops calling this during a throw.
void CharacterMotor::ShowGrenades() {
  const bool left = ThrowsLeft();
  SetShown(leftHandGrenade_->get(), isGrenadeTakenOut_ && left);
  SetShown(rightHandGrenade_->get(), isGrenadeTakenOut_ && !left);
}

void CharacterMotor::InputTakeGrenade(eng::GameObject* grenade) {
  if (isThrowingGrenade_ || isGrenadeTakenOut_) return;
  RebuildHandGrenades(grenade);
  isGrenadeTakenOut_ = true;
  SetTrigger("TakeGrenade");
  ShowGrenades();
}

void CharacterMotor::InputThrowGrenade(const eng::Vec3& target, eng::GameObject* grenade) {
  Ostrim::Grenade* g = grenade ? grenade->GetComponent<Ostrim::Grenade>() : PotentialGrenade();
  if (!g) return;
  // A shared buffer that avoids allocating for each throw. The next call overwrites it, which does
  // no harm because the overload below copies what it needs before returning.
  static std::array<eng::Vec3, 256> path;
  const float angle = Util::HorizontalAngle(target - transform().position());
  const eng::Vec3 origin = GrenadePath::Origin(*this, angle, ThrowsLeft());
  GrenadeDescription d;
  d.Gravity = Grenade.Gravity;
  d.Duration = g->Timer;
  d.Bounciness = g->Bounciness;
  // The count travels separately because the span covers the whole buffer, and only the first n
  // points belong to this path.
  const int n = GrenadePath::Calculate(origin, target, Grenade.MaxVelocity, d, path, Grenade.Step);
  InputThrowGrenade(std::span<const eng::Vec3>(path.data(), path.size()), n, Grenade.Step, grenade);
}

void CharacterMotor::InputThrowGrenade(std::span<const eng::Vec3> path, int count, float step,
                                       eng::GameObject* grenade) {
  count = std::min(count, static_cast<int>(path.size()));
  // Two points are needed for a starting velocity, and the step is a divisor below.
  if (count < 2 || step <= 0) return;
  // The first segment gives the launch velocity: points 0.4 apart with a step of 0.05 mean a speed
  // of 8. The last counted point becomes the target.
  InputThrowGrenade(path[0], (path[1] - path[0]) / step, path[static_cast<size_t>(count - 1)], grenade);
}

void CharacterMotor::InputThrowGrenade(const eng::Vec3& origin, const eng::Vec3& velocity, const eng::Vec3& target,
                                       eng::GameObject* grenade) {
  if (isThrowingGrenade_) return;
  const bool left = ThrowsLeft();
  eng::GameObject* source = grenade ? grenade : (left ? Grenade.Left.get() : Grenade.Right.get());
  // A grenade already in the throwing hand serves when no template is set.
  if (!source) source = GrenadeInHand(left);
  // All refusals come before the first field is written, so a rejected throw leaves a grenade that
  // was taken out as it was.
  if (!source || !source->GetComponent<Ostrim::Grenade>()) return;

  // The side is fixed for the whole throw; a later change of mirroring or cover side must not make
  // InputThrow look in the wrong hand.
  isThrowingLeft_ = left;
  throwTarget_ = target;
  throwOrigin_ = origin;
  throwVelocity_ = velocity;
  isGrenadeTakenOut_ = false;
  isThrowingGrenade_ = true;
  hasThrown_ = false;
  throwAnimationBegun_ = false;
  throwAngle_ = Util::HorizontalAngle(velocity);
  // In cover, a throw into the front half keeps the body facing along the cover's angle; otherwise
  // the body turns to the throw. UpdateGrenade waits for this angle, while the flight uses
  // throwVelocity_.
  throwBodyAngle_ = cover_.In() && cover_.Main->IsFrontField(throwAngle_, 180) ? cover_.Main->Angle() : throwAngle_;

  // Going through RebuildHandGrenades here would destroy the very object it is meant to copy.
  if (source == GrenadeInHand(left)) {
    // Keep the one in hand: it is the one to throw.
    eng::GameObject* other = GrenadeInHand(!left);
    if (other) eng::Destroy(*other);
    (left ? rightHandGrenade_ : leftHandGrenade_).value.Reset();
  } else {
    RebuildHandGrenades(source);
  }
  SetShown(GrenadeInHand(!left), false);
  SetShown(GrenadeInHand(left), true);
}

void CharacterMotor::UpdateGrenade() {
  if (isThrowingGrenade_) {
    // The animation waits until the body is within 30 degrees. DeltaAngle handles the wrap: a yaw
    // of 350 against 10 is 20 apart and passes.
    if (!throwAnimationBegun_ && std::fabs(eng::DeltaAngle(Yaw(transform()), throwBodyAngle_)) <= 30) {
      SetTrigger("ThrowGrenade");
      throwAnimationBegun_ = true;
      if (!Anim()) InputThrow();
    }
  } else {
    ShowGrenades();
  }
  // After the release the motor waits for the grenade animation to finish before it picks a cover
  // side again. Without an animator this happens in the same pass.
  if (hasThrown_ && !isThrowingGrenade_) {
    const bool animating = Anim() && IsInGrenadeAnimation();
    if (animating) sawGrenadeAnimation_ = true;
    else {
      hasThrown_ = false;
      sawGrenadeAnimation_ = false;
      if (cover_.In()) FaceCoverSide();
    }
  }
}

void CharacterMotor::InputThrow() {
  // A second call during one throw finds the flag cleared and does nothing, so one throw releases
  // one grenade.
  if (!isThrowingGrenade_) return;
  const bool left = isThrowingLeft_;
  // The hand's reference is emptied at the end of this block; otherwise the next
  // DestroyHandGrenades would remove the grenade in flight.
  if (eng::GameObject* o = GrenadeInHand(left)) {
    // The second argument keeps the world pose, so the grenade does not jump when it leaves the
    // hand.
    o->transform().SetParent(nullptr, true);
    SetShown(o, true);
    if (auto* b = o->GetComponent<eng::Rigidbody>()) {
      // Must come before the velocity is set, because a kinematic body does not move by its
      // velocity.
      b->SetIsKinematic(false);
      // Equal parts forward and up, so 45 degrees: a MaxVelocity of 10 adds about 7.1 in each
      // direction.
      const eng::Vec3 push = eng::Normalized(Util::HorizontalVector(throwBodyAngle_) + eng::vec3::up);
      b->SetVelocity(b->velocity() + push * Grenade.MaxVelocity);
    }
    if (auto* g = o->GetComponent<Ostrim::Grenade>()) {
      g->Activate(actor_->get());
      g->Fly(throwOrigin_, throwVelocity_, Grenade.Gravity);
    }
    (left ? leftHandGrenade_ : rightHandGrenade_).value.Reset();
  }
  hasThrown_ = true;
  isThrowingGrenade_ = false;
}

// ---------------------------------------------------------------- covers

void CharacterMotor::InputLeaveCover() {
  // Without dropping the wish, the next UpdateCover could take the same cover again.
  wantsToTakeCover_ = false;
  if (cover_.In()) {
    cover_.Clear();
    // The crouch belonged to the low cover; left standing, it would hold until the next search.
    hasCrouchCover_ = false;
  }
}

void CharacterMotor::InputStandLeft() {
  // Marks the side as an explicit choice, which stops UpdateCover from replacing it through
  // FaceCoverSide when a cover is entered.
  wantsToFaceDirection_ = true;
  cover_.StandLeft();
}

void CharacterMotor::InputStandRight() {
  wantsToFaceDirection_ = true;
  cover_.StandRight();
}

void CharacterMotor::FaceCoverSide() {
  if (!cover_.In()) return;
  if (cover_.Main->IsLeft(Yaw(transform()))) cover_.StandRight();
  else cover_.StandLeft();
}

void CharacterMotor::UpdateCover(float dt) {
  (void)dt;
  const CoverUpdateSettings& cadence = CoverSettings.Update;
  // Chosen before this pass changes anything, so entering or leaving a cover affects the interval
  // only from the next search on.
  coverSearchTimer_ = cover_.In() ? (isMoving_ ? cadence.MovingCover : cadence.IdleCover)
                                  : (isMoving_ ? cadence.MovingNonCover : cadence.IdleNonCover);
  const float r = CapsuleRadius();
  const eng::Vec3 position = transform().position();
  if (!cover_.In()) coverOffset_ = eng::vec3::zero;

  CoverSearch& search = *coverSearch_;
  if (isGrounded_) {
    eng::Vec3 head = VirtualHead();
    if (eng::Animator* a = Anim())
      if (eng::Transform* h = a->GetBoneTransform(eng::HumanBodyBones::Head)) head = h->position();
    // Inside a cover the search runs from where the character would stand without the offset left
    // by StickToCover, so lagging behind the ideal spot does not alter what is found.
    search.Update(cover_.In() ? position - coverOffset_ : position, head, cover_, r, CoverSettings.EnterDistance + r,
                  CoverSettings.MaxCrouchDistance + r, CoverSettings.ClimbDistance + r, CoverSettings);
  } else {
    // In the air old results are dropped, so nothing found from the ground can be taken after the
    // jump.
    search.Clear();
  }

  const bool wasIn = cover_.In();
  // Standing still while aiming skips this, so the current cover is kept as it is for as long as
  // the aim is held there.
  if (cover_.In() && isGrounded_ && (isMoving_ || !wantsToAim_)) cover_.Maintain(search, position);

  bool entered = false;
  if (!needToEnterCoverByWalking_) {
    if (!cover_.In() && !isClimbing_ && isGrounded_ && wantsToTakeCover_) {
      entered = cover_.Take(search, position);
      // A climb already asked for wins over entering: the cover just taken is given up again
      // within the same pass.
      if (entered && climbCover_->get()) {
        cover_.Clear();
        entered = false;
      }
    }
    if (entered) {
      if (!wantsToFaceDirection_) FaceCoverSide();
      directionChangeDelay_ = CoverSettings.DirectionChangeDelay;
      coverOffset_ = eng::vec3::zero;
    } else if (!cover_.In()) {
      *potentialCover_ = isGrounded_ ? search.FindClosest() : nullptr;
    }
  } else {
    entered = cover_.Take(search, position);
    if (entered) needToEnterCoverByWalking_ = false;
    const float angle = Util::HorizontalAngle(currentMovement_.Direction);
    if (cover_.In() && currentMovement_.Magnitude >= 0.5f && eng::Magnitude(currentMovement_.Direction) >= 0.01f &&
        cover_.Main->IsFrontField(angle, 160)) {
      Cover& c = *cover_.Main;
      // Measures how far the character is past the corner along the cover: 0.05 short of it gives
      // -0.05 and counts as being there, 0.2 short does not.
      const bool byLeft = glm::dot(position - c.LeftCorner(position.y), c.Left()) > -0.1f;
      const bool byRight = glm::dot(position - c.RightCorner(position.y), c.Right()) > -0.1f;
      if (c.IsLeft(angle) && cover_.HasLeftCorner() && byLeft) cover_.Clear();
      else if (c.IsRight(angle) && cover_.HasRightCorner() && byRight) cover_.Clear();
      else {
        needToEnterCoverByWalking_ = false;
        coverOffset_ = eng::vec3::zero;
      }
    }
  }
  // A potential cover is only an offer to someone outside, so it is withdrawn once a cover is
  // held.
  if (cover_.In()) potentialCover_->Reset();

  // Outside, crouching near a cover needs the wish and an empty active weapon;
  // crouchCoverPosition_ is passed to the search only if both hold. Inside, the height of the
  // cover alone decides.
  if (!cover_.In()) {
    hasCrouchCover_ = wantsToCrouchNearCovers_ && ActiveWeapon().IsNull() &&
                      search.FindClosestCrouchPosition(crouchCoverPosition_);
  } else {
    hasCrouchCover_ = !cover_.IsTall();
    crouchCoverPosition_ = position;
    // Drops a jump asked for just before entry, and only on the pass that enters, so later jumps
    // from the cover still count.
    if (!wasIn) wantsToJump_ = false;
  }
}

void CharacterMotor::StickToCover(float dt) {
  (void)dt;
  Cover& c = *cover_.Main;
  const float angle = Util::HorizontalAngle(currentMovement_.Direction);
  // Rolling, or walking away within 5 degrees of straight back, releases the pull. The offset is
  // zeroed so the next search starts from the real position.
  if (isRolling_ || isIntendingToRoll_ || (isMoving_ && !wantsToAim_ && c.IsBack(angle, 5))) {
    coverOffset_ = eng::vec3::zero;
    return;
  }
  const float r = CapsuleRadius();
  // Tall and low covers have separate switches. A side without a usable corner passes -1000 in
  // place of the capsule radius.
  const bool corners = cover_.IsTall() ? CoverSettings.CanUseTallCorners : CoverSettings.CanUseLowCorners;
  const float left = corners && cover_.HasLeftCorner() ? r : -1000.0f;
  const float right = corners && cover_.HasRightCorner() ? r : -1000.0f;
  // Held with the capsule touching the cover's face.
  const eng::Vec3 p = transform().position();
  const eng::Vec3 coverPosition = c.ClosestPointTo(p, left, right, r);
  // Deviations up to 0.02 are left alone to avoid constant tiny corrections. Beyond that a
  // fraction is closed on each pass: 0.10 off with a fraction of 0.2 moves 0.02.
  if (eng::Distance(p, coverPosition) > 0.02f)
    transform().SetPosition(p + (coverPosition - p) * Util::LerpFraction(10));
  // What remains after the move is kept for UpdateCover, which subtracts it before searching.
  coverOffset_ = transform().position() - coverPosition;
}

// ---------------------------------------------------------------- climbing

void CharacterMotor::InputClimbOrVault(Cover* cover) {
  // Only an Unequipped state lifts the weapon's ban, so a weapon still being put away prevents
  // climbing. The call merely records the request, and a null cover withdraws it.
  if (equipState_ != Ostrim::WeaponEquipState::Unequipped && equippedWeapon_->PreventClimbing) return;
  *climbCover_ = cover;
}

bool CharacterMotor::StartClimb(Cover* cover, bool isVault) {
  // Every refusal comes before the first field is written, so false means the motor's state is
  // unchanged.
  if (isClimbing_ || !cover) return false;
  const eng::Vec3 p = transform().position();
  if (cover->Top() - p.y <= kMinClimbHeight) return false;
  const float r = CapsuleRadius();
  climbAngle_ = cover->Angle();
  climbDirection_ = cover->Forward();
  climbTime_ = 0;
  normalizedClimbTime_ = 0;

  // The contact point: where the capsule touches the obstacle's face, found by a short ray
  // toward the face (the cover box itself may sit a little off the solid geometry).
  const eng::Vec3 edge = cover->ClosestPointTo(p, -r, -cover->Depth() / 2 + 0.8f * r) + eng::vec3::up * 0.2f;
  // Used when the ray finds nothing: the contact is taken from the cover box alone.
  eng::Vec3 contact = edge - climbDirection_ * (0.8f * r);
  auto hits = Util::Hits();
  // Starts one radius before the edge and runs two, so with a radius of 0.3 it finds a face up to
  // 0.3 on either side of the box's estimate.
  const int n = eng::Physics::RaycastNonAlloc(edge - climbDirection_ * r, climbDirection_, hits, 2 * r,
                                              Layers::Mask(Layers::Geometry), eng::QueryTriggerInteraction::Ignore);
  for (int i = 0; i < n; ++i) {
    const auto& h = hits[static_cast<size_t>(i)];
    // The character's own colliders can lie on the ray and must not be mistaken for the obstacle.
    if (!h.collider || h.collider->transform().IsChildOf(transform())) continue;
    contact = h.point - climbDirection_ * (0.8f * r);
    break;
  }
  climbOffset_ = contact - p;
  // Only the horizontal part is closed by the offset; UpdateClimb drives the height from
  // vaultPosition_, which holds the starting height for climbs as well as vaults.
  climbOffset_.y = 0;
  vaultPosition_ = p.y;
  climbHeight_ = cover->Top() - p.y;
  climbDepth_ = cover->Depth();
  // A climb leaves the cover, and the wish goes too, so that UpdateCover does not take it again at
  // the end.
  cover_.Clear();
  wantsToTakeCover_ = false;
  SetTrigger("Climb");
  isJumping_ = false;
  isIntendingToJump_ = false;
  ignoreJumpTimer_ = 0.2f;
  isClimbing_ = true;
  isClimbingAVault_ = isVault;
  // The motion is timed to the animation. The floor of 0.05 keeps the divisions by climbDuration_
  // in UpdateClimb in range for a very short state.
  climbDuration_ = std::max(TaggedStateLength(Anim(), isVault ? "Vault" : "Climb", 1.0f), 0.05f);
  if (eng::Rigidbody* b = Body(); b && !b->isKinematic()) b->SetVelocity(eng::vec3::zero);
  return true;
}

void CharacterMotor::UpdateClimb(float dt) {
  UpdateWalk(dt);
  climbTime_ += dt;
  // Splits the climb in halves: with a duration of 1.2 the rise ends and the forward motion begins
  // at 0.6 seconds.
  normalizedClimbTime_ = std::min(1.0f, climbTime_ / climbDuration_);
  const float n = normalizedClimbTime_;
  const Ostrim::ClimbSettings& s = isClimbingAVault_ ? VaultSettings : ClimbSettings;

  // Reach the contact point within a few frames.
  const eng::Vec3 before = climbOffset_;
  // The body moves by just what the offset loses: shrinking from 0.30 to 0.10 moves it 0.20, so
  // the steps add up to the original offset and do not overshoot.
  Util::Lerp(climbOffset_, eng::vec3::zero, 100);
  eng::Vec3 p = transform().position() + (before - climbOffset_);
  isJumping_ = false;
  isIntendingToJump_ = false;

  eng::Rigidbody* b = Body();
  const bool dynamic = b && !b->isKinematic();
  const float r = CapsuleRadius();
  if (n < 0.5f) {
    // Up to the top (a vault rises above it to clear the obstacle).
    const float rise = climbHeight_ * s.VerticalScale + 0.05f;
    // With a height of 1.2 and a VerticalScale of 1 the rise is 1.25; at n = 0.25 the smooth step
    // gives 0.5, so the body is 0.625 above its start.
    p.y = vaultPosition_ + rise * eng::SmoothStep(0, 1, n / 0.5f);
    transform().SetPosition(p);
    // The height is set directly here, so velocity built up by gravity would fight it and carry
    // into the second half.
    if (dynamic) b->SetVelocity(eng::vec3::zero);
  } else {
    transform().SetPosition(p);
    // Then forward: onto the top, or over and past the obstacle.
    const float distance = s.HorizontalScale * (isClimbingAVault_ ? climbDepth_ + 2 * r : 2 * r + 0.2f);
    // The distance must fit into the remaining half: a vault of depth 0.4 with radius 0.3 and
    // scale 1 covers 1.0, so a duration of 1 needs speed 2.
    float speed = distance / (0.5f * climbDuration_);
    if (n >= s.PushOn && n <= s.PushOff) speed += s.Push;
    if (dynamic) {
      float vy = b->velocity().y;
      // A vault may end over lower ground, so it gathers downward speed while airborne. A climb
      // ends on top and only has upward speed removed.
      if (isClimbingAVault_ && !isGrounded_) vy -= Gravity * dt;
      else if (!isClimbingAVault_) vy = std::min(vy, 0.0f);
      // A vault over a drop turns into a fall only when no ground lies within FallThreshold, so
      // landing just below the obstacle does not play the fall.
      if (isClimbingAVault_ && !isFalling_ && vy < 0 && !isGrounded_ && !GroundWithin(FallThreshold)) {
        SetTrigger("Fall");
        isGrounded_ = false;
        isFalling_ = true;
      }
      const eng::Vec3 forward = transform().forward();
      // In a fall only the part of the speed along the body's facing is kept, so turning away from
      // the climb direction reduces it.
      b->SetVelocity(isFalling_ ? forward * glm::dot(climbDirection_ * speed, forward) + eng::vec3::up * vy
                                : climbDirection_ * speed + eng::vec3::up * vy);
    }
    if (!isFalling_) UpdateGround(dt);
  }
  if (n >= 1) EndClimb();
}

void CharacterMotor::EndClimb() {
  isClimbing_ = false;
  // Enabled only if it was off, so ending a climb that left the capsule on changes nothing.
  if (eng::CapsuleCollider* c = capsule_->get(); c && !c->enabled()) c->SetEnabled(true);
}

// While falling on the rim of a ledge, slide off toward its edge rather than hang on it.
void CharacterMotor::UpdateVerticalSlide(float dt) {
  const eng::Vec3 p = transform().position();
  // The ray runs from 0.2 above the point to 0.1 below it, so ground slightly higher or lower
  // still counts. Triggers and the character's own colliders do not.
  auto supported = [&](const eng::Vec3& at) {
    auto hits = Util::Hits();
    const int n = eng::Physics::RaycastNonAlloc(at + eng::vec3::up * 0.2f, eng::vec3::down, hits, 0.3f,
                                                Layers::Mask(Layers::Geometry), eng::QueryTriggerInteraction::Ignore);
    for (int i = 0; i < n; ++i) {
      const auto& h = hits[static_cast<size_t>(i)];
      if (h.collider && !h.collider->isTrigger && !h.collider->transform().IsChildOf(transform())) return true;
    }
    return false;
  };
  // Ground under the centre means a proper stand, not a rim, so there is no slide.
  if (supported(p)) return;
  const float r = CapsuleRadius();
  eng::Vec3 support{0};
  // Eight probes around the capsule add up to the direction of the ground: support at 0, 45 and
  // 315 degrees sums toward 0, so the slide goes toward 180.
  for (int i = 0; i < 8; ++i) {
    const eng::Vec3 d = Util::HorizontalVector(45.0f * static_cast<float>(i));
    if (supported(p + d * r)) support += d;
  }
  // No support at all, or support on opposite sides that cancels out, gives no direction to slide
  // in, and normalizing it would be meaningless.
  if (eng::SqrMagnitude(support) < 1e-6f) return;
  const eng::Vec3 move = -eng::Normalized(support) * (3 * dt);
  // At 3 units per second a step of 1/60 moves 0.05 and passes; a step of 0.003 would move 0.009
  // and is skipped.
  if (eng::Magnitude(move) <= 0.01f) return;
  transform().SetPosition(p + move);
}

}  // namespace Ostrim
