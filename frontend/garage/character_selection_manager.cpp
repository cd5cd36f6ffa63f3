#include "frontend/garage/character_selection_manager.h"

// The screen's buttons and texts come with the screen itself; until then there is nothing to
// refresh.
void CharacterSelectionManager::CheckForInAppBtns() {}
