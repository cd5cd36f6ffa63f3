#pragma once
// The ID-card scanning view: while the finger holds the card it bobs up and down; after
// scanDuration seconds held the scan completes and the controller shows the card's details.
// Lifting the finger early puts the card back and the next hold starts from zero.
#include "engine/core/component.h"
#include "engine/ui/pointer.h"

namespace eng::ui {
class RectTransform;
}

class IDCardScanner : public eng::Component, public eng::ui::IPointerDownHandler, public eng::ui::IPointerUpHandler {
  ENG_COMPONENT(IDCardScanner)

  eng::Ref<eng::ui::RectTransform> idCardImage;
  eng::Ref<eng::GameObject> Highlighter;
  eng::Ref<eng::GameObject> HoldToScan;
  float moveSpeed = 50;
  float moveDistance = 20;
  float scanDuration = 3;
  bool isScanning = false;
  float startY = 0;
  float direction = 1;
  float scanTimer = 0;
  bool scanCompleted = false;

  void OnEnable() override;
  void Update() override;
  void OnPointerDown(eng::ui::PointerEventData& e) override;
  void OnPointerUp(eng::ui::PointerEventData& e) override;
  void OnScanComplete();
  void ResetPosition();
};
