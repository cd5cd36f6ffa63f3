// Until the mission flow lands with the offer panels, closing them restarts what the check
// relies on: the automatic-ad countdown and normal time.
#include "engine/core/time.h"
#include "gameplay/controller/game_manager.h"
#include "services/ads/auto_ads_manager.h"

void GameManager::CloseObjectivePanel() {
  if (AutoAdsManager* autoAds = AutoAdsManager::Instance()) autoAds->StartTimer();
  eng::Time::SetTimeScale(1);
}
