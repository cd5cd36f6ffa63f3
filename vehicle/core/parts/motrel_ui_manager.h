#pragma once
// The vehicle HUD manager, kept by the scene manager as the active canvas.
#include "vehicle/ui/motrel_ui_manager.h"
