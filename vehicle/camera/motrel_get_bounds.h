#pragma once
// Bounds of what a vehicle (or any object tree) renders, for the camera's auto-focus, the
// vehicle's centre marker, the trailer and the wheel upgrades. Particle and trail renderers
// are left out: their boxes say nothing about the body's size.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/renderer.h"

struct Motrel_GetBounds {
  // The combined world box of the renderers under obj (obj included; inactive objects draw nothing and are left out) in
  // its current pose; false, with out untouched, when nothing renders.
  static bool CombinedBounds(const eng::Transform& obj, eng::Bounds& out);

  // The largest half-extent of the combined box, measured as if obj had no rotation, so the
  // result does not change with its heading; 0 when nothing renders. The transform itself is
  // never written (a vehicle's body would be re-synchronised by the physics).
  static float MaxBoundsExtent(const eng::Transform& obj);

  // Centre of the combined box in the current pose; the zero vector when nothing renders.
  static eng::Vec3 GetBoundsCenter(const eng::Transform& obj);

  // The mesh filter under obj whose mesh box (in obj's unrotated pose) has the longest
  // diagonal; the first one on ties; nullptr when obj holds no mesh filter with a mesh.
  static eng::MeshFilter* GetBiggestMesh(const eng::Transform& obj);
};
