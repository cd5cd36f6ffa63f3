// The persistent sound manager (music switching, one-shots, life across scene loads) and the
// settings panel (first-run defaults, volumes, tiers, control schemes handed to gameplay).
#include <gtest/gtest.h>

#include "content/bootstrap_scene.h"
#include "content/frontend/settings_panel.h"
#include "content/frontend/sound_content.h"
#include "content/vehicle/vehicle_content.h"
#include "engine/audio/audio.h"
#include "engine/core/scene.h"
#include "engine/core/settings_store.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "frontend/settings/setting_manager.h"
#include "frontend/sound/sound_manager.h"
#include "gameplay/controller/game_manager.h"
#include "tests/support/engine_test.h"
#include "vehicle/core/motrel.h"
#include "vehicle/core/motrel_settings.h"

namespace {

using eng::SettingsStore;
using Mobile = Motrel_Settings::MobileController;

// Takes the controller's seat the way the gameplay controller does.
struct StandInGameManager : GameManager {
  ENG_COMPONENT(StandInGameManager)
  void Awake() override {
    if (!instance()) *instance_ = this;
  }
  // Does nothing: the tests need only the seat and the SetMobileController inherited from
  // GameManager.
  void ShowInt() override {}
};

// The store is emptied before and after each test, so first-run checks find no keys and nothing
// written here reaches another test. The two registered scenes build nothing, which leaves only
// the objects a test creates itself.
class SoundAndSettings : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SettingsStore::DeleteAll();
    content::RegisterVehicleContent();
    eng::SceneManager::Register("SettingsHolder", -1, [] {});
    eng::SceneManager::Register("SettingsNext", -1, [] {});
    // Tests begin in this scene, so that loading SettingsNext later is a real change of scene.
    eng::SceneManager::LoadSceneNow("SettingsHolder");
  }
  void TearDown() override {
    SettingsStore::DeleteAll();
    EngineTest::TearDown();
  }

  // Each call builds another manager; it does not return the one that already holds the instance.
  SoundManager& Sound() {
    SoundManager& s = content::BuildSoundManager();
    Frame();  // its first frame takes the instance and starts the menu music
    return s;
  }
  // Building the panel reads and stores nothing. The settings come into play when a test calls
  // SetActive(true) on it.
  content::SettingsPanel Panel() {
    auto& canvas = eng::ui::CreateCanvas("Canvas");
    return content::BuildSettingsPanel(canvas.transform());
  }
  // A missing button counts as hidden, so only a check for true also shows that the reference is
  // filled.
  static bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }
  // Reads the scheme in force at run time, not the stored number, so a test can tell a choice that
  // was applied from one that was only saved.
  static Mobile Controller() { return Motrel_RuntimeSettings::MotrelSettingsInstance()->mobileController; }
  // Counts every click logged so far. Showing the panel adds clicks of its own, so tests that
  // press buttons compare against a count taken beforehand.
  static int Clicks() { return eng::AudioLog::Count("ButtonClick"); }
};

// --- sound manager ---

TEST_F(SoundAndSettings, FirstFrameTakesTheInstanceStartsMenuMusicAndOutlivesSceneLoads) {
  SoundManager& s = content::BuildSoundManager();
  EXPECT_EQ(SoundManager::instance(), nullptr);  // not before its first frame
  Frame();
  ASSERT_EQ(SoundManager::instance(), &s);
  EXPECT_EQ(s.MusicSource->clip()->name(), "MenuMusic");
  EXPECT_TRUE(s.MusicSource->isPlaying());
  EXPECT_EQ(eng::AudioLog::Count("MenuMusic"), 1);

  // LoadScene only asks for the change, which happens while frames run; LoadSceneNow would have
  // switched within the call.
  eng::SceneManager::LoadScene("SettingsNext");
  Frames(2);
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, "SettingsNext");
  ASSERT_EQ(SoundManager::instance(), &s);
  EXPECT_TRUE(s.MusicSource->isPlaying());
  // The music is still playing, and this checks that the effect source has come through the load
  // as well.
  s.PlayBtnSound();
  EXPECT_EQ(Clicks(), 1);
}

TEST_F(SoundAndSettings, TheFirstSceneHoldsTheSoundManager) {
  content::RegisterBootstrapScene();
  // The manager comes from the Bootstrap scene's own builder here, not from Sound(), and must
  // start and survive the next load in the same way.
  eng::SceneManager::LoadSceneNow("Bootstrap");
  Frame();
  SoundManager* s = SoundManager::instance();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->MusicSource->isPlaying());
  EXPECT_EQ(s->MusicSource->clip()->name(), "MenuMusic");
  eng::SceneManager::LoadScene("SettingsNext");
  Frames(2);
  EXPECT_EQ(SoundManager::instance(), s);
}

TEST_F(SoundAndSettings, NewestSoundManagerTakesTheInstance) {
  SoundManager& first = Sound();
  SoundManager& second = Sound();
  EXPECT_NE(&first, &second);
  EXPECT_EQ(SoundManager::instance(), &second);
}

TEST_F(SoundAndSettings, MusicSwitchRestartsTheNewClipFromItsStart) {
  SoundManager& s = Sound();
  // Moves playback well away from zero, so that a time of 0 after the switch can only come from a
  // restart. The check for 2.5 leaves some slack below the three seconds.
  Seconds(3.0);
  EXPECT_GT(s.MusicSource->time(), 2.5f);

  s.PlayGamePlayMusic();
  EXPECT_EQ(s.MusicSource->clip()->name(), "GameplayMusic");
  EXPECT_TRUE(s.MusicSource->isPlaying());
  // No frame has run since the call, so the position must be exactly the start.
  EXPECT_FLOAT_EQ(s.MusicSource->time(), 0.0f);
  EXPECT_EQ(eng::AudioLog::Count("GameplayMusic"), 1);

  // Asking for the clip already playing starts it over too (a restarted gameplay scene).
  Seconds(2.0);
  s.PlayGamePlayMusic();
  EXPECT_FLOAT_EQ(s.MusicSource->time(), 0.0f);
  // The restart is logged as a new play, which separates it from a call that notices the clip is
  // already running and returns.
  EXPECT_EQ(eng::AudioLog::Count("GameplayMusic"), 2);

  s.PlayMenuMusic();
  EXPECT_EQ(s.MusicSource->clip()->name(), "MenuMusic");
  // The first menu play came from the manager's first frame, the second from this call.
  EXPECT_EQ(eng::AudioLog::Count("MenuMusic"), 2);
}

TEST_F(SoundAndSettings, EffectsPlayOnceOnTheEffectSourceOverTheMusic) {
  SoundManager& s = Sound();
  struct Case {
    void (SoundManager::*play)();
    const char* clip;
  };
  // The effects differ only in method and clip, so the table holds member function pointers and
  // calls each on the same manager.
  for (const Case& c : {Case{&SoundManager::PlayBtnSound, "ButtonClick"},
                        Case{&SoundManager::PlayCarChangeSound, "CarChange"},
                        Case{&SoundManager::PlayCarBuySound, "CarBuy"}}) {
    SCOPED_TRACE(c.clip);
    (s.*c.play)();
    ASSERT_EQ(eng::AudioLog::Count(c.clip), 1);
    // The newest entry is the effect just played, because no frame runs between the call and this
    // line.
    const eng::AudioLogEntry& e = eng::AudioLog::Entries().back();
    EXPECT_TRUE(e.oneShot);
    EXPECT_EQ(e.object, "SoundSource");
  }
  // One-shots go to a source of their own, so the music's clip is not replaced by them.
  EXPECT_EQ(s.MusicSource->clip()->name(), "MenuMusic");
  EXPECT_TRUE(s.MusicSource->isPlaying());
}

TEST_F(SoundAndSettings, StoredVolumesApplyFromTheSoundManagersFirstFrame) {
  // Both values must be stored before Sound() runs its frame, since that is when they are applied.
  // The zero is a real choice, to be told apart from a missing key, which leaves the source at its
  // own volume.
  SettingsStore::SetFloat("musicvolume", 0.0f);
  SettingsStore::SetFloat("soundvolume", 0.4f);
  SoundManager& s = Sound();
  EXPECT_FLOAT_EQ(s.MusicSource->volume(), 0.0f);
  EXPECT_FLOAT_EQ(s.SoundSource->volume(), 0.4f);
}

TEST_F(SoundAndSettings, WithoutStoredVolumesTheSourcesKeepTheirOwn) {
  SoundManager& s = Sound();
  // These volumes come with the built sources. A missing key must not be taken for a volume of 0,
  // or a first launch would be silent.
  EXPECT_FLOAT_EQ(s.MusicSource->volume(), 0.5f);
  EXPECT_FLOAT_EQ(s.SoundSource->volume(), 1.0f);
}

// --- settings panel ---

TEST_F(SoundAndSettings, FirstShowStoresTheDefaultsOnceAndShowsLowAndArrows) {
  SoundManager& s = Sound();
  // Set away from the default of 0.5, so the later check shows that the panel changed the source.
  s.MusicSource->SetVolume(0.9f);
  auto p = Panel();
  EXPECT_FALSE(SettingsStore::HasKey("SettingOnce"));  // nothing until the panel shows
  p.panel->SetActive(true);

  EXPECT_EQ(SettingsStore::GetInt("SettingOnce"), 1);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("musicvolume"), 0.5f);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("soundvolume"), 1.0f);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("sensitivity"), 0.75f);
  // The fallback of -1 separates a stored 0 from a key that was never written.
  EXPECT_EQ(SettingsStore::GetInt("graphics", -1), 0);
  EXPECT_EQ(SettingsStore::GetInt("controls", -1), 0);

  SettingManager& m = *p.settings;
  EXPECT_TRUE(Shown(m.LowOn));
  EXPECT_FALSE(Shown(m.LowOff));
  EXPECT_TRUE(Shown(m.MedOff) && Shown(m.HighOff) && !Shown(m.MedOn) && !Shown(m.HighOn));
  EXPECT_TRUE(Shown(m.ArrowOn));
  EXPECT_FALSE(Shown(m.ArrowOff));
  EXPECT_TRUE(Shown(m.SteeringOff) && Shown(m.TiltOff) && !Shown(m.SteeringOn) && !Shown(m.TiltOn));
  // The defaults reach the playing source too, not just the store and the sliders.
  EXPECT_FLOAT_EQ(s.MusicSource->volume(), 0.5f);
  EXPECT_FLOAT_EQ(m.MusicSlider->value(), 0.5f);
  EXPECT_FLOAT_EQ(m.SoundSlider->value(), 1.0f);
  EXPECT_FLOAT_EQ(m.SensitivitySlider->value(), 0.75f);
  EXPECT_EQ(Clicks(), 2);  // the tier and the scheme are shown through their handlers

  // Later shows keep the player's choices.
  SettingsStore::SetFloat("musicvolume", 0.2f);
  SettingsStore::SetInt("graphics", 2);
  // Hiding and showing runs the panel's show step again. SettingOnce is 1 by now, so the stored
  // 0.2 and tier 2 are shown and not overwritten by the defaults 0.5 and 0.
  p.panel->SetActive(false);
  p.panel->SetActive(true);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("musicvolume"), 0.2f);
  EXPECT_FLOAT_EQ(s.MusicSource->volume(), 0.2f);
  EXPECT_EQ(SettingsStore::GetInt("graphics"), 2);
  EXPECT_TRUE(Shown(m.HighOn));
  EXPECT_FALSE(Shown(m.LowOn));
}

TEST_F(SoundAndSettings, StoredChoicesShowTheirButtonsAndUnknownOnesShowNone) {
  struct Case {
    int graphics, controls;
    bool low, med, high, arrow, steering, tilt;
  };
  // 1 lights the middle tier and the wheel, 2 the high tier and tilt. 7 and -1 match no button, so
  // none of the six is lit.
  for (const Case& c : {Case{1, 1, false, true, false, false, true, false},
                        Case{2, 2, false, false, true, false, false, true},
                        Case{7, 7, false, false, false, false, false, false},
                        Case{-1, -1, false, false, false, false, false, false}}) {
    SCOPED_TRACE(testing::Message() << "graphics " << c.graphics << ", controls " << c.controls);
    // Marks the first run as done. Otherwise showing the panel would write the defaults and
    // replace both values of the case with 0.
    SettingsStore::SetInt("SettingOnce", 1);
    SettingsStore::SetInt("graphics", c.graphics);
    SettingsStore::SetInt("controls", c.controls);
    auto p = Panel();
    p.panel->SetActive(true);
    SettingManager& m = *p.settings;
    EXPECT_EQ(Shown(m.LowOn), c.low);
    EXPECT_EQ(Shown(m.MedOn), c.med);
    EXPECT_EQ(Shown(m.HighOn), c.high);
    EXPECT_EQ(Shown(m.ArrowOn), c.arrow);
    EXPECT_EQ(Shown(m.SteeringOn), c.steering);
    EXPECT_EQ(Shown(m.TiltOn), c.tilt);
    EXPECT_EQ(SettingsStore::GetInt("graphics"), c.graphics);  // an unknown value is left stored
    // Removes this case's panel, with a frame for the destruction to take effect, before the next
    // case builds its own.
    eng::Destroy(p.panel);
    Frame();
  }
}

TEST_F(SoundAndSettings, VolumeSlidersSetTheSourcesAtOnceAndPersist) {
  SoundManager& s = Sound();
  auto p = Panel();
  p.panel->SetActive(true);
  // Setting the value runs the slider's handler within the call: the source and the store are both
  // up to date without a frame.
  p.settings->MusicSlider->SetValue(0.3f);
  EXPECT_FLOAT_EQ(s.MusicSource->volume(), 0.3f);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("musicvolume"), 0.3f);
  p.settings->SoundSlider->SetValue(0.6f);
  EXPECT_FLOAT_EQ(s.SoundSource->volume(), 0.6f);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("soundvolume"), 0.6f);
  p.settings->SensitivitySlider->SetValue(0.4f);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("sensitivity"), 0.4f);

  // The next launch's sound manager plays at the stored volumes.
  eng::Destroy(&s.gameObject());
  // Lets the old manager go before a new one is built. The reference s must not be used from here
  // on.
  Frame();
  SoundManager& next = Sound();
  EXPECT_FLOAT_EQ(next.MusicSource->volume(), 0.3f);
  EXPECT_FLOAT_EQ(next.SoundSource->volume(), 0.6f);
}

TEST_F(SoundAndSettings, WithoutASoundManagerOnlySensitivityTierAndSchemeAreStored) {
  auto p = Panel();
  p.panel->SetActive(true);  // no sound manager: no clicks, no volumes applied
  EXPECT_EQ(Clicks(), 0);
  p.settings->MusicSlider->SetValue(0.3f);
  p.settings->SoundSlider->SetValue(0.2f);
  p.settings->SensitivitySlider->SetValue(0.9f);
  // The volume handlers store nothing without a manager, so the first-run values stand although
  // the sliders were moved to 0.3 and 0.2.
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("musicvolume"), 0.5f);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("soundvolume"), 1.0f);
  EXPECT_FLOAT_EQ(SettingsStore::GetFloat("sensitivity"), 0.9f);
  // The handlers would play a click first. Without a manager they must pass over it and still
  // store the choice.
  p.settings->SetHighGraphics();
  p.settings->SetSteeringControls();
  EXPECT_EQ(SettingsStore::GetInt("graphics"), 2);
  EXPECT_EQ(SettingsStore::GetInt("controls"), 1);
}

TEST_F(SoundAndSettings, ChoiceButtonsSwitchStatesClickAndStore) {
  Sound();
  auto p = Panel();
  p.panel->SetActive(true);
  SettingManager& m = *p.settings;
  // Taken after the panel is shown, because showing it has already played clicks for the tier and
  // the scheme.
  const int before = Clicks();

  // The click goes by object name through the interface, so the button's wiring is tested along
  // with the handler.
  ASSERT_TRUE(eng::ui::Click("MedGraphics"));
  EXPECT_EQ(SettingsStore::GetInt("graphics"), 1);
  EXPECT_TRUE(Shown(m.MedOn) && !Shown(m.MedOff));
  // Each choice is a pair of objects of which one is shown. Picking one tier must also flip the
  // other two back to their off state.
  EXPECT_TRUE(!Shown(m.LowOn) && Shown(m.LowOff) && !Shown(m.HighOn) && Shown(m.HighOff));

  ASSERT_TRUE(eng::ui::Click("SteeringControls"));
  EXPECT_EQ(SettingsStore::GetInt("controls"), 1);
  EXPECT_TRUE(Shown(m.SteeringOn) && !Shown(m.SteeringOff));
  EXPECT_TRUE(!Shown(m.ArrowOn) && Shown(m.ArrowOff) && !Shown(m.TiltOn) && Shown(m.TiltOff));
  EXPECT_EQ(Clicks(), before + 2);

  ASSERT_TRUE(eng::ui::Click("CloseSettings"));
  EXPECT_FALSE(p.panel->activeSelf());
  // Closing clicks as well, which makes three since the count was taken.
  EXPECT_EQ(Clicks(), before + 3);
}

TEST_F(SoundAndSettings, SchemeAppliesAtOnceInGameplayAndOnlyIsStoredElsewhere) {
  auto p = Panel();
  p.panel->SetActive(true);
  // None of the panel's three schemes maps to Joystick, so reading it back means that nothing was
  // applied.
  Motrel::SetMobileController(Mobile::Joystick);
  p.settings->SetTiltControls();  // no gameplay controller: stored only
  EXPECT_EQ(SettingsStore::GetInt("controls"), 2);
  EXPECT_EQ(Controller(), Mobile::Joystick);

  eng::GameObject::Create("GameManager").AddComponent<StandInGameManager>();
  // Tilt is already the stored scheme, yet choosing it again must apply it now that a controller
  // holds the seat. The component took the seat while it was being added, so no frame is needed.
  p.settings->SetTiltControls();
  EXPECT_EQ(Controller(), Mobile::Gyro);
  p.settings->SetSteeringControls();
  EXPECT_EQ(Controller(), Mobile::SteeringWheel);
  p.settings->SetArrowControls();
  EXPECT_EQ(Controller(), Mobile::TouchScreen);
}

TEST_F(SoundAndSettings, ControllerMapsTheStoredSchemeAndLeavesUnknownOnesAlone) {
  auto& gm = eng::GameObject::Create("GameManager").AddComponent<StandInGameManager>();
  struct Case {
    int stored;
    Mobile expected;
  };
  // 0, 1 and 2 each have a scheme. 3 and -1 have none and must leave the Joystick set just before
  // the call.
  for (const Case& c : {Case{0, Mobile::TouchScreen}, Case{1, Mobile::SteeringWheel}, Case{2, Mobile::Gyro},
                        Case{3, Mobile::Joystick}, Case{-1, Mobile::Joystick}}) {
    SCOPED_TRACE(c.stored);
    // Set again for every case; otherwise the Gyro from case 2 would still be in force for case 3
    // and hide whether an unknown value changed anything.
    Motrel::SetMobileController(Mobile::Joystick);
    SettingsStore::SetInt("controls", c.stored);
    gm.SetMobileController();
    EXPECT_EQ(Controller(), c.expected);
  }
}

}  // namespace
