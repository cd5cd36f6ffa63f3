/*
 * Checks when an AudioSource counts as playing, how its time moves with the frames, and what
 * AudioLog records about starts. Calls on a source take effect at once, while clips, one-shots and
 * delays run down only as Frames advances the engine. Listener pause and volume are static and
 * shared by the sources, so a test that changes them affects more than one source.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "tests/support/engine_test.h"

namespace {

using eng::AudioClip;
using eng::AudioLog;
using eng::AudioSource;
using eng::GameObject;

class AudioTest : public patrol::test::EngineTest {
 protected:
  static constexpr float kDt = 0.125f;
  AudioSource& Make(AudioClip* clip, bool playOnAwake, bool loop = false, const char* name = "Speaker") {
    GameObject& go = GameObject::Create(name);
    // The settings go in through the callback because a source with playOnAwake is already playing
    // when Make returns; set afterwards, they would come too late for that start.
    return go.AddComponentWith<AudioSource>([&](AudioSource& s) {
      s.SetClip(clip);
      s.playOnAwake = playOnAwake;
      s.loop = loop;
    });
  }
};

TEST_F(AudioTest, PlayOnAwakeSourceRestartsWhenItsObjectIsReactivated) {
  AudioClip& siren = AudioClip::Create("siren", 4.0f);
  AudioSource& src = Make(&siren, true, true, "LightBar");
  EXPECT_TRUE(src.isPlaying());
  Frames(8, kDt);
  EXPECT_FLOAT_EQ(src.time(), 1.0f);

  src.gameObject().SetActive(false);
  EXPECT_FALSE(src.isPlaying());
  Frames(2, kDt);
  src.gameObject().SetActive(true);
  EXPECT_TRUE(src.isPlaying());
  EXPECT_FLOAT_EQ(src.time(), 0.0f);

  ASSERT_EQ(AudioLog::Entries().size(), 2u);
  EXPECT_EQ(AudioLog::Entries()[1].clip, "siren");
  EXPECT_EQ(AudioLog::Entries()[1].object, "LightBar");
  EXPECT_FALSE(AudioLog::Entries()[1].oneShot);
  // 8 frames of playing and 2 inactive ones, 10 times 0.125 s, come before the restart.
  EXPECT_DOUBLE_EQ(AudioLog::Entries()[1].time, 1.25);
  EXPECT_EQ(AudioLog::Count("siren"), 2);

  // Without playOnAwake, enabling starts nothing; nor does a source without a clip.
  AudioSource& quiet = Make(&siren, false);
  AudioSource& empty = Make(nullptr, true);
  EXPECT_FALSE(quiet.isPlaying());
  EXPECT_FALSE(empty.isPlaying());
}

TEST_F(AudioTest, ClipsEndByThemselvesUnlessTheyLoop) {
  AudioClip& horn = AudioClip::Create("horn", 1.0f);
  AudioSource& once = Make(&horn, false);
  AudioSource& looped = Make(&horn, false, true);
  AudioSource& fast = Make(&horn, false);
  // Double pitch uses up the 1 s clip in 0.5 s, which is 4 frames, when the source at normal pitch
  // is only halfway.
  fast.SetPitch(2);
  once.Play();
  looped.Play();
  fast.Play();
  Frames(4, kDt);
  EXPECT_FALSE(fast.isPlaying());
  EXPECT_TRUE(once.isPlaying());
  Frames(3, kDt);
  EXPECT_TRUE(once.isPlaying());
  // The eighth frame brings the clip to exactly 1 s, which already counts as its end, and the time
  // goes back to 0.
  Frames(1, kDt);
  EXPECT_FALSE(once.isPlaying());
  EXPECT_FLOAT_EQ(once.time(), 0.0f);
  EXPECT_TRUE(looped.isPlaying());
  Frames(2, kDt);
  // 10 frames are 1.25 s, so the loop has wrapped once and carried the remaining 0.25 s over.
  EXPECT_FLOAT_EQ(looped.time(), 0.25f);

  // Scaled time: at time scale 0 nothing advances.
  once.Play();
  eng::Time::SetTimeScale(0);
  // 2.5 s of frames would be more than enough to end the 1 s clip if scaled time were moving.
  Frames(20, kDt);
  EXPECT_TRUE(once.isPlaying());
  EXPECT_FLOAT_EQ(once.time(), 0.0f);
}

TEST_F(AudioTest, OneShotsEndAfterTheirLength) {
  AudioClip& crash = AudioClip::Create("crash", 0.5f);
  AudioClip& gear = AudioClip::Create("gear", 0.25f);
  // There is no main clip, so isPlaying depends on the one-shots alone.
  AudioSource& src = Make(nullptr, false);
  src.PlayOneShot(&crash, 0.8f);
  src.PlayOneShot(&gear);
  EXPECT_TRUE(src.isPlaying());
  EXPECT_EQ(src.oneShotCount(), 2);
  // 0.25 s ends gear but leaves crash, which needs two more frames.
  Frames(2, kDt);
  EXPECT_EQ(src.oneShotCount(), 1);
  Frames(2, kDt);
  EXPECT_FALSE(src.isPlaying());
  EXPECT_EQ(src.oneShotCount(), 0);

  ASSERT_EQ(AudioLog::Entries().size(), 2u);
  EXPECT_TRUE(AudioLog::Entries()[0].oneShot);
  EXPECT_EQ(AudioLog::Entries()[0].clip, "crash");

  src.PlayOneShot(&crash);
  // Stop ends running one-shots too, not just the main clip.
  src.Stop();
  EXPECT_FALSE(src.isPlaying());
  src.PlayOneShot(nullptr);
  EXPECT_FALSE(src.isPlaying());
}

TEST_F(AudioTest, PauseDelayListenerAndDisabledSources) {
  AudioClip& engineLoop = AudioClip::Create("engine", 2.0f);
  AudioSource& src = Make(&engineLoop, false, true);
  src.Play();
  Frames(2, kDt);
  src.Pause();
  EXPECT_FALSE(src.isPlaying());
  Frames(4, kDt);
  EXPECT_FLOAT_EQ(src.time(), 0.25f);
  src.UnPause();
  Frames(2, kDt);
  EXPECT_FLOAT_EQ(src.time(), 0.5f);

  eng::AudioListener::SetPause(true);
  AudioSource& menu = Make(&engineLoop, false, true);
  menu.ignoreListenerPause = true;
  menu.Play();
  // The listener's pause holds src at 0.5 s without a Pause call on it, while menu opts out and
  // advances.
  Frames(2, kDt);
  EXPECT_FLOAT_EQ(src.time(), 0.5f);
  EXPECT_FLOAT_EQ(menu.time(), 0.25f);
  // Lifted before the delayed start, since later does not ignore the listener's pause.
  eng::AudioListener::SetPause(false);

  AudioSource& later = Make(&engineLoop, false);
  later.PlayDelayed(0.5f);
  EXPECT_TRUE(later.isPlaying());
  // A source waiting for its delay counts as playing but is not logged yet. The entry comes with
  // the real start after 4 frames, and the clip begins to advance in the frame after that.
  const size_t logged = AudioLog::Entries().size();
  Frames(4, kDt);
  EXPECT_EQ(AudioLog::Entries().size(), logged + 1);
  EXPECT_FLOAT_EQ(later.time(), 0.0f);
  Frames(1, kDt);
  EXPECT_FLOAT_EQ(later.time(), 0.125f);

  // A switched-off source refuses to play and says so.
  eng::Log::ClearCapture();
  src.SetEnabled(false);
  EXPECT_FALSE(src.isPlaying());
  src.Play();
  src.PlayOneShot(&engineLoop);
  EXPECT_FALSE(src.isPlaying());
  // One message for each refused call, Play and PlayOneShot.
  EXPECT_EQ(eng::Log::Count("Can not play a disabled audio source"), 2);

  // Another clip stops the main clip.
  menu.SetClip(&AudioClip::Create("other", 1));
  EXPECT_FALSE(menu.isPlaying());
}

TEST_F(AudioTest, SettingsAreClamped) {
  AudioSource& src = Make(nullptr, false);
  struct Case {
    float in, volume, pitch, blend;
  };
  // Volume and blend are held between 0 and 1, while pitch may be negative and stops at 3 at the
  // top: an input of 4 gives 1, 3 and 1.
  const Case cases[] = {{-1, 0, -1, 0}, {0.5f, 0.5f, 0.5f, 0.5f}, {4, 1, 3, 1}};
  for (const Case& c : cases) {
    src.SetVolume(c.in);
    src.SetPitch(c.in);
    src.SetSpatialBlend(c.in);
    EXPECT_FLOAT_EQ(src.volume(), c.volume);
    EXPECT_FLOAT_EQ(src.pitch(), c.pitch);
    EXPECT_FLOAT_EQ(src.spatialBlend(), c.blend);
  }
  eng::AudioListener::SetVolume(3);
  EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 1);
  // Comes last because it resets state shared by the whole engine, including the log and the
  // listener.
  eng::Engine::Reset();
  EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 1);
  EXPECT_FALSE(eng::AudioListener::pause());
  EXPECT_TRUE(AudioLog::Entries().empty());
}

}  // namespace
