// patrol: runs the game headless, frame by frame, faster than real time.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "content/autoplay/controls_autoplay.h"
#include "content/autoplay/officer_autoplay.h"
#include "content/autoplay/drive_autoplay.h"
#include "content/autoplay/on_foot_autoplay.h"
#include "content/autoplay/service_autoplay.h"
#include "content/autoplay/ui_autoplay.h"
#include "content/autoplay/vehicle_autoplay.h"
#include "content/ai/ai_content.h"
#include "content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/device/application.h"
#include "frontend/rank/rank_system.h"
#include "sdk/analytics/design_analytics.h"
#include "gameplay/controller/game_manager.h"
#include "sdk/common/service_script.h"

namespace {

std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/patrol";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/patrol";
  return ".patrol-data";
}

// The scene the game starts from: build index 0 once the game's scenes exist, else the demo.
std::string DefaultScene() {
  for (const char* s : {"Bootstrap"})
    if (eng::SceneManager::Exists(s)) return s;
  return "Demo";
}

}  // namespace

int main(int argc, char** argv) {
  content::RegisterAll();
  for (auto& [kind, handler] : content::VehicleAutoplayActions()) patrol::Autoplay::RegisterAction(kind, handler);
  for (auto& [kind, handler] : content::OnFootAutoplayActions()) patrol::Autoplay::RegisterAction(kind, handler);
  for (auto& [kind, handler] : content::AIGraphAutoplayActions()) patrol::Autoplay::RegisterAction(kind, handler);
  for (auto& [kind, handler] : content::OfficerAutoplayActions()) patrol::Autoplay::RegisterAction(kind, handler);
  for (auto& [kind, handler] : content::UiAutoplayActions()) patrol::Autoplay::RegisterAction(kind, handler);
  for (auto& [kind, handler] : content::ServiceAutoplayActions()) patrol::Autoplay::RegisterAction(kind, handler);
  for (auto& [kind, handler] : content::ControlsAutoplayActions()) patrol::Autoplay::RegisterAction(kind, handler);
  for (auto& [kind, handler] : content::DriveAutoplayActions()) patrol::Autoplay::RegisterAction(kind, handler);

  CLI::App app{"patrol: runs the police-patrol game headless and prints what happens"};
  std::string scene;
  double seconds = 30.0;  // long enough for the start-up chain to reach the menu
  double step = 1.0 / 30.0;
  std::string dataDir = DefaultDataDir();
  uint64_t seed = 0;
  bool seeded = false;
  std::string autoplayPath;
  std::string servicesPath;
  app.add_option("--scene", scene, "scene to start in (default: the game's first scene)");
  app.add_option("--seconds", seconds, "seconds of game time to run")->check(CLI::PositiveNumber);
  app.add_option("--step", step, "frame time in seconds")->check(CLI::Range(0.001, 1.0));
  app.add_option("--data-dir", dataDir, "directory for the settings store and service logs");
  app.add_option_function<uint64_t>("--seed", [&](uint64_t v) { seed = v; seeded = true; }, "random seed");
  app.add_option("--autoplay", autoplayPath, "JSON script of timed player actions")->check(CLI::ExistingFile);
  app.add_option("--services", servicesPath, "JSON script of the service stand-ins (fills, outcomes, latencies)")
      ->check(CLI::ExistingFile);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    std::fprintf(stderr, "patrol: %s\n", e.what());
    return 2;
  }
  if (scene.empty()) scene = DefaultScene();
  if (!eng::SceneManager::Exists(scene)) {
    std::fprintf(stderr, "patrol: unknown scene '%s'\n", scene.c_str());
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) {
    std::fprintf(stderr, "patrol: cannot create data directory '%s': %s\n", dataDir.c_str(), ec.message().c_str());
    return 2;
  }

  eng::Engine::Reset();
  if (seeded) eng::Random::InitState(seed);
  eng::Application::SetPersistentDataPath(dataDir);
  // The sink comes first, so what opening the store says (a file moved aside, an in-memory
  // store) is printed, and the summary repeats it.
  static std::string storeTrouble;
  static bool openingStore = true;
  eng::Log::SetSink([](const eng::LogLine& l) {
    const char* tag = l.level == eng::LogLevel::Error ? "ERROR " : l.level == eng::LogLevel::Warning ? "WARN  " : "";
    std::printf("[%8.2f] %s%s\n", eng::Time::realtimeSinceStartup(), tag, l.text.c_str());
    if (openingStore && l.level == eng::LogLevel::Error && storeTrouble.empty()) storeTrouble = l.text;
  });
  eng::SettingsStore::Open((std::filesystem::path(dataDir) / "settings.db").string());
  openingStore = false;
  if (!servicesPath.empty()) {
    std::ifstream in(servicesPath);
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    std::string err;
    if (doc.is_discarded()) {
      err = "not valid JSON";
    } else if (!sdk::ApplyServiceScript(doc, &err) && err.empty()) {
      err = "refused";
    }
    if (!err.empty()) {
      std::fprintf(stderr, "patrol: services script '%s': %s\n", servicesPath.c_str(), err.c_str());
      eng::Log::SetSink(nullptr);
      eng::SettingsStore::Close();
      return 2;
    }
    eng::Log::Infof("[patrol] service script '{}' applied", servicesPath);
  }

  patrol::Autoplay autoplay;
  if (!autoplayPath.empty()) {
    std::string err;
    if (!autoplay.Load(autoplayPath, err)) {
      std::fprintf(stderr, "patrol: %s\n", err.c_str());
      return 2;
    }
    eng::Log::Infof("[patrol] autoplay script '{}' with {} actions", autoplayPath, autoplay.size());
  }

  eng::Log::Infof("[patrol] starting in scene '{}' for {:.1f} s at {:.4f} s per frame (data in {})", scene, seconds,
                  step, dataDir);
  // The design-event file keeps earlier runs' lines; the summary lists this run's only.
  const size_t earlierDesignEvents = sdk::analytics::DesignAnalytics::DesignEventIds().size();
  eng::SceneManager::LoadSceneNow(scene);
  auto& engine = eng::Engine::Get();
  while (eng::Time::realtimeSinceStartup() < seconds - 1e-9 && !autoplay.failed()) {
    autoplay.Tick(eng::Time::realtimeSinceStartup());
    if (autoplay.failed()) break;
    engine.Frame(static_cast<float>(step));
    if (std::string why; content::TakeAutoplayFailure(why)) autoplay.Fail(why);
  }

  std::printf("---- summary ----\n");
  std::printf("scene:   %s\n", eng::SceneManager::GetActiveScene().name.c_str());
  std::printf("frames:  %llu (%.2f s real, %.2f s game time)\n", static_cast<unsigned long long>(eng::Time::frameCount()),
              eng::Time::realtimeSinceStartup(), eng::Time::time());
  if (!storeTrouble.empty()) std::printf("settings: %s\n", storeTrouble.c_str());
  std::printf("cash:    %d\n", eng::SettingsStore::GetInt("coins", 0));
  std::printf("xp:      %d\n", eng::SettingsStore::GetInt("PlayerXP", 0));
  if (RankSystem* rank = RankSystem::instance())
    std::printf("rank:    %s (level %d)\n", rank->GetRankName(rank->GetCurrentLevel()).c_str(), rank->GetCurrentLevel());
  {
    const std::vector<std::string> ids = sdk::analytics::DesignAnalytics::DesignEventIds();
    std::string list;
    for (size_t i = earlierDesignEvents; i < ids.size(); ++i) list += (list.empty() ? "" : ", ") + ids[i];
    std::printf("design events: %s\n", list.empty() ? "none" : list.c_str());
  }
  std::printf("missions: %d completed, %d failed\n", GameManager::missionsCompleted(), GameManager::missionsFailed());
  if (autoplay.failed()) std::printf("autoplay: stopped, %s\n", autoplay.failure().c_str());
  eng::Log::SetSink(nullptr);
  eng::Engine::Reset();
  eng::SettingsStore::Close();
  // An action the script asked for that could not be done is a failed run.
  return autoplay.failed() ? 2 : 0;
}
