#pragma once
// The layout side of the widget tree: screen size, canvases, rectangle transforms and
// canvas groups.
//
// Coordinates: screen space is in pixels, origin at the bottom left, y up. A screen-space
// canvas (overlay or camera) covers the screen: its object sits at the screen centre with the
// screen's size, so a widget's Transform position under it IS its screen position (z ignored),
// and its z rotation is the widget's on-screen rotation. World-space canvases keep the poses
// the scene gives them; they are shown but not hit by the pointer (see event_system.h).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng::ui {

// The (virtual) screen the headless game renders to. Changing it re-lays the screen-space
// canvases. Default 1920 x 1080; returns to the default on an engine reset.
class Screen {
 public:
  static int width();
  static int height();
  static void SetResolution(int width, int height);
};

// Placement of a widget inside its parent's rectangle. Lives beside the Transform; the
// Transform's local position is written from the anchored position, and its local scale and
// z rotation are the widget's scale and rotation.
//  - anchorMin/anchorMax: fractions of the parent rectangle the widget is anchored to;
//  - pivot: the point of the widget (fractions of its own size) the position refers to;
//  - anchoredPosition: pivot position relative to the anchor reference point (the point
//    between the anchors weighted by the pivot);
//  - sizeDelta: size minus the anchors' span (the size itself when both anchors coincide).
// When a rectangle changes its layout, its descendants keep their anchored positions (their
// Transforms move with it). The anchored position is read back from the Transform, so moving
// the Transform directly moves the widget; parent a widget before placing it.
class RectTransform final : public Component {
  ENG_COMPONENT(RectTransform)

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  Vec2 anchoredPosition() const;
  void SetAnchorMin(const Vec2& v);
  void SetAnchorMax(const Vec2& v);
  void SetAnchors(const Vec2& min, const Vec2& max);
  void SetPivot(const Vec2& v);
  void SetSizeDelta(const Vec2& v);
  void SetAnchoredPosition(const Vec2& v);
  // Sets the size along one axis (0 = x, 1 = y) keeping the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // Own rectangle in local space, relative to the pivot (x, y = bottom-left corner).
  Rect rect() const;
  Vec2 size() const { return {rect().width, rect().height}; }

  // Screen-space position of the pivot and on-screen rotation (degrees about z).
  Vec2 screenPosition() const;
  float screenRotation() const;
  // Corners in world space: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vec3 out[4]) const;
  // Centre of the rectangle in screen space.
  Vec2 screenCenter() const;

  // Pointer tests (screen-space canvases). False for a rectangle scaled to zero.
  bool RectangleContainsScreenPoint(const Vec2& screenPoint) const;
  bool ScreenPointToLocalPointInRectangle(const Vec2& screenPoint, Vec2& localPoint) const;
  bool ScreenPointToWorldPointInRectangle(const Vec2& screenPoint, Vec3& worldPoint) const;

  void Awake() override;

 private:
  Rect ParentRect() const;
  Vec2 AnchorReference() const;
  void Place(const Vec2& anchored);
  template <class F>
  void ChangeLayout(F&& change);
  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100, 100};
};

// Widget-space helpers that accept any object: the RectTransform of an object (nullptr when
// it has none).
RectTransform* RectOf(const GameObject& go);

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

// Root of a widget tree. A disabled canvas hides (and makes unreachable) its whole subtree.
// Sorting: overlay canvases lie above camera and world canvases; within a group a higher
// sortingOrder lies above; a nested canvas uses its root canvas's order unless
// overrideSorting is set.
class Canvas final : public Component {
  ENG_COMPONENT(Canvas)

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Component> worldCamera;  // the camera of a ScreenSpaceCamera / WorldSpace canvas
  int sortingOrder = 0;
  bool overrideSorting = false;
  float planeDistance = 100;

  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // Screen-space root canvases follow the screen; called for every canvas on a resolution
  // change and when the canvas wakes.
  void FitToScreen();

  void Awake() override;
  void OnEnable() override;
};

// Fades and locks a subtree: the effective alpha is the product of the groups above a
// widget; a group with interactable false locks every selectable below it, one with
// blocksRaycasts false lets the pointer through its whole subtree. ignoreParentGroups stops
// the walk at this group.
class CanvasGroup final : public Component {
  ENG_COMPONENT(CanvasGroup)

  float alpha() const { return alpha_; }
  void SetAlpha(float a) { alpha_ = Clamp01(a); }
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

 private:
  float alpha_ = 1;
};

// Group rules as seen from one object (its own groups included). Disabled groups and groups
// on inactive objects do not count.
float EffectiveAlpha(const GameObject& go);
bool GroupsAllowInteraction(const GameObject& go);
bool GroupsBlockRaycasts(const GameObject& go);

}  // namespace eng::ui

namespace eng::ui {

// Builders (content and tests): a widget object is a scene object with a RectTransform, made
// before its widget components so they find it when they wake.
GameObject& CreateCanvas(std::string name, RenderMode mode = RenderMode::ScreenSpaceOverlay,
                         int sortingOrder = 0);
// A child rectangle of parent (a canvas or another widget), anchored at the parent's centre.
GameObject& CreateRect(std::string name, Transform& parent, Vec2 anchoredPosition = {0, 0},
                       Vec2 size = {100, 100});

}  // namespace eng::ui
