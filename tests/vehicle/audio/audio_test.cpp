// The police car's sound: engine layers by throttle, reverse whine, wind, crashes, the flat
// tyre loop, gear changes, switching the part off and on, zero divisors, and the source factory.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio.h"
#include "engine/physics/collision.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"
#include "vehicle/audio/motrel_audio.h"
#include "vehicle/audio/motrel_audio_source.h"
#include "vehicle/core/parts/motrel_engine.h"

namespace {

// Car() has to run first in a test: On() and Off() read audio_, which stays null until then. Both
// look the source up again on each call, so a test sees the handle's current object and not one
// kept from an earlier step.
class AudioTest : public dt::DrivetrainTest {
 protected:
  // The police car at rest with its controller switched off, so the test writes the summary
  // the sound reads.
  Motrel_CarController& Car(bool withGround = true) {
    car_ = &SpawnCar({0, 0.6f, 0}, withGround);
    Steps(25);  // settled, every source made
    car_->SetEnabled(false);
    audio_ = car_->Audio();
    // EXPECT and not ASSERT, because gtest's fatal checks need a function returning void. A
    // missing audio part is reported here, but the test runs on.
    EXPECT_NE(audio_, nullptr);
    return *car_;
  }
  eng::AudioSource* On(size_t layer) { return audio_->engineSounds[layer]->audioSourceOn->get(); }
  eng::AudioSource* Off(size_t layer) { return audio_->engineSounds[layer]->audioSourceOff->get(); }
  // Counts log entries whose clip name begins with the prefix; rfind(prefix, 0) can match only at
  // position 0. The whole log is counted, starts during settling included, so callers compare with
  // a count taken beforehand.
  static int Starts(const std::string& prefix) {
    int n = 0;
    for (const auto& e : eng::AudioLog::Entries()) n += e.clip.rfind(prefix, 0) == 0;
    return n;
  }

  Motrel_CarController* car_ = nullptr;
  Motrel_Audio* audio_ = nullptr;
};

TEST_F(AudioTest, ThrottleMutesTheOffSourcesAndReleasedThrottleTheOnSources) {
  Motrel_CarController& car = Car();
  car.engineRPM = 2500;
  car.fuelInput_V = 1;
  Steps(1);
  for (size_t i : {0u, 1u}) {
    EXPECT_GT(On(i)->volume(), 0) << "layer " << i;
    EXPECT_FLOAT_EQ(Off(i)->volume(), 0) << "layer " << i;
    EXPECT_TRUE(On(i)->isPlaying());
  }
  // Layer 0 spans 0..3000 rpm: at 2500 it sits at 5/6 of 0.55; layer 2 starts at 6000.
  EXPECT_NEAR(On(0)->volume(), 0.55f * 2500 / 3000, 1e-4);
  EXPECT_FLOAT_EQ(On(2)->volume(), 0);
  // The pitch follows rpm over the car's maximum, the same on both sources.
  EXPECT_NEAR(On(0)->pitch(), 0.85f + 0.8f * 2500 / car.maxEngineRPM, 1e-4);
  EXPECT_FLOAT_EQ(Off(0)->pitch(), On(0)->pitch());

  // Releasing the throttle swaps the pair: the 0.55 x 2500 / 3000 = 0.458 that was on the on
  // source now has to come from the off source, with the rpm unchanged.
  car.fuelInput_V = 0;
  Steps(1);
  EXPECT_FLOAT_EQ(On(0)->volume(), 0);
  EXPECT_NEAR(Off(0)->volume(), 0.55f * 2500 / 3000, 1e-4);
  // Above its range a layer fades out over one more width: idle (0..800) is silent at 1600.
  car.engineRPM = 1200;
  Steps(1);
  // 1200 is 400 rpm above the idle layer's top of 800, half of its 800 rpm width, so half of its
  // 0.75 is left: 0.375. The off source is read because the throttle is still released.
  EXPECT_NEAR(Off(3)->volume(), 0.75f * 0.5f, 1e-4);
}

TEST_F(AudioTest, ReverseWhineAndWindFollowTheSpeed) {
  Motrel_CarController& car = Car();
  struct Case {
    // The reverse sound reaches its full value at a speed of -40: -20 is halfway, giving volume
    // 0.5 and pitch 0.8 + 0.2 x 0.5 = 0.9, and -80 gives no more than -40. Forward speeds leave it
    // silent at pitch 0.8. The wind ignores direction: 30 / 200 x 0.02 = 0.003, and 300 is held to
    // the same 0.02 as 200.
    float speed, reverseVolume, reversePitch, wind;
  };
  // Wind: min(|speed| / 200, 1) x 0.1 x 0.2.
  const Case cases[] = {{30, 0, 0.8f, 0.003f}, {-20, 0.5f, 0.9f, 0.002f}, {-40, 1, 1, 0.004f},
                        {-80, 1, 1, 0.008f},   {200, 0, 0.8f, 0.02f},    {300, 0, 0.8f, 0.02f}};
  for (const Case& c : cases) {
    car.speed = c.speed;
    Steps(1);
    eng::AudioSource* reverse = audio_->reverseSound.audioSource->get();
    eng::AudioSource* wind = audio_->windSound.audioSource->get();
    ASSERT_TRUE(reverse && wind);
    EXPECT_NEAR(reverse->volume(), c.reverseVolume, 1e-5) << c.speed;
    EXPECT_NEAR(reverse->pitch(), c.reversePitch, 1e-5) << c.speed;
    EXPECT_NEAR(wind->volume(), c.wind, 1e-5) << c.speed;
  }
}

TEST_F(AudioTest, CrashVolumeFollowsTheImpulseAndSoundsAtTheContact) {
  Motrel_CarController& car = Car();
  // Hands the audio part a collision directly, without any physics contact, and returns the source
  // the crash sound then holds. The impulse lies along one axis, so its magnitude is the number
  // passed in.
  auto crash = [&](float impulse, bool withContact) {
    eng::Collision c;
    c.impulse = {0, 0, impulse};
    if (withContact) c.contacts.push_back(eng::ContactPoint{{1, 0.5f, 2.3f}});
    audio_->OnCollision(c);
    return audio_->crashSound.audioSource->get();
  };
  eng::AudioSource* full = crash(20000, true);
  // Volume is the impulse over 20000, capped at 1: 10000 gives 0.5 and 5000 gives 0.25, while
  // 40000 is no louder than 20000.
  EXPECT_FLOAT_EQ(full->volume(), 1);
  EXPECT_TRUE(full->isPlaying());
  EXPECT_NEAR(eng::Magnitude(full->transform().position() - eng::Vec3(1, 0.5f, 2.3f)), 0, 1e-4);
  EXPECT_FLOAT_EQ(crash(40000, true)->volume(), 1);
  EXPECT_FLOAT_EQ(crash(10000, true)->volume(), 0.5f);
  // No contact points: the crash sounds at the vehicle instead of reading a missing contact.
  eng::AudioSource* blind = crash(5000, false);
  EXPECT_FLOAT_EQ(blind->volume(), 0.25f);
  EXPECT_NEAR(eng::Magnitude(blind->transform().position() - car.transform().position()), 0, 1e-4);
  // One-shots go once their clip has played.
  Seconds(1.5, kStep);
  // The handle reads as null once the one-shot's object is gone, so this checks the removal and
  // not merely that playback has stopped.
  EXPECT_FALSE(audio_->crashSound.audioSource->get());
}

TEST_F(AudioTest, FlatTyreLoopStartsTheFrameAfterTheFirstFlatAndIsMutedAirborne) {
  Motrel_CarController& car = Car();
  ASSERT_TRUE(car.IsGrounded());
  car.tractionWheelRPM2EngineRPM = 500;
  car.AllWheelColliders()[0]->deflated = true;
  Steps(1);
  eng::AudioSource* flat = audio_->wheelFlatSound->audioSource->get();
  ASSERT_NE(flat, nullptr);
  // After the first step with a flat wheel the source exists, with its distances set, but is still
  // stopped at volume 0. The next step starts it.
  EXPECT_FALSE(flat->isPlaying());
  EXPECT_FLOAT_EQ(flat->volume(), 0);
  EXPECT_FLOAT_EQ(flat->minDistance, 1);
  EXPECT_FLOAT_EQ(flat->maxDistance, 15);
  Steps(1);
  EXPECT_TRUE(flat->isPlaying());
  EXPECT_FLOAT_EQ(flat->volume(), 0.5f);
  // Pumping the only flat wheel up again has to stop the loop within one step. The source itself
  // is kept, and the airborne check below uses the same pointer.
  car.AllWheelColliders()[0]->deflated = false;
  Steps(1);
  EXPECT_FALSE(flat->isPlaying());

  // In the air the loop plays silent.
  car.transform().SetPosition({0, 30, 0});
  // Transform and rigidbody are both moved so that they agree on the position, and the body is
  // made kinematic so that gravity doesn't bring the car down during the steps.
  car.Rigid()->SetPosition({0, 30, 0});
  car.Rigid()->SetIsKinematic(true);
  Steps(2);
  ASSERT_FALSE(car.IsGrounded());
  // A different wheel goes flat this time, and the source from the first flat must be the one that
  // plays.
  car.AllWheelColliders()[1]->deflated = true;
  Steps(1);
  EXPECT_TRUE(flat->isPlaying());
  EXPECT_FLOAT_EQ(flat->volume(), 0);
}

TEST_F(AudioTest, TwoGearChangesWithinAFramePlayOneGearSound) {
  Motrel_CarController& car = Car();
  // Only the difference from this count matters, since gear sounds may already have been logged
  // while the car settled.
  const int before = Starts("Gear_Shift");
  car.currentGear = 1;
  car.currentGear = 2;
  Steps(1);
  EXPECT_EQ(Starts("Gear_Shift"), before + 1);
  // The part compares gears once per update, so it sees only the last value written: gear 1 passes
  // unnoticed and 2 is remembered. With the gear unchanged, the three further steps must add no
  // start.
  EXPECT_EQ(audio_->lastGear, 2);
  Steps(3);
  EXPECT_EQ(Starts("Gear_Shift"), before + 1);
}

TEST_F(AudioTest, DisablingSilencesEverySourceAndEnablingRestoresTheirStates) {
  Motrel_CarController& car = Car();
  // A source made after the collection at 0.1 s (the flat loop) falls silent too.
  car.AllWheelColliders()[0]->deflated = true;
  // Two steps, because the loop's source appears in the first and starts playing in the second.
  Steps(2);
  eng::AudioSource* flat = audio_->wheelFlatSound->audioSource->get();
  ASSERT_NE(flat, nullptr);
  eng::AudioSource* wind = audio_->windSound.audioSource->get();
  wind->gameObject().SetActive(false);  // already off before the part is disabled

  audio_->SetEnabled(false);
  EXPECT_FALSE(flat->gameObject().activeSelf());
  EXPECT_FALSE(On(0)->gameObject().activeSelf());
  // The saved states run parallel to the source list, so the lengths must match, with the late
  // flat loop counted in both.
  ASSERT_EQ(audio_->audioStatesBeforeDisabling->size(), audio_->allAudioSources->size());

  audio_->SetEnabled(true);
  EXPECT_TRUE(flat->gameObject().activeSelf());
  EXPECT_TRUE(On(0)->gameObject().activeSelf());
  // Enabling puts back each saved state instead of switching everything on, so the wind that was
  // off beforehand stays off.
  EXPECT_FALSE(wind->gameObject().activeSelf());
}

// Every zero here is paired with a numerator above zero, so a plain division would give infinity.
// Pitch must fall back to minPitch, the layer without width to minVolume, and the turbo and brake
// sounds to 0. A single step covers all four.
TEST_F(AudioTest, ZeroDivisorsGiveTheQuietValue) {
  Motrel_CarController& car = Car();
  car.maxEngineRPM = 0;
  car.engineRPM = 3000;
  car.fuelInput_V = 1;
  Motrel_Audio::EngineSound& layer = *audio_->engineSounds[1];
  layer.minRPM = layer.maxRPM = 2000;  // no width
  Motrel_Engine* engine = car.Engine();
  engine->turboChargePsi = 6;
  engine->maxTurboChargePsi = 0;
  car.FrontAxle()->maxBrakeTorque = 0;
  car.FrontAxle()->leftWheelCollider->WheelCollider()->brakeTorque = 3000;
  Steps(1);
  EXPECT_FLOAT_EQ(On(1)->pitch(), layer.minPitch);
  EXPECT_FLOAT_EQ(On(1)->volume(), layer.minVolume);
  EXPECT_FLOAT_EQ(audio_->turboSound.audioSource->get()->volume(), 0);
  EXPECT_FLOAT_EQ(audio_->brakeSound.audioSource->get()->volume(), 0);
}

TEST_F(AudioTest, DisabledEngineSoundsStaySilent) {
  Car();
  // Taken before the call, because DisableEngineSounds() empties engineSounds and On(0) would then
  // index an empty list.
  eng::GameObject* on = &On(0)->gameObject();
  audio_->DisableEngineSounds();
  EXPECT_TRUE(audio_->engineSounds.empty());
  // Destruction is only requested at this point, so the object can still be read; the steps below
  // let it go through and run the audio update with no layers. They carry no expectation: they
  // just have to finish.
  EXPECT_TRUE(on->destroyRequested());
  Steps(3);
}

TEST_F(AudioTest, NewAudioSourceGoesUnderOneHolderAndRemovesItselfAfterItsClip) {
  eng::GameObject& owner = eng::GameObject::Create("Owner");
  owner.transform().SetPosition({5, 1, 2});
  eng::AudioClip& clip = eng::AudioClip::Create("Beep", 0.5f);
  // A plays its clip at once and removes itself afterwards. B has no clip, isn't started and has
  // to stay, which is what lets the last check tell the two apart.
  eng::AudioSource* a = Motrel_AudioSource::NewAudioSource(owner, "A", 0, 0, 0.7f, &clip, false, true, true);
  eng::AudioSource* b = Motrel_AudioSource::NewAudioSource(owner, "B", 2, 40, 1, nullptr, true, false, false);
  ASSERT_EQ(owner.transform().childCount(), 1);
  eng::Transform* holder = owner.transform().Find("All Audio Sources");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->childCount(), 2);
  EXPECT_FLOAT_EQ(a->spatialBlend(), 0);  // both distances 0: flat
  EXPECT_FLOAT_EQ(b->spatialBlend(), 1);
  EXPECT_FLOAT_EQ(a->dopplerLevel(), 0.5f);
  EXPECT_TRUE(a->isPlaying());
  EXPECT_FALSE(b->isPlaying());
  EXPECT_NEAR(eng::Magnitude(b->transform().position() - eng::Vec3(5, 1, 2)), 0, 1e-5);
  Motrel_AudioSource::NewLowPassFilter(b, 3000);
  // A null source must be accepted quietly: no expectation follows, the call only has to return.
  Motrel_AudioSource::NewHighPassFilter(nullptr, 100, 1);
  EXPECT_NE(b->GetComponent<eng::AudioLowPassFilter>(), nullptr);
  // 0.6 s outlasts the 0.5 s clip, so A is gone and B is the one child left under the holder.
  Seconds(0.6);
  EXPECT_EQ(holder->childCount(), 1);
}

}  // namespace
