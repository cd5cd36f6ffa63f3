#pragma once
// The vehicle's sound: handed collisions and tyre events by the car controller.
#include "vehicle/audio/motrel_audio.h"
