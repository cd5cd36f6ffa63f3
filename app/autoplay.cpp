/*
 * Turns a JSON list of timed actions into calls of registered handlers. LoadText checks the whole
 * script and sorts it by time; Tick then walks it with next_, running what is due and holding at a
 * "waitfor" until its condition is met or times out. An action's due time is its "at" plus
 * offset_, which grows with each wait and each new pass. Failures go through NotDone and Fail,
 * which decide between skipping, counting and stopping. Handlers have to be registered before a
 * script that uses them is loaded.
 */
#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/event_system.h"
#include "engine/ui/widgets.h"

namespace patrol {
namespace {

constexpr const char* kWaitFor = "waitfor";
constexpr double kDefaultWait = 30;

// What a "waitfor" waits on, and how it reads in a line. A widget or object wait may name
// several: the first of them to show ends it (a call rung and answered, or answered by itself).
struct WaitCondition {
  // The JSON key the condition came from: "widget", "object", "gone" or "scene".
  std::string what;
  std::vector<std::string> names;
  // Names are quoted and joined, so a widget wait on A and B reads: widget 'A' or 'B' shown.
  std::string Text() const {
    std::string listed;
    for (const std::string& n : names) listed += (listed.empty() ? "'" : " or '") + n + "'";
    return what == "widget"   ? "widget " + listed + " shown"
           : what == "object" ? "object " + listed + " present"
           : what == "gone"   ? "object " + listed + " gone"
                              : "scene " + listed + " loaded";
  }
  // One matching name is enough. For "gone" and "scene" there is just one name, since ReadWait
  // accepts lists only for widgets and objects.
  bool Met() const {
    for (const std::string& name : names) {
      if (what == "scene" && eng::SceneManager::GetActiveScene().name == name) return true;
      if (what == "object" && eng::GameObject::Find(name)) return true;
      if (what == "gone" && !eng::GameObject::Find(name)) return true;
      if (what == "widget") {
        eng::GameObject* go = eng::ui::FindWidget(name);
        // A button counts once a click on it would be taken.
        if (eng::ui::Clickable(name) || (go && !go->GetComponent<eng::ui::Button>())) return true;
      }
    }
    return false;
  }
};

bool ReadWait(const nlohmann::json& a, WaitCondition& c, double& timeout, std::string& error) {
  int found = 0;
  for (const char* key : {"widget", "object", "gone", "scene"}) {
    if (!a.contains(key)) continue;
    ++found;
    const nlohmann::json& v = a[key];
    // Only a non-empty list under "widget" or "object" is walked as a list. Any other value is
    // wrapped as a single element below, so an empty list, or a list under "gone", fails the
    // string test and is refused.
    const bool many = v.is_array() && !v.empty() && (std::string(key) == "widget" || std::string(key) == "object");
    c = {key, {}};
    for (const auto& n : many ? v : nlohmann::json::array({v}))
      if (n.is_string() && !n.get<std::string>().empty()) c.names.push_back(n.get<std::string>());
    // Unusable entries were dropped above, so a shortfall in the count reveals them: ["A", 3]
    // yields one name for two entries and is refused.
    if (c.names.empty() || c.names.size() != (many ? v.size() : 1)) {
      error = std::string("waitfor \"") + key + "\" must be a non-empty name" +
              (std::string(key) == "widget" || std::string(key) == "object" ? " or a list of names" : "");
      return false;
    }
  }
  // Two kinds in one action are refused as well as none, since c holds only the last key read.
  if (found != 1) {
    error = "waitfor needs one of \"widget\", \"object\", \"gone\" or \"scene\": " + a.dump();
    return false;
  }
  timeout = kDefaultWait;
  if (a.contains("timeout")) {
    if (!a["timeout"].is_number() || !(a["timeout"].get<double>() > 0) || !std::isfinite(a["timeout"].get<double>())) {
      error = "waitfor \"timeout\" must be a number of seconds above 0";
      return false;
    }
    timeout = a["timeout"].get<double>();
  }
  return true;
}

// The map is built with its basic actions on first use, so RegisterAction can be called at any
// point without depending on the order of static initialisation.
std::map<std::string, Autoplay::Handler>& Handlers() {
  static std::map<std::string, Autoplay::Handler> h = [] {
    std::map<std::string, Autoplay::Handler> m;
    // A "text" that is not a string makes value() throw; Tick catches that and reports a bad
    // argument. The same holds for the other handlers' arguments.
    m["log"] = [](const nlohmann::json& a, std::string&) {
      eng::Log::Info("[Autoplay] " + a.value("text", std::string()));
      return true;
    };
    m["load"] = [](const nlohmann::json& a, std::string& err) {
      std::string scene = a.value("scene", std::string());
      if (!eng::SceneManager::Exists(scene)) {
        err = "unknown scene '" + scene + "'";
        return false;
      }
      eng::SceneManager::LoadScene(scene);
      return true;
    };
    m["timescale"] = [](const nlohmann::json& a, std::string&) {
      eng::Time::SetTimeScale(a.value("value", 1.0f));
      return true;
    };
    // Held in Tick until its condition holds; the handler only checks the arguments.
    m[kWaitFor] = [](const nlohmann::json& a, std::string& err) {
      WaitCondition c;
      double timeout;
      return ReadWait(a, c, timeout, err);
    };
    return m;
  }();
  return h;
}
}  // namespace

// A kind registered twice keeps the later handler, and this applies to the basic actions too.
void Autoplay::RegisterAction(const std::string& kind, Handler h) { Handlers()[kind] = std::move(h); }
bool Autoplay::Known(const std::string& kind) { return Handlers().count(kind) > 0; }

bool Autoplay::Load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read autoplay script '" + path + "'";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return LoadText(ss.str(), error);
}

// Everything is read into local variables and stored only at the end, so a refused script leaves
// the previously loaded one in place.
bool Autoplay::LoadText(const std::string& text, std::string& error) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("actions") || !doc["actions"].is_array()) {
    error = "autoplay script is not a JSON object with an \"actions\" array";
    return false;
  }
  std::vector<AutoplayAction> list;
  for (auto& a : doc["actions"]) {
    if (!a.is_object() || !a.contains("at") || !a["at"].is_number() || !a.contains("do") || !a["do"].is_string()) {
      error = "autoplay action needs a numeric \"at\" and a string \"do\": " + a.dump();
      return false;
    }
    AutoplayAction act{a["at"].get<double>(), a["do"].get<std::string>(), a};
    if (!Known(act.kind)) {
      error = "unknown autoplay action \"" + act.kind + "\"";
      return false;
    }
    // Wait arguments are checked here because Tick ignores the result of ReadWait.
    if (act.kind == kWaitFor && !Handlers()[kWaitFor](act.args, error)) return false;
    // NotDone reads this flag as a boolean outside Tick's try block, where a wrong type would
    // throw unhandled.
    if (a.contains("optional") && !a["optional"].is_boolean()) {
      error = "autoplay \"optional\" must be true or false: " + a.dump();
      return false;
    }
    list.push_back(std::move(act));
  }
  // The stable sort keeps actions with the same "at" in the order the script lists them.
  std::stable_sort(list.begin(), list.end(), [](auto& x, auto& y) { return x.at < y.at; });
  double loop = 0;
  if (doc.contains("loop")) {
    const auto& l = doc["loop"];
    const double last = list.empty() ? 0 : list.back().at;
    // With the last action at 40, a loop of 40 is refused and 45 is accepted, so a pass without
    // waits has all its actions due before the next one begins.
    if (!l.is_number() || !(l.get<double>() > last) || !std::isfinite(l.get<double>())) {
      error = "autoplay \"loop\" must be a number of seconds after the last action's time";
      return false;
    }
    loop = l.get<double>();
  }
  actions_ = std::move(list);
  next_ = 0;
  loop_ = loop;
  offset_ = 0;
  waited_ = waiting_ = 0;
  return true;
}

void Autoplay::Fail(const std::string& reason) {
  if (failed()) return;
  if (keepGoing_) {
    ++skipped_;
    eng::Log::Errorf("[Autoplay] {} (going on)", reason.empty() ? "failed" : reason);
    return;
  }
  // The text must not be empty, because failed() recognises a failure by failure_ having content.
  failure_ = reason.empty() ? "failed" : reason;
  eng::Log::Errorf("[Autoplay] {}", failure_);
}

void Autoplay::NotDone(const AutoplayAction& a, const std::string& reason) {
  // Tested before Fail, so an optional action is neither counted in skipped_ nor able to stop the
  // script.
  if (a.args.value("optional", false)) {
    eng::Log::Infof("[Autoplay] {}: optional, skipped", reason);
    return;
  }
  Fail(reason);
}

void Autoplay::Tick(double t) {
  bool wrapped = false;  // one new pass a tick at most, however short the loop
  while (!failed()) {
    if (next_ >= actions_.size()) {
      // A new pass starts only when its start time has come: with a loop of 60 and 5 s waited in
      // the first pass, the second begins at 65, and its action at 1.5 is due at 66.5.
      if (loop_ <= 0 || wrapped || offset_ + loop_ > t) break;
      wrapped = true;
      offset_ += loop_;
      next_ = 0;
      continue;
    }
    if (actions_[next_].at + offset_ > t) break;
    if (actions_[next_].kind == kWaitFor) {
      const AutoplayAction& w = actions_[next_];
      WaitCondition c;
      double timeout = kDefaultWait;
      std::string err;
      ReadWait(w.args, c, timeout, err);  // checked when the script was read
      const double due = w.at + offset_;
      const bool met = c.Met();
      // The condition is tested before the timeout, so one that holds on a late tick still counts
      // as met. A wait due at 60 with a timeout of 40 holds through t = 100 and is given up on the
      // first later tick.
      if (!met && t - due <= timeout) {
        waiting_ = t - due;
        break;
      }
      // What follows moves later by the wait, met or (going on) given up.
      waiting_ = 0;
      // For a wait due at 60 and ended at 72.5, offset_ grows by 12.5, so an action written for 65
      // is now due at 77.5.
      offset_ += t - due;
      waited_ += t - due;
      ++next_;
      if (met) eng::Log::Infof("[Autoplay] {} after {:.1f} s", c.Text(), t - due);
      else NotDone(w, fmt::format("'waitfor' at {:.2f}s cannot be done: {} not seen in {:.0f} s", due, c.Text(), timeout));
      continue;
    }
    // next_ moves on before the handler runs, so a failed action is not tried again when the
    // script continues.
    const AutoplayAction& a = actions_[next_++];
    std::string err;
    bool done = false;
    try {
      done = Handlers()[a.kind](a.args, err);
    } catch (const nlohmann::json::exception& e) {
      // An argument of the wrong type (a text where a number belongs) stops the script, not the run.
      err = fmt::format("bad argument: {}", e.what());
    }
    if (!done)
      NotDone(a, fmt::format("'{}' at {:.2f}s cannot be done: {}", a.kind, a.at + offset_, err.empty() ? "failed" : err));
  }
}

}  // namespace patrol
