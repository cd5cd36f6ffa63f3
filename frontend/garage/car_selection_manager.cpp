#include "frontend/garage/car_selection_manager.h"

// The screen's buttons and texts come with the screen itself; until then there is nothing to
// refresh.
void CarSelectionManager::CheckForInAppBtns() {}
