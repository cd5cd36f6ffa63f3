#pragma once
// The vehicle's sparks and wheel-slip emitters: handed contacts by the car controller.
#include "vehicle/body/motrel_particles.h"
