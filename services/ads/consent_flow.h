#pragma once
// The consent request that runs at start-up: update the consent information, load the form
// when one is available, and show it while the status is Required. A form dismissed without
// an answer is loaded and shown again, so it comes back until the status changes. Any error
// is logged and ends the flow; ads start regardless.
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "sdk/ads/consent.h"

struct ConsentFlowOptions {
  // The ad manager's request carries a test-device list holding one empty id.
  bool withTestDeviceList = true;
  // The ad manager also logs each error's text, message and code on one line.
  bool detailedErrors = true;
};

class ConsentFlow : public std::enable_shared_from_this<ConsentFlow> {
 public:
  using KeepForm = std::function<void(std::shared_ptr<sdk::ads::ConsentForm>)>;

  // Starts the flow on behalf of owner: once the owner is destroyed, callbacks do nothing.
  // keepForm receives every form that loaded.
  static std::shared_ptr<ConsentFlow> Start(eng::Component& owner, ConsentFlowOptions options, KeepForm keepForm);

  static sdk::ads::ConsentRequestParameters MakeParameters(const ConsentFlowOptions& options);

 private:
  ConsentFlow(eng::Component& owner, ConsentFlowOptions options, KeepForm keepForm)
      : owner_(&owner), options_(options), keepForm_(std::move(keepForm)) {}
  void OnInformationUpdated(const std::optional<sdk::ads::FormError>& error);
  void LoadForm();
  void LogError(const char* step, const sdk::ads::FormError& error) const;

  eng::Ref<eng::Component> owner_;
  ConsentFlowOptions options_;
  KeepForm keepForm_;
};
