/*
 * Drives the consent request as a chain of SDK callbacks, each starting the next step: update,
 * load, show, and load again after a dismissal. The callbacks hold a shared pointer to the flow,
 * so the chain stays alive even if the caller drops the result of Start. Each one tests owner_
 * before doing anything else, and a step that fails starts no further step.
 */
#include "services/ads/consent_flow.h"

#include "engine/core/log.h"

using sdk::ads::ConsentForm;
using sdk::ads::ConsentInformation;
using sdk::ads::ConsentStatus;
using sdk::ads::FormError;

std::shared_ptr<ConsentFlow> ConsentFlow::Start(eng::Component& owner, ConsentFlowOptions options, KeepForm keepForm) {
  // The constructor is private, so make_shared cannot reach it.
  std::shared_ptr<ConsentFlow> flow(new ConsentFlow(owner, options, std::move(keepForm)));
  ConsentInformation::Update(MakeParameters(options), [flow](std::optional<FormError> error) {
    flow->OnInformationUpdated(error);
  });
  return flow;
}

sdk::ads::ConsentRequestParameters ConsentFlow::MakeParameters(const ConsentFlowOptions& options) {
  sdk::ads::ConsentRequestParameters params;
  params.tagForUnderAgeOfConsent = false;
  params.consentDebugSettings.debugGeography = sdk::ads::DebugGeography::EEA;
  if (options.withTestDeviceList) params.consentDebugSettings.testDeviceHashedIds = {""};
  return params;
}

void ConsentFlow::LogError(const char* step, const FormError& error) const {
  eng::Log::Errorf("[Consent] {}: {}", step, error.message);
  if (options_.detailedErrors)
    eng::Log::Errorf("FormError({}) {} {}", step, error.message, error.errorCode);
}

void ConsentFlow::OnInformationUpdated(const std::optional<FormError>& error) {
  if (!owner_) return;
  if (error) {
    LogError("consent information update failed", *error);
    return;
  }
  if (ConsentInformation::IsConsentFormAvailable()) LoadForm();
}

// shared_from_this needs a shared_ptr that already owns the flow; Start creates it before
// registering the first callback.
void ConsentFlow::LoadForm() {
  auto self = shared_from_this();
  ConsentForm::Load([self](std::shared_ptr<ConsentForm> form, std::optional<FormError> error) {
    if (!self->owner_) return;
    if (error || !form) {
      // A load that delivers neither form nor error is logged as code 0, "no form".
      self->LogError("consent form failed to load", error ? *error : FormError{0, "no form"});
      return;
    }
    if (self->keepForm_) self->keepForm_(form);
    // This test ends the loop: after an answer the reloaded form is still handed to keepForm_ but
    // not shown.
    if (ConsentInformation::consentStatus() != ConsentStatus::Required) return;
    form->Show([self](std::optional<FormError> dismissError) {
      if (!self->owner_) return;
      if (dismissError) {
        self->LogError("consent form failed", *dismissError);
        return;
      }
      // Dismissed: ask again until the status is no longer Required.
      self->LoadForm();
    });
  });
}
