#include "services/check_internet_connection.h"

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"
#include "engine/device/app_bridge.h"
#include "engine/device/application.h"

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
  if (CheckInternetPanel && reachable != lastInternetState) {
    CheckInternetPanel->SetActive(!reachable);
    lastInternetState = reachable;
  }
  eng::Log::Info(std::string("<color=cyan>___Has Internet___</color>") + (reachable ? "True" : "False"));
  return reachable;
}

void WiFiSettingsPanel::ShowNoInternetPanel() {
  if (NoInternetPanel) NoInternetPanel->SetActive(true);
}

void WiFiSettingsPanel::HideNoInternetPanel() {
  if (NoInternetPanel) NoInternetPanel->SetActive(false);
  eng::Time::SetTimeScale(1.0f);
}

void WiFiSettingsPanel::OpenWiFiSettings() {
  const eng::BridgeResult r = eng::AppBridge::OpenWifiSettings();
  if (!r.ok) eng::Log::Error("Failed to open Wi-Fi settings on Android: " + r.error);
  HideNoInternetPanel();
}

ENG_OP(WiFiSettingsPanel, ShowNoInternetPanel);
ENG_OP(WiFiSettingsPanel, HideNoInternetPanel);
ENG_OP(WiFiSettingsPanel, OpenWiFiSettings);
