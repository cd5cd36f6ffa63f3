#pragma once
// Body damage: handed every collision by the car controller, repaired through the facade.
#include "vehicle/body/motrel_damage.h"
