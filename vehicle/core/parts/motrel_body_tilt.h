#pragma once
// Body tilt on the add-on hub: its tilt root holds the visual body and the detachable parts.
#include "vehicle/body/motrel_body_tilt.h"
