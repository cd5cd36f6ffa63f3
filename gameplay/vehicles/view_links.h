#pragma once
// What follows the active view (on foot, car, bike, helicopter) when the player switches mode:
// the view's water filters, the minimap and the HUD's navigation markers. The HUD and minimap
// draw nothing headless; they hold the camera and transform they follow so the switch can be
// read back.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/camera_filter.h"

namespace eng {
class Camera;
}

// The two water filters of one view; effect1 sits on the object carrying the view's camera.
struct WaterEffects {
  eng::Ref<eng::CameraFilter> effect1;  // colour clamp
  eng::Ref<eng::CameraFilter> effect2;  // water light / distortion

  // The view's camera (the one beside effect1), or null.
  eng::Camera* camera() const { return effect1 ? effect1->camera() : nullptr; }
};

// Marks the camera a view lends the minimap (a child of the view's camera object).
class MinimapCamera : public eng::Component {
  ENG_COMPONENT(MinimapCamera)
};

// The minimap: shows what the camera it is given sees.
class Minimap : public eng::Component {
  ENG_COMPONENT(Minimap)

  eng::Ref<eng::Camera> camera;

  // Shows through the minimap camera under view (nothing changes when it has none).
  void ShowThrough(eng::GameObject* view);
};

// The HUD's navigation markers: projected with camera, distances measured from tracked.
class HudNavigationMarkers : public eng::Component {
  ENG_COMPONENT(HudNavigationMarkers)

  eng::Ref<eng::Camera> camera;
  eng::Ref<eng::Transform> tracked;
};
