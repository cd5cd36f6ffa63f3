#pragma once
// The gameplay scene's hub: the links to the scene's characters, views, control canvases and
// panels, the run state of the visit (who is played, which vehicle is in reach or driven,
// whether a mission runs), cash and XP, the counters that pace interstitials, and pause,
// resume, home and restart. It starts the visit: clears the garage's one-visit trials, reads
// the ad targets of the session variant, puts the chosen character on foot, parks the chosen
// car and applies the driving preset and control scheme.
//
// The first controller created takes the instance; a later one leaves it alone. ShowInt is
// virtual so that packages calling it can stand a recording controller in for it in their
// tests (such stand-ins take the instance in their own Awake).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "gameplay/checks/check_records.h"
#include "gameplay/controller/game_constants.h"
#include "gameplay/vehicles/view_links.h"

namespace eng {
class Asset;
class Collider;
class ParticleSystem;
}
namespace eng::ui {
class Button;
class Image;
class Text;
}
class Motrel_UIController;

// Civilians and parked cars the officer checks.
class CreateAI;
class GeneralAIController;
class GeneralCarCheck;
enum class ViolationType;

// The parked vehicle in reach and the driven vehicle; the vehicle-switching work defines them.
class DummyVehicle;
class PlayerVehicle;
class RefillTrigger;
class CashPickup;

// One playable character with the objects its civilian checks use.
struct PlayerThingsCivilianCheck {
  eng::Ref<eng::Transform> Player;  // carries the character motor and the third-person input
  eng::Ref<eng::GameObject> SearchAnim;
  eng::Ref<eng::GameObject> DrugTestAnim;
  eng::Ref<eng::GameObject> CheckUpCamera;
};

// One mission the offers can start by index.
struct MissionThings {
  eng::Ref<eng::GameObject> MissionObject;  // active only while the mission runs
  int Reward = 0;
  eng::Ref<eng::Asset> Icon;  // the offer's icon sprite
  std::string Description;
};

class GameManager : public eng::Component {
  ENG_COMPONENT(GameManager)

  static constexpr const char* kGameplayScene = "Gameplay";
  static constexpr const char* kMainMenuScene = "MainMenu";
  static constexpr const char* kLoadingScene = "Loading";
  static constexpr const char* kLoadingKey = "Loading";
  static constexpr const char* kCoinsKey = "coins";
  static constexpr const char* kControlsKey = "controls";
  static constexpr const char* kRateUsKey = "RateUsStatus";
  static constexpr int kDrivingPreset = 3;
  static constexpr float kRateUsDelay = 25.0f;
  static constexpr float kXPLabelDelay = 0.5f;
  static constexpr float kXPAwardDelay = 2.0f;
  static constexpr float kWastedRestartDelay = 2.0f;

  GameManager() = default;
  GameManager(const GameManager&) = default;

  // The gameplay scene's controller; empty outside the scene "Gameplay". Callers test it
  // before every use and skip the step without one.
  static GameManager* instance() { return instance_->get(); }

  // --- world ---
  eng::Ref<eng::GameObject> TrafficSpawner;             // follows the active view's camera
  std::vector<eng::Ref<eng::GameObject>> PlayerCars;    // car templates, by SelectedCar
  eng::Ref<eng::Transform> PlayerCarSpawnPoint;
  eng::Ref<DummyVehicle> triggeredVehicle;              // the parked vehicle in reach
  eng::Ref<PlayerVehicle> CurrentPlayerVehicle;         // the driven vehicle
  eng::Ref<CreateAI> CivilianAIManager;                 // the civilian spawner
  eng::Ref<eng::GameObject> CheckCivilianParent;        // parent of the placed checkable civilians
  eng::Ref<Minimap> minimap;                            // shows through the active view's minimap camera
  eng::Ref<HudNavigationMarkers> NavigationMarkers;     // follow the active view
  eng::Ref<eng::GameObject> genericCanvas;              // the gameplay HUD, hidden during a ride

  // --- on foot ---
  std::vector<PlayerThingsCivilianCheck> playerThings;
  eng::Ref<eng::GameObject> PlayerCamera;  // carries the third-person camera
  eng::Ref<eng::GameObject> PlayerControls;
  WaterEffects playerWaterEffect;

  // --- vehicle views ---
  eng::Ref<eng::GameObject> MotrelCamera;
  eng::Ref<eng::GameObject> MotrelControls;
  eng::Ref<eng::GameObject> CarExitBtn;
  WaterEffects motrelWaterEffect;
  eng::Ref<eng::GameObject> MotrelWindEffect;  // shown while NOS burns
  WaterEffects bikeWaterEffect;
  WaterEffects helicopterWaterEffect;
  eng::Ref<eng::GameObject> BikeCamera;
  eng::Ref<eng::GameObject> BikeControls;
  eng::Ref<eng::GameObject> BikeExitBtn;
  // The helicopter camera's scene object; it carries a FollowTargetCamera.
  eng::Ref<eng::GameObject> HelicopterCamera;
  eng::Ref<eng::GameObject> HelicopterControls;
  eng::Ref<eng::GameObject> HeliExitBtn;

  // --- HUD ---
  eng::Ref<eng::GameObject> SirenBtnOn;
  eng::Ref<eng::GameObject> SirenBtnOff;
  eng::Ref<eng::ui::Text> CashText;
  eng::Ref<eng::GameObject> PausePanel;
  eng::Ref<eng::GameObject> VehicleEnterRewardVideo;
  eng::Ref<eng::GameObject> VehicleEnterBtn;
  eng::Ref<eng::GameObject> VehicleExitBtn;  // the exit button of the current view
  eng::Ref<eng::GameObject> VehicleFuelUI;
  eng::Ref<eng::GameObject> VehicleRepairUI;
  eng::Ref<eng::ui::Image> CarHealthBar;
  eng::Ref<eng::ui::Image> CarFuelBar;
  eng::Ref<eng::ui::Button> CarResetBtn;
  eng::Ref<eng::GameObject> BringVehicleText;  // the hint to bring a vehicle to a station
  eng::Ref<eng::GameObject> UnlockVehiclePanel;

  // --- repair and refuel panels (gameplay/vehicles/game_manager_repair.cpp) ---
  eng::Ref<eng::GameObject> CarHealthPopUp;
  eng::Ref<eng::GameObject> CarFuelPopUp;
  eng::Ref<eng::ui::Button> RepairByCashBtn;
  eng::Ref<eng::ui::Button> RepairByRewardBtn;
  eng::Ref<eng::ui::Button> RefillByCashBtn;
  eng::Ref<eng::ui::Button> RefillByRewardBtn;
  eng::Ref<eng::ui::Image> CarHealthPopUpBar;
  eng::Ref<eng::ui::Image> CarFuelPopUpBar;
  bool playerExitInProgress = false;  // the officer is stepping out of a moving vehicle
  eng::Ref<eng::GameObject> fillingContinueBtn;
  std::vector<eng::Ref<eng::GameObject>> fuelFilling;
  std::vector<eng::Ref<eng::GameObject>> fuelDiscription;
  eng::Ref<eng::GameObject> repairContinueBtn;
  std::vector<eng::Ref<eng::GameObject>> repairFilling;
  std::vector<eng::Ref<eng::GameObject>> repairDiscription;
  eng::Ref<eng::GameObject> PopUpBox;
  eng::Ref<eng::ui::Text> PopUpText;
  eng::Ref<RefillTrigger> servingStation;  // the station whose refuel panel is open

  // --- results ---
  eng::Ref<eng::GameObject> WastedAnimPanel;
  eng::Ref<eng::ui::Text> XpIncreaseText;

  // --- checks (civilians and parked cars) ---
  std::vector<ItemData> IllegalItems;
  std::vector<ItemData> CasualItems;
  eng::Ref<eng::GameObject> CheckUpPanelBtn;
  eng::Ref<eng::GameObject> CheckUpPanel;        // the four test buttons
  eng::Ref<eng::GameObject> CheckUpActionPanel;  // the decision buttons
  eng::Ref<eng::GameObject> SearchResultCard;
  std::vector<SearchItemSlot> itemSlots;
  eng::Ref<eng::ui::Text> SearchResultText;
  eng::Ref<eng::GameObject> DrugTestResultCard;
  eng::Ref<eng::ui::Text> DrugTestValue1;  // cocaine
  eng::Ref<eng::ui::Text> DrugTestValue2;  // meth
  eng::Ref<eng::ui::Text> DrugTestResultText;
  eng::Ref<eng::GameObject> AlcoholTestResultCard;
  eng::Ref<eng::ui::Text> AlcoholTestValue1;  // ethanol
  eng::Ref<eng::ui::Text> AlcoholTestValue2;  // methanol
  eng::Ref<eng::ui::Text> AlcoholTestResultText;
  eng::Ref<eng::GameObject> IDCard;  // the card to scan
  IDCardDetails iDCardDetails;
  eng::Ref<eng::ui::Image> IDPhoto;
  eng::Ref<eng::GameObject> IDCardResultCard;
  IDCardDetails iDResultCardDetails;
  eng::Ref<eng::ui::Text> IDResultText;
  eng::Ref<eng::GameObject> DecisionPanel;
  eng::Ref<eng::ui::Text> DecisionText;
  eng::Ref<eng::GameObject> IssueVoilationText;  // the notice shown after a fine
  eng::Ref<eng::GameObject> CheckUpCarPanelBtn;
  eng::Ref<eng::GameObject> CheckUpCarPanel;
  eng::Ref<eng::GameObject> CheckUpCarActionPanel;  // the violation choices
  bool isPunishedByUser = false;
  bool isAIGuilty = false;
  eng::Ref<GeneralCarCheck> aiParkedCar;        // the car in reach or under check
  eng::Ref<GeneralAIController> aIController;   // the civilian under check or last in reach

  // --- missions ---
  std::vector<MissionThings> Missions;
  int CurrentMission = 0;                       // index into Missions of the offered or running one
  std::vector<eng::Ref<eng::GameObject>> HidenObject;  // hidden while a mission or check runs
  eng::Ref<eng::GameObject> MissionTriggersParent;     // off while a mission runs
  int TotalReward = 0;                                 // bonus + reward of the last completion
  eng::Ref<eng::Transform> policeChasePos;             // the chase's fallback distance origin
  // The mission countdown (elapsedTime counts down, despite its name).
  eng::Ref<eng::GameObject> timerObject;
  eng::Ref<eng::ui::Text> timerText;
  float elapsedTime = 0;
  bool isRunning = false;
  // End panels and animations.
  eng::Ref<eng::GameObject> ArrestAnimPanel;
  eng::Ref<eng::GameObject> VictoryAnimPanel;
  eng::Ref<eng::GameObject> LoseAnimPanel;
  eng::Ref<eng::GameObject> LevelCompletePanel;
  eng::Ref<eng::ui::Text> MissionRewardText;
  eng::Ref<eng::ui::Text> BonusRewardText;
  eng::Ref<eng::ui::Text> TotalRewardText;
  eng::Ref<eng::GameObject> LevelFailedPanel;
  eng::Ref<eng::GameObject> SkipMissionText;
  eng::Ref<eng::GameObject> ChangeVehicleText;  // the hint to change vehicle
  eng::Ref<eng::GameObject> Cash2xButton;       // the activities' double-cash button
  // Mission widgets: the chase's arrest bar, the follow's catch-up warning, the enter-car prompt.
  eng::Ref<eng::GameObject> ChaseCarHealthBar;
  eng::Ref<eng::ui::Image> ChaseCarHealthFillBar;
  eng::Ref<eng::GameObject> GetBackTimer;
  eng::Ref<eng::ui::Text> GetBackTimerText;
  eng::Ref<eng::GameObject> ObjectivePopUp;
  eng::Ref<eng::ui::Text> ObjectivePopUpText;
  // Offer panels.
  eng::Ref<eng::GameObject> MissionObjectivePanel;
  eng::Ref<eng::ui::Image> MissionObjectiveIcon;
  eng::Ref<eng::ui::Text> MissionObjectiveDescriptionText;
  eng::Ref<eng::ui::Text> MissionObjectiveRewardText;
  eng::Ref<eng::GameObject> PoliceStationMissionObjectivePanel;
  eng::Ref<eng::ui::Image> PoliceStationMissionObjectiveIcon;
  eng::Ref<eng::ui::Text> PoliceStationMissionObjectiveDescriptionText;
  eng::Ref<eng::ui::Text> PoliceStationMissionObjectiveRewardText;
  eng::Ref<eng::GameObject> AutoCallPanel;
  eng::Ref<eng::ui::Text> AutoCallDescriptionText;
  eng::Ref<eng::GameObject> autoCallPanelWithBB;
  eng::Ref<eng::ui::Text> autoCallWithBBDescriptionText;
  eng::Ref<eng::GameObject> AutoCallObjective;  // the accepted call's objective panel
  eng::Ref<eng::ui::Text> CallObjectiveText;
  eng::Ref<eng::ui::Text> CallObjectiveRewardText;
  eng::Ref<::Motrel_UIController> Motrel_UIController;  // the NOS hold button

  // --- free-roam activities (game_manager_activities.cpp) ---
  // Speed camera: the flash, the too-slow bar, the capture panel, the coin animation.
  eng::Ref<eng::GameObject> ScreenShotFlash;
  eng::Ref<eng::GameObject> SlowSpeedBar;
  eng::Ref<eng::ui::Text> CapSlowSpeed;
  eng::Ref<eng::ui::Text> Req;
  eng::Ref<eng::GameObject> CaptureSpeedPanel;
  eng::Ref<eng::ui::Text> CapturedSpeed;
  eng::Ref<eng::ui::Text> RequireSpeed;
  eng::Ref<eng::ui::Text> CoinAnimatnTxt;
  eng::Ref<eng::ParticleSystem> Cashparticle;  // flying coins on the HUD
  int CaptureReward = 0;                         // what the capture panel pays
  eng::Transient<eng::RoutineHandle> twoXCoroutine;

  // Speed camera and double-cash offer.
  void CaptureSpeedShow(int Value, int ReqSpeed);
  void CaptureSlowSpeedShow(int Value, int ReqSpeed);
  void SetRewardTrigger(int reward) { CaptureReward = reward; }
  void ClaimReward();
  void OnClickWatchVideo();
  void Claim3xReward();
  // Shows the double-cash button for 5 s of game time; a second call restarts the 5 s.
  void Show2X_Btn();
  void OnClick2x();
  void Collecteable2x();
  // Cash pickups: SetComponents registers the collected pickup, RestoreCashParticle ends its
  // slow-motion after 0.2 s and brings it back 7 s later (real time). Each restore carries
  // its own pickup, so two pickups collected close together both come back.
  void SetComponents(CashPickup* pickup);
  void RestoreCashParticle();
  // Shows the helicopter's or the on-foot player's hint when other is one of them (a vehicle
  // activity needs a car); answers whether it was.
  bool ShowVehicleNotice(const eng::Collider& other);

  // --- run state ---
  // The player is busy (a mission, a civilian check or a ride): fuel and health stand still
  // and the automatic interstitial waits.
  bool isMissionStarted = false;
  bool inWater = false;
  bool anyPanelActive = false;  // set by Pause and panel triggers; nothing depends on it

  // --- ad pacing: targets (replaced from remote configuration at start) and counters ---
  int showAdAfterEnterCount = 3;
  int showAdAfterExitCount = 3;
  int showAdOnCarRespwnTarget = 3;
  int showAdOnCarSirenTarget = 4;
  bool isShowRemoveAd = false;
  bool showAdOnNoThanks = false;
  bool isShowAdOnMissionDecline = false;
  int carEnterCount = 0;
  int carExitCount = 0;
  int carRespwnCount = 0;
  int resetUseCount = 0;
  int sirenUseCount = 0;
  int swingEnterCount = 0;

  int ActivePlayerIndex() const { return CurrentPlayerIndex; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Adds amount (negative to spend) to the cash under "coins", read and written in place so
  // no balance is cached, then refreshes the cash label when a controller exists. Unbounded
  // except that it stops at the ends of the stored int rather than wrapping around.
  static void AddCoins(int amount);
  void UpdateCashText();

  // Hands amount to the rank system after showing "+ amount XP" (0.5 s, then 2 s later).
  void AddXP(int amount);

  // Asks the placement layer for an interstitial and restarts the automatic-ad countdown.
  virtual void ShowInt();
  void ShowIntOnCarNoThanks();
  // Each counts one use and shows an ad when the count reaches its target.
  void ShowCarEnterInt();
  void ShowCarExitInt();
  void ShowRespwnInt();
  void ShowSwingEnterInt();
  void SirenCounter();
  void ResetCounter();

  void Pause();
  void Resume();
  void Home();
  void Restart();
  void ShowWastedPanel();
  // Offers the rate-us prompt once per install; reached by a delayed call at start.
  void ShowRateUs();
  void PlayClickSound();
  void OpenRemoveAds();

  // The transform of the first active view camera: on foot, car, bike, helicopter; or null.
  eng::Transform* GetActiveCamera() const;

  // Applies the stored "controls" scheme to the vehicle input: 0 touch-screen buttons,
  // 1 steering wheel, 2 gyroscope; any other stored value changes nothing.
  void SetMobileController();

  // Switches the on-foot character and the views: the character, its camera and controls
  // active exactly when activatePlayer; every vehicle view off; the enter buttons shown only
  // when not on foot and the current exit button only when activateVehicle.
  void TogglePlayerAndVehicle(bool activatePlayer, bool activateVehicle);

  // Hides (false) or shows (true) the objects thinned out while the player is busy; hiding
  // them also drops a pending ActivateHiddenObjects, so a mission or check begun within the 15 s
  // after the last one keeps them hidden.
  void HideObjectInMIssion(bool state);
  void ActivateHiddenObjects() { HideObjectInMIssion(true); }

  // --- civilian checks (game_manager_checks.cpp) ---
  static constexpr int kDecisionXP = 50;
  static constexpr float kTestAnimTime = 2.0f;
  static constexpr float kCheckButtonOffDelay = 2.0f;
  // Opens the check of aIController: the player counts as busy, the officer stands at the
  // civilian under the check camera. Entries while a mission runs are ignored.
  void OpenCheckUpPanel();
  // Releases the officer and hides every check panel; the button goes 2 s later.
  void CloseCheckUpPanel();
  // Parks the current character: idle, kinematic body, motor off, placed at pos and rot.
  void SetPlayerTransform(const eng::Vec3& pos, const eng::Quat& rot);
  void Off_CivilianCheckBtn();
  void CivilianSearch();
  void CivilianDrugTest();
  void CivilianAlcoholTest();
  void CivilianIDCheck();
  void ShowIDCardDetails();
  eng::Routine Search();
  eng::Routine DrugTest();
  eng::Routine AlcoholTest();
  void ArrestCivilian();
  void VerbalWarningCivilian();
  void IssueFineCivilian();
  void LetGoCivilian();
  // Judges the decision just taken on aIController and shows the verdict.
  void CheckForUserDecision();
  bool CheckIfAIGuilty();
  // --- parked-car checks ---
  void OpenCheckUpCarPanel();
  void CloseCarCheckPanel();
  void OnSelectViolationCloseToSidewalk();
  void OnSelectViolationWrongDirection();
  void OnSelectViolationNoParkingZone();
  void OnPlayerFineCar(GeneralCarCheck* car, ViolationType selectedViolation);
  void LetGoCar();

  // --- entering and leaving vehicles (gameplay/vehicles/game_manager_vehicles.cpp) ---
  static constexpr float kExitSpeed = 5.0f;         // m/s; faster, the officer steps out 0.2 s later
  static constexpr float kDelayedExitTime = 0.2f;
  static constexpr float kResetLift = 3.0f;
  static constexpr float kResetButtonDelay = 3.0f;
  // Enters triggeredVehicle; also the reward callback of the rewarded enter.
  void EnterVehicleFunction();
  // The rewarded enter: a video when the ads and a connection are there, else in at once.
  void EnterVehicleRewardVideo();
  void ShowUnlockVehiclePanel();
  void CloseUnlockVehiclePanel();
  // The exit button: the vehicle brakes; the officer is out now (at most 5 m/s) or 0.2 s later.
  void ExitVehicleFunction();
  void ForcedExitCar();
  // The officer steps out and the parked form replaces the driven vehicle. Nothing when no
  // vehicle is driven any more (a forced exit came first).
  void PlayerActive();
  // The same, with the parked form placed at vehiclePos.
  void CustomActivePlayer(eng::Transform* vehiclePos);
  void PlayerActiveStates(bool state, eng::Transform* position);
  // Shows the current exit button only while the driven vehicle can be left.
  void LateUpdate() override;
  // Buttons of the driven vehicle. The siren ones skip without a vehicle or light bar.
  void SirenOn();
  void SirenOff();
  void Car_ResetBtn();
  void ActiveResetBtn();
  void DriftON();
  void DriftOff();
  void VehicleSoundOnOff(bool value);

  // --- repair and refuel (gameplay/vehicles/game_manager_repair.cpp) ---
  static constexpr int kFillPrice = 50;
  static constexpr float kFillEndWait = 0.25f;
  static constexpr float kAdCloseWait = 0.5f;
  static constexpr float kStationRestoreDelay = 0.2f;
  static constexpr float kStationReturnTime = 7.0f;
  void ShowRepairPanel();
  void ShowFuelPanel();
  void ActiveRepairing(bool state);
  void ActiveFilling(bool state);
  void OnClickRepairByCash();
  void OnClickRefillByCash();
  void OnClickRepairByRewarded();
  void OnClickRefillByRewarded();
  void OnRepairRewardedSuccess();
  void OnRewardedSuccess();
  void RepairComplete();
  void FuelComplete();
  void ShowInterstitial();
  void SetFuelComponents(eng::GameObject* visuals, eng::GameObject* partical);
  void RestoreFuelParticle();
  float TimeToFill() const { return timeToFill; }

  // --- missions (game_manager_missions.cpp) ---
  // The mission countdown, the only per-frame work of the controller.
  void Update() override;
  // The offer panels' start button: closes the offers, thins out the world, activates the
  // current mission's object, adds a NOS charge, resets the driven vehicle.
  void StartMission();
  // Closes every offer panel (not the accepted call's objective), restarts the call and the
  // automatic-ad countdowns, restores time scale 1 and silences a ringing call.
  void CloseObjectivePanel();
  void StartTimer(float time);
  void StopTimer();
  float GetElapsedTime() const { return elapsedTime; }
  // "mm:ss" of the time, whole hours dropped.
  static std::string FormatTime(float time);
  void UpdateTimerDisplay();
  // The three ends of a mission. Only the first end reported after StartMission counts; the
  // arrest also stops the countdown.
  void MissionComplete(float delay);
  void EnemyCarAressted();
  void LevelFail();
  // Brings the world back after a mission: widgets hidden, countdown off, civilians and
  // triggers on, hidden objects back 15 s later, the next call 15 s later, missions off.
  void MissionOverThings();
  // The end panels' continue button.
  void MissionNextBtn();
  void SkipMissionReward();
  void SkipRewardDone();
  void Mission2XReward();
  void Reward2XDone();
  // Random offers, refused while the player is busy.
  void TryShowObjectivePanel();
  void TryShowPoliceStationObjectivePanel();
  void ShowAdOnMissionDecline();
  // Fills an offer panel (icon, description, reward + " GOLD") and shows it.
  static void ShowOfferPanel(const MissionThings& mission, eng::GameObject* panel, eng::ui::Image* icon,
                             eng::ui::Text* description, eng::ui::Text* reward);
  // Re-places the driven vehicle (nothing when on foot); the driven-vehicle work defines it.
  void TeleportVehicle(const eng::Vec3& position, const eng::Quat& rotation);
  // Ends reported since the process started, for the runner's summary.
  static int missionsCompleted() { return *missionsCompleted_; }
  static int missionsFailed() { return *missionsFailed_; }
  // Verdicts given on checks (civilians and parked cars) and how many were right.
  static int checksDecided() { return *checksDecided_; }
  static int rightDecisions() { return *rightDecisions_; }

 protected:
  static eng::Static<eng::Ref<GameManager>> instance_;  // resets with the engine

 private:
  void FetchRemoteConfig();
  void InitializePlayer();
  eng::Routine XPRoutine(int amount);
  // The civilian checks' own steps (game_manager_checks.cpp).
  PlayerThingsCivilianCheck* CurrentPlayerThings();
  void ReleasePlayer(bool idle);
  void Judge(GeneralAIController* civilian);
  void ShowVerdict(bool right);
  // A test: the officer's animation for 2 s, then the civilian's result on its card.
  eng::Routine RunTest(eng::Ref<eng::GameObject> hideFirst, eng::Ref<eng::GameObject> anim,
                       eng::Ref<eng::GameObject> card, void (GeneralAIController::*perform)());
  eng::Routine Arrest(eng::Ref<GeneralAIController> civilian);
  eng::Routine VerbalWarning(eng::Ref<GeneralAIController> civilian);
  eng::Routine IssueFine(eng::Ref<GeneralAIController> civilian);
  // A punishing decision: the officer's gesture, the wait, the civilian's answer, the verdict.
  eng::Routine Exchange(eng::Ref<GeneralAIController> civilian, const char* officerTrigger, float wait,
                        const char* civilianTrigger);
  // The interstitial of a counted use; the automatic-ad countdown restarts either way.
  static void CountedInterstitial(bool withLoading, bool startTimer);
  static void GoThroughLoading(const char* target);

  eng::Routine Complete(float delay);
  eng::Routine TwoXButton();
  eng::Routine RestoreCash(eng::Ref<CashPickup> pickup);
  eng::Routine ArrestCar();
  eng::Routine Failed();
  // The current mission's end has been reported; cleared by StartMission.
  bool ClaimMissionEnd();

  // Entering and leaving.
  void SwitchToView(const eng::Ref<eng::GameObject>& camera, const eng::Ref<eng::GameObject>& controls,
                    const WaterEffects& water, const eng::Ref<eng::GameObject>& exitBtn, bool jumpButton,
                    bool repairGauge);
  void FollowView(const eng::Ref<eng::GameObject>& camera, const WaterEffects& water);
  void StopAndHideControls();
  void LeaveVehicle(eng::Transform* parkAt);
  // Repair and refuel fills.
  eng::Routine CashFill(bool repair);
  eng::Routine RewardedFill(bool repair);
  eng::Routine AdClosedAfter();
  eng::Routine StationRestore();
  void OpenFillPanel(bool repair);
  void PayCash(bool repair);

  int CurrentPlayerIndex = 0;
  float timeToFill = 4.0f;
  bool interstitialShown = false;
  bool adClosed = false;
  eng::Ref<eng::GameObject> fuelVisualsRoot;
  eng::Ref<eng::GameObject> fuelParticle;
  bool missionEnded_ = false;
  eng::Ref<CashPickup> lastCashPickup_;  // the pickup SetComponents registered last
  static eng::Static<int> missionsCompleted_;
  static eng::Static<int> missionsFailed_;
  static eng::Static<int> checksDecided_;
  static eng::Static<int> rightDecisions_;
};

inline eng::Static<eng::Ref<GameManager>> GameManager::instance_;
inline eng::Static<int> GameManager::missionsCompleted_;
inline eng::Static<int> GameManager::missionsFailed_;
inline eng::Static<int> GameManager::checksDecided_;
inline eng::Static<int> GameManager::rightDecisions_;
