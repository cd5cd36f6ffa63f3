/*
 * Watches for the key release and runs a delayed weapon reset on the player input found shortly
 * after start.
 */
#include "gameplay/controls/punch_button_handler.h"

#include "characters/player/player_input.h"
#include "engine/core/ops.h"
#include "engine/input/legacy.h"
#include "gameplay/controller/game_constants.h"
#include "gameplay/controller/game_manager.h"

// Registered under these names because the Invoke calls below refer to the methods by string.
ENG_OP(PunchButtonHandler, ResetMyWeapon);
ENG_OP(PunchButtonHandler, GetPlayerInput);

void PunchButtonHandler::Start() { Invoke("GetPlayerInput", kFindInputDelay); }

void PunchButtonHandler::GetPlayerInput() {
  GameManager* gm = GameManager::instance();
  const int i = *GameConstants::SelectedPlayer;
  if (!gm || i < 0 || i >= static_cast<int>(gm->playerThings.size()) || !gm->playerThings[i].Player) return;
  thirdPersonInput = gm->playerThings[i].Player->GetComponent<Ostrim::ThirdPersonInput>();
}

void PunchButtonHandler::Update() {
  // Once stays set from the accepted release until the reset, so a second release after 1 s
  // neither restarts the delay nor queues another reset.
  if (Once || !eng::input::TouchKit::GetKeyUp(eng::input::KeyCode::Alpha7)) return;
  Once = true;
  Btn();
}

void PunchButtonHandler::Btn() { Invoke("ResetMyWeapon", kResetDelay); }

void PunchButtonHandler::ResetMyWeapon() {
  if (Ostrim::ThirdPersonInput* input = thirdPersonInput.get()) input->inputWeapon(0);
  // Cleared even when no player input was found, otherwise later releases would stay ignored.
  Once = false;
}
