/*
 * Sets up character tests: a floor whose top lies at y = 0, humanoids spawned on it and input fed
 * frame by frame. A derived fixture's SetUp must run this one first, since it defines the actor
 * layers after the engine's own setup.
 */
#pragma once
// A flat static ground with humanoids from the content template.
#include <cmath>

#include "characters/actors/actor.h"
#include "characters/health/character_health.h"
#include "characters/motor/character_motor.h"
#include "content/characters/humanoid_content.h"
#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "tests/support/engine_test.h"

namespace patrol::test {

class CharacterTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::DefineActorLayers();
  }
  eng::GameObject& Ground(float half = 20) {
    return content::BuildStaticBox("Ground", {0, -0.5f, 0}, {half * 2, 1, half * 2});
  }
  Ostrim::CharacterMotor& Spawn(const eng::Vec3& p, int side = 0, float yaw = 0) {
    return *content::SpawnHumanoid(p, side, yaw).GetComponent<Ostrim::CharacterMotor>();
  }
  static float Flat(const eng::Vec3& a, const eng::Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
  // Holds a movement for the given time.
  void Hold(Ostrim::CharacterMotor& m, const Ostrim::CharacterMovement& mv, double seconds) {
    // Assumes 60 frames a second and cuts off any fraction; the movement is given anew before each
    // frame.
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
      m.InputMovement(mv);
      Frame();
    }
  }
};

}  // namespace patrol::test
