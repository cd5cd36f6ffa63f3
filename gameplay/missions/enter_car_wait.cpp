/*
 * Runs the countdown as a coroutine: each pass checks the time, then the vehicle, then subtracts
 * the frame's time and yields. When it finishes by itself, one of the two callbacks has run. The
 * game manager is looked up at each use, so the wait keeps counting even while there is none.
 */
#include "gameplay/missions/enter_car_wait.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/time.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"

namespace gameplay {

namespace {

int WholeSecondsUp(float t) { return static_cast<int>(std::ceil(t)); }

void ShowPrompt(int seconds) {
  GameManager* gm = GameManager::instance();
  if (gm && gm->ObjectivePopUpText) gm->ObjectivePopUpText->SetText(fmt::format(kEnterCarPrompt, seconds));
}

void ShowPopUp(bool visible) {
  GameManager* gm = GameManager::instance();
  if (gm && gm->ObjectivePopUp) gm->ObjectivePopUp->SetActive(visible);
}

bool Driving() {
  GameManager* gm = GameManager::instance();
  return gm && gm->CurrentPlayerVehicle;
}

}  // namespace

eng::Routine WaitForPlayerToEnterCar(float enterCarTime, std::function<void()> onEntered,
                                     std::function<void()> onTimeUp) {
  ShowPopUp(true);
  float remaining = enterCarTime;
  int shown = WholeSecondsUp(remaining);
  ShowPrompt(shown);
  while (true) {
    // Time is tested before the vehicle, so if both hold in the same frame the time-out wins.
    if (remaining <= 0) {
      onTimeUp();
      co_return;
    }
    if (Driving()) {
      ShowPopUp(false);
      onEntered();
      co_return;
    }
    remaining -= eng::Time::deltaTime();
    // The text changes only with the rounded-up second: 29.98 still shows 30, and 29 appears once
    // 29.0 is reached.
    if (WholeSecondsUp(remaining) != shown) {
      shown = WholeSecondsUp(remaining);
      ShowPrompt(shown);
    }
    co_await eng::NextFrame();
  }
}

}  // namespace gameplay
