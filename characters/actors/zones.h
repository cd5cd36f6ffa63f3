#pragma once
// Sight zones: trigger volumes (on the Zones layer) that change how far actors standing in
// them can see. A zone tells every actor that enters or leaves it.
#include "engine/core/component.h"

namespace Ostrim {

enum class ZoneType { Constant = 0, Multiplier = 1 };

class BaseActor;

class SightZone : public eng::Component {
 public:
  ZoneType Type = ZoneType::Multiplier;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;

 protected:
  virtual void Enter(class Actor& actor) = 0;
  virtual void Leave(class Actor& actor) = 0;
};

// Lowers the view distance of actors inside it.
class DarkZone final : public SightZone {
  ENG_COMPONENT(DarkZone)
  float DefaultValue = 0.5f;
  float AlertValue = 0.75f;
 protected:
  void Enter(Actor& actor) override;
  void Leave(Actor& actor) override;
};

// Raises the view distance of actors inside it.
class LightZone final : public SightZone {
  ENG_COMPONENT(LightZone)
  float Value = 1.5f;
 protected:
  void Enter(Actor& actor) override;
  void Leave(Actor& actor) override;
};

// Lowers the view distance of actors crouching inside it.
class GrassZone final : public SightZone {
  ENG_COMPONENT(GrassZone)
  float DefaultValue = 0.5f;
  float AlertValue = 0.75f;
 protected:
  void Enter(Actor& actor) override;
  void Leave(Actor& actor) override;
};

}  // namespace Ostrim
