/*
 * Points the minimap at the marked camera under a view, keeping the previous camera if none is
 * found.
 */
#include "gameplay/vehicles/view_links.h"

#include "engine/render/camera.h"

void Minimap::ShowThrough(eng::GameObject* view) {
  if (!view) return;
  if (auto* marker = view->GetComponentInChildren<MinimapCamera>(true))
    if (auto* cam = marker->GetComponent<eng::Camera>()) camera = cam;
}
