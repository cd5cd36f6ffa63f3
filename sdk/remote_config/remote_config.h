#pragma once
// Stand-in for a remote-configuration service with its app dependency check.
//
// Values are texts keyed by name, typed on read the way a remote-config service converts
// them. Three layers answer GetValue: the activated remote values (source RemoteValue), then
// the defaults given with SetDefaults (DefaultValue), then a static empty value (StaticValue).
//
// Where remote values come from: a JSON document, one flat object of key -> value (string,
// number or boolean), fetched with an HTTP GET from SetSourceUrl or read from SetSourceFile
// (the URL wins when both are set). With neither, a fetch fails cleanly and the defaults
// stand. A malformed document is rejected with a log line: the fetch fails and the values
// fetched or activated before stay as they were.
//
// Fetched values take effect only on ActivateAsync. Activated values and the time of the
// last successful fetch are kept in the data directory (remote_config.json), so a later run
// starts with them, as a phone keeps them between launches.
//
// Every callback runs on the main thread through the main-thread queue, never inside the
// call that started it. All state and configuration reset on an engine reset.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/time.h"

namespace sdk::remote_config {

enum class DependencyStatus { Available = 0, UnavailableDisabled, UnavailableInvalid, UnavailableMissing,
                              UnavailableUpdating, UnavailableOther };
const char* ToString(DependencyStatus s);

// The service's app handle and its dependency check.
class ServiceApp {
 public:
  // Answers the scripted status (Available unless set) through the main-thread queue.
  static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
  static void ScriptDependencyStatus(DependencyStatus s);
  static int dependencyChecks();
};

enum class ValueSource { StaticValue = 0, DefaultValue = 1, RemoteValue = 2 };

class ConfigValue {
 public:
  ConfigValue() = default;
  ConfigValue(std::string text, ValueSource source) : text_(std::move(text)), source_(source) {}
  ValueSource source() const { return source_; }
  // "1", "true", "t", "yes", "y", "on" (any case, trimmed) read true; everything else false.
  bool boolValue() const;
  // An integer text; a decimal text is cut toward zero; anything else reads 0.
  int64_t longValue() const;
  int32_t intValue() const { return static_cast<int32_t>(longValue()); }  // low 32 bits
  // A number text; anything else reads 0.
  double doubleValue() const;
  const std::string& stringValue() const { return text_; }

 private:
  std::string text_;
  ValueSource source_ = ValueSource::StaticValue;
};

enum class LastFetchStatus { Success = 0, Failure = 1, Pending = 2 };
enum class FetchFailureReason { None = 0, Invalid = 1, Throttled = 2, Error = 3 };

struct ConfigInfo {
  // Time of the last successful fetch (epoch when there was none).
  eng::SystemTime fetchTime{};
  // Pending before the first fetch of this run ends and while one is in flight.
  LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::None;
  eng::SystemTime throttledEndTime{};
};

// How an asynchronous call ended, in the shape of a task's completion.
struct TaskResult {
  bool completed = false;  // ended without fault or cancellation
  bool faulted = false;
  bool cancelled = false;
  std::string error;       // why it faulted
};

using DefaultValue = std::variant<bool, int64_t, double, std::string>;

class RemoteConfig {
 public:
  // Replaces every default. The map may be empty.
  static void SetDefaults(const std::map<std::string, DefaultValue>& defaults);
  static void SetDefaultsAsync(const std::map<std::string, DefaultValue>& defaults,
                               std::function<void(const TaskResult&)> done);

  // Fetches remote values unless a successful fetch is younger than cacheExpirationSeconds
  // (then the fetch is answered from that cache without a request). 0 always fetches.
  static void FetchAsync(double cacheExpirationSeconds, std::function<void(const TaskResult&)> done);
  // Makes the last fetched values the active ones. Answers true when they were not active yet.
  static void ActivateAsync(std::function<void(bool activated)> done);

  static ConfigValue GetValue(std::string_view key);
  static std::vector<std::string> AllKeys();  // defaults and active remote keys, sorted
  static const ConfigInfo& info();

  // --- configuration (the runner's options, the tests' scripts) ---
  static void SetSourceUrl(std::string url);
  static void SetSourceFile(std::string path);
  static void SetFetchTimeout(double seconds);  // default eng::Http::kDefaultTimeout
  // Every fetch from now until `seconds` of wall-clock time have passed fails as throttled.
  static void ScriptThrottle(double seconds);
  static int networkFetches();  // fetches that went to the URL or the file
};

}  // namespace sdk::remote_config
