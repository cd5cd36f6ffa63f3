#pragma once
// The scene's skidmarks manager, for the wheels and the facade.
#include "vehicle/body/motrel_skidmarks.h"
