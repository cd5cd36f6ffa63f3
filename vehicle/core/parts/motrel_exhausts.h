#pragma once
// The exhausts holder on the add-on hub.
#include "vehicle/body/motrel_exhausts.h"
