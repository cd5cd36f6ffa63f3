#pragma once
// Wheel blur: a vehicle part the car controller registers by kind; its own Part completes it.
#include "vehicle/core/motrel_component.h"

class Motrel_WheelBlur : public Motrel_Component {};
