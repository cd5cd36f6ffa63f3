#pragma once
// The customisation managers' base lives in vehicle/customisation/.
#include "vehicle/customisation/motrel_upgrade_component.h"
