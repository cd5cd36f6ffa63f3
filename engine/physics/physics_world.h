#pragma once
// The physics world: the engine system that owns the Bullet world and runs the simulation step.
//
// It is made on first use (Engine::Get().GetSystem<PhysicsWorld>()), by the first collider,
// body, joint or query, and goes away with Engine::Reset(). Each physics step it:
//  1. brings Bullet up to date with the scene (new, removed and edited colliders and bodies,
//     moved static colliders, kinematic bodies and teleported dynamic ones);
//  2. applies the forces gathered since the last step, drag and freezes;
//  3. runs the wheels of every body (WheelCollider);
//  4. steps Bullet once by dt, writes the dynamic bodies' poses to their transforms;
//  5. breaks overstressed joints;
//  6. delivers contact and trigger callbacks: OnCollisionEnter/Stay/Exit and
//     OnTriggerEnter/Stay/Exit go to the enabled components (active and enabled; a component
//     switched off or destroyed meanwhile gets nothing) of both colliders' objects, and of the
//     attached bodies' objects when a collider sits on a child. Collision callbacks need a
//     dynamic body on one side; trigger callbacks need any body (kinematic too) on one side.
//     A collider switched off, deactivated or destroyed while touching delivers the matching
//     Exit to the other side at the next step (a destroyed one at once, before it goes away).
// After the frame's LateUpdate it applies parent constraints.
#include <memory>

#include "engine/core/engine.h"

namespace eng {

namespace physics_detail {
struct World;
}

class PhysicsWorld final : public EngineSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;

  void PhysicsStep(float dt) override;
  void LateFrame(float dt) override;
  void ComponentDestroyed(Component& c) override;

  physics_detail::World& world() { return *w_; }
  // The world if one exists (no creation).
  static PhysicsWorld* Existing();
  static PhysicsWorld& Get();

 private:
  std::unique_ptr<physics_detail::World> w_;
};

}  // namespace eng
