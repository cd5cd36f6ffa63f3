#pragma once
// The scene's skidmark meshes, as far as the facade cleans them; the skidmarks Part
// completes it.
#include "engine/core/math.h"
#include "vehicle/core/motrel_singleton.h"

class Motrel_SkidmarksManager : public Motrel_Singleton<Motrel_SkidmarksManager> {
 public:
  virtual void CleanSkidmarks() = 0;
  virtual void CleanSkidmarks(int groundIndex) = 0;
  // A wheel's mark request on the ground of groundIndex; answers the index to pass as
  // lastIndex next time (-1: no mark this time, start a new strip).
  virtual int AddSkidMark(const eng::Vec3& pos, const eng::Vec3& normal, float intensity, float width,
                          int lastIndex, int groundIndex) = 0;
};
