#pragma once
// The second touch-drag field, identical in data and tracking to FixedTouchField with its own
// single instance; it logs a marker line on pointer down and again 1.5 s after a release when
// no finger is down by then.
#include "gameplay/controls/fixed_touch_field.h"

namespace Nubwick {

class FixedTouchField : public ::TouchDragField {
  ENG_COMPONENT(FixedTouchField)

  static constexpr float kReleaseCheckDelay = 1.5f;
  static constexpr const char* kMarker = "<color=yellow>---Editerd Here---</color>";

  static FixedTouchField* instance() { return instance_->get(); }

  void Awake() override;
  void OnDestroy() override;
  void OnPointerDown(eng::ui::PointerEventData& e) override;
  void OnPointerUp(eng::ui::PointerEventData& e) override;
  eng::Routine ReleaseCheck();

 private:
  static eng::Static<eng::Ref<FixedTouchField>> instance_;
};

inline eng::Static<eng::Ref<FixedTouchField>> FixedTouchField::instance_;

}  // namespace Nubwick
