#pragma once
// The front end's screens: "MainMenu" (build index 3: menu panel with slide-in buttons, the
// player's cash, name and three icons, the settings panel, the privacy panel and the daily
// reward of 100 ... 2000 cash), "CarSelection" (4: five cars under the orbit camera, car 0
// free, the others 3000 ... 20000, each dissolving in when shown), "CharacterSelection" (5:
// four officers) and "ModeSelection" (6). Each scene reports its state once a second.
#include <string>

class MenuManager;
class RewardTimer;
class CarSelectionManager;
class CharacterSelectionManager;
class ModeSelectionManager;

namespace content {

inline constexpr int kCarSelectionBuildIndex = 4;
inline constexpr int kCharacterSelectionBuildIndex = 5;
inline constexpr int kModeSelectionBuildIndex = 6;
inline constexpr int kGarageCarCount = 5;
inline constexpr int kGarageCharacterCount = 4;
inline constexpr int kDailyRewards[7] = {100, 200, 300, 500, 800, 1200, 2000};
inline constexpr int kCarPrices[kGarageCarCount] = {0, 3000, 6000, 12000, 20000};
inline constexpr int kCharacterPrices[kGarageCharacterCount] = {0, 2500, 5000, 8000};

struct MainMenuScene {
  MenuManager* menu = nullptr;
  RewardTimer* reward = nullptr;
};

// Build the screens' objects in the active scene (the scene builders and tests use them).
MainMenuScene BuildMainMenuScene();
CarSelectionManager& BuildCarSelectionScene();
CharacterSelectionManager& BuildCharacterSelectionScene();
ModeSelectionManager& BuildModeSelectionScene();

// The gameplay template of garage car i (the police car, named "PoliceCar" + i, which says
// when it is spawned), registered as "GarageCar" + i.
std::string GarageCarTemplateName(int i);

// Registers "CarSelection", "CharacterSelection" and "ModeSelection" and the garage cars'
// templates; "MainMenu" is registered with the start-up scenes.
void RegisterFrontEndScenes();

}  // namespace content
