#pragma once
// The vehicle HUD manager, as far as the scene manager keeps it; the HUD Part completes it.
#include "vehicle/core/motrel_component.h"

class Motrel_UIManager : public Motrel_UIComponent {};
