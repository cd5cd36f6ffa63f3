/*
 * Sets up the gameplay visit and then serves the scene through one shared instance. Awake claims
 * the instance; Start reads the ad targets, then prepares the character, the views and the car.
 * The interstitial counters compare uses against those targets, and cash lives in the settings
 * store, not in a field. Pause, Resume, Home and Restart share the engine's time scale, and the
 * last two leave through the loading scene. Delayed steps are invoked by name, so each needs its
 * entry in the operation list at the top.
 */
#include "gameplay/controller/game_manager.h"

#include <cstdint>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "characters/motor/character_motor.h"
#include "characters/player/third_person_camera.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/scene.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/ui/widgets.h"
#include "frontend/rank/rank_system.h"
#include "gameplay/checks/create_ai.h"
#include "frontend/sound/sound_manager.h"
#include "sdk/analytics/design_analytics.h"
#include "services/ads/ads_calling.h"
#include "services/ads/ads_manager.h"
#include "services/ads/auto_ads_manager.h"
#include "services/ads/gameplay_link.h"
#include "services/analytics/rate_us.h"
#include "services/remote_config/firebase_data.h"
#include "services/remote_config/session_tracker.h"
#include "services/shop/in_app_manager.h"
#include "vehicle/core/motrel.h"

// Reached by name: delayed calls of the start sequence and the wasted panel, and the scene's
// buttons.
ENG_OP(GameManager, ShowRateUs);
ENG_OP(GameManager, Restart);
ENG_OP(GameManager, ActivateHiddenObjects);
ENG_OP(GameManager, Pause);
ENG_OP(GameManager, Resume);
ENG_OP(GameManager, Home);
ENG_OP(GameManager, ShowCarEnterInt);
ENG_OP(GameManager, ShowCarExitInt);
ENG_OP(GameManager, ShowRespwnInt);
ENG_OP(GameManager, ShowSwingEnterInt);
ENG_OP(GameManager, ShowIntOnCarNoThanks);
ENG_OP(GameManager, PlayClickSound);

namespace {

// Scene links may be empty; an empty one is skipped, so callers need no test of their own.
void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

bool IsActive(const eng::Ref<eng::GameObject>& go) { return go && go->activeInHierarchy(); }

}  // namespace

void GameManager::Awake() {
  // A later controller returns before the link below is set too, so the mission flag is still read
  // from the first one.
  if (instance()) return;  // the first controller stays the scene's controller
  *instance_ = this;
  // The automatic interstitial must not interrupt a mission; it reads the flag through here.
  GameplayLink::Set(*this, [this] { return isMissionStarted; });
}

void GameManager::OnDestroy() {
  // The link's callback captures this, so it must not outlive the controller.
  GameplayLink::Clear(*this);
  // Only the holder empties the slot; destroying a later controller leaves the first one
  // registered.
  if (instance() == this) *instance_ = nullptr;
}

void GameManager::Start() {
  // A garage trial lasts one visit: its flag is cleared as soon as the visit begins.
  eng::SettingsStore::SetInt("testCharacter" + std::to_string(*GameConstants::SelectedPlayer), 0);
  eng::SettingsStore::SetInt("testdrive" + std::to_string(*GameConstants::SelectedCar), 0);
  if (SoundManager* sound = SoundManager::instance()) sound->PlayGamePlayMusic();
  // Must run before the isShowRemoveAd test below, which uses the fetched value.
  FetchRemoteConfig();
  InitializePlayer();
  UpdateCashText();
  if (isShowRemoveAd) OpenRemoveAds();
  sdk::analytics::DesignAnalytics::NewDesignEvent("Gameplay_Open");
  Invoke("ShowRateUs", kRateUsDelay);
}

void GameManager::FetchRemoteConfig() {
  FirebaseData* data = eng::FindObjectOfType<FirebaseData>();
  // Without the data object or a session the targets and flags keep what they held, by default 3
  // for entering, leaving and respawning and 4 for the siren.
  if (!data) return;
  if (SessionTracker* session = SessionTracker::Instance()) {
    // Values not arrived yet read as 0 or false and are copied all the same.
    switch (session->EntryCount()) {
      case 1:
        showAdAfterEnterCount = data->police_carEnterAdTarget_S1();
        showAdAfterExitCount = data->police_carExitAdTarget_S1();
        showAdOnCarRespwnTarget = data->police_carRespwnAdTarget_S1();
        showAdOnCarSirenTarget = data->police_carSirenAdTarget_S1();
        isShowRemoveAd = data->police_showRemoveAdScreen_S1();
        showAdOnNoThanks = data->police_showIntAt_RewardedCar_NoThanks_S1();
        isShowAdOnMissionDecline = data->police_showAdOnBoothMissionDecline_S1();
        break;
      case 2:
        showAdAfterEnterCount = data->police_carEnterAdTarget_S2();
        showAdAfterExitCount = data->police_carExitAdTarget_S2();
        showAdOnCarRespwnTarget = data->police_carRespwnAdTarget_S2();
        showAdOnCarSirenTarget = data->police_carSirenAdTarget_S2();
        isShowRemoveAd = data->police_showRemoveAdScreen_S2();
        showAdOnNoThanks = data->police_showIntAt_RewardedCar_NoThanks_S2();
        isShowAdOnMissionDecline = data->police_showAdOnBoothMissionDecline_S2();
        break;
      // Takes every entry count other than 1 and 2, so the third session and all later ones share
      // one set of values.
      default:
        showAdAfterEnterCount = data->police_carEnterAdTarget_S3();
        showAdAfterExitCount = data->police_carExitAdTarget_S3();
        showAdOnCarRespwnTarget = data->police_carRespwnAdTarget_S3();
        showAdOnCarSirenTarget = data->police_carSirenAdTarget_S3();
        isShowRemoveAd = data->police_showRemoveAdScreen_S3();
        showAdOnNoThanks = data->police_showIntAt_RewardedCar_NoThanks_S3();
        isShowAdOnMissionDecline = data->police_showAdOnBoothMissionDecline_S3();
        break;
    }
  }
  eng::Log::Infof("[GameManager] MyFirebase \u2192 Show Ad On Target:{}", showAdAfterEnterCount);
  eng::Log::Infof("[GameManager] MyFirebase \u2192 Show Ad On Target:{}", showAdOnNoThanks ? "True" : "False");
}

void GameManager::InitializePlayer() {
  // Set before the rest, because TogglePlayerAndVehicle picks the character by this index.
  CurrentPlayerIndex = *GameConstants::SelectedPlayer;
  // All characters go off first, whatever the scene had enabled, so that only the chosen one is
  // active once TogglePlayerAndVehicle switches it on.
  for (PlayerThingsCivilianCheck& p : playerThings) {
    if (p.Player) p.Player->gameObject().SetActive(false);
    SetActive(p.DrugTestAnim, false);
    SetActive(p.SearchAnim, false);
    SetActive(p.CheckUpCamera, false);
  }
  const bool validPlayer = CurrentPlayerIndex >= 0 && CurrentPlayerIndex < static_cast<int>(playerThings.size());
  // A bad index only warns. TogglePlayerAndVehicle tests the range again for itself, so the
  // on-foot camera and controls still come on, just without a character.
  if (!validPlayer) {
    eng::Log::Warningf("[GameManager] no character at index {}", CurrentPlayerIndex);
  } else if (PlayerCamera && playerThings[CurrentPlayerIndex].Player) {
    if (auto* cam = PlayerCamera->GetComponent<Ostrim::ThirdPersonCamera>())
      cam->SetTarget(playerThings[CurrentPlayerIndex].Player->GetComponent<Ostrim::CharacterMotor>());
  }
  TogglePlayerAndVehicle(true, false);

  const int car = *GameConstants::SelectedCar;
  // With two templates, index 2 fails the range test; the visit then goes on without a car.
  if (car >= 0 && car < static_cast<int>(PlayerCars.size()) && PlayerCars[car] && PlayerCarSpawnPoint) {
    eng::Instantiate(*PlayerCars[car], PlayerCarSpawnPoint->position(), PlayerCarSpawnPoint->rotation());
  } else {
    eng::Log::Warningf("[GameManager] no car to spawn at index {}", car);
  }
  Motrel::SetBehavior(kDrivingPreset);
  SetMobileController();
}

// The flags are independent: (true, false) gives the on-foot view with no enter or exit button,
// while (false, true) hides the character and shows both the enter buttons and the exit button.
void GameManager::TogglePlayerAndVehicle(bool activatePlayer, bool activateVehicle) {
  const int i = CurrentPlayerIndex;
  if (i >= 0 && i < static_cast<int>(playerThings.size()) && playerThings[i].Player)
    playerThings[i].Player->gameObject().SetActive(activatePlayer);
  SetActive(PlayerCamera, activatePlayer);
  SetActive(PlayerControls, activatePlayer);

  // Traffic spawns around the on-foot view until a vehicle view takes it over.
  if (TrafficSpawner && PlayerCamera) {
    eng::Transform& spawner = TrafficSpawner->transform();
    spawner.SetParent(&PlayerCamera->transform(), false);
    // A zero offset and an identity rotation put the spawner exactly at its new parent, the
    // on-foot camera.
    spawner.SetLocalPosition(eng::Vec3{0});
    spawner.SetLocalRotation(eng::QuatIdentity());
  }

  SetActive(VehicleEnterBtn, !activatePlayer);
  SetActive(VehicleEnterRewardVideo, !activatePlayer);
  SetActive(VehicleExitBtn, activateVehicle);

  // The vehicle views must be off before GetActiveCamera is asked below, or civilians could be
  // tied to a view that is about to close. With activatePlayer false no view is left on, and the
  // civilian manager gets null.
  for (auto* view : {&MotrelCamera, &MotrelControls, &BikeCamera, &BikeControls, &HelicopterCamera,
                     &HelicopterControls, &VehicleFuelUI, &VehicleRepairUI, &SirenBtnOff, &SirenBtnOn})
    SetActive(*view, false);
  // Turning a vehicle's view on by its kind comes with the parked vehicles that carry it.
  // Civilians appear around whichever view is active.
  if (CivilianAIManager) CivilianAIManager->player = GetActiveCamera();
}

void GameManager::AddCoins(int amount) {
  // Added in 64 bits so that the sum cannot overflow before it is clamped: with a 32-bit int,
  // 2147483600 + 100 gives 2147483700 and is stored as 2147483647.
  const int64_t sum = int64_t{eng::SettingsStore::GetInt(kCoinsKey, 0)} + amount;
  const int64_t lo = std::numeric_limits<int>::min();
  const int64_t hi = std::numeric_limits<int>::max();
  eng::SettingsStore::SetInt(kCoinsKey, static_cast<int>(sum < lo ? lo : sum > hi ? hi : sum));
  // Comes after the write, because UpdateCashText reads the balance back from the store.
  if (GameManager* gm = instance()) gm->UpdateCashText();
}

void GameManager::UpdateCashText() {
  if (CashText) CashText->SetText(std::to_string(eng::SettingsStore::GetInt(kCoinsKey, 0)));
}

void GameManager::AddXP(int amount) { StartRoutine(XPRoutine(amount)); }

eng::Routine GameManager::XPRoutine(int amount) {
  co_await eng::Wait(kXPLabelDelay);
  if (XpIncreaseText) {
    XpIncreaseText->SetText(fmt::format("+ {} XP", amount));
    XpIncreaseText->gameObject().SetActive(true);
  }
  co_await eng::Wait(kXPAwardDelay);
  // The award falls due 2.5 s after the call, both waits added up; without a rank system the label
  // still shows but nothing is awarded.
  if (RankSystem* rank = RankSystem::instance()) rank->AddXP(amount);
}

void GameManager::ShowInt() {
  AdsCalling* placement = AdsCalling::instance();
  // Without a placement layer the ad countdown is not restarted either, unlike in
  // CountedInterstitial.
  if (!placement) return;
  placement->ShowMaxInterstitial(false);
  if (AutoAdsManager* autoAds = AutoAdsManager::Instance()) autoAds->StartTimer();
}

void GameManager::ShowIntOnCarNoThanks() {
  if (showAdOnNoThanks) ShowInt();
}

// Acts on the ad timer even when there is no placement layer to show anything. Car entries and
// exits pass true for both flags and restart the timer; siren and reset uses pass false and only
// resume it.
void GameManager::CountedInterstitial(bool withLoading, bool startTimer) {
  if (AdsCalling* placement = AdsCalling::instance()) placement->ShowMaxInterstitial(withLoading);
  if (AutoAdsManager* autoAds = AutoAdsManager::Instance()) {
    if (startTimer) {
      autoAds->StartTimer();
    } else {
      autoAds->ResumeTimer();
    }
  }
}

void GameManager::ShowCarEnterInt() {
  // The ad comes on the use after the target: with a target of 3, uses 1 to 3 return here, the
  // fourth asks for the ad and the count starts again at 0. A target of 0 asks at every use.
  if (++carEnterCount <= showAdAfterEnterCount) return;
  CountedInterstitial(true, true);
  carEnterCount = 0;
}

void GameManager::ShowCarExitInt() {
  // Paced like the entries, with a count and a target of its own.
  if (++carExitCount <= showAdAfterExitCount) return;
  CountedInterstitial(true, true);
  carExitCount = 0;
}

void GameManager::ShowRespwnInt() {
  if (++carRespwnCount < showAdAfterEnterCount) return;
  CountedInterstitial(true, true);
  carRespwnCount = 0;
}

void GameManager::SirenCounter() {
  // Here the ad comes on the target use itself: with a target of 4, the fourth use tests 4 < 4,
  // which is false, and goes on.
  if (++sirenUseCount < showAdOnCarSirenTarget) return;
  CountedInterstitial(false, false);
  sirenUseCount = 0;
}

void GameManager::ResetCounter() {
  // Paced like the siren: with a target of 3, the third reset asks for the ad.
  if (++resetUseCount < showAdOnCarRespwnTarget) return;
  CountedInterstitial(false, false);
  resetUseCount = 0;
}

void GameManager::ShowSwingEnterInt() {
  // Every ride entry shows an ad; past the target a rewarded one that pays nothing.
  ++swingEnterCount;
  if (AutoAdsManager* autoAds = AutoAdsManager::Instance()) autoAds->StartTimer();
  // With a target of 3, rides 1 to 3 ask for an interstitial and the fourth for the rewarded ad.
  // The count returns to 0 even when there is no ads manager to show it.
  if (swingEnterCount > showAdAfterEnterCount) {
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowRewardedWithMediation(nullptr);
    swingEnterCount = 0;
  } else if (AdsCalling* placement = AdsCalling::instance()) {
    placement->ShowMaxInterstitial(false);
  }
}

void GameManager::Pause() {
  PlayClickSound();
  SetActive(PausePanel, true);
  anyPanelActive = true;
  // Game time stands still until Resume, Home or Restart sets the scale back to 1; any new way out
  // of the pause has to do the same.
  eng::Time::SetTimeScale(0);
}

void GameManager::Resume() {
  // Pause does not pause the listener itself; this lifts a pause set elsewhere, before the click
  // sound at the end is played.
  eng::AudioListener::SetPause(false);
  eng::Time::SetTimeScale(1);
  SetActive(PausePanel, false);
  anyPanelActive = false;
  PlayClickSound();
}

void GameManager::GoThroughLoading(const char* target) {
  // Stored before the load, so the target's name is already in the settings when the loading scene
  // starts.
  eng::SettingsStore::SetString(kLoadingKey, target);
  eng::SceneManager::LoadScene(kLoadingScene);
}

void GameManager::Home() {
  PlayClickSound();
  eng::Time::SetTimeScale(1);
  GoThroughLoading(kMainMenuScene);
}

void GameManager::Restart() {
  eng::Time::SetTimeScale(1);
  PlayClickSound();
  GoThroughLoading(kGameplayScene);
}

void GameManager::ShowWastedPanel() {
  SetActive(WastedAnimPanel, true);
  // Restart is reached by its registered name; it also sets the time scale back to 1 before
  // leaving.
  Invoke("Restart", kWastedRestartDelay);
}

void GameManager::ShowRateUs() {
  // A key that was never written reads as 0, which counts as not asked yet.
  if (eng::SettingsStore::GetInt(kRateUsKey, 0) == 0)
    if (rateUsManager* rateUs = rateUsManager::instance()) rateUs->activeRateUs();
  // Asked once per install, whether or not a prompt could show.
  eng::SettingsStore::SetInt(kRateUsKey, 1);
}

void GameManager::PlayClickSound() {
  if (SoundManager* sound = SoundManager::instance()) sound->PlayBtnSound();
}

void GameManager::OpenRemoveAds() {
  if (InAppManager* shop = InAppManager::Instance()) shop->OpenRemoveAdsPanel();
}

eng::Transform* GameManager::GetActiveCamera() const {
  // The order is a priority: if the on-foot and car cameras were both active, the on-foot one
  // would be returned. An empty link counts as inactive.
  for (const eng::Ref<eng::GameObject>* view : {&PlayerCamera, &MotrelCamera, &BikeCamera, &HelicopterCamera})
    if (IsActive(*view)) return &(*view)->transform();
  // Reached when every view is off, so callers must be ready for null.
  return nullptr;
}

void GameManager::SetMobileController() {
  using Type = Motrel_Settings::MobileController;
  // An unset key reads as 0, so a player who never chose a scheme gets the touch-screen buttons.
  switch (eng::SettingsStore::GetInt(kControlsKey, 0)) {
    case 0: Motrel::SetMobileController(Type::TouchScreen); break;
    case 1: Motrel::SetMobileController(Type::SteeringWheel); break;
    case 2: Motrel::SetMobileController(Type::Gyro); break;
    default: break;  // an unknown scheme leaves the current controller alone
  }
}

void GameManager::HideObjectInMIssion(bool state) {
  // A mission or check begun before the last one's objects came back keeps them hidden.
  if (!state) CancelInvoke("ActivateHiddenObjects");
  for (const eng::Ref<eng::GameObject>& go : HidenObject) SetActive(go, state);
}
