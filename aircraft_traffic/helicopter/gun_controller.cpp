/*
 * Fires the two weapons and manages their ammunition. Mouse input arrives in Update and held HUD
 * buttons in FixedUpdate; both end in the same Fire methods, whose timers and reload flags
 * therefore limit the two sources together. An empty weapon requests an ad, blocks itself and
 * schedules its reset, which restores the count recorded in Start and unblocks it. Counter texts
 * are looked up through GameCanvas at each use, so the weapons also work without a HUD.
 */
#include "aircraft_traffic/helicopter/gun_controller.h"

#include <string>

#include "aircraft_traffic/helicopter/game_canvas.h"
#include "aircraft_traffic/helicopter/helicopter_system_manager.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"
#include "engine/input/legacy.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/controller/game_manager.h"

namespace Rotavel {

ENG_OP(GunController, Fire_MachineGun);
ENG_OP(GunController, Fire_Missile);
// Invoke below passes the reset methods' names as strings, so a rename must change those strings
// too, spelling included.
ENG_OP(GunController, ResetGunAmmo);
ENG_OP(GunController, ResetMissleAmmo);

namespace {
constexpr float kBulletImpulse = 100;
constexpr float kMissileImpulse = 90;
constexpr float kRefillDelay = 1;

eng::ui::Text* MachinegunText() {
  GameCanvas* c = GameCanvas::Instance();
  return c ? c->Text_Ammo_Machinegun.get() : nullptr;
}
eng::ui::Text* MissileText() {
  GameCanvas* c = GameCanvas::Instance();
  return c ? c->Text_Ammo_Missile.get() : nullptr;
}
void Show(eng::ui::Text* text, int count) {
  if (text) text->SetText(std::to_string(count));
}
// After a shot: the count, or "AD" once empty (the next pull plays an ad).
void ShowAfterShot(eng::ui::Text* text, int count) {
  if (text) text->SetText(count <= 0 ? "AD" : std::to_string(count));
}

// Creates a projectile at a launch point, oriented as the point, and pushes it along it.
void Launch(const eng::GameObject& projectile, const eng::Transform& point, float impulse) {
  // The push is an impulse, so the speed gained depends on the projectile's mass: 100 on a mass of
  // 2 adds 50 units per second. A projectile without a rigid body is created but not pushed.
  eng::GameObject& shot = eng::Instantiate(projectile, point.position(), point.rotation());
  if (auto* body = shot.GetComponentInChildren<eng::Rigidbody>(true))
    body->AddForce(point.forward() * impulse, eng::ForceMode::Impulse);
}

void AskForInterstitial() {
  if (GameManager* gm = GameManager::instance()) gm->ShowInt();
}
}  // namespace

void GunController::Awake() { *instance_ = this; }

void GunController::Start() {
  Show(MachinegunText(), Ammo_Machinegun);
  Show(MissileText(), Ammo_Missile);
  // Recorded before pickups can matter to it: later additions change the current count, not the
  // refill amount.
  default_Ammo_Machinegun = Ammo_Machinegun;
  default_Ammo_Missile = Ammo_Missile;
}

void GunController::Update() {
  HelicopterSystemManager* m = HelicopterSystemManager::Instance();
  if (!m || m->controllerType != ControllerType::KeyboardMouse) return;
  // The machine gun has priority: a right-button release in a frame where the left button is held
  // fires no missile.
  if (eng::input::Input::GetMouseButton(0))
    Fire_MachineGun();
  else if (eng::input::Input::GetMouseButtonUp(1))
    Fire_Missile();
}

void GunController::FixedUpdate() {
  GameCanvas* c = GameCanvas::Instance();
  if (!c) return;
  // The state persists while a button is held, so this calls the weapon at every physics step and
  // leaves the pacing to its firing interval.
  if (c->isFiringUpdate == 1)
    Fire_MachineGun();
  else if (c->isFiringUpdate == -1)
    Fire_Missile();
}

void GunController::Fire_MachineGun() {
  if (ReloadingGunAmmo) return;
  if (Ammo_Machinegun <= 0) {
    AskForInterstitial();
    // Set before the delayed call so that further pulls return at the top; otherwise a held
    // trigger would request an ad and queue a refill on every call.
    ReloadingGunAmmo = true;
    Invoke("ResetGunAmmo", kRefillDelay);
    return;
  }
  const float now = static_cast<float>(eng::Time::time());
  // With an interval of 0.1 and the last shot at 2.0, a pull at 2.05 is dropped and one at 2.15
  // fires. A dropped pull leaves the time and the ammunition untouched.
  if (!(now > LastTime_Machinegun_Fire + Machinegun_Firing_Interval)) return;
  LastTime_Machinegun_Fire = now;
  --Ammo_Machinegun;
  ShowAfterShot(MachinegunText(), Ammo_Machinegun);
  if (AudioSource_Gun && AudioClip_Machinegun_Fire) AudioSource_Gun->PlayOneShot(AudioClip_Machinegun_Fire);
  // The round is already spent and the sound played by now; a missing template or launch point
  // only leaves out the projectile.
  if (Bullet_Machinegun && FiringPoint_Machinegun) Launch(*Bullet_Machinegun, *FiringPoint_Machinegun, kBulletImpulse);
}

void GunController::Fire_Missile() {
  if (ReloadingMissileAmmo) return;
  if (Ammo_Missile <= 0) {
    AskForInterstitial();
    ReloadingMissileAmmo = true;
    Invoke("ResetMissleAmmo", kRefillDelay);
    return;
  }
  const float now = static_cast<float>(eng::Time::time());
  if (!(now > LastTime_Missile_Fire + Missile_Firing_Interval)) return;
  LastTime_Missile_Fire = now;
  // Advanced before use: from 0 it becomes 1 and picks element 1, then 2 picks element 0. The same
  // element number selects the launch point and its particle effect, so the two arrays must be in
  // matching order.
  ++Missile_Firing_Point_Index;
  --Ammo_Missile;
  ShowAfterShot(MissileText(), Ammo_Missile);
  if (AudioSource_Gun && AudioClip_Missile_Fire) AudioSource_Gun->PlayOneShot(AudioClip_Missile_Fire);
  // The launch points alternate; the first shot takes the second one.
  const size_t i = static_cast<size_t>(Missile_Firing_Point_Index) % FiringPoints_Missiles.size();
  if (Bullet_Missile && FiringPoints_Missiles[i]) Launch(*Bullet_Missile, *FiringPoints_Missiles[i], kMissileImpulse);
  if (Particle_Missile_Firing_Explosion[i]) Particle_Missile_Firing_Explosion[i]->Play();
}

void GunController::ResetGunAmmo() {
  Ammo_Machinegun = default_Ammo_Machinegun;
  Show(MachinegunText(), Ammo_Machinegun);
  // Reopens the weapon only once the count is back and the number has replaced the "AD" text.
  ReloadingGunAmmo = false;
}

void GunController::ResetMissleAmmo() {
  Ammo_Missile = default_Ammo_Missile;
  Show(MissileText(), Ammo_Missile);
  ReloadingMissileAmmo = false;
}

void GunController::Add_Ammo_MachineGun(int amount, eng::AudioClip* clip) {
  // No cap applies: 230 rounds plus 50 gives 280, even with a starting count of 240.
  Ammo_Machinegun += amount;
  eng::ui::Text* text = MachinegunText();
  Show(text, Ammo_Machinegun);
  if (AudioSource_Gun && clip) AudioSource_Gun->PlayOneShot(clip);
  if (text) text->color = eng::Color(0, 1, 0, 1);
}

void GunController::Add_Ammo_Missile(int amount, eng::AudioClip* clip) {
  Ammo_Missile += amount;
  eng::ui::Text* text = MissileText();
  Show(text, Ammo_Missile);
  if (AudioSource_Gun && clip) AudioSource_Gun->PlayOneShot(clip);
  if (text) text->color = eng::Color(0, 1, 0, 1);
}

}  // namespace Rotavel
