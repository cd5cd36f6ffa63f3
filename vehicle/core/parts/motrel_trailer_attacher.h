#pragma once
// The coupling box of a vehicle or a trailer (a trailer's has no controller, which is allowed).
#include "vehicle/body/motrel_trailer.h"
