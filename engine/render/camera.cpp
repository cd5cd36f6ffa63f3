/*
 * Maps points between world, viewport and screen space and lists the enabled cameras. A world
 * point goes through ToView into camera space, then a perspective or orthographic mapping to the
 * viewport, then pixelRect turns it into pixels; the way back ends in FromView. The screen size is
 * static state read on each call, so a resolution change shows in the next projection. OnEnable
 * and OnDisable keep RenderSystem's list, which the camera queries read.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/event.h"
#include "engine/render/render_system.h"

namespace eng {

namespace {
Static<int> g_screenWidth(1920);
Static<int> g_screenHeight(1080);
Static<bool> g_fullScreen(true);

// Keeps the perspective divide finite for points on the camera plane; the sign survives so
// points just behind still read as behind.
float SafeDepth(float z) {
  constexpr float kMin = 1e-7f;
  if (std::abs(z) >= kMin) return z;
  return std::signbit(z) ? -kMin : kMin;
}
}  // namespace

int Screen::width() { return *g_screenWidth; }
int Screen::height() { return *g_screenHeight; }
bool Screen::fullScreen() { return *g_fullScreen; }
void Screen::SetResolution(int width, int height, bool fullScreen) {
  g_screenWidth = std::max(1, width);
  g_screenHeight = std::max(1, height);
  g_fullScreen = fullScreen;
}

Camera* Camera::main() {
  for (Camera* c : RenderSystem::Get().cameras())
    if (c->CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  auto all = RenderSystem::Get().cameras();
  // Stable, so cameras of equal depth keep the order in which they were enabled.
  std::stable_sort(all.begin(), all.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
  return all;
}

int Camera::allCamerasCount() { return static_cast<int>(RenderSystem::Get().cameras().size()); }

void Camera::OnEnable() { RenderSystem::Get().AddCamera(*this); }
void Camera::OnDisable() { RenderSystem::Get().RemoveCamera(*this); }

void Camera::SetFieldOfView(float degrees) { fieldOfView_ = Clamp(degrees, 0.00001f, 179.0f); }

// Clamps the edges rather than the size, so a rectangle hanging off the screen loses just the
// outside part: x -0.25 with width 0.5 spans 0 to 0.25, which is 480 pixels of 1920. A negative
// width or height gives 0.
Rect Camera::pixelRect() const {
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  const float x0 = Clamp01(rect_.x), y0 = Clamp01(rect_.y);
  const float x1 = Clamp01(rect_.x + rect_.width), y1 = Clamp01(rect_.y + rect_.height);
  return Rect{x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
  const Rect r = pixelRect();
  if (r.width <= 0 || r.height <= 0) return 1.0f;
  return r.width / r.height;
}

Vec3 Camera::ToView(const Vec3& world) const {
  const Transform& t = transform();
  return Inverse(t.rotation()) * (world - t.position());
}

Vec3 Camera::FromView(const Vec3& view) const {
  const Transform& t = transform();
  return t.position() + t.rotation() * view;
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const Vec3 v = ToView(world);
  const float a = aspect();
  if (orthographic_) {
    // A size of 0 would divide by zero below.
    const float size = orthoSize_ != 0 ? orthoSize_ : 1e-7f;
    return Vec3(0.5f + v.x / (2.0f * size * a), 0.5f + v.y / (2.0f * size), v.z);
  }
  const float tanHalf = std::tan(fieldOfView_ * 0.5f * Deg2Rad);
  const float z = SafeDepth(v.z);
  // With a 90 degree field of view tanHalf is 1, so a view point at y 5, z 10 lands at 0.5 + 0.5 *
  // 5 / 10 = 0.75. The z returned is the unadjusted depth, which ViewportToWorldPoint needs to get
  // back to the point.
  return Vec3(0.5f + 0.5f * v.x / (z * tanHalf * a), 0.5f + 0.5f * v.y / (z * tanHalf), v.z);
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& vp) const {
  const Rect r = pixelRect();
  return Vec3(r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z);
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& sp) const {
  const Rect r = pixelRect();
  // An empty rectangle divides by 1 instead of 0, keeping the result finite.
  const float w = r.width > 0 ? r.width : 1.0f;
  const float h = r.height > 0 ? r.height : 1.0f;
  return Vec3((sp.x - r.x) / w, (sp.y - r.y) / h, sp.z);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& vp) const {
  const float a = aspect();
  const float z = vp.z;
  Vec3 view;
  if (orthographic_) {
    view = Vec3((vp.x - 0.5f) * 2.0f * orthoSize_ * a, (vp.y - 0.5f) * 2.0f * orthoSize_, z);
  } else {
    const float tanHalf = std::tan(fieldOfView_ * 0.5f * Deg2Rad);
    // Undoes the perspective divide by multiplying by depth: y 0.75 at depth 10 and 90 degrees
    // gives 0.25 * 2 * 10 = 5. At depth 0 every viewport point falls on the camera position.
    view = Vec3((vp.x - 0.5f) * 2.0f * z * tanHalf * a, (vp.y - 0.5f) * 2.0f * z * tanHalf, z);
  }
  return FromView(view);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& sp) const { return ViewportToWorldPoint(ScreenToViewportPoint(sp)); }

Ray Camera::ViewportPointToRay(const Vec3& vp) const {
  Ray r;
  r.origin = ViewportToWorldPoint(Vec3(vp.x, vp.y, near_));
  if (orthographic_) {
    r.direction = transform().forward();
  } else {
    // Through the point on the plane at depth 1, so a near plane of 0 still gives a direction.
    const Vec3 through = ViewportToWorldPoint(Vec3(vp.x, vp.y, 1.0f));
    // Measured from the camera position, not r.origin, since the two coincide when the near plane
    // is 0.
    r.direction = Normalized(through - transform().position());
  }
  return r;
}

Ray Camera::ScreenPointToRay(const Vec3& sp) const { return ViewportPointToRay(ScreenToViewportPoint(sp)); }

}  // namespace eng
