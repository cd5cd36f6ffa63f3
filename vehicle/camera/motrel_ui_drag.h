#pragma once
// Screen panels whose drags turn a camera: the vehicle camera's orbit, or the showroom
// camera in the garage.
#include "engine/core/object.h"
#include "engine/ui/pointer.h"
#include "vehicle/core/motrel_component.h"

class Motrel_ShowroomCamera;

class Motrel_UI_Drag : public Motrel_UIComponent, public eng::ui::IDragHandler, public eng::ui::IEndDragHandler {
  ENG_COMPONENT(Motrel_UI_Drag)
 public:
  Motrel_UI_Drag() = default;
  Motrel_UI_Drag(const Motrel_UI_Drag&) = default;

  // Orbits the scene's active vehicle camera and marks the orbit as held until the drag ends.
  void OnDrag(eng::ui::PointerEventData& data) override;
  void OnEndDrag(eng::ui::PointerEventData& data) override;
};

class Motrel_UI_MobileDrag : public Motrel_UIComponent, public eng::ui::IDragHandler, public eng::ui::IEndDragHandler {
  ENG_COMPONENT(Motrel_UI_MobileDrag)
 public:
  Motrel_UI_MobileDrag() = default;
  Motrel_UI_MobileDrag(const Motrel_UI_MobileDrag&) = default;

  eng::Ref<Motrel_ShowroomCamera> showroomCamera;  // found in the scene at creation

  void Awake() override;
  void OnDrag(eng::ui::PointerEventData& data) override;
  void OnEndDrag(eng::ui::PointerEventData&) override {}
};
