#pragma once
// The per-vehicle input filter lives with the vehicle input.
#include "vehicle/input/motrel_input.h"
