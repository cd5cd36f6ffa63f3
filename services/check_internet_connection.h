#pragma once
// The connectivity check that rewarded-video buttons ask before asking for a video. It asks
// the device's reachability only (no request is sent) and shows or hides its "no internet"
// panel when the answer differs from the one it last showed. One per process; later copies
// destroy themselves.
#include "engine/core/component.h"
#include "engine/core/object.h"

class CheckInternetConnection : public eng::Component {
  ENG_COMPONENT(CheckInternetConnection)

  static CheckInternetConnection* Instance();

  eng::Ref<eng::GameObject> CheckInternetPanel;  // optional
  // The state the panel last showed; starts online, so a first offline answer is a change.
  bool lastInternetState = true;

  void Awake() override;

  // True when the device reports any network reachability (carrier data or local network).
  bool IsInternetAvailable();
};

// The no-internet panel whose button opens the system's Wi-Fi settings. The ad manager's
// panel works this way; the bootstrap gives the connectivity check's panel the same button.
class WiFiSettingsPanel : public eng::Component {
  ENG_COMPONENT(WiFiSettingsPanel)

  eng::Ref<eng::GameObject> NoInternetPanel;

  void ShowNoInternetPanel();
  // Hides the panel and lets time run again.
  void HideNoInternetPanel();
  // Opens the system's Wi-Fi settings screen (a failure is logged), then hides the panel
  // as HideNoInternetPanel does. Bound to the panel's button.
  void OpenWiFiSettings();
};
