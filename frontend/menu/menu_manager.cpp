#include "frontend/menu/menu_manager.h"

// The screen's buttons and texts come with the screen itself; until then there is nothing to
// refresh.
void MenuManager::CheckForInAppBtns() {}
void MenuManager::UpdateCoinsText() {}
