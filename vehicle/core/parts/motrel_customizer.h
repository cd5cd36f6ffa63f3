#pragma once
// The customisation hub lives in vehicle/customisation/.
#include "vehicle/customisation/motrel_customizer.h"
