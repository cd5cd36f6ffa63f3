/*
 * Serves the device's answers from one DeviceState, which an engine reset puts back to its
 * defaults. A link passes a scheme check and is recorded before it may go to xdg-open in a child
 * process, whose end is awaited in the background. A pause change reaches the components first and
 * the event's listeners after them. Temporary data directories are listed outside the resettable
 * state, so those made before a reset are still removed at exit.
 */
#include "engine/device/application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/tasks.h"

extern char** environ;

namespace eng {
namespace {

struct DeviceState {
  NetworkReachability reachability = NetworkReachability::NotReachable;
  std::string version = Application::kBuildVersion;
  std::vector<std::string> openedUrls;
  bool urlHandlerEnabled = true;
  bool quitRequested = false;
  int quitCount = 0;
  int exitCode = 0;
  bool paused = false;
  std::string dataPath;
  std::optional<int> memoryOverride;
};

// Temporary data directories made by default; removed when the process ends.
struct TempDirs {
  std::mutex mu;
  std::vector<std::filesystem::path> made;
  ~TempDirs() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, which matters inside a
    // destructor.
    for (auto& p : made) std::filesystem::remove_all(p, ec);
  }
};
TempDirs& Temps() {
  static TempDirs t;
  return t;
}

DeviceState& S() {
  static DeviceState* s = [] {
    auto* st = new DeviceState();
    // Assigns in place, so the pointer stays good and a new field resets through its own
    // initializer. The emptied dataPath makes the next request create a fresh directory.
    detail::RegisterStaticReset(st, [st] { *st = DeviceState{}; });
    return st;
  }();
  return *s;
}

bool AllowedScheme(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string scheme;
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes.
  for (char c : url.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "market") return false;
  // A link is one argument: whitespace or control characters have no place in it.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return url.size() > colon + 1;
}

std::string FindOnPath(const char* exe) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::stringstream ss(path);
  std::string dir;
  while (std::getline(ss, dir, ':')) {
    // An empty PATH entry traditionally means the working directory; it is not searched here.
    if (dir.empty()) continue;
    std::string full = dir + "/" + exe;
    if (::access(full.c_str(), X_OK) == 0) return full;
  }
  return {};
}

void HandToDesktop(const std::string& url) {
  const char* display = std::getenv("DISPLAY");
  // Without a display there is no desktop session to open the link, and it stays merely recorded.
  if (!display || !*display) return;
  std::string opener = FindOnPath("xdg-open");
  if (opener.empty()) return;
  std::string arg0 = "xdg-open";
  // The argument array must end in a null pointer. Both strings outlive the spawn call, which is
  // all the child needs.
  std::vector<char*> argv = {arg0.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so errno is not consulted.
  int rc = posix_spawn(&pid, opener.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    Log::Warningf("[Application] could not start xdg-open (error {})", rc);
    return;
  }
  // Reap the child off the main thread so it never lingers as a zombie.
  Tasks::RunOpenEnded([pid] {
    // The wait lasts as long as the opener runs. As bounded pool work it would hold up the frame
    // in lockstep.
    int status = 0;
    ::waitpid(pid, &status, 0);
  });
}

int ReadMemInfoMb() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  long long kb = 0;
  std::string unit;
  // Reads a name, a number and a unit at a time, as in "MemTotal: 8000000 kB", which gives 7812
  // MB. A line that does not fit ends the loop, and so does a file that failed to open.
  while (in >> key >> kb >> unit) {
    if (key == "MemTotal:") return static_cast<int>(kb / 1024);
  }
  return 0;
}

}  // namespace

const char* ToString(NetworkReachability r) {
  switch (r) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
  }
  // Reached only by a value outside the enum, for instance one cast from an integer.
  return "NotReachable";
}

NetworkReachability Application::internetReachability() { return S().reachability; }
void Application::SetInternetReachability(NetworkReachability r) { S().reachability = r; }

const std::string& Application::version() { return S().version; }
void Application::SetVersion(std::string v) { S().version = std::move(v); }

bool Application::OpenURL(std::string_view url) {
  if (!AllowedScheme(url)) {
    Log::Warningf("[Application] refused to open link \"{}\"", url);
    return false;
  }
  std::string u(url);
  // Recorded before the handover, so true means the link was accepted, not that anything opened
  // it.
  S().openedUrls.push_back(u);
  Log::Infof("[Application] open link {}", u);
  if (S().urlHandlerEnabled) HandToDesktop(u);
  return true;
}
const std::vector<std::string>& Application::openedUrls() { return S().openedUrls; }
void Application::SetSystemUrlHandlerEnabled(bool on) { S().urlHandlerEnabled = on; }

// May be called repeatedly: the count grows and the last exit code wins.
void Application::Quit(int code) {
  S().quitRequested = true;
  S().exitCode = code;
  ++S().quitCount;
  Log::Info("[Application] quit requested");
}
bool Application::quitRequested() { return S().quitRequested; }
int Application::quitCount() { return S().quitCount; }
int Application::exitCode() { return S().exitCode; }

Event<bool>& Application::pauseChanged() {
  static Event<bool> e;
  return e;
}

void Application::SetPaused(bool paused) {
  if (S().paused == paused) return;
  // Set before any handler runs, so isPaused() already answers the new state inside them.
  S().paused = paused;
  // Collect first: a handler may create or destroy objects while we walk.
  std::vector<Ref<Component>> targets;
  for (GameObject* g : AllSceneObjects()) {
    if (g->destroyRequested() || !g->activeInHierarchy()) continue;
    for (auto& c : g->components())
      if (!c->destroyRequested() && c->enabled()) targets.emplace_back(c.get());
  }
  // A reference that no longer resolves is skipped. A component disabled by an earlier handler is
  // still called, because enabled() was checked while collecting.
  for (auto& r : targets)
    if (Component* c = r.get()) c->OnApplicationPause(paused);
  pauseChanged().Invoke(paused);
}
bool Application::isPaused() { return S().paused; }

const std::string& Application::persistentDataPath() {
  auto& s = S();
  if (s.dataPath.empty()) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string tmpl = (base / "patrol-data-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so tmpl holds the real path afterwards.
    if (::mkdtemp(tmpl.data())) {
      std::lock_guard l(Temps().mu);
      Temps().made.emplace_back(tmpl);
      s.dataPath = tmpl;
    } else {
      std::error_code cwdEc;
      // This directory is not added to the temporary list, so the cleanup at exit leaves it alone.
      s.dataPath = std::filesystem::current_path(cwdEc).string();
      Log::Warning("[Application] could not make a data directory; using the working directory");
    }
  }
  return s.dataPath;
}
// An empty path counts as unset: the next request makes a temporary directory.
void Application::SetPersistentDataPath(std::string dir) { S().dataPath = std::move(dir); }

int SystemInfo::systemMemorySize() {
  if (S().memoryOverride) return *S().memoryOverride;
  // Read on the first call that has no override, then kept for the whole process, across engine
  // resets too.
  static const int mb = ReadMemInfoMb();
  return mb;
}
void SystemInfo::SetSystemMemorySize(std::optional<int> mb) { S().memoryOverride = mb; }

}  // namespace eng
