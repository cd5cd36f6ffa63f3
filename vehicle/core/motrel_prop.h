#pragma once
// A loose scene prop (cone, barrier, bin). Physics wheels do not ride on it: every collider of
// the prop excludes the wheel layer. It rests asleep until hit, and a hard hit (impulse 100 or
// more) removes it destroyAfterCollision seconds later.
#include "engine/physics/collision.h"
#include "vehicle/core/motrel_component.h"

class Motrel_Prop : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_Prop)
 public:
  Motrel_Prop() = default;
  Motrel_Prop(const Motrel_Prop&) = default;

  float destroyAfterCollision = 3;  // s; 0 or less = never

  void Awake() override;
  void OnEnable() override;
  void OnCollisionEnter(const eng::Collision& collision) override;
};
