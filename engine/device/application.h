#pragma once
// What the device tells the game about itself and the few things the game asks of it:
// network reachability, the installed version, memory size, opening links, quitting, and
// the pause/resume of the app. There is no phone here: every answer is configuration that
// the runner sets from its command line and tests set directly. All of it returns to the
// defaults on an engine reset.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"

namespace eng {

enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};
const char* ToString(NetworkReachability r);

class Application {
 public:
  // The build's own version text (what the store would report as installed).
  static constexpr const char* kBuildVersion = "1.0";

  // Whether any network interface is up. NotReachable until configured.
  static NetworkReachability internetReachability();
  static void SetInternetReachability(NetworkReachability r);

  // Installed app version; kBuildVersion unless set.
  static const std::string& version();
  static void SetVersion(std::string v);

  // Opens a link through the system. Only http, https, mailto and market links are
  // accepted (anything else, or a link holding control characters, is refused with a
  // warning and answers false). Accepted links are recorded in openedUrls(); on a desktop
  // session (DISPLAY set) with xdg-open on PATH they are also handed to it as a single
  // argument (posix_spawn, no shell).
  static bool OpenURL(std::string_view url);
  static const std::vector<std::string>& openedUrls();
  // Whether accepted links may be handed to xdg-open (on by default; the runner or a test
  // can switch it off). Recording happens either way.
  static void SetSystemUrlHandlerEnabled(bool on);

  // Asks the app to end. Nothing stops here: the flag is for the runner's loop to read.
  static void Quit(int exitCode = 0);
  static bool quitRequested();
  static int quitCount();
  static int exitCode();

  // Pause and resume of the whole app (a phone call, the home button, a full-screen
  // activity). A change of state calls OnApplicationPause(paused) on every enabled
  // component of active objects in the loaded scenes (creation order), then raises
  // pauseChanged(). Setting the state it already has does nothing.
  static void SetPaused(bool paused);
  static bool isPaused();
  static Event<bool>& pauseChanged();

  // Where the app keeps its files (analytics logs, remote values). The runner sets it from
  // --data-dir. Unset, it is a private temporary directory made on first use (a new one after
  // each engine reset, so tests never see each other's files; removed at process exit).
  static const std::string& persistentDataPath();
  static void SetPersistentDataPath(std::string dir);
};

class SystemInfo {
 public:
  // Physical memory in MB, read once from /proc/meminfo (0 when unreadable) unless overridden.
  static int systemMemorySize();
  static void SetSystemMemorySize(std::optional<int> mb);
};

}  // namespace eng
