#pragma once
// The exterior camera mounts: a vehicle part the car controller registers by kind; its own Part completes it.
#include "vehicle/core/motrel_component.h"

class Motrel_ExteriorCameras : public Motrel_Component {};
