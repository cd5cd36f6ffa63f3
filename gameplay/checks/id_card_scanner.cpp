/*
 * Runs a hold-to-scan gesture: pressing starts the timer, Update moves the card and counts the
 * time, and either an early release or completion ends the hold. scanCompleted tells the two ends
 * apart, so the release that follows a finished scan changes nothing on the screen.
 */
#include "gameplay/checks/id_card_scanner.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/controller/game_manager.h"

namespace {

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

void SetCardVisible(const eng::Ref<eng::ui::RectTransform>& card, bool visible) {
  if (card) card->gameObject().SetActive(visible);
}

}  // namespace

void IDCardScanner::OnEnable() {
  // The resting height comes from the card's own position; Update measures the distance from it
  // and ResetPosition returns to it.
  if (idCardImage) startY = idCardImage->anchoredPosition().y;
  scanCompleted = false;
}

void IDCardScanner::Update() {
  if (!isScanning || !idCardImage || scanCompleted) return;
  eng::Vec2 p = idCardImage->anchoredPosition();
  p.y += direction * moveSpeed * eng::Time::deltaTime();
  // With the default values the card moves at 50 units per second and turns once it is 20 or more
  // from startY, on either side.
  if (std::abs(p.y - startY) >= moveDistance) direction = -direction;
  idCardImage->SetAnchoredPosition(p);
  scanTimer += eng::Time::deltaTime();
  if (scanTimer >= scanDuration) OnScanComplete();
}

void IDCardScanner::OnPointerDown(eng::ui::PointerEventData&) {
  scanCompleted = false;
  scanTimer = 0;
  isScanning = true;
  SetActive(Highlighter, true);
  SetCardVisible(idCardImage, true);
  SetActive(HoldToScan, false);
  eng::Log::Info("[IDCardScanner] scanning");
}

void IDCardScanner::OnPointerUp(eng::ui::PointerEventData&) {
  isScanning = false;
  if (scanCompleted) return;
  ResetPosition();
  SetActive(Highlighter, false);
  SetCardVisible(idCardImage, false);
  SetActive(HoldToScan, true);
  eng::Log::Infof("[IDCardScanner] released early: hold {:.0f} s to scan", scanDuration);
}

void IDCardScanner::OnScanComplete() {
  // Both flags change before the controller is called, so Update stops counting and one hold
  // reports one scan.
  isScanning = false;
  scanCompleted = true;
  SetActive(Highlighter, false);
  SetActive(HoldToScan, true);
  SetCardVisible(idCardImage, false);
  eng::Log::Info("[IDCardScanner] scan complete");
  if (GameManager* gm = GameManager::instance()) gm->ShowIDCardDetails();
}

void IDCardScanner::ResetPosition() {
  if (idCardImage) {
    eng::Vec2 p = idCardImage->anchoredPosition();
    p.y = startY;
    idCardImage->SetAnchoredPosition(p);
  }
  scanTimer = 0;
  direction = 1;
}
