#pragma once
// The wait of a mission begun on foot: the prompt "ENTER CAR IN <n>s" counts the whole seconds
// left (rounded up) while the player has no vehicle; driving one hides the prompt and starts
// the mission, running out of time fails it. Runs as a routine of the mission's component,
// one step per frame on scaled time. The car chase and the follow-car mission share it.
#include <functional>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"

namespace gameplay {

inline constexpr const char* kEnterCarPrompt = "ENTER CAR IN <color=red>{}s</color>";

eng::Routine WaitForPlayerToEnterCar(float enterCarTime, std::function<void()> onEntered,
                                     std::function<void()> onTimeUp);

// A mission's start: at once when the player drives, else after the wait run on owner (whose
// handle is answered; empty when it started at once). The callbacks run only while owner lives.
template <class Mission>
eng::RoutineHandle StartNowOrWaitForCar(Mission& owner, float enterCarTime) {
  GameManager* gm = GameManager::instance();
  if (gm && gm->CurrentPlayerVehicle) {
    owner.StartMission();
    return {};
  }
  eng::Ref<Mission> self = &owner;
  return owner.StartRoutine(WaitForPlayerToEnterCar(
      enterCarTime, [self] { if (self) self->StartMission(); }, [self] { if (self) self->FailMission(); }));
}

}  // namespace gameplay
