#pragma once
// A trailer, as the hub, the teleport and the camera read it.
#include "vehicle/body/motrel_trailer.h"
