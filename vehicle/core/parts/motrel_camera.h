#pragma once
// The vehicle camera rig the scene manager drives (SetTarget, RemoveTarget, ChangeCamera).
#include "vehicle/camera/motrel_camera.h"
