#pragma once
// Scene data of the interface and render helpers: the outline materials, the camera culling
// tiers, slide-in buttons, the showroom's orbit camera and dissolving car, and the scene
// "Showroom" that runs them together with a reporter each second.
#include "engine/core/math.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng
class ButtonSlideAnimation;
class CarColorAnimation;
class OrbitMovement;
class CamCulling;

namespace content {

// "Materials/OutlineMask", "Materials/OutlineFill", the asset "CamCulling" (tiers below 2048,
// 4096 and 8192 MB; the last serves every larger device) and the scene "Showroom".
void RegisterInterfaceContent();

// A button under parent that slides in from its edge to at; after, when given, waits for
// another slide-in to end.
ButtonSlideAnimation& BuildSlideInButton(eng::Transform& parent, const char* name, eng::Vec2 at, int slideFrom,
                                         ButtonSlideAnimation* after = nullptr);

// The showroom camera circling target, driven by a touch-drag field on a canvas of its own,
// with the memory-tiered culling of "CamCulling".
OrbitMovement& BuildShowroomCamera(eng::Transform& target);

// A car that dissolves in from a placeholder when enabled; its body carries an outline.
CarColorAnimation& BuildDissolveCar(eng::Vec3 at);

}  // namespace content
