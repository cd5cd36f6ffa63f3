#pragma once
// What the two ad-network stand-ins share: ad kinds, the per-kind script that decides how
// an ad behaves, the counters tests read, and the timer that delivers events.
//
// Timing: a load answers after `loadLatency` seconds of engine real time
// (Time::realtimeSinceStartup, which runs while the game is paused at time scale 0), and a
// shown full-screen ad stays up for `showDuration` seconds of real time before it closes.
// Every event reaches the game through eng::MainThread::Post, never inside the call that
// caused it. Scripts, counters and loaded ads reset on an engine reset.
#include <functional>
#include <string>

namespace sdk::ads {

enum class AdKind { Banner = 0, MRec = 1, Interstitial = 2, Rewarded = 3, AppOpen = 4 };
constexpr int kAdKindCount = 5;
const char* ToString(AdKind k);

// How a full-screen show ends.
enum class ShowOutcome {
  Completed,    // watched to the end: a rewarded ad pays, then the ad closes
  ClosedEarly,  // closed before the end: no reward
  FailToShow,   // the ad cannot be presented: a show failure, no impression
};

// The behaviour of one kind of ad of one network. Defaults: every load fills after 0.5 s,
// every show completes after 1 s, rewarded ads pay.
struct AdScript {
  bool fill = true;
  double loadLatency = 0.5;          // real seconds until loaded / failed to load
  ShowOutcome showOutcome = ShowOutcome::Completed;
  double showDuration = 1.0;         // real seconds a full-screen ad stays up
  bool clickOnShow = false;          // the user taps the ad while it shows
  double revenue = 0.002;            // dollars per impression (the direct network reports micros)
  std::string rewardType = "coins";  // what a rewarded ad reports as earned
  int rewardAmount = 1;
  int noFillCode = 204;              // error code of an unfilled load (the direct network: 3)
  std::string noFillMessage = "No fill";
};

// Counters per ad kind, for tests and the runner's summary.
struct AdStats {
  int loadRequests = 0;  // load calls (banner views count one per load)
  int loadsFilled = 0;
  int loadsFailed = 0;
  int showRequests = 0;  // show calls, ready or not
  int impressions = 0;   // ads actually displayed
  int showFailures = 0;
  int clicks = 0;
  int rewardsEarned = 0;
  int closes = 0;
};

namespace detail {
// Delivers fn through the main-thread queue once `seconds` of engine real time have passed
// (at once when seconds <= 0).
void After(double seconds, std::function<void()> fn);
// Engine real time now (seconds).
double Now();
}  // namespace detail

}  // namespace sdk::ads
