#pragma once
// One headless run of the game, as the `patrol` runner does it: the settings store in a data
// directory, the service stand-ins' script, an autoplay script, the first scene, frames at a
// fixed step, then a summary. Tests call it to play a script exactly as the runner plays it.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace patrol {

struct RunOptions {
  std::string scene;                 // empty: the game's first scene
  std::optional<double> seconds;     // empty: until the script has ended (30 s without one)
  double step = 1.0 / 30.0;
  std::string dataDir;
  std::optional<uint64_t> seed;
  std::string autoplayPath;          // empty: no script
  std::string servicesPath;          // empty: the stand-ins' defaults
  bool colour = false;               // rich-text tags as terminal colours, else stripped
  bool keepGoing = false;            // an action that cannot be done is counted, the script goes on
  bool checkFinite = false;          // each second, stop (exit 3) at the first NaN or infinite value
  bool reportMemory = false;         // resident memory at start, after the first game hour, at the end
  std::FILE* out = stdout;           // the story and the summary
};

struct RunSummary {
  std::string scene;
  unsigned long long frames = 0;
  double realSeconds = 0, gameSeconds = 0;
  int cash = 0, xp = 0;
  std::string rank;                  // empty where no rank system runs
  int rankLevel = 0;
  int missionsCompleted = 0, missionsFailed = 0;
  int checks = 0, rightDecisions = 0;
  double metresDriven = 0;
  std::vector<std::pair<std::string, int>> adsShown;  // impressions by kind, both networks
  std::vector<std::string> designEvents;
  std::vector<std::string> scenesVisited;             // every scene loaded, in order
  std::string storeTrouble;
  std::string autoplayFailure;                        // empty when every action was done
  int actionsSkipped = 0;                             // with keepGoing: actions that could not be done
  std::string nonFinite;                              // the first NaN or infinite value found
  bool scriptFinished = false;
};

// Seconds a run without --seconds goes on after the script's last action, so what that action
// started (a scene load, a payment) shows before the summary.
inline constexpr double kSettleSeconds = 5.0;

// The error line for a setup failure (bad script, unknown scene) goes to stderr; returns the
// exit code: 0, 2 when the run could not start or a scripted action could not be done, 3 when
// a checked value turned NaN or infinite.
int Run(const RunOptions& options, RunSummary* summary = nullptr);

// The script played by a run without options, and "--autoplay none" to run without it.
std::string DefaultAutoplayScript();
inline constexpr const char* kNoAutoplay = "none";

}  // namespace patrol
