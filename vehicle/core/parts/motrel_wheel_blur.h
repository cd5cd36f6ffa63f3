#pragma once
// Wheel blur on the add-on hub.
#include "vehicle/body/motrel_wheel_blur.h"
