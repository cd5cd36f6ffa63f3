#pragma once
// Noises characters can hear: steps, landings, jumps, hits, deaths, revivals, gunfire and
// strikes. A broadcast reaches every enabled alert listener (the behaviour-graph driver) on a
// character collider within the alert's range.
#include <cstdint>

#include "characters/actors/base_actor.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Ostrim {

enum class AlertType : int32_t {
  Any = 0,
  Locomotion = 1,
  Hit = 2,
  Death = 3,
  GunFire = 4,
  GunHandling = 5,
  Melee = 6,
  Explosion = 7,
  Chat = 8,
};

struct GeneratedAlert {
  eng::Vec3 Position{0};
  float Range = 0;
  AlertType Type = AlertType::Any;
  bool IsHostile = false;
  eng::Ref<eng::GameObject> Object;  // what made the noise
  eng::Ref<BaseActor> Actor;         // who caused it
  bool IsDirect = false;
};

// Implemented by the component that drives a character's AI; told of each alert in range
// while it is enabled.
class IAlertListener {
 public:
  virtual ~IAlertListener() = default;
  virtual void Hear(const GeneratedAlert& alert) = 0;
};

struct Alerts {
  // Nothing happens for a range of 0 or less. Each listener hears a broadcast once, however
  // many of its character's colliders are in range.
  static void Broadcast(const eng::Vec3& position, float range, AlertType type, bool isHostile,
                        eng::GameObject* object, BaseActor* actor, bool isDirect);
  // The noise comes from the actor's object (none without an actor).
  static void Broadcast(const eng::Vec3& position, float range, AlertType type, bool isHostile, BaseActor* actor,
                        bool isDirect);
  static void Broadcast(const GeneratedAlert& alert);
};

// How far the noises a character makes carry (0 keeps one silent).
struct CharacterAlertRanges {
  float Step = 4;
  float Jump = 6;
  float Land = 8;
  float Hit = 12;
  float Death = 12;
  float Resurrect = 8;
};

}  // namespace Ostrim
