#pragma once
// Record and replay of a vehicle, switched through the facade and the input's events.
#include "vehicle/body/motrel_recorder.h"
