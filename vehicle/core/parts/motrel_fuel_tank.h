#pragma once
// The fuel tank: a vehicle part the car controller registers by kind; its own Part completes it.
#include "vehicle/core/motrel_component.h"

class Motrel_FuelTank : public Motrel_Component {};
