#pragma once
// The scene's skidmark meshes, as far as the facade cleans them; the skidmarks Part
// completes it.
#include "vehicle/core/motrel_singleton.h"

class Motrel_SkidmarksManager : public Motrel_Singleton<Motrel_SkidmarksManager> {
 public:
  virtual void CleanSkidmarks() = 0;
  virtual void CleanSkidmarks(int groundIndex) = 0;
};
