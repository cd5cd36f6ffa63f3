/*
 * Simulates a consent service on one shared ConsentState: Update settles the region and the
 * status, Load hands out a form, and Show records a dismissal or an answer. Each of these calls
 * counts itself and copies the script at once, then finishes in a delayed callback. An Update must
 * have succeeded before a Load can, because form availability depends on the updated flag.
 */
#include "sdk/ads/consent.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "sdk/ads/ad_common.h"

namespace sdk::ads {
namespace {

class ConsentState : public eng::EngineSystem {
 public:
  ConsentScript script;
  ConsentStats stats;
  ConsentStatus status = ConsentStatus::Unknown;
  bool regionNeedsConsent = false;
  bool updated = false;
  bool answered = false;
  int dismissals = 0;
};
ConsentState& St() { return eng::Engine::Get().GetSystem<ConsentState>(); }

}  // namespace

const char* ToString(ConsentStatus s) {
  switch (s) {
    case ConsentStatus::Unknown: return "Unknown";
    case ConsentStatus::Required: return "Required";
    case ConsentStatus::NotRequired: return "NotRequired";
    case ConsentStatus::Obtained: return "Obtained";
  }
  return "Unknown";
}

void ConsentInformation::Update(const ConsentRequestParameters& params,
                                std::function<void(std::optional<FormError>)> done) {
  auto& s = St();
  ++s.stats.updates;
  s.stats.lastParameters = params;
  const ConsentScript script = s.script;
  bool region = params.consentDebugSettings.debugGeography == DebugGeography::EEA ||
                (params.consentDebugSettings.debugGeography == DebugGeography::Disabled && script.inConsentRegion);
  detail::After(script.latency, [script, region, done = std::move(done)] {
    // Looked up again instead of captured, since a reference taken before the delay might not
    // survive an engine reset.
    auto& st = St();
    // A failed update returns before touching the state, so an earlier status and region stay in
    // force.
    if (script.updateError) {
      if (done) done(script.updateError);
      return;
    }
    st.updated = true;
    st.regionNeedsConsent = region;
    // An earlier answer outlives a new update: a region that needs consent then goes straight to
    // Obtained instead of asking again.
    st.status = !region ? ConsentStatus::NotRequired : st.answered ? ConsentStatus::Obtained : ConsentStatus::Required;
    if (done) done(std::nullopt);
  });
}

ConsentStatus ConsentInformation::consentStatus() { return St().status; }
bool ConsentInformation::IsConsentFormAvailable() {
  auto& s = St();
  return s.updated && s.regionNeedsConsent && s.script.formAvailable;
}
bool ConsentInformation::CanRequestAds() {
  auto st = St().status;
  return st == ConsentStatus::Obtained || st == ConsentStatus::NotRequired;
}
// Script, counters and regionNeedsConsent are kept. Clearing updated is enough to make forms
// unavailable until the next successful Update.
void ConsentInformation::Reset() {
  auto& s = St();
  s.status = ConsentStatus::Unknown;
  s.updated = false;
  s.answered = false;
  s.dismissals = 0;
}
ConsentScript& ConsentInformation::script() { return St().script; }
const ConsentStats& ConsentInformation::stats() { return St().stats; }

// Defined only here, so code elsewhere cannot build a Key and has to go through Load, although the
// constructor is public for make_shared.
struct ConsentForm::Key {};

void ConsentForm::Load(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) {
  auto& s = St();
  ++s.stats.formLoads;
  const ConsentScript script = s.script;
  detail::After(script.latency, [script, done = std::move(done)] {
    std::optional<FormError> err = script.loadError;
    // Checked when the answer is due, not when Load was called, so an Update that finishes in
    // between counts.
    if (!err && !ConsentInformation::IsConsentFormAvailable()) err = FormError{1, "No consent form available"};
    if (err) {
      if (done) done(nullptr, err);
      return;
    }
    if (done) done(std::make_shared<ConsentForm>(Key{}), std::nullopt);
  });
}

void ConsentForm::Show(std::function<void(std::optional<FormError>)> done) {
  auto& s = St();
  ++s.stats.formShows;
  const ConsentScript script = s.script;
  std::optional<FormError> err = script.showError;
  if (!err && shown_) err = FormError{3, "Consent form has already been shown; load a new one"};
  // Set even when the script makes this show fail, so another try needs a newly loaded form.
  shown_ = true;
  detail::After(script.latency, [err, script, done = std::move(done)] {
    auto& st = St();
    if (!err) {
      // The count is shared by all forms. With dismissalsBeforeAnswer at 2, the first two
      // successful shows raise dismissals to 1 and 2, and the third records the answer.
      if (st.dismissals < script.dismissalsBeforeAnswer) {
        ++st.dismissals;  // closed without an answer: still Required
      } else {
        st.answered = true;
        ++st.stats.answers;
        if (st.regionNeedsConsent) st.status = ConsentStatus::Obtained;
      }
    }
    if (done) done(err);
  });
}

}  // namespace sdk::ads
