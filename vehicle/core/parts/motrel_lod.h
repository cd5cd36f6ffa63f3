#pragma once
// Level of detail: a vehicle part the car controller registers by kind; its own Part completes it.
#include "vehicle/core/motrel_component.h"

class Motrel_Lod : public Motrel_Component {};
