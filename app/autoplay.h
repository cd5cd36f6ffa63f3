#pragma once
// Autoplay scripts: a timed list of player actions, read from JSON:
//   { "actions": [ { "at": 1.5, "do": "log", "text": "hello" },
//                  { "at": 3.0, "do": "load", "scene": "Demo" } ] }
// Each action kind has a handler; subsystems register theirs (clicking buttons, holding inputs).
// With "loop": P (seconds, after the last action's time) the list plays again every P seconds,
// for runs longer than one pass (a soak).
// "waitfor" holds the script until something shows, so a step that comes at a game time (a
// call, an empty tank, a prompt that slows time) is met whenever it comes:
//   { "at": 60, "do": "waitfor", "widget": "AutoCallPanel/AcceptBtn", "timeout": 40 }
// with one of "widget" (shown, and usable if it is a button), "object" (an active object by
// name; either may list several names, the first to show ends the wait), "gone" (no such active object: a pickup taken, a suspect removed) or "scene" (the
// active scene). The actions after it move later by the time waited; a wait longer than
// "timeout" (default 30 s) fails the script.
// An action marked "optional": true that cannot be done (a prompt only a first launch shows)
// is said in one line and skipped; the script goes on.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace patrol {

struct AutoplayAction {
  double at = 0;       // seconds of real (unscaled) run time
  std::string kind;
  nlohmann::json args;
};

class Autoplay {
 public:
  using Handler = std::function<bool(const nlohmann::json& args, std::string& error)>;
  static void RegisterAction(const std::string& kind, Handler h);
  static bool Known(const std::string& kind);

  // Reads a script; false with a one-line reason on malformed input or unknown actions.
  bool Load(const std::string& path, std::string& error);
  bool LoadText(const std::string& text, std::string& error);
  // Runs the actions that are due at time t (in order). The first action that cannot be done
  // logs one error line and stops the script: failed() then answers true with its reason.
  void Tick(double t);
  // Records a failure found after the action ran (a walk that never arrives); Tick stops on it.
  void Fail(const std::string& reason);
  // Keep going: a failed action is still said in its error line and counted, but the script
  // goes on (a soak measures the game, not one unlucky step).
  void SetKeepGoing(bool keepGoing) { keepGoing_ = keepGoing; }
  int skipped() const { return skipped_; }
  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }
  bool finished() const { return loop_ <= 0 && next_ >= actions_.size(); }
  double loop() const { return loop_; }
  size_t size() const { return actions_.size(); }
  // When the last action is due (0 for an empty script), later by the time waited so far,
  // the wait going on included.
  double lastAt() const { return actions_.empty() ? 0.0 : actions_.back().at + waited_ + waiting_; }

 private:
  // An action that could not be done: skipped when optional, else the script's failure.
  void NotDone(const AutoplayAction& a, const std::string& reason);

  std::vector<AutoplayAction> actions_;
  size_t next_ = 0;
  double loop_ = 0;    // 0: one pass
  double offset_ = 0;  // start of the current pass, later by the waits in it
  double waited_ = 0;  // seconds the waits took, all passes
  double waiting_ = 0; // seconds the wait going on has taken so far
  bool keepGoing_ = false;
  int skipped_ = 0;
  std::string failure_;
};

}  // namespace patrol
