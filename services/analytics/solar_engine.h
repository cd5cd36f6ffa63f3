#pragma once
// The attribution service's start-up and the install's attribution check.
//
// SolarEngineInit starts the service at its first frame with the app key of the scene data
// (logging on, every other switch off, no attribution wait) and logs the outcome of both
// callbacks. SolarEngineAttribution classifies the install at its first frame from whatever
// attribution data the service holds by then (it does not wait for the callback): organic
// (channel id -1), campaign (any other id; an id that does not parse counts as 0), no channel
// (a key missing) or no data; it sets the ad manager's IsOrganicUser and sends the matching
// design and event-service events, then "NewcheckAtt" in every case.
#include <string>

#include "engine/core/component.h"

class SolarEngineInit : public eng::Component {
  ENG_COMPONENT(SolarEngineInit)

  std::string AppKey;  // scene data; never logged

  void Start() override;
};

class SolarEngineAttribution : public eng::Component {
  ENG_COMPONENT(SolarEngineAttribution)

  static constexpr const char* kAttributionKey = "AttributionData";
  static constexpr int kAttributionFound = 5;

  void Start() override;
  void CheckAttribution();
};
