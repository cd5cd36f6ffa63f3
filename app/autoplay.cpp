#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace patrol {
namespace {
std::map<std::string, Autoplay::Handler>& Handlers() {
  static std::map<std::string, Autoplay::Handler> h = [] {
    std::map<std::string, Autoplay::Handler> m;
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
    return m;
  }();
  return h;
}
}  // namespace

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
    list.push_back(std::move(act));
  }
  std::stable_sort(list.begin(), list.end(), [](auto& x, auto& y) { return x.at < y.at; });
  double loop = 0;
  if (doc.contains("loop")) {
    const auto& l = doc["loop"];
    const double last = list.empty() ? 0 : list.back().at;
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
  return true;
}

void Autoplay::Fail(const std::string& reason) {
  if (failed()) return;
  if (keepGoing_) {
    ++skipped_;
    eng::Log::Errorf("[Autoplay] {} (going on)", reason.empty() ? "failed" : reason);
    return;
  }
  failure_ = reason.empty() ? "failed" : reason;
  eng::Log::Errorf("[Autoplay] {}", failure_);
}

void Autoplay::Tick(double t) {
  bool wrapped = false;  // one new pass a tick at most, however short the loop
  while (!failed()) {
    if (next_ >= actions_.size()) {
      if (loop_ <= 0 || wrapped || offset_ + loop_ > t) break;
      wrapped = true;
      offset_ += loop_;
      next_ = 0;
      continue;
    }
    if (actions_[next_].at + offset_ > t) break;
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
      Fail(fmt::format("'{}' at {:.2f}s cannot be done: {}", a.kind, a.at + offset_, err.empty() ? "failed" : err));
  }
}

}  // namespace patrol
