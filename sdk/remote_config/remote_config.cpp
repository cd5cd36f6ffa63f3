/*
 * Serves settings by key, with values fetched from a URL or file taking precedence over built-in
 * defaults. A fetch parses the source into State::fetched; ActivateAsync copies that into
 * State::active, which GetValue reads before the defaults, so fetched values have no effect until
 * activated. Active values and the last fetch time are saved to a file, which EnsureLoaded reads
 * back once before they are first needed. Callbacks carry the epoch they were started in, and one
 * from before a state reset is dropped.
 */
#include "sdk/remote_config/remote_config.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/tasks.h"
#include "engine/device/application.h"
#include "engine/device/http.h"

namespace sdk::remote_config {
namespace {

using Values = std::map<std::string, std::string, std::less<>>;

struct State {
  DependencyStatus dependency = DependencyStatus::Available;
  int dependencyChecks = 0;
  Values defaults;
  Values active;
  Values fetched;
  bool hasFetched = false;
  // Turns true once the fetched values have been copied to active, so one fetch is activated at
  // most once.
  bool fetchedActivated = false;
  std::optional<eng::SystemTime> lastSuccess;
  ConfigInfo info;
  std::string url;
  std::string file;
  double timeout = eng::Http::kDefaultTimeout;
  eng::SystemTime throttleEnd{};
  int networkFetches = 0;
  bool loaded = false;
  uint64_t epoch = 1;
};

State& S() {
  static State* s = [] {
    auto* st = new State();
    // A reset returns each field to its default but moves epoch on. If it went back to 1, a
    // callback started in epoch 1 would match the fresh state and write an old result into it.
    eng::detail::RegisterStaticReset(st, [st] {
      uint64_t next = st->epoch + 1;
      *st = State{};
      st->epoch = next;
    });
    return st;
  }();
  return *s;
}

std::string Trim(std::string_view t) {
  size_t b = 0, e = t.size();
  while (b < e && std::isspace(static_cast<unsigned char>(t[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(t[e - 1]))) --e;
  return std::string(t.substr(b, e - b));
}

// Accepts text only if the entire string is a number, so "1.5x" gives nothing. from_chars ignores
// the locale but does not take a leading plus sign, hence the skip; it does accept inf and nan,
// which callers must expect.
std::optional<double> ParseDouble(const std::string& t) {
  double d = 0;
  const char* b = t.data();
  const char* e = t.data() + t.size();
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, d);
  if (ec != std::errc() || p != e || b == e) return std::nullopt;
  return d;
}

std::string FormatDouble(double d) { return fmt::format("{}", d); }

std::string StatePath() {
  return (std::filesystem::path(eng::Application::persistentDataPath()) / "remote_config.json").string();
}

int64_t ToMs(eng::SystemTime t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
// The last fetch time a saved copy may carry (year 2400): far from the clock's range ends.
constexpr int64_t kLatestFetchMs = 13569465600000LL;
eng::SystemTime FromMs(int64_t ms) { return eng::SystemTime(std::chrono::milliseconds(ms)); }

// Parses a flat object of key -> scalar. Answers nothing (and says why) for anything else.
std::optional<Values> ParseDocument(std::string_view text, std::string& why) {
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    why = "not valid JSON";
    return std::nullopt;
  }
  if (!doc.is_object()) {
    why = "not a JSON object";
    return std::nullopt;
  }
  Values out;
  for (auto& [k, v] : doc.items()) {
    if (v.is_string()) {
      out[k] = v.get<std::string>();
    } else if (v.is_boolean()) {
      out[k] = v.get<bool>() ? "true" : "false";
    } else if (v.is_number_integer()) {
      // Written as an integer, because going through double would lose digits above 2^53:
      // 9007199254740993 would become 9007199254740992.
      out[k] = v.dump();
    } else if (v.is_number_float()) {
      out[k] = FormatDouble(v.get<double>());
    } else {
      // The key is outside text: escaped, so the reason stays one line.
      why = fmt::format("value of {} is not a string, number or boolean",
                        nlohmann::json(k).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
      // One null, array or nested object refuses the entire document, so no partial set of values
      // comes out.
      return std::nullopt;
    }
  }
  return out;
}

// Writes to a temporary file and renames it over the old one, so a write that stops halfway leaves
// the previous copy in place. Failures are logged only; the values in memory stay in use.
void Persist() {
  auto& s = S();
  nlohmann::json j;
  j["active"] = nlohmann::json::object();
  for (auto& [k, v] : s.active) j["active"][k] = v;
  if (s.lastSuccess) j["lastSuccessfulFetchMs"] = ToMs(*s.lastSuccess);
  std::string path = StatePath();
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << j.dump();
    if (!out) {
      eng::Log::Warningf("[RemoteConfig] could not save remote values to {}", path);
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) eng::Log::Warningf("[RemoteConfig] could not save remote values to {}", path);
}

void EnsureLoaded() {
  auto& s = S();
  if (s.loaded) return;
  // Set before reading, so a missing or damaged file is tried once and not on each later call.
  s.loaded = true;
  std::string path = StatePath();
  std::ifstream in(path);
  if (!in) return;
  std::stringstream ss;
  ss << in.rdbuf();
  auto doc = nlohmann::json::parse(ss.str(), nullptr, false);
  std::string why;
  std::optional<Values> active;
  // Dumped and parsed again so saved values pass the same scalar-only check as fetched ones.
  if (!doc.is_discarded() && doc.is_object() && doc.contains("active"))
    active = ParseDocument(doc["active"].dump(), why);
  if (!active) {
    eng::Log::Warningf("[RemoteConfig] ignoring unreadable saved values in {}", path);
    return;
  }
  s.active = std::move(*active);
  if (doc.contains("lastSuccessfulFetchMs") && doc["lastSuccessfulFetchMs"].is_number_integer()) {
    // A damaged time would overflow the clock's arithmetic; without it the cache counts as stale.
    const auto& ms = doc["lastSuccessfulFetchMs"];
    // Non-negative integers are parsed as unsigned and negative ones as signed, so each is
    // compared in its own type. A refused time drops only itself: the active values were taken
    // above.
    if (ms.is_number_unsigned() ? ms.get<uint64_t>() > uint64_t(kLatestFetchMs)
                                : ms.get<int64_t>() < 0 || ms.get<int64_t>() > kLatestFetchMs) {
      eng::Log::Warningf("[RemoteConfig] ignoring an out-of-range fetch time in {}", path);
      return;
    }
    s.lastSuccess = FromMs(ms.get<int64_t>());
    s.info.fetchTime = *s.lastSuccess;
  }
}

// Posts fn to the main-thread queue and runs it only if no reset has come in between: posted in
// epoch 1, it does nothing once a reset has made the epoch 2.
template <class F>
void PostIfSameEpoch(F&& fn) {
  uint64_t epoch = S().epoch;
  eng::MainThread::Post([fn = std::forward<F>(fn), epoch]() mutable {
    if (S().epoch == epoch) fn();
  });
}

// rejected: the document came but was malformed (error says why); said in one line either way.
void FinishFetch(std::optional<Values> values, std::string error,
                 const std::function<void(const TaskResult&)>& done, bool rejected = false) {
  auto& s = S();
  TaskResult r;
  if (values) {
    s.fetched = std::move(*values);
    s.hasFetched = true;
    s.fetchedActivated = false;
    s.lastSuccess = eng::Clock::UtcNow();
    s.info.fetchTime = *s.lastSuccess;
    s.info.lastFetchStatus = LastFetchStatus::Success;
    s.info.lastFetchFailureReason = FetchFailureReason::None;
    r.completed = true;
    Persist();
  } else {
    if (rejected) {
      eng::Log::Errorf("[RemoteConfig] remote document rejected: {}", error);
      error = "malformed document: " + error;
    } else {
      eng::Log::Warningf("[RemoteConfig] fetch failed: {}", error);
    }
    s.info.lastFetchStatus = LastFetchStatus::Failure;
    s.info.lastFetchFailureReason = FetchFailureReason::Error;
    r.faulted = true;
    r.error = std::move(error);
  }
  // Called last, so done already sees the updated info and can activate the new values.
  if (done) done(r);
}



}  // namespace

const char* ToString(DependencyStatus s) {
  switch (s) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

void ServiceApp::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  auto& s = S();
  ++s.dependencyChecks;
  // Read now, so a status scripted before the callback runs does not change this answer.
  DependencyStatus status = s.dependency;
  PostIfSameEpoch([done = std::move(done), status] {
    if (done) done(status);
  });
}
void ServiceApp::ScriptDependencyStatus(DependencyStatus st) { S().dependency = st; }
int ServiceApp::dependencyChecks() { return S().dependencyChecks; }

// Ignores case and surrounding space, so " Yes" is true. Text outside the list, such as "2", is
// false.
bool ConfigValue::boolValue() const {
  std::string t = Trim(text_);
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
  return t == "1" || t == "true" || t == "t" || t == "yes" || t == "y" || t == "on";
}

// Tries an exact integer first, since large values would lose digits as a double. Otherwise the
// text is read as a double and cut toward zero: "1e3" gives 1000 and "-2.9" gives -2. Text that is
// no finite number gives 0.
int64_t ConfigValue::longValue() const {
  std::string t = Trim(text_);
  int64_t v = 0;
  const char* b = t.data();
  const char* e = t.data() + t.size();
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec == std::errc() && p == e && b != e) return v;
  if (auto d = ParseDouble(t); d && std::isfinite(*d)) {
    double c = std::trunc(*d);
    // The bound is 2^63, one past INT64_MAX; casting a double outside the range is undefined, so
    // it is clamped first.
    if (c >= 9.2233720368547758e18) return INT64_MAX;
    if (c <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(c);
  }
  return 0;
}

double ConfigValue::doubleValue() const {
  auto d = ParseDouble(Trim(text_));
  return d ? *d : 0.0;
}

// Replaces the entire earlier set. Values become text so that ConfigValue converts defaults and
// remote values the same way.
void RemoteConfig::SetDefaults(const std::map<std::string, DefaultValue>& defaults) {
  auto& s = S();
  s.defaults.clear();
  for (auto& [k, v] : defaults) {
    std::string text = std::visit(
        [](auto&& x) -> std::string {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, bool>) return x ? "true" : "false";
          else if constexpr (std::is_same_v<T, int64_t>) return std::to_string(x);
          else if constexpr (std::is_same_v<T, double>) return FormatDouble(x);
          else return x;
        },
        v);
    s.defaults[k] = std::move(text);
  }
}

void RemoteConfig::SetDefaultsAsync(const std::map<std::string, DefaultValue>& defaults,
                                    std::function<void(const TaskResult&)> done) {
  // Done before returning, so GetValue sees the defaults at once; only the callback waits.
  SetDefaults(defaults);
  PostIfSameEpoch([done = std::move(done)] {
    TaskResult r;
    r.completed = true;
    if (done) done(r);
  });
}

void RemoteConfig::FetchAsync(double cacheExpirationSeconds, std::function<void(const TaskResult&)> done) {
  auto& s = S();
  EnsureLoaded();
  const auto now = eng::Clock::UtcNow();
  // Throttling is tested before the cache, so even a fresh cached result is refused while it
  // lasts.
  if (now < s.throttleEnd) {
    s.info.lastFetchStatus = LastFetchStatus::Failure;
    s.info.lastFetchFailureReason = FetchFailureReason::Throttled;
    s.info.throttledEndTime = s.throttleEnd;
    eng::Log::Warning("[RemoteConfig] fetch throttled");
    PostIfSameEpoch([done = std::move(done)] {
      TaskResult r;
      r.faulted = true;
      r.error = "fetch throttled";
      if (done) done(r);
    });
    return;
  }
  // With an expiration of 3600, a success 600 seconds ago is reported as completed without
  // contacting the source, and the fetched values are left alone. An expiration of 0 skips the
  // cache.
  if (cacheExpirationSeconds > 0 && s.lastSuccess &&
      now - *s.lastSuccess < std::chrono::duration<double>(cacheExpirationSeconds)) {
    s.info.lastFetchStatus = LastFetchStatus::Success;
    s.info.lastFetchFailureReason = FetchFailureReason::None;
    PostIfSameEpoch([done = std::move(done)] {
      TaskResult r;
      r.completed = true;
      if (done) done(r);
    });
    return;
  }
  s.info.lastFetchStatus = LastFetchStatus::Pending;
  // The URL wins when both sources are set.
  if (!s.url.empty()) {
    ++s.networkFetches;
    const uint64_t epoch = s.epoch;
    eng::Http::Get(s.url, s.timeout, [done = std::move(done), epoch](const eng::HttpResult& r) {
      if (S().epoch != epoch) return;
      if (!r.succeeded()) {
        FinishFetch(std::nullopt, fmt::format("{} ({})", r.errorText, eng::ToString(r.error)), done);
        return;
      }
      std::string why;
      auto values = ParseDocument(r.body, why);
      // Moving an optional leaves it engaged, so !values is right whichever argument is evaluated
      // first.
      FinishFetch(std::move(values), std::move(why), done, !values);
    });
    return;
  }
  if (!s.file.empty()) {
    ++s.networkFetches;
    const uint64_t epoch = s.epoch;
    std::string path = s.file;
    eng::Tasks::Run<std::optional<std::string>>(
        [path]() -> std::optional<std::string> {
          std::ifstream in(path, std::ios::binary);
          if (!in) return std::nullopt;
          std::stringstream ss;
          ss << in.rdbuf();
          return ss.str();
        },
        [done = std::move(done), epoch, path](std::optional<std::string> body) {
          if (S().epoch != epoch) return;
          if (!body) {
            FinishFetch(std::nullopt, "cannot read " + path, done);
            return;
          }
          std::string why;
          auto values = ParseDocument(*body, why);
          FinishFetch(std::move(values), std::move(why), done, !values);
        });
    return;
  }
  PostIfSameEpoch([done = std::move(done)] { FinishFetch(std::nullopt, "no remote source configured", done); });
}

void RemoteConfig::ActivateAsync(std::function<void(bool)> done) {
  auto& s = S();
  EnsureLoaded();
  bool activated = false;
  // True once for each fetch result; a second call reports false and changes nothing.
  if (s.hasFetched && !s.fetchedActivated) {
    s.active = s.fetched;
    s.fetchedActivated = true;
    activated = true;
    Persist();
  }
  PostIfSameEpoch([done = std::move(done), activated] {
    if (done) done(activated);
  });
}

// Active remote values win over defaults; fetched ones not yet activated are not consulted. A key
// in neither gives a default-constructed ConfigValue.
ConfigValue RemoteConfig::GetValue(std::string_view key) {
  auto& s = S();
  EnsureLoaded();
  if (auto it = s.active.find(key); it != s.active.end()) return ConfigValue(it->second, ValueSource::RemoteValue);
  if (auto it = s.defaults.find(key); it != s.defaults.end()) return ConfigValue(it->second, ValueSource::DefaultValue);
  return ConfigValue();
}

std::vector<std::string> RemoteConfig::AllKeys() {
  auto& s = S();
  EnsureLoaded();
  std::set<std::string> keys;
  for (auto& [k, v] : s.defaults) keys.insert(k);
  for (auto& [k, v] : s.active) keys.insert(k);
  return {keys.begin(), keys.end()};
}

// Refers to the shared record, which later fetches change; copy it to keep a snapshot.
const ConfigInfo& RemoteConfig::info() {
  EnsureLoaded();
  return S().info;
}

void RemoteConfig::SetSourceUrl(std::string url) { S().url = std::move(url); }
void RemoteConfig::SetSourceFile(std::string path) { S().file = std::move(path); }
void RemoteConfig::SetFetchTimeout(double seconds) { S().timeout = seconds > 0 ? seconds : eng::Http::kDefaultTimeout; }
// Refuses fetches from now until seconds have passed, so 0 lets the next fetch through.
void RemoteConfig::ScriptThrottle(double seconds) {
  S().throttleEnd = eng::Clock::UtcNow() +
                    std::chrono::duration_cast<eng::SystemTime::duration>(std::chrono::duration<double>(seconds));
}
int RemoteConfig::networkFetches() { return S().networkFetches; }

}  // namespace sdk::remote_config
