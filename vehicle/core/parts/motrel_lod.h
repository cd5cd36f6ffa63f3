#pragma once
// Level of detail: a vehicle part the car controller registers by kind.
#include "vehicle/body/motrel_lod.h"
