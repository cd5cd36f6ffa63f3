#pragma once
// The in-car dashboard model: a vehicle part the car controller registers by kind; its own Part completes it.
#include "vehicle/core/motrel_component.h"

class Motrel_Dashboard : public Motrel_Component {};
