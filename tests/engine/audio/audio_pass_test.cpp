// The audio system advances only the sources that play: these tests make sources fall silent
// and come back in every way a source can, and check that each is advanced again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "tests/support/engine_test.h"

namespace {

using eng::AudioClip;
using eng::AudioLog;
using eng::AudioSource;
using eng::AudioSystem;
using eng::GameObject;

class AudioPassTest : public patrol::test::EngineTest {
 protected:
  static constexpr float kDt = 0.125f;
  AudioSource& Make(const char* name, AudioClip* clip = nullptr, bool loop = false) {
    GameObject& go = GameObject::Create(name);
    return go.AddComponentWith<AudioSource>([&](AudioSource& s) {
      s.SetClip(clip);
      s.playOnAwake = false;
      s.loop = loop;
    });
  }
  size_t advanced() { return AudioSystem::Get().advancedSources(); }
};

TEST_F(AudioPassTest, SilentSourcesComeBackWhenStartedAgain) {
  AudioClip& horn = AudioClip::Create("horn", 0.25f);
  AudioClip& siren = AudioClip::Create("siren", 4.0f);
  AudioSource& a = Make("A", &horn);
  EXPECT_EQ(advanced(), 0u);

  // Played to its end, it drops out of the pass; played again from stopped, it advances.
  a.Play();
  Frames(3, kDt);
  EXPECT_FALSE(a.isPlaying());
  EXPECT_EQ(advanced(), 0u);
  a.Play();
  Frames(1, kDt);
  EXPECT_FLOAT_EQ(a.time(), 0.125f);

  // Paused, it drops out; unpaused, it goes on from where it stood.
  AudioSource& b = Make("B", &siren, true);
  b.Play();
  Frames(2, kDt);
  b.Pause();
  Frames(3, kDt);
  b.UnPause();
  Frames(2, kDt);
  EXPECT_FLOAT_EQ(b.time(), 0.5f);

  // Stopped, then a one-shot on the silent source: it ends after its length.
  b.Stop();
  Frames(3, kDt);
  b.PlayOneShot(&horn);
  EXPECT_EQ(advanced(), 1u);
  Frames(2, kDt);
  EXPECT_EQ(b.oneShotCount(), 0);
  EXPECT_FALSE(b.isPlaying());

  // A delayed start on a silent source counts down and starts.
  b.PlayDelayed(0.25f);
  Frames(2, kDt);
  EXPECT_TRUE(b.isPlaying());
  EXPECT_FLOAT_EQ(b.time(), 0.0f);
  Frames(1, kDt);
  EXPECT_FLOAT_EQ(b.time(), 0.125f);

  // Disabled while playing and enabled again with playOnAwake: it plays and advances.
  b.playOnAwake = true;
  b.SetEnabled(false);
  Frames(1, kDt);
  b.SetEnabled(true);
  Frames(2, kDt);
  EXPECT_FLOAT_EQ(b.time(), 0.25f);

  // Started while its object is still being built (before its OnEnable): advances once enabled.
  AudioSource* c = nullptr;
  {
    eng::BuildBatch batch;
    c = &Make("C", &siren, true);
    c->Play();
  }
  Frames(2, kDt);
  EXPECT_FLOAT_EQ(c->time(), 0.25f);
}

TEST_F(AudioPassTest, DelayedStartsAreLoggedInEnableOrder) {
  AudioClip& chirp = AudioClip::Create("chirp", 1.0f);
  AudioSource& a = Make("A", &chirp);
  AudioSource& b = Make("B", &chirp);
  AudioSource& c = Make("C", &chirp);
  // Re-enabling puts A last.
  a.SetEnabled(false);
  a.SetEnabled(true);
  c.PlayDelayed(0.25f);
  a.PlayDelayed(0.25f);
  b.PlayDelayed(0.25f);
  Frames(3, kDt);
  std::vector<std::string> order;
  for (const auto& e : AudioLog::Entries()) order.push_back(e.object);
  EXPECT_EQ(order, (std::vector<std::string>{"B", "C", "A"}));
}

TEST_F(AudioPassTest, DestroyedSourcesLeaveThePass) {
  AudioClip& siren = AudioClip::Create("siren", 4.0f);
  AudioSource& a = Make("A", &siren, true);
  AudioSource& b = Make("B", &siren, true);
  a.Play();
  b.Play();
  Frames(1, kDt);
  eng::Destroy(&a.gameObject());
  eng::DestroyImmediate(&b);
  Frames(2, kDt);
  EXPECT_EQ(advanced(), 0u);

  // A copy of a playing source starts its own life (playOnAwake restarts it).
  AudioSource& tmpl = Make("T", &siren, true);
  tmpl.playOnAwake = true;
  tmpl.Play();
  Frames(2, kDt);
  GameObject& copy = eng::Instantiate(tmpl.gameObject());
  Frames(2, kDt);
  EXPECT_FLOAT_EQ(copy.GetComponent<AudioSource>()->time(), 0.25f);
  EXPECT_EQ(advanced(), 2u);
}

// A source knows whether one-shots play without reading their list: every way the list
// changes (a new one, the last one ending, Stop, a copy of the source) must keep that right.
TEST_F(AudioPassTest, OneShotsKeepTheirSourcePlayingUntilTheLastEnds) {
  AudioClip& blip = AudioClip::Create("blip", 0.125f);
  AudioClip& crash = AudioClip::Create("crash", 0.75f);
  AudioSource& a = Make("A", &blip);
  a.playOnAwake = true;
  a.Play();
  a.PlayOneShot(&crash);
  Frames(3, kDt);  // the main clip has ended, the one-shot has not
  EXPECT_TRUE(a.isPlaying());
  EXPECT_EQ(a.oneShotCount(), 1);
  EXPECT_EQ(advanced(), 1u);

  // A copy starts without the original's one-shots (and plays its own main clip on awake).
  GameObject& copy = eng::Instantiate(a.gameObject());
  AudioSource& c = *copy.GetComponent<AudioSource>();
  EXPECT_EQ(c.oneShotCount(), 0);
  Frames(2, kDt);
  EXPECT_FALSE(c.isPlaying());
  EXPECT_TRUE(a.isPlaying());
  Frames(1, kDt);
  EXPECT_FALSE(a.isPlaying());
  EXPECT_EQ(advanced(), 0u);

  a.PlayOneShot(&crash);
  a.PlayOneShot(&blip);
  a.Stop();
  EXPECT_FALSE(a.isPlaying());
  a.PlayOneShot(&blip);
  EXPECT_TRUE(a.isPlaying());
  Frames(2, kDt);
  EXPECT_FALSE(a.isPlaying());
  EXPECT_EQ(a.oneShotCount(), 0);
}

// A step takes the clip's length from the source, not the clip: every way the source's clip
// changes (another clip, the clip destroyed, a copy of the source) must show in the step.
TEST_F(AudioPassTest, AStepUsesTheLengthOfTheClipHeldNow) {
  AudioClip& longClip = AudioClip::Create("long", 4.0f);
  AudioClip& shortClip = AudioClip::Create("short", 0.375f);
  AudioSource& a = Make("A", &longClip, true);
  a.Play();
  Frames(3, kDt);
  EXPECT_FLOAT_EQ(a.time(), 0.375f);

  // Another clip: a loop wraps at its length.
  a.SetClip(&shortClip);
  a.Play();
  Frames(5, kDt);
  EXPECT_FLOAT_EQ(a.time(), 0.25f);

  // A copy holds the same clip and wraps alike.
  GameObject& copy = eng::Instantiate(a.gameObject());
  AudioSource& c = *copy.GetComponent<AudioSource>();
  c.Play();
  Frames(5, kDt);
  EXPECT_FLOAT_EQ(c.time(), 0.25f);

  // A clip destroyed under a playing source ends it.
  AudioClip& doomed = AudioClip::Create("doomed", 4.0f);
  AudioSource& b = Make("B", &doomed);
  b.Play();
  Frames(2, kDt);
  EXPECT_FLOAT_EQ(b.time(), 0.25f);
  eng::Destroy(&doomed);
  Frames(2, kDt);
  EXPECT_FALSE(b.isPlaying());
  EXPECT_FLOAT_EQ(b.time(), 0.0f);
}

// Setters skip a store of the same value; a value that compares equal but differs (the
// sign of zero) is still stored.
TEST_F(AudioPassTest, SettersStoreEveryDistinctValue) {
  AudioSource& a = Make("A");
  a.SetPitch(0.0f);
  a.SetPitch(-0.0f);
  EXPECT_TRUE(std::signbit(a.pitch()));
  a.SetPitch(0.0f);
  EXPECT_FALSE(std::signbit(a.pitch()));
  a.SetVolume(0.5f);
  a.SetVolume(0.5f);
  EXPECT_FLOAT_EQ(a.volume(), 0.5f);
  a.SetVolume(2);
  EXPECT_FLOAT_EQ(a.volume(), 1);
}

}  // namespace
