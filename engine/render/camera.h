#pragma once
// Data-only cameras and the screen they project onto.
//
// Conventions: left-handed, y up, z forward; a camera looks along its transform's forward
// axis. Screen points are in pixels with the origin at the bottom-left of the screen;
// viewport points are normalised (0..1) over the camera's own rectangle. The z of a
// projected point is its signed depth along the camera's forward axis in world units:
// negative for points behind the camera. Projection uses the camera's position and
// rotation only (its scale has no effect).
#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/math.h"

namespace eng {

class Screen {
 public:
  // Pixels of the (simulated) screen; 1920 x 1080 after every engine reset.
  static int width();
  static int height();
  // Sizes below 1 are raised to 1.
  static void SetResolution(int width, int height, bool fullScreen = true);
  static bool fullScreen();
};

class Camera final : public Component {
  ENG_COMPONENT(Camera)

  // The first enabled camera in an active object tagged "MainCamera", in the order the
  // cameras were enabled; nullptr when there is none.
  static Camera* main();
  // Every enabled camera in an active object, by depth (lower first), then enable order.
  static std::vector<Camera*> allCameras();
  static int allCamerasCount();

  // Vertical field of view in degrees, kept within 0.00001..179.
  float fieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees);
  float nearClipPlane() const { return near_; }
  void SetNearClipPlane(float d) { near_ = d; }
  float farClipPlane() const { return far_; }
  void SetFarClipPlane(float d) { far_ = d; }
  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool o) { orthographic_ = o; }
  // Half the vertical size of the view volume in world units (orthographic projection).
  float orthographicSize() const { return orthoSize_; }
  void SetOrthographicSize(float s) { orthoSize_ = s; }
  // Normalised rectangle of the screen the camera draws into; clamped to the screen when
  // turned into pixels.
  Rect rect() const { return rect_; }
  void SetRect(const Rect& r) { rect_ = r; }
  Rect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;  // pixel width / pixel height (1 when the rectangle is empty)
  float depth() const { return depth_; }
  void SetDepth(float d) { depth_ = d; }
  LayerMask cullingMask() const { return cullingMask_; }
  void SetCullingMask(LayerMask m) { cullingMask_ = m; }
  // Per-layer drawing distances (0 = up to the far plane).
  const std::array<float, 32>& layerCullDistances() const { return layerCull_; }
  void SetLayerCullDistances(const std::array<float, 32>& d) { layerCull_ = d; }
  // Measure the per-layer distances spherically from the camera instead of along its axis.
  bool layerCullSpherical() const { return layerCullSpherical_; }
  void SetLayerCullSpherical(bool s) { layerCullSpherical_ = s; }

  // --- projection ---
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  // z of the argument is the depth along the camera's forward axis in world units.
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  Vec3 ScreenToViewportPoint(const Vec3& screen) const;
  Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
  // Rays start on the near plane; perspective rays run from the camera position through the
  // point, orthographic rays run along the camera's forward axis.
  Ray ViewportPointToRay(const Vec3& viewport) const;
  Ray ScreenPointToRay(const Vec3& screen) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  Vec3 ToView(const Vec3& world) const;
  Vec3 FromView(const Vec3& view) const;
  float fieldOfView_ = 60;
  float near_ = 0.3f;
  float far_ = 1000;
  bool orthographic_ = false;
  float orthoSize_ = 5;
  Rect rect_{0, 0, 1, 1};
  float depth_ = 0;
  LayerMask cullingMask_ = LayerMask::Everything();
  std::array<float, 32> layerCull_{};
  bool layerCullSpherical_ = false;
};

}  // namespace eng
