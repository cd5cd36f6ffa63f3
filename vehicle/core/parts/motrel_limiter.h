#pragma once
// The per-gear speed limiter: a vehicle part the car controller registers by kind; its own Part completes it.
#include "vehicle/core/motrel_component.h"

class Motrel_Limiter : public Motrel_Component {};
