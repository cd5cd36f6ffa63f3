/*
 * Turns one JSON document into settings on the services, in two phases. ApplyServiceScript walks
 * the sections while Reader checks each value and queues a setter for it instead of calling it.
 * Only when the entire document has passed are the queued setters run, so a refused document
 * leaves the services as they were. The checks are chained with && and ||, which stop at the first
 * failure and keep its message in Reader::error.
 */
#include "sdk/common/service_script.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "sdk/ads/consent.h"
#include "sdk/ads/direct_network.h"
#include "sdk/ads/mediation_network.h"
#include "sdk/analytics/attribution.h"
#include "sdk/remote_config/remote_config.h"
#include "sdk/review/review.h"

namespace sdk {
namespace {

using nlohmann::json;
using Apply = std::function<void()>;

// Checks a section against its known keys, collecting what to apply; the first problem wins.
struct Reader {
  std::vector<Apply> actions;
  std::string error;

  // Must come before Keys and Get: null or an empty array has no items and contains no key, so it
  // would otherwise pass as a section that sets nothing.
  bool Object(const json& j, const std::string& where) {
    if (j.is_object()) return true;
    error = where + " must be an object";
    return false;
  }
  // Compares by content and case, and refuses at the first unknown key, so a misspelt setting is
  // reported rather than silently ignored.
  bool Keys(const json& j, const std::string& where, std::initializer_list<const char*> known) {
    for (auto& [k, v] : j.items()) {
      bool ok = false;
      for (const char* n : known) ok |= k == n;
      if (!ok) {
        // The key is outside text: escaped, so the reason stays one line.
        error = "unknown key " + where + "." +
                json(k).dump(-1, ' ', false, json::error_handler_t::replace);
        return false;
      }
    }
    return true;
  }
  // Checks one optional value and queues set for it. T picks both the accepted JSON type and the
  // range check; a failure fills error and queues nothing.
  template <class T>
  bool Get(const json& j, const char* key, const std::string& where, std::function<void(T)> set) {
    // An absent key counts as success and leaves the setting alone. The test also guards the
    // lookup below, because operator[] on a const json requires the key to exist.
    if (!j.contains(key)) return true;
    const json& v = j[key];
    bool ok = false;
    // bool is tested first because it is an integral type too. A double also takes a whole number
    // such as 10, while an int refuses 10.0, which JSON parsing stores as a float.
    if constexpr (std::is_same_v<T, bool>) ok = v.is_boolean();
    else if constexpr (std::is_same_v<T, std::string>) ok = v.is_string();
    else if constexpr (std::is_integral_v<T>) ok = v.is_number_integer();
    else ok = v.is_number();
    if (!ok) {
      error = where + "." + key + " has the wrong type";
      return false;
    }
    // Every number here is a time, a count or an amount: none is negative, and an integer
    // must fit the field it goes to.
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
      // The parser stores non-negative integers as unsigned and negative ones as signed, so each
      // is compared in its own type. For int, 4294967297 is refused here, where v.get<int>() alone
      // would wrap it to 1.
      const bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max())
                                               : v.get<int64_t>() >= 0 && v.get<int64_t>() <= std::numeric_limits<T>::max();
      if (!fits) {
        error = where + "." + key + " must be a whole number from 0 to " + std::to_string(std::numeric_limits<T>::max());
        return false;
      }
    } else if constexpr (std::is_floating_point_v<T>) {
      const double d = v.get<double>();
      // NaN compares false with 0, so d < 0 alone would let it through; a document built in code
      // can hold one.
      if (!std::isfinite(d) || d < 0) {
        error = where + "." + key + " must be a number from 0";
        return false;
      }
    }
    T value = v.get<T>();
    actions.push_back([set, value] { set(value); });
    return true;
  }
  template <class E>
  bool Enum(const json& j, const char* key, const std::string& where, const std::map<std::string, E>& names,
            std::function<void(E)> set) {
    if (!j.contains(key)) return true;
    const json& v = j[key];
    // A value that is not a string takes the same path as an unknown name, since
    // get<std::string>() would throw on it. Names match exactly: closed_early is known,
    // Closed_Early is not.
    auto it = v.is_string() ? names.find(v.get<std::string>()) : names.end();
    if (it == names.end()) {
      error = where + "." + key + " is not one of the known values";
      return false;
    }
    E e = it->second;
    actions.push_back([set, e] { set(e); });
    return true;
  }

  // Checks one ad object. target is a function rather than a reference so the script is only
  // looked up when a queued setter runs, not while the document is still being checked.
  bool Ad(const json& j, const std::string& where, std::function<ads::AdScript&()> target) {
    if (!Object(j, where) ||
        !Keys(j, where, {"fill", "load_latency", "show", "show_duration", "click", "revenue", "reward_type", "reward_amount"}))
      return false;
    static const std::map<std::string, ads::ShowOutcome> kShow = {{"completed", ads::ShowOutcome::Completed},
                                                                  {"closed_early", ads::ShowOutcome::ClosedEarly},
                                                                  {"fail_to_show", ads::ShowOutcome::FailToShow}};
    // Stops at the first failure. With {"fill": false, "click": 1} under direct.banner, fill is
    // queued, click fails with "direct.banner.click has the wrong type", and the queued fill is
    // never run.
    return Get<bool>(j, "fill", where, [target](bool v) { target().fill = v; }) &&
           Get<double>(j, "load_latency", where, [target](double v) { target().loadLatency = v; }) &&
           Enum<ads::ShowOutcome>(j, "show", where, kShow, [target](ads::ShowOutcome v) { target().showOutcome = v; }) &&
           Get<double>(j, "show_duration", where, [target](double v) { target().showDuration = v; }) &&
           Get<bool>(j, "click", where, [target](bool v) { target().clickOnShow = v; }) &&
           Get<double>(j, "revenue", where, [target](double v) { target().revenue = v; }) &&
           Get<std::string>(j, "reward_type", where, [target](std::string v) { target().rewardType = v; }) &&
           Get<int>(j, "reward_amount", where, [target](int v) { target().rewardAmount = v; });
  }

  // Checks the ad kinds a network section holds. These names must match the ones its caller passes
  // to Keys: a kind listed only there would be accepted and then ignored.
  template <class Network>
  bool Ads(const json& j, const std::string& where) {
    static const std::pair<const char*, ads::AdKind> kKinds[] = {{"interstitial", ads::AdKind::Interstitial},
                                                                 {"rewarded", ads::AdKind::Rewarded},
                                                                 {"app_open", ads::AdKind::AppOpen},
                                                                 {"banner", ads::AdKind::Banner},
                                                                 {"mrec", ads::AdKind::MRec}};
    for (auto& [name, kind] : kKinds) {
      if (!j.contains(name)) continue;
      // A plain copy, because lambdas cannot capture a structured binding before C++20.
      ads::AdKind k = kind;
      if (!Ad(j[name], where + "." + name, [k]() -> ads::AdScript& { return Network::script(k); })) return false;
    }
    return true;
  }

};

}  // namespace

bool ApplyServiceScript(const json& doc, std::string* error) {
  Reader r;
  // error may be null; it is written only on refusal.
  auto fail = [&] {
    if (error) *error = r.error;
    return false;
  };
  if (!r.Object(doc, "script") ||
      !r.Keys(doc, "script", {"mediation", "direct", "consent", "remote_config", "attribution", "review"}))
    return fail();

  if (doc.contains("mediation")) {
    const json& m = doc["mediation"];
    using MN = ads::MediationNetwork;
    if (!r.Object(m, "mediation") ||
        !r.Keys(m, "mediation", {"init_succeeds", "init_latency", "user_consent", "interstitial", "rewarded", "app_open", "banner", "mrec"}) ||
        !r.Get<bool>(m, "init_succeeds", "mediation", [](bool v) { MN::networkScript().initSucceeds = v; }) ||
        !r.Get<double>(m, "init_latency", "mediation", [](double v) { MN::networkScript().initLatency = v; }) ||
        !r.Get<bool>(m, "user_consent", "mediation", [](bool v) { MN::networkScript().hasUserConsent = v; }) ||
        !r.Ads<MN>(m, "mediation"))
      return fail();
  }
  if (doc.contains("direct")) {
    const json& d = doc["direct"];
    if (!r.Object(d, "direct") || !r.Keys(d, "direct", {"interstitial", "rewarded", "app_open", "banner", "mrec"}) ||
        !r.Ads<ads::DirectNetwork>(d, "direct"))
      return fail();
  }
  if (doc.contains("consent")) {
    const json& c = doc["consent"];
    using CI = ads::ConsentInformation;
    // Each error key takes a string as the message and pairs it with a fixed code: 1 for update, 2
    // for load, 3 for show. Leaving the key out does not clear an error set earlier.
    if (!r.Object(c, "consent") ||
        !r.Keys(c, "consent", {"in_region", "form_available", "dismissals", "latency", "update_error", "load_error", "show_error"}) ||
        !r.Get<bool>(c, "in_region", "consent", [](bool v) { CI::script().inConsentRegion = v; }) ||
        !r.Get<bool>(c, "form_available", "consent", [](bool v) { CI::script().formAvailable = v; }) ||
        !r.Get<int>(c, "dismissals", "consent", [](int v) { CI::script().dismissalsBeforeAnswer = v; }) ||
        !r.Get<double>(c, "latency", "consent", [](double v) { CI::script().latency = v; }) ||
        !r.Get<std::string>(c, "update_error", "consent", [](std::string v) { CI::script().updateError = ads::FormError{1, v}; }) ||
        !r.Get<std::string>(c, "load_error", "consent", [](std::string v) { CI::script().loadError = ads::FormError{2, v}; }) ||
        !r.Get<std::string>(c, "show_error", "consent", [](std::string v) { CI::script().showError = ads::FormError{3, v}; }))
      return fail();
  }
  if (doc.contains("remote_config")) {
    const json& rc = doc["remote_config"];
    using RC = remote_config::RemoteConfig;
    static const std::map<std::string, remote_config::DependencyStatus> kDep = {
        {"available", remote_config::DependencyStatus::Available},
        {"unavailable", remote_config::DependencyStatus::UnavailableOther}};
    // A timeout of 0 passes the range check, and SetFetchTimeout then turns it into the HTTP
    // default. url and file may both be given; FetchAsync then uses the url.
    if (!r.Object(rc, "remote_config") || !r.Keys(rc, "remote_config", {"url", "file", "timeout", "dependency"}) ||
        !r.Get<std::string>(rc, "url", "remote_config", [](std::string v) { RC::SetSourceUrl(v); }) ||
        !r.Get<std::string>(rc, "file", "remote_config", [](std::string v) { RC::SetSourceFile(v); }) ||
        !r.Get<double>(rc, "timeout", "remote_config", [](double v) { RC::SetFetchTimeout(v); }) ||
        !r.Enum<remote_config::DependencyStatus>(rc, "dependency", "remote_config", kDep, [](remote_config::DependencyStatus v) {
          remote_config::ServiceApp::ScriptDependencyStatus(v);
        }))
      return fail();
  }
  if (doc.contains("attribution")) {
    const json& a = doc["attribution"];
    using AA = analytics::AttributionAnalytics;
    static const std::map<std::string, analytics::AttributionOutcome> kOutcome = {
        {"organic", analytics::AttributionOutcome::Organic},
        {"campaign", analytics::AttributionOutcome::Campaign},
        {"no_channel", analytics::AttributionOutcome::NoChannel},
        {"none", analytics::AttributionOutcome::None}};
    if (!r.Object(a, "attribution") || !r.Keys(a, "attribution", {"outcome", "latency"}) ||
        !r.Enum<analytics::AttributionOutcome>(a, "outcome", "attribution", kOutcome,
                                               [](analytics::AttributionOutcome v) { AA::script().outcome = v; }) ||
        !r.Get<double>(a, "latency", "attribution", [](double v) { AA::script().latency = v; }))
      return fail();
  }
  if (doc.contains("review")) {
    const json& v = doc["review"];
    using RM = review::ReviewManager;
    // Both flags write a code either way, so false puts back NoError after an earlier script made
    // the step fail.
    if (!r.Object(v, "review") || !r.Keys(v, "review", {"request_fails", "launch_fails", "latency"}) ||
        !r.Get<bool>(v, "request_fails", "review", [](bool b) {
          RM::script().requestError = b ? review::ReviewErrorCode::ErrorRequestingFlow : review::ReviewErrorCode::NoError;
        }) ||
        !r.Get<bool>(v, "launch_fails", "review", [](bool b) {
          RM::script().launchError = b ? review::ReviewErrorCode::ErrorLaunchingFlow : review::ReviewErrorCode::NoError;
        }) ||
        !r.Get<double>(v, "latency", "review", [](double d) { RM::script().latency = d; }))
      return fail();
  }
  for (auto& a : r.actions) a();
  return true;
}

}  // namespace sdk
