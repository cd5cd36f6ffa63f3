#pragma once
// The connectivity check that rewarded-video buttons ask before asking for a video. It asks
// the device's reachability only (no request is sent) and shows or hides its "no internet"
// panel when the answer differs from the one it last showed. One per process; later copies
// destroy themselves.
#include "engine/core/component.h"
#include "engine/core/object.h"

class AdsManager;

class CheckInternetConnection : public eng::Component {
  ENG_COMPONENT(CheckInternetConnection)

  static CheckInternetConnection* Instance();

  eng::Ref<eng::GameObject> CheckInternetPanel;  // optional
  // The state the panel last showed; starts online, so a first offline answer is a change.
  bool lastInternetState = true;

  void Awake() override;

  // True when the device reports any network reachability (carrier data or local network).
  bool IsInternetAvailable();

  // What a rewarded-video button asks before asking for a video: the ad manager, when it
  // exists, the connectivity singleton exists and it reports a connection; else nullptr.
  static AdsManager* AdsForRewardedVideo();
};
