#pragma once
// Body tilt: a vehicle part the car controller registers by kind; its own Part completes it.
#include "vehicle/core/motrel_component.h"

class Motrel_BodyTilt : public Motrel_Component {};
