#pragma once
// The exterior camera mounts add-on (hood and wheel views).
#include "vehicle/camera/motrel_exterior_cameras.h"
