#pragma once
// The gameplay HUD's pause button and the pause panel's buttons: resume, restart the patrol,
// or go home to the main menu (through the loading screen).
class GameManager;

namespace content {

void BuildPauseMenu(GameManager& gm);

}  // namespace content
