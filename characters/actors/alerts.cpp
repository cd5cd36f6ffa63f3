/*
 * Delivers a noise to the listeners around it in two passes. The overloads with separate arguments
 * fill a GeneratedAlert and hand it on to the last one, which gathers listeners from the character
 * colliders in range and then calls Hear on them. Delivery is immediate, before Broadcast returns,
 * and the gathered list is local, so a listener may broadcast in turn.
 */
#include "characters/actors/alerts.h"

#include <algorithm>
#include <array>

#include "characters/actors/layers.h"
#include "characters/actors/util.h"
#include "engine/physics/physics.h"

namespace Ostrim {

void Alerts::Broadcast(const eng::Vec3& position, float range, AlertType type, bool isHostile,
                       eng::GameObject* object, BaseActor* actor, bool isDirect) {
  GeneratedAlert alert;
  alert.Position = position;
  alert.Range = range;
  alert.Type = type;
  alert.IsHostile = isHostile;
  alert.Object = object;
  alert.Actor = actor;
  alert.IsDirect = isDirect;
  Broadcast(alert);
}

void Alerts::Broadcast(const eng::Vec3& position, float range, AlertType type, bool isHostile, BaseActor* actor,
                       bool isDirect) {
  Broadcast(position, range, type, isHostile, actor ? &actor->gameObject() : nullptr, actor, isDirect);
}

void Alerts::Broadcast(const GeneratedAlert& alert) {
  if (alert.Range <= 0) return;
  auto colliders = Util::Colliders();
  const int n = eng::Physics::OverlapSphereNonAlloc(alert.Position, alert.Range, colliders,
                                                    Layers::Mask(Layers::Character),
                                                    eng::QueryTriggerInteraction::Ignore);
  // Listeners are collected first: hearing may start queries that reuse the collider buffer.
  std::array<eng::Ref<eng::Component>, Util::kMaxColliders> heard;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    eng::Collider* c = colliders[static_cast<size_t>(i)];
    if (!c) continue;
    for (auto& comp : c->gameObject().components()) {
      if (!dynamic_cast<IAlertListener*>(comp.get()) || !comp->isActiveAndEnabled()) continue;
      eng::Component* raw = comp.get();
      // Several colliders on one object lead to the same components, so the part of the list
      // filled so far is searched before adding.
      if (std::any_of(heard.begin(), heard.begin() + count, [raw](const auto& r) { return r.get() == raw; }))
        continue;
      if (count < static_cast<int>(heard.size())) heard[static_cast<size_t>(count++)] = raw;
    }
  }
  // An earlier Hear may disable or destroy a listener that is still waiting, so each reference is
  // resolved and its enabled state tested again just before its turn.
  for (int i = 0; i < count; ++i)
    if (eng::Component* c = heard[static_cast<size_t>(i)].get())
      if (c->isActiveAndEnabled()) dynamic_cast<IAlertListener*>(c)->Hear(alert);
}

}  // namespace Ostrim
