#pragma once
// The in-car dashboard model on the add-on hub (the hub's Dashboard()).
#include "vehicle/ui/motrel_visual_dashboard.h"
