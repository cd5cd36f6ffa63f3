/*
 * Starts a consent flow with both options off and keeps the form that loaded last for
 * consentForm().
 */
#include "services/ads/gdpr_manager.h"

#include "services/ads/consent_flow.h"

void GDPR_Manager::Start() {
  ConsentFlowOptions options;
  options.withTestDeviceList = false;
  options.detailedErrors = false;
  *flow_ = ConsentFlow::Start(*this, options, [self = eng::Ref<GDPR_Manager>(this)](auto form) {
    if (self) *self->_consentForm = std::move(form);
  });
}
