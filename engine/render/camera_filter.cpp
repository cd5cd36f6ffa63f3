/*
 * Finds the filter's camera by a fresh component lookup each call.
 */
#include "engine/render/camera_filter.h"

#include "engine/render/camera.h"

namespace eng {

Camera* CameraFilter::camera() const { return GetComponent<Camera>(); }

}  // namespace eng
