// The police car's particle effects: contact sparks, wheel-slip smoke per ground, exhaust
// smoke and flames.
#include <gtest/gtest.h>

#include "engine/physics/collision.h"
#include "engine/render/particles.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"
#include "vehicle/audio/motrel_audio.h"
#include "vehicle/body/motrel_exhausts.h"
#include "vehicle/body/motrel_particles.h"
#include "vehicle/core/parts/motrel_other_addons.h"

namespace {

// These tests put the car's effects into chosen states and check which emitters run, and at what
// rate. Car spawns the vehicle and stores its particle component, so it has to run before anything
// that uses particles_. Collisions are built by hand and passed straight to the handlers. Wheel
// state is written into the wheel and followed by a direct Update, with no simulation step between
// that could overwrite it. The exhaust test instead writes the controller's fields and steps the
// simulation.
class ParticlesTest : public dt::DrivetrainTest {
 protected:
  Motrel_CarController& Car() {
    car_ = &SpawnCar();
    Steps(2);
    particles_ = car_->Particles();
    EXPECT_NE(particles_, nullptr);
    return *car_;
  }
  // The velocity lies along one axis, so its length is exactly the speed asked for. There is one
  // contact point and no other object; tests that need more add it themselves.
  static eng::Collision Hit(float speed, float impulse) {
    eng::Collision c;
    c.relativeVelocity = {speed, 0, 0};
    c.impulse = {impulse, 0, 0};
    c.contacts.push_back(eng::ContactPoint{{0.5f, 0.8f, 2.3f}});
    return c;
  }
  int PlayingSparks() {
    int n = 0;
    for (auto& p : *particles_->contactSparkeList) n += p->isPlaying();
    return n;
  }
  Motrel_CarController* car_ = nullptr;
  Motrel_Particles* particles_ = nullptr;
};

TEST_F(ParticlesTest, SparksNeedFiveMetresASecondAndThePoolOfFiveRunsOut) {
  Car();
  ASSERT_EQ(particles_->contactSparkeList->size(), 5u);
  ASSERT_EQ(particles_->scratchSparkeList->size(), 5u);
  ASSERT_EQ(particles_->wheelSparkleList->size(), 4u);
  // 4.9 stays dark and 5.0 sparks, so the limit itself counts as a hit.
  particles_->OnCollision(Hit(4.9f, 2000));
  EXPECT_EQ(PlayingSparks(), 0);
  particles_->OnCollision(Hit(5.0f, 2000));
  ASSERT_EQ(PlayingSparks(), 1);
  eng::ParticleSystem& first = *particles_->contactSparkeList->front();
  EXPECT_TRUE(first.isPlaying());
  // An impulse of 2000 has to come out as a rate multiplier of 4.
  EXPECT_FLOAT_EQ(first.emission.rateOverTimeMultiplier(), 4);
  EXPECT_NEAR(eng::Magnitude(first.transform().position() - eng::Vec3(0.5f, 0.8f, 2.3f)), 0, 1e-4);
  // With the spark already playing, four more hits use up the pool of five.
  for (int i = 0; i < 4; ++i) particles_->OnCollision(Hit(8, 1000));
  EXPECT_EQ(PlayingSparks(), 5);
  particles_->OnCollision(Hit(20, 50000));  // a sixth: nothing left to play
  // The much stronger sixth hit must not take over an emitter that is already playing, so the
  // multipliers stay at the level of the weaker hits.
  for (auto& p : *particles_->contactSparkeList) EXPECT_LT(p->emission.rateOverTimeMultiplier(), 5);
  // No contact points: nothing.
  eng::Collision none = Hit(20, 1000);
  none.contacts.clear();
  // The speed is well above the limit, so only the empty contact list can hold the sparks back.
  // The call must cope without a first point to read.
  particles_->OnCollision(none);
}

TEST_F(ParticlesTest, ScrapeSparksRunWhileTheContactContinuesAndStopAtItsEnd) {
  Car();
  eng::GameObject& wall = eng::GameObject::Create("Wall");
  // A speed of 3 is below the limit for contact sparks, yet scraping must still spark. The two
  // contact points light two emitters and leave the third dark.
  eng::Collision c = Hit(3, 100);
  c.gameObject = &wall;
  c.contacts.push_back(eng::ContactPoint{{-0.5f, 0.8f, 2.3f}});
  particles_->OnCollisionContinues(c);
  auto& scratch = *particles_->scratchSparkeList;
  EXPECT_TRUE(scratch[0]->isPlaying() && scratch[1]->isPlaying());
  EXPECT_FALSE(scratch[2]->isPlaying());
  // The expected rate equals the relative speed of 3, not the impulse of 100.
  EXPECT_FLOAT_EQ(scratch[0]->emission.rateOverTime, 3);
  particles_->OnCollisionEnds();
  EXPECT_FALSE(scratch[0]->isPlaying());
  // Outside the filter: nothing.
  particles_->collisionFilter = eng::LayerMask::Nothing();
  particles_->OnCollisionContinues(c);
  EXPECT_FALSE(scratch[0]->isPlaying());
}

TEST_F(ParticlesTest, ASkiddingWheelEmitsOnlyFromItsGroundsEmitter) {
  Motrel_CarController& car = Car();
  Motrel_WheelCollider* wheel = car.AllWheelColliders()[0];
  auto& record = particles_->wheelParticles->front();
  ASSERT_EQ(record.allWheelParticles.size(), 3u);  // asphalt, grass, sand
  // The cases run from 20 to 125 in temperature. At 20 the rate stays at its minimum even with
  // full slip. Halfway in temperature, (72.5 - 20) / 105 = 0.5, or at half slip, it is 2.5 + 0.5 x
  // (35 - 2.5) = 18.75.
  struct Case {
    float temp, slip, rate;
  };
  // Sand dust runs 2.5 .. 35 per second.
  for (const Case& c : {Case{125, 1, 35}, Case{20, 1, 2.5f}, Case{72.5f, 1, 18.75f}, Case{125, 0.5f, 18.75f}}) {
    wheel->isSkidding = true;
    wheel->groundIndex = 2;
    wheel->totalWheelTemp = c.temp;
    wheel->totalSlip = c.slip;
    particles_->Update();
    for (int k = 0; k < 3; ++k) {
      eng::ParticleSystem* ps = record.allWheelParticles[static_cast<size_t>(k)]->wheelParticles->get();
      ASSERT_NE(ps, nullptr);
      // Index 2 is sand, so asphalt and grass must stay off while it emits.
      EXPECT_EQ(ps->emission.enabled, k == 2) << k;
      if (k == 2) { EXPECT_NEAR(ps->emission.rateOverTime, c.rate, 1e-4) << c.temp << " " << c.slip; }
    }
  }
  wheel->isSkidding = false;
  particles_->Update();
  for (auto& e : record.allWheelParticles) EXPECT_FALSE((*e->wheelParticles)->emission.enabled);

  // Settled emitters are not stored again, but one switched or re-rated from outside is put back.
  eng::ParticleSystem& dust = **record.allWheelParticles[1]->wheelParticles;
  dust.emission.enabled = true;
  dust.emission.rateOverTime = 99;
  particles_->Update();
  EXPECT_FALSE(dust.emission.enabled);
  // An emitter that is off still has its rate restored, to its own minimum.
  EXPECT_FLOAT_EQ(dust.emission.rateOverTime, record.allWheelParticles[1]->minEmissionRate);
}

// Handles answer from what they read last while no object has died: every change of an
// emitter's handle, or the emitter's death, must show in what the wheel reaches.
TEST_F(ParticlesTest, AReplacedEmptiedOrDestroyedEmitterIsNotReachedThroughAnOldHandle) {
  Car();
  Motrel_Particles::WheelParticles& record = particles_->wheelParticles->front();
  Motrel_WheelCollider* wheel = record.wheelCollider.get();
  ASSERT_NE(wheel, nullptr);
  // Full heat and full slip leave the ground index as the only thing that differs between calls.
  auto skid = [&](int ground) {
    wheel->isSkidding = true;
    wheel->groundIndex = ground;
    wheel->totalWheelTemp = 125;
    wheel->totalSlip = 1;
    particles_->Update();
  };
  // The particle system is looked up on the object itself, so the answer does not depend on the
  // handles under test.
  auto emitting = [](Motrel_WheelSlipParticles& e) {
    return e.gameObject().GetComponent<eng::ParticleSystem>()->emission.enabled;
  };
  skid(2);
  // This reference outlives the change of the slot, so the old emitter can still be inspected once
  // it is no longer listed.
  Motrel_WheelSlipParticles& old = *record.allWheelParticles[2];
  ASSERT_TRUE(emitting(old));

  eng::GameObject& go = eng::GameObject::Create("Fresh dust");
  // It starts switched off, so finding it on later proves that the wheel reached it.
  go.AddComponent<eng::ParticleSystem>().emission.enabled = false;
  Motrel_WheelSlipParticles& fresh = go.AddComponent<Motrel_WheelSlipParticles>();
  record.allWheelParticles[2] = &fresh;  // replaced in place
  skid(2);
  EXPECT_TRUE(emitting(fresh));
  skid(0);
  EXPECT_FALSE(emitting(fresh));
  // The old emitter was on when it was replaced. Had the wheel still reached it, the change to
  // ground 0 would have switched it off.
  EXPECT_TRUE(emitting(old)) << "no longer listed: left as it was";

  record.allWheelParticles[2] = nullptr;  // emptied in place
  // The wheel skids on a ground whose slot is empty. The update has to pass over it, and the fresh
  // emitter stays off as skid(0) left it.
  skid(2);
  EXPECT_FALSE(emitting(fresh));
  record.allWheelParticles[2] = &fresh;  // and given back
  skid(2);
  EXPECT_TRUE(emitting(fresh));

  // Destroyed while listed: its handle empties and it is not reached again (a stale pointer
  // here is a use after free, which the sanitizer run reports), while the others carry on.
  eng::Destroy(&go);
  // The step lets the destruction take effect before the handle is tested. From here on the
  // reference fresh must not be used.
  Steps(1);
  ASSERT_FALSE(record.allWheelParticles[2]);
  skid(2);
  // Moving on to grass after the emptied slot shows that the remaining emitters are still switched
  // on and off.
  skid(1);
  EXPECT_TRUE(emitting(*record.allWheelParticles[1]));
  EXPECT_FALSE(emitting(*record.allWheelParticles[0]));
}

TEST_F(ParticlesTest, RimSparksNeedAFlatTyreASpinningWheelAndItsPhysicsWheel) {
  Motrel_CarController& car = Car();
  Pedals(car).throttleInput = 1;
  Drive(5);
  std::vector<Motrel_WheelCollider*> wheels = car.AllWheelColliders();
  // The spin has to be there first, or the dark rims below would prove nothing about the tyres.
  ASSERT_GE(std::abs(Physics(*wheels[0]).rpm()), 250);
  // The spark list and the wheel list share their order, so one index serves both.
  auto spark = [&](size_t i) { return (*particles_->wheelSparkleList)[i]->emission.enabled; };
  particles_->Update();
  for (size_t i = 0; i < wheels.size(); ++i) EXPECT_FALSE(spark(i)) << i;
  wheels[0]->deflated = true;
  particles_->Update();
  EXPECT_TRUE(spark(0));
  EXPECT_TRUE((*particles_->wheelSparkleList)[0]->isPlaying());
  for (size_t i = 1; i < wheels.size(); ++i) EXPECT_FALSE(spark(i)) << i;
  // The tyre is still flat here, so only the missing physics wheel can put the sparks out.
  Physics(*wheels[0]).SetEnabled(false);
  particles_->Update();
  EXPECT_FALSE(spark(0));
  Physics(*wheels[0]).SetEnabled(true);
  // With the physics wheel back, the sound tyre alone must keep the sparks off.
  wheels[0]->deflated = false;
  particles_->Update();
  EXPECT_FALSE(spark(0));
}

TEST_F(ParticlesTest, ExhaustSmokeThinsOutWithSpeedAndNosPopsInTheBoostColour) {
  Motrel_CarController& car = Car();
  car.SetEnabled(false);  // the test writes the summary
  car.engineRunning = true;
  std::vector<Motrel_Exhaust*> exhausts = car.OtherAddonsManager()->Exhausts()->Exhaust();
  ASSERT_EQ(exhausts.size(), 2u);
  eng::ParticleSystem& smoke = **exhausts[0]->particle;

  car.speed = 10;
  // Light throttle gives the smallest smoke and full throttle the largest, both while the car is
  // slow enough to smoke.
  car.throttleInput_V = 0.1f;
  Steps(1);
  EXPECT_TRUE(smoke.emission.enabled);
  EXPECT_FLOAT_EQ(smoke.emission.rateOverTime, exhausts[0]->minEmission);
  EXPECT_FLOAT_EQ(smoke.main.startSize, exhausts[0]->minSize);
  car.throttleInput_V = 1;
  Steps(1);
  EXPECT_FLOAT_EQ(smoke.emission.rateOverTime, exhausts[0]->maxEmission);
  // Settled smoke is not stored again, but what was changed from outside is put back.
  smoke.emission.enabled = false;
  smoke.emission.rateOverTime = 1;
  smoke.main.startSpeed = 50;
  Steps(1);
  EXPECT_TRUE(smoke.emission.enabled);
  EXPECT_FLOAT_EQ(smoke.emission.rateOverTime, exhausts[0]->maxEmission);
  EXPECT_FLOAT_EQ(smoke.main.startSpeed, exhausts[0]->maxSpeed);
  car.speed = 26;
  Steps(1);
  EXPECT_FALSE(smoke.emission.enabled);
  // Above the smoke's speed range, an emitter switched on from outside is switched off again.
  smoke.emission.enabled = true;
  Steps(1);
  EXPECT_FALSE(smoke.emission.enabled);

  // 2000 rpm lies outside the over-run range used further down, so these pops can come only from
  // the boost input.
  car.engineRPM = 2000;
  car.nosInput_V = 0.8f;
  Steps(1);
  for (Motrel_Exhaust* e : exhausts) {
    EXPECT_TRUE(e->popping);
    EXPECT_TRUE(e->flame->emission.enabled);
    EXPECT_EQ(e->flame->main.startColor, e->boostFlameColor);
    EXPECT_GE((*e->flameLight)->intensity, 0.75f);
  }
  // The sound's pops follow the first exhaust.
  Steps(1);
  EXPECT_TRUE(car.Audio()->exhaustFlameSound.audioSource->get()->isPlaying());
  car.nosInput_V = 0;
  // Two steps leave time for the exhaust to stop popping and for the sound to follow it.
  Steps(2);
  EXPECT_FALSE(exhausts[0]->popping);
  EXPECT_FALSE(car.Audio()->exhaustFlameSound.audioSource->get()->isPlaying());

  // Over-run pops between 5000 and 5500 rpm, off the throttle, for half a second at most.
  car.engineRPM = 5200;
  car.throttleInput_V = 0;
  Steps(1);
  EXPECT_TRUE(exhausts[0]->popping);
  EXPECT_EQ(exhausts[0]->flame->main.startColor, exhausts[0]->flameColor);
  // Engine speed and throttle stay as they were, so only the time limit of half a second can end
  // the pops.
  Seconds(0.6, kStep);
  EXPECT_FALSE(exhausts[0]->popping);
  // Stopping the engine must end the smoke and darken the flame light, although speed and throttle
  // are unchanged.
  car.engineRunning = false;
  Steps(1);
  EXPECT_FALSE(smoke.emission.enabled);
  EXPECT_FLOAT_EQ((*exhausts[0]->flameLight)->intensity, 0);
}

}  // namespace
