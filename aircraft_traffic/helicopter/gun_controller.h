#pragma once
// The helicopter's weapons: a machine gun and two alternating missile launchers.
//
// Triggers: the mouse in the keyboard scheme (left held: machine gun; right released:
// missile), the HUD's fire buttons in any scheme (held, they fire at the weapon's interval).
// A weapon fires when its interval has passed since its last shot. A weapon that ran dry
// turns the next pull into an interstitial request and refills to its starting count one
// second later; pulls in between do nothing.
#include <array>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/render/particles.h"

namespace Rotavel {

class GunController : public eng::Component {
  ENG_COMPONENT(GunController)
 public:
  GunController() = default;
  GunController(const GunController&) = default;

  static GunController* Instance() { return instance_->get(); }

  // Machine gun.
  eng::Ref<eng::GameObject> Bullet_Machinegun;  // template
  eng::Ref<eng::Transform> FiringPoint_Machinegun;
  float Machinegun_Firing_Interval = 0.1f;
  float LastTime_Machinegun_Fire = 0;
  eng::Ref<eng::AudioClip> AudioClip_Machinegun_Fire;

  // Missiles.
  eng::Ref<eng::GameObject> Bullet_Missile;  // template
  std::array<eng::Ref<eng::Transform>, 2> FiringPoints_Missiles;
  float Missile_Firing_Interval = 0.5f;
  float LastTime_Missile_Fire = 0;
  int Missile_Firing_Point_Index = 0;
  eng::Ref<eng::AudioClip> AudioClip_Missile_Fire;
  std::array<eng::Ref<eng::ParticleSystem>, 2> Particle_Missile_Firing_Explosion;

  int Ammo_Machinegun = 240;
  int Ammo_Missile = 20;
  int default_Ammo_Machinegun = 240;  // the counts at the first frame: the refill amounts
  int default_Ammo_Missile = 20;
  bool ReloadingGunAmmo = false;
  bool ReloadingMissileAmmo = false;
  eng::Ref<eng::AudioSource> AudioSource_Gun;

  // One trigger pull each.
  void Fire_MachineGun();
  void Fire_Missile();
  // Refills, reached by delayed calls by these names.
  void ResetGunAmmo();
  void ResetMissleAmmo();
  // Pickups: add without bound, play the clip, turn the counter green.
  void Add_Ammo_MachineGun(int amount, eng::AudioClip* clip);
  void Add_Ammo_Missile(int amount, eng::AudioClip* clip);

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  static eng::Static<eng::Ref<GunController>> instance_;  // resets with the engine
};

inline eng::Static<eng::Ref<GunController>> GunController::instance_;

}  // namespace Rotavel
