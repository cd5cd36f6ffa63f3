/*
 * Takes the player through entering, riding and leaving the wheel. SwingOnRewarded leads to
 * FadeActive, directly or through the ad's callback, and Exit later puts the player back on foot;
 * both make their changes inside FadeThrough and return early while a fade runs. GameManager's
 * isMissionStarted doubles as the riding flag, so rides and missions exclude each other here.
 * Separately, the controller turns the wheel, the seats cancel that turn for the cabins, and the
 * trigger shows the enter button on approach.
 */
#include "gameplay/world/ferris_wheel.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_constants.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/missions/auto_call_manager.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "services/ads/ads_calling.h"
#include "services/ads/ads_manager.h"
#include "services/check_internet_connection.h"
#include "services/remote_config/firebase_data.h"
#include "services/remote_config/session_tracker.h"

ENG_OP(FerrisWheel, SwingOnRewarded);
ENG_OP(FerrisWheel, FadeActive);
ENG_OP(FerrisWheel, Exit);
ENG_OP(FerrisWheel, OnClickSwing);
ENG_OP(FerrisWheel, OnClickCamera);
ENG_OP(FerrisWheel, OnClickBack);
ENG_OP(FerrisWheelController, OnSpeedSliderChanged);
ENG_OP(FerrisWheelController, Resetspeed);

namespace {

// Accepts an unset reference, so callers can switch optional scene objects without a check of
// their own.
void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

// Activate sets the same flag for a ride, so riding counts as busy too. Without a GameManager the
// answer is false.
bool PlayerBusy() {
  GameManager* gm = GameManager::instance();
  return gm && gm->isMissionStarted;
}

}  // namespace

// --- the wheel ---

void FerrisWheel::Start() { CurrentPlayerIndex = *GameConstants::SelectedPlayer; }

void FerrisWheel::SwingOnRewarded() {
  // Asked before the ad, so that no video is watched for a ride that FadeActive would then refuse.
  if (PlayerBusy()) {
    eng::Log::Info("[FerrisWheel] no ride while a mission runs");
    return;
  }
  AdsManager* ads = AdsManager::Instance();
  CheckInternetConnection* net = CheckInternetConnection::Instance();
  if (ads && net && net->IsInternetAvailable()) {
    eng::Log::Info("[FerrisWheel] ride offered for a rewarded video");
    // The callback can run well after this method returns, so it holds a Ref and looks the wheel
    // up again instead of capturing a bare this.
    eng::Ref<FerrisWheel> self = this;
    ads->ShowRewardedWithMediation([self] {
      if (FerrisWheel* wheel = self.get()) wheel->FadeActive();
    });
    return;
  }
  eng::Log::Info("[FerrisWheel] free ride (no ads or no connection)");
  FadeActive();
}

void FerrisWheel::FadeActive() {
  // Checked again here because a mission may have started between the button press and the ad's
  // callback.
  if (fading() || PlayerBusy()) {
    eng::Log::Info("[FerrisWheel] ride refused: the player is busy");
    return;
  }
  eng::Log::Info("[FerrisWheel] entering the ride");
  eng::Ref<FerrisWheel> self = this;
  FadeThrough([self] {
    FerrisWheel* wheel = self.get();
    if (!wheel) return;
    GameManager* gm = GameManager::instance();
    if (gm && gm->CurrentPlayerVehicle) {
      gm->CustomActivePlayer(wheel->vehicleExitPoint.get());
      if (eng::Transform* at = wheel->vehicleExitPoint.get())
        eng::Log::Infof("[FerrisWheel] vehicle left parked at ({:.1f}, {:.1f})", at->position().x, at->position().z);
    }
    if (gm) gm->TogglePlayerAndVehicle(false, false);
    wheel->Activate(true);
    // Must follow Activate(true), which turns the overview camera on; OnClickSwing turns it off
    // again, so the ride opens in the seat view. In the reverse order the overview camera would
    // stay on.
    wheel->OnClickSwing();
    if (gm) SetActive(gm->genericCanvas, false);
    eng::Log::Info("[FerrisWheel] riding");
  });
}

void FerrisWheel::Activate(bool state) {
  if (GameManager* gm = GameManager::instance()) gm->isMissionStarted = state;
  SetActive(enterBtn, state);
  SetActive(_camera, state);
  SetActive(_canvas, state);
}

void FerrisWheel::ShowModel(int index) {
  // The cabin's models come from scene data; an index it lacks shows nobody.
  if (index >= 0 && index < static_cast<int>(Player.size())) SetActive(Player[index], true);
}

void FerrisWheel::OnClickSwing() {
  SetActive(_camera, false);
  SetActive(swingMission, true);
  // The same swingCamera serves this view and OnClickCamera; each button only moves it to its own
  // marker.
  if (eng::Camera* cam = swingCamera.get())
    if (eng::Transform* at = SwingCamPos.get()) cam->transform().SetPositionAndRotation(at->position(), at->rotation());
  // Hiding all models first makes the result depend on the two indices alone: a chosen index of 1
  // shows models 1 and 3, while 3 names the companion's model as well, so a single figure sits
  // there.
  for (auto& model : Player) SetActive(model, false);
  ShowModel(CurrentPlayerIndex);
  ShowModel(kCompanionModel);
  eng::Log::Info("[FerrisWheel] seat view");
}

// Moves the camera only. The seat view set-up and the cabin's models stay as OnClickSwing left
// them.
void FerrisWheel::OnClickCamera() {
  if (eng::Camera* cam = swingCamera.get())
    if (eng::Transform* at = ViewCamPos.get()) cam->transform().SetPositionAndRotation(at->position(), at->rotation());
  eng::Log::Info("[FerrisWheel] camera at the overview point");
}

void FerrisWheel::OnClickBack() {
  SetActive(_camera, true);
  SetActive(swingMission, false);
  for (auto& model : Player) SetActive(model, false);
  eng::Log::Info("[FerrisWheel] overview");
}

void FerrisWheel::Exit() {
  // A press during a fade is dropped, so leaving cannot start twice or cut into the entry fade.
  if (fading()) return;
  eng::Log::Info("[FerrisWheel] leaving the ride");
  eng::Ref<FerrisWheel> self = this;
  FadeThrough([self] {
    FerrisWheel* wheel = self.get();
    if (!wheel) return;
    // OnClickBack turns the overview camera on, so it has to come before Activate(false), which
    // turns it off along with the ride's canvas.
    wheel->OnClickBack();
    if (FerrisWheelController* controller = wheel->wheelController.get()) controller->Resetspeed();
    wheel->Activate(false);
    GameManager* gm = GameManager::instance();
    if (!gm) return;
    gm->TogglePlayerAndVehicle(true, false);
    const int i = gm->ActivePlayerIndex();
    eng::Transform* exit = wheel->playerExitPoint.get();
    // Without an exit point, or with an index outside playerThings, the player is still shown but
    // not moved.
    if (exit && i >= 0 && i < static_cast<int>(gm->playerThings.size()))
      if (eng::Transform* player = gm->playerThings[i].Player.get()) {
        player->SetPositionAndRotation(exit->position(), exit->rotation());
        eng::Log::Infof("[FerrisWheel] on foot at ({:.1f}, {:.1f})", exit->position().x, exit->position().z);
      }
    SetActive(gm->genericCanvas, true);
  });
  // Decided as soon as FadeThrough returns, without waiting for the fade to finish.
  if (!ShowAd()) return;
  if (AdsCalling* placement = AdsCalling::instance())
    placement->ShowMaxInterstitial(false);
  else
    eng::Log::Info("---AdsCalling not found on Swing Exit---");
}

bool FerrisWheel::ShowAd() const {
  FirebaseData* remote = FirebaseData::Instance();
  SessionTracker* session = SessionTracker::Instance();
  // With no remote settings or no session count to choose by, leaving shows no ad.
  if (!remote || !session) return false;
  // Counts 1 and 2 have their own remote switch; every other count, such as 3 or 10, shares the
  // third.
  switch (session->EntryCount()) {
    case 1:
      return remote->police_showAdOnSwingExit_S1();
    case 2:
      return remote->police_showAdOnSwingExit_S2();
    default:
      return remote->police_showAdOnSwingExit_S3();
  }
}

// Chains two tweens of 0.5 s each, to alpha 1 and back to 0, so a full pass takes about 1 s. fade_
// holds whichever one is running, and fading() reads it to keep a second ride or exit from
// starting in between.
void FerrisWheel::FadeThrough(std::function<void()> atBlack) {
  eng::ui::Image* image = fadeImage.get();
  if (!image) {
    atBlack();
    return;
  }
  eng::Ref<eng::ui::Image> img = image;
  // Both lambdas test the image on each call, because it may be destroyed while the tween is still
  // running.
  auto alpha = [img] { return img ? img->color.a : 0.0f; };
  auto setAlpha = [img](float a) {
    if (img) img->color.a = a;
  };
  eng::Ref<FerrisWheel> self = this;
  *fade_ = eng::Tween::To(alpha, setAlpha, 1.0f, kFadeTime)
               .SetTarget(image)
               .SetEase(eng::Ease::Linear)
               .OnComplete([self, alpha, setAlpha, img, atBlack] {
                 // Called before the wheel is looked up, so the change happens even if the wheel
                 // is gone; the callbacks passed in check that themselves. Only the fade back
                 // needs the wheel and image.
                 atBlack();
                 FerrisWheel* wheel = self.get();
                 if (!wheel || !img) return;
                 *wheel->fade_ =
                     eng::Tween::To(alpha, setAlpha, 0.0f, kFadeTime).SetTarget(img.get()).SetEase(eng::Ease::Linear);
               });
}

// --- rotation ---

void FerrisWheelController::Start() {
  // The slider's initial value replaces the default speed; without a slider the default of 10
  // stays.
  if (eng::ui::Slider* slider = speedSlider.get()) rotationSpeed = slider->value();
}

void FerrisWheelController::Update() {
  // Scaling by the frame time keeps the turn independent of frame rate: 10 degrees per second over
  // a 0.02 s frame gives 0.2 degrees, negated for clockwise.
  const float step = rotationSpeed * eng::Time::deltaTime();
  transform().Rotate(eng::vec3::forward, rotateClockwise ? -step : step, eng::Space::Self);
}

void FerrisWheelController::OnSpeedSliderChanged() {
  if (eng::ui::Slider* slider = speedSlider.get()) {
    rotationSpeed = slider->value();
    eng::Log::Infof("[FerrisWheel] speed {:.0f} deg/s", rotationSpeed);
  }
}

void FerrisWheelController::Resetspeed() { rotationSpeed = kDefaultSpeed; }

// --- cabins ---

void FerrisWheelSeat::LateUpdate() { transform().SetRotation(eng::QuatIdentity()); }

// --- approach ---

void FerrisWheelTrigger::Awake() { ferrisWheel = GetComponentInParent<FerrisWheel>(true); }

// Each tagged entry adds one panel registration and each tagged exit gives one back, so the two
// handlers must keep the same tag test for the count to balance.
void FerrisWheelTrigger::OnTriggerEnter(eng::Collider& other) {
  if (!other.CompareTag("Player")) return;
  if (AutoCallManager* calls = AutoCallManager::Instance()) calls->RegisterPanelOpen();
  if (FerrisWheel* wheel = ferrisWheel.get()) SetActive(wheel->enterBtn, true);
}

void FerrisWheelTrigger::OnTriggerExit(eng::Collider& other) {
  if (!other.CompareTag("Player")) return;
  if (AutoCallManager* calls = AutoCallManager::Instance()) calls->RegisterPanelClose();
  if (FerrisWheel* wheel = ferrisWheel.get()) SetActive(wheel->enterBtn, false);
}
