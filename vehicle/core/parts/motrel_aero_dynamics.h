#pragma once
// Downforce and air resistance; completed by the stability and aerodynamics Part.
#include "vehicle/core/motrel_component.h"

class Motrel_AeroDynamics : public Motrel_Component {};
