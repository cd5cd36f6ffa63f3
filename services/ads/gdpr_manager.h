#pragma once
// Runs the consent request by itself when a scene holds it (the ad manager runs its own).
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "sdk/ads/consent.h"

class ConsentFlow;

class GDPR_Manager : public eng::Component {
  ENG_COMPONENT(GDPR_Manager)

  void Start() override;

  const std::shared_ptr<sdk::ads::ConsentForm>& consentForm() const { return *_consentForm; }

 private:
  eng::Transient<std::shared_ptr<sdk::ads::ConsentForm>> _consentForm;
  eng::Transient<std::shared_ptr<ConsentFlow>> flow_;
};
