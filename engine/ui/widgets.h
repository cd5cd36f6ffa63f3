#pragma once
// Widgets: graphics (images, texts) and selectables (buttons, sliders, toggles, dropdowns,
// text inputs) and scroll views. Every widget lives on an object with a RectTransform
// (see CreateRect). Nothing is drawn; what a player would see is the widgets' state.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace eng::ui {

// --- graphics ---

// Something drawn, and (with raycastTarget) something the pointer can hit.
class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
  Canvas* canvas() const { return GetComponentInParent<Canvas>(true); }
  // Drawn: active and enabled, under an enabled canvas (every canvas above it enabled).
  bool IsDrawn() const;
  // Colour with the canvas groups' alpha applied.
  Color visibleColor() const;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// The sprite is an asset of the render module, held by handle; spriteName names it for logs
// and tests (and stands alone when a sprite is described by name only).
class Image : public Graphic {
  ENG_COMPONENT(Image)

  Ref<Asset> sprite;
  std::string spriteName;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v) { fillAmount_ = Clamp01(v); }  // clamped to 0..1
  void SetSprite(Asset* s, std::string name = {});

 private:
  float fillAmount_ = 1;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                        LowerLeft, LowerCenter, LowerRight };

// A label. Rich-text tags ("<color=red>", "<size=60%>") are kept verbatim in text; plainText()
// strips them for readers that want what a player reads.
class Text : public Graphic {
  ENG_COMPONENT(Text)

  std::string text;
  float fontSize = 14;
  bool richText = true;
  TextAnchor alignment = TextAnchor::UpperLeft;

  void SetText(std::string t) { text = std::move(t); }
  std::string plainText() const;
};
// The game's text-mesh labels are the same widget.
using TextMeshLabel = Text;

// --- selectables ---

// A widget the player operates. It can be used when interactable, active and enabled, and
// no canvas group above it locks interaction.
class Selectable : public Component {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;

  bool IsInteractable() const;
  bool IsActive() const { return isActiveAndEnabled(); }
  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
};

// Clicks run onClick (bound calls, then code listeners) when the button can be used.
class Button : public Selectable, public IPointerClickHandler {
  ENG_COMPONENT(Button)

  UiAction onClick;
  void OnPointerClick(PointerEventData& e) override;
  // Clicks as the player would (nothing when it cannot be used); answers whether it clicked.
  bool Press();
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// Setting value clamps it to minValue..maxValue (and rounds it with wholeNumbers, half to
// even) and runs onValueChanged when the value changed; SetValueWithoutNotify does not.
// Pressing or dragging on the slider sets the value from the pointer's place along it.
class Slider : public Selectable,
               public IPointerDownHandler,
               public IDragHandler,
               public IInitializePotentialDragHandler {
  ENG_COMPONENT(Slider)

  UiEvent<float> onValueChanged;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;    // stretched to the value when set
  Ref<RectTransform> handleRect;  // anchored at the value when set

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return whole_; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool w);
  float value() const { return value_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  void SetFromPointer(const Vec2& screen);
  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
};

class Toggle;
// At most one toggle of the group is on; with allowSwitchOff false one stays on.
class ToggleGroup final : public Component {
  ENG_COMPONENT(ToggleGroup)

  bool allowSwitchOff = false;
  std::vector<Toggle*> ActiveToggles() const;
  bool AnyTogglesOn() const { return !ActiveToggles().empty(); }
  void SetAllTogglesOff(bool notify = true);
};

class Toggle : public Selectable, public IPointerClickHandler {
  ENG_COMPONENT(Toggle)

  UiEvent<bool> onValueChanged;
  Ref<ToggleGroup> group;
  Ref<Graphic> graphic;  // the check mark, shown while on

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void OnPointerClick(PointerEventData& e) override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  bool isOn_ = false;
};

struct DropdownOption {
  std::string text;
  Ref<Asset> image;
};

// A choice among options. value is clamped to the options; setting it runs onValueChanged
// when it changed and refreshes the caption; the list itself is not modelled (players and
// scripts choose with SetValue).
class Dropdown : public Selectable {
  ENG_COMPONENT(Dropdown)

  std::vector<DropdownOption> options;
  UiEvent<int> onValueChanged;
  Ref<Text> captionText;

  int value() const { return value_; }
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  // Caption shows the current option's text (empty without options).
  void RefreshShownValue();
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();

 private:
  void Set(int v, bool notify);
  int value_ = 0;
};

// A text input. characterLimit (0 = none) cuts longer texts; setting the text runs
// onValueChanged when it changed; EndEdit (the player leaving the field) runs onEndEdit.
class InputField : public Selectable {
  ENG_COMPONENT(InputField)

  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;
  Ref<Text> textComponent;  // mirrors the text when set

  const std::string& text() const { return text_; }
  int characterLimit() const { return limit_; }
  void SetCharacterLimit(int n);
  void SetText(const std::string& t);
  void SetTextWithoutNotify(const std::string& t);
  // The player types (when the field can be used): characters beyond the limit are dropped.
  void Type(const std::string& chars);
  void EndEdit();

 private:
  void Set(const std::string& t, bool notify);
  std::string text_;
  int limit_ = 0;
};

// A scroll view: content moves inside the viewport (the ScrollRect's own rectangle when none
// is set). content must be a direct child of the viewport. A normalised position is 0 at the
// left/bottom end and 1 at the right/top end; when the content fits, the position reads 0 and
// setting it does nothing. Dragging moves the content, held within its ends.
class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler,
                   public IInitializePotentialDragHandler {
  ENG_COMPONENT(ScrollRect)

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  UiEvent<Vec2> onValueChanged;

  float horizontalNormalizedPosition() const { return Normalized(0); }
  float verticalNormalizedPosition() const { return Normalized(1); }
  void SetHorizontalNormalizedPosition(float v) { SetNormalized(0, v); }
  void SetVerticalNormalizedPosition(float v) { SetNormalized(1, v); }
  Vec2 normalizedPosition() const { return {Normalized(0), Normalized(1)}; }
  void SetNormalizedPosition(const Vec2& v);

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

 private:
  RectTransform* View() const;
  // content's extent along axis in the viewport's local space, and the viewport's.
  bool Extents(int axis, float& cMin, float& cSize, float& vMin, float& vSize) const;
  float Normalized(int axis) const;
  void SetNormalized(int axis, float v);
  void MoveContent(int axis, float by);
};

// Finds a widget object by name, or by a path of names ("Panel/OK": an object OK whose parent
// is Panel), among the active objects of the loaded scenes (first in creation order).
GameObject* FindWidget(std::string_view nameOrPath);

}  // namespace eng::ui
