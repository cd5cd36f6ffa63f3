/*
 * Maps ids to values that keep the type they were stored with, and reads them back through one
 * typed lookup, Get. MyFirebase::FillStore writes the table's rows through SetValue; the named
 * getters search the map again on each call, so a value stored later shows at the next read with
 * nothing to refresh. Get answers the default both for an absent id and for one of another type,
 * so the type in a table row must match the type of its getter.
 */
#pragma once
// The store of remote-config values: local id -> typed value. It holds only what the remote
// service object copied into it; until then every getter answers false or 0, so no reader
// ever waits for the network. One per process; later copies destroy themselves.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/core/component.h"
#include "engine/core/object.h"

using RemoteValue = std::variant<bool, int32_t, double, std::string>;

class FirebaseData : public eng::Component {
  ENG_COMPONENT(FirebaseData)

  // The living store, or nullptr. Readers that find none use their fallbacks.
  static FirebaseData* Instance();

  void Awake() override;

  // Adds the id or replaces its value, and the new value may have another type than the old one.
  // The variant takes its type from the argument, which in turn decides the T that Get must be
  // asked for.
  void SetValue(const std::string& id, RemoteValue value) { remoteValues_[id] = std::move(value); }

  // The stored value when id holds exactly a T; a value of another type never converts.
  template <class T>
  T Get(std::string_view id, T defaultValue) const {
    // Stops other types at compile time. Where T is deduced from the default, a quoted literal
    // would make it const char* and be refused; pass a std::string instead.
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, double> ||
                      std::is_same_v<T, std::string>,
                  "remote values are bool, int32_t, double or std::string");
    auto it = remoteValues_.find(id);
    if (it == remoteValues_.end()) return defaultValue;
    // get_if gives null when the variant holds another type: an int32_t 1 asked for as bool or
    // double answers the default, not true or 1.0.
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return defaultValue;
  }

  // The live map, not a copy. It can tell an absent id from a stored false or 0, which the getters
  // below cannot. The reference is valid only as long as this object lives.
  const std::map<std::string, RemoteValue, std::less<>>& remoteValues() const { return remoteValues_; }

  // Each getter reads the id of its own name.
  bool closeAllAds() const { return Get<bool>("closeAllAds", false); }
  bool closeInterstitial_forOrganicUser() const { return Get<bool>("closeInterstitial_forOrganicUser", false); }
  // The _S1, _S2 and _S3 endings match SessionTracker::VariantSuffix. Each getter is tied to one
  // ending, so the caller has to choose by the launch number.
  bool police_showConsectiveAd_S1() const { return Get<bool>("police_showConsectiveAd_S1", false); }
  bool police_showConsectiveAd_S2() const { return Get<bool>("police_showConsectiveAd_S2", false); }
  bool police_showConsectiveAd_S3() const { return Get<bool>("police_showConsectiveAd_S3", false); }
  // Needs a table row of type Int; with a row of type Double the answer stays 0.
  int32_t maxInterstitialAppopenInterval_S1() const { return Get<int32_t>("maxInterstitialAppopenInterval_S1", 0); }
  int32_t maxInterstitialAppopenInterval_S2() const { return Get<int32_t>("maxInterstitialAppopenInterval_S2", 0); }
  int32_t maxInterstitialAppopenInterval_S3() const { return Get<int32_t>("maxInterstitialAppopenInterval_S3", 0); }
  // The id must match the table row letter for letter, this spelling included; a mismatch gives
  // false without a warning.
  bool IsMaxBannerPriorty() const { return Get<bool>("IsMaxBannerPriorty", false); }
  bool closeMaxInterstitialAppopen() const { return Get<bool>("closeMaxInterstitialAppopen", false); }
  bool closeStartAppOpen() const { return Get<bool>("closeStartAppOpen", false); }
  bool versionBool() const { return Get<bool>("versionBool", false); }
  // MyFirebase::VersionCheck reads this once versionBool is true. The 0.0 default cannot ask for
  // an update: an installed "1.2" is compared as {1, 2} with {0} and is not below it.
  double versionId() const { return Get<double>("versionId", 0.0); }
  bool police_show_InApps_UnlockCars_Characters() const { return Get<bool>("police_show_InApps_UnlockCars_Characters", false); }
  bool police_skipAllScreens_S1() const { return Get<bool>("police_skipAllScreens_S1", false); }
  bool police_skipAllScreens_S2() const { return Get<bool>("police_skipAllScreens_S2", false); }
  bool police_skipAllScreens_S3() const { return Get<bool>("police_skipAllScreens_S3", false); }
  bool police_showAutoCallWithBB() const { return Get<bool>("police_showAutoCallWithBB", false); }
  bool police_isAutoAdsEnabled() const { return Get<bool>("police_isAutoAdsEnabled", false); }
  // Needs a row of type Double: a 30 stored by an Int row reads as 0.0 here.
  double police_autoAdsInterval_S1() const { return Get<double>("police_autoAdsInterval_S1", 0.0); }
  double police_autoAdsInterval_S2() const { return Get<double>("police_autoAdsInterval_S2", 0.0); }
  double police_autoAdsInterval_S3() const { return Get<double>("police_autoAdsInterval_S3", 0.0); }
  // The ad targets are int32_t where the intervals above are double, so their rows need type Int.
  int32_t police_carEnterAdTarget_S1() const { return Get<int32_t>("police_carEnterAdTarget_S1", 0); }
  int32_t police_carEnterAdTarget_S2() const { return Get<int32_t>("police_carEnterAdTarget_S2", 0); }
  int32_t police_carEnterAdTarget_S3() const { return Get<int32_t>("police_carEnterAdTarget_S3", 0); }
  int32_t police_carExitAdTarget_S1() const { return Get<int32_t>("police_carExitAdTarget_S1", 0); }
  int32_t police_carExitAdTarget_S2() const { return Get<int32_t>("police_carExitAdTarget_S2", 0); }
  int32_t police_carExitAdTarget_S3() const { return Get<int32_t>("police_carExitAdTarget_S3", 0); }
  int32_t police_carRespwnAdTarget_S1() const { return Get<int32_t>("police_carRespwnAdTarget_S1", 0); }
  int32_t police_carRespwnAdTarget_S2() const { return Get<int32_t>("police_carRespwnAdTarget_S2", 0); }
  int32_t police_carRespwnAdTarget_S3() const { return Get<int32_t>("police_carRespwnAdTarget_S3", 0); }
  int32_t police_carSirenAdTarget_S1() const { return Get<int32_t>("police_carSirenAdTarget_S1", 0); }
  int32_t police_carSirenAdTarget_S2() const { return Get<int32_t>("police_carSirenAdTarget_S2", 0); }
  int32_t police_carSirenAdTarget_S3() const { return Get<int32_t>("police_carSirenAdTarget_S3", 0); }
  // Back to Bool rows: an Int row holding 1 reads as false here.
  bool police_showRemoveAdScreen_S1() const { return Get<bool>("police_showRemoveAdScreen_S1", false); }
  bool police_showRemoveAdScreen_S2() const { return Get<bool>("police_showRemoveAdScreen_S2", false); }
  bool police_showRemoveAdScreen_S3() const { return Get<bool>("police_showRemoveAdScreen_S3", false); }
  bool police_showIntAt_RewardedCar_NoThanks_S1() const { return Get<bool>("police_showIntAt_RewardedCar_NoThanks_S1", false); }
  bool police_showIntAt_RewardedCar_NoThanks_S2() const { return Get<bool>("police_showIntAt_RewardedCar_NoThanks_S2", false); }
  bool police_showIntAt_RewardedCar_NoThanks_S3() const { return Get<bool>("police_showIntAt_RewardedCar_NoThanks_S3", false); }
  bool police_showAdOnSwingExit_S1() const { return Get<bool>("police_showAdOnSwingExit_S1", false); }
  bool police_showAdOnSwingExit_S2() const { return Get<bool>("police_showAdOnSwingExit_S2", false); }
  bool police_showAdOnSwingExit_S3() const { return Get<bool>("police_showAdOnSwingExit_S3", false); }
  bool police_showAdOnBoothMissionDecline_S1() const { return Get<bool>("police_showAdOnBoothMissionDecline_S1", false); }
  bool police_showAdOnBoothMissionDecline_S2() const { return Get<bool>("police_showAdOnBoothMissionDecline_S2", false); }
  bool police_showAdOnBoothMissionDecline_S3() const { return Get<bool>("police_showAdOnBoothMissionDecline_S3", false); }

 private:
  // std::less<> lets find compare a string_view with the keys directly, so a lookup builds no
  // temporary std::string.
  std::map<std::string, RemoteValue, std::less<>> remoteValues_;
};
