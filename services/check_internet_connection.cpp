/*
 * Answers whether the device has a network and keeps the optional panel in step with that answer.
 * The panel changes only when IsInternetAvailable is called; nothing here polls.
 */
#include "services/check_internet_connection.h"

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/device/application.h"
#include "services/ads/ads_manager.h"

namespace {
eng::Static<eng::Ref<CheckInternetConnection>> gInstance;
}

CheckInternetConnection* CheckInternetConnection::Instance() { return gInstance->get(); }

void CheckInternetConnection::Awake() {
  if (CheckInternetConnection* existing = Instance(); existing && existing != this) {
    eng::Destroy(gameObject());
    return;
  }
  *gInstance = this;
  eng::DontDestroyOnLoad(gameObject());
}

bool CheckInternetConnection::IsInternetAvailable() {
  const bool reachable = eng::Application::internetReachability() != eng::NetworkReachability::NotReachable;
  // Answers of true, false, false, true show the panel once and hide it once. Without a panel the
  // last state is not updated either.
  if (CheckInternetPanel && reachable != lastInternetState) {
    CheckInternetPanel->SetActive(!reachable);
    lastInternetState = reachable;
  }
  eng::Log::Info(std::string("<color=cyan>___Has Internet___</color>") + (reachable ? "True" : "False"));
  return reachable;
}

AdsManager* CheckInternetConnection::AdsForRewardedVideo() {
  AdsManager* ads = AdsManager::Instance();
  CheckInternetConnection* check = Instance();
  // The reachability check comes last, so without an ads manager the panel is not touched.
  return ads && check && check->IsInternetAvailable() ? ads : nullptr;
}
