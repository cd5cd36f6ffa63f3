#pragma once
// The vehicle HUD manager, kept by the scene manager as the active canvas; its NOS bar also
// shows the mobile NOS button's reserve.
#include "vehicle/ui/motrel_ui_manager.h"
