#pragma once
// Stand-in for the consent-messaging service that goes with the direct ad network.
//
//   ConsentInformation::Update(params, [](std::optional<FormError> err) {...});
//   if (ConsentInformation::IsConsentFormAvailable())
//     ConsentForm::Load([](std::shared_ptr<ConsentForm> form, std::optional<FormError> err) {
//       if (ConsentInformation::consentStatus() == ConsentStatus::Required)
//         form->Show([](std::optional<FormError> err) {...});   // called when dismissed
//     });
//
// Whether the user is in a region that needs consent comes from the request's debug
// geography (EEA: yes, NotEEA: no) or, with geography Disabled, from the script. In such a
// region the status is Required until a form has been answered (then Obtained); elsewhere
// NotRequired. A loaded form shows once. The script can make the update, the load or the
// show fail, make the user dismiss the form a number of times without answering, or make
// no form available. Callbacks arrive through the main-thread queue after `latency`
// seconds of real time. Everything resets on an engine reset.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk::ads {

enum class ConsentStatus { Unknown = 0, Required = 1, NotRequired = 2, Obtained = 3 };
const char* ToString(ConsentStatus s);

enum class DebugGeography { Disabled = 0, EEA = 1, NotEEA = 2 };

struct ConsentDebugSettings {
  DebugGeography debugGeography = DebugGeography::Disabled;
  std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
  ConsentDebugSettings consentDebugSettings;
};

struct FormError {
  int errorCode = 0;
  std::string message;
};

struct ConsentScript {
  bool inConsentRegion = false;             // used when the debug geography is Disabled
  std::optional<FormError> updateError;     // the information update fails
  bool formAvailable = true;                // a form exists for a region that needs consent
  std::optional<FormError> loadError;       // loading a form fails
  std::optional<FormError> showError;       // showing a form fails
  int dismissalsBeforeAnswer = 0;           // forms closed without an answer first
  double latency = 0.2;                     // real seconds per call
};

struct ConsentStats {
  int updates = 0;
  int formLoads = 0;
  int formShows = 0;
  int answers = 0;
  ConsentRequestParameters lastParameters;
};

class ConsentInformation {
 public:
  static void Update(const ConsentRequestParameters& params, std::function<void(std::optional<FormError>)> done);
  static ConsentStatus consentStatus();
  static bool IsConsentFormAvailable();
  // Ads may be requested once consent is obtained or not required.
  static bool CanRequestAds();
  // Forgets the answer and the status (back to Unknown).
  static void Reset();

  static ConsentScript& script();
  static const ConsentStats& stats();
};

class ConsentForm : public std::enable_shared_from_this<ConsentForm> {
 public:
  static void Load(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done);
  // Calls done when the form is dismissed (answered or not), or with an error.
  void Show(std::function<void(std::optional<FormError>)> done);

  struct Key;
  explicit ConsentForm(const Key&) {}

 private:
  bool shown_ = false;
};

}  // namespace sdk::ads
