#include "app/run.h"

#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "app/autoplay.h"
#include "app/run_watch.h"
#include "content/autoplay/ui_autoplay.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/rich_text.h"
#include "engine/core/scene.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/device/application.h"
#include "frontend/rank/rank_system.h"
#include "gameplay/controller/game_manager.h"
#include "sdk/ads/direct_network.h"
#include "sdk/ads/mediation_network.h"
#include "sdk/analytics/design_analytics.h"
#include "sdk/common/service_script.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"

namespace patrol {
namespace {

// The scene the game starts from: build index 0 once the game's scenes exist, else the demo.
std::string DefaultScene() {
  for (const char* s : {"Bootstrap"})
    if (eng::SceneManager::Exists(s)) return s;
  return "Demo";
}

// Metres the player's vehicle moves while the player drives it, sampled once a frame. The
// vehicle manager is looked up once a second at most, and never created where there is none.
class DistanceMeter {
 public:
  void Sample() {
    Motrel_SceneManager* vm = manager_.get();
    if (!vm && eng::Time::realtimeSinceStartup() >= nextLookUp_) {
      nextLookUp_ = eng::Time::realtimeSinceStartup() + 1.0;
      vm = eng::FindObjectOfType<Motrel_SceneManager>();
      manager_ = vm;
    }
    Motrel_CarController* car = vm ? vm->activePlayerVehicle.get() : nullptr;
    if (!car || !car->IsControllableByPlayer()) {
      last_ = nullptr;
      return;
    }
    const eng::Vec3 p = car->transform().position();
    if (last_.get() == car) metres_ += static_cast<double>(eng::Magnitude(p - lastPos_));
    last_ = car;
    lastPos_ = p;
  }
  double metres() const { return metres_; }

 private:
  eng::Ref<Motrel_SceneManager> manager_;
  eng::Ref<Motrel_CarController> last_;
  eng::Vec3 lastPos_{};
  double nextLookUp_ = 0;
  double metres_ = 0;
};

int AdImpressions(sdk::ads::AdKind kind) {
  return sdk::ads::DirectNetwork::stats(kind).impressions + sdk::ads::MediationNetwork::stats(kind).impressions;
}

// One line each time an ad of a kind is shown, on either network: the story tells what the
// player was made to watch, not only what was asked for.
class AdsMeter {
 public:
  AdsMeter() {
    for (int k = 0; k < sdk::ads::kAdKindCount; ++k) seen_[k] = AdImpressions(static_cast<sdk::ads::AdKind>(k));
  }
  void Sample() {
    for (int k = 0; k < sdk::ads::kAdKindCount; ++k) {
      const auto kind = static_cast<sdk::ads::AdKind>(k);
      const int n = AdImpressions(kind);
      if (n > seen_[k]) eng::Log::Infof("[patrol] ad shown: {} ({} this run)", sdk::ads::ToString(kind), n);
      seen_[k] = n;
    }
  }

 private:
  int seen_[sdk::ads::kAdKindCount] = {};
};

void PrintSummary(std::FILE* out, const RunSummary& s) {
  std::fprintf(out, "---- summary ----\n");
  std::fprintf(out, "scene:     %s\n", s.scene.c_str());
  std::fprintf(out, "frames:    %llu (%.2f s real, %.2f s game time)\n", s.frames, s.realSeconds, s.gameSeconds);
  if (!s.storeTrouble.empty()) std::fprintf(out, "settings:  %s\n", s.storeTrouble.c_str());
  std::fprintf(out, "cash:      %d\n", s.cash);
  std::fprintf(out, "xp:        %d\n", s.xp);
  if (!s.rank.empty()) std::fprintf(out, "rank:      %s (level %d)\n", s.rank.c_str(), s.rankLevel);
  std::fprintf(out, "missions:  %d completed, %d failed\n", s.missionsCompleted, s.missionsFailed);
  std::fprintf(out, "checks:    %d decided, %d right\n", s.checks, s.rightDecisions);
  std::fprintf(out, "driven:    %.0f m\n", s.metresDriven);
  std::string ads;
  for (const auto& [kind, n] : s.adsShown) ads += (ads.empty() ? "" : ", ") + kind + " " + std::to_string(n);
  std::fprintf(out, "ads shown: %s\n", ads.c_str());
  std::string scenes;
  for (const auto& n : s.scenesVisited) scenes += (scenes.empty() ? "" : " > ") + n;
  std::fprintf(out, "scenes:    %s\n", scenes.c_str());
  std::string events;
  for (const auto& e : s.designEvents) events += (events.empty() ? "" : ", ") + e;
  std::fprintf(out, "design events: %s\n", events.empty() ? "none" : events.c_str());
  if (!s.autoplayFailure.empty()) std::fprintf(out, "autoplay:  stopped, %s\n", s.autoplayFailure.c_str());
  if (s.actionsSkipped > 0) std::fprintf(out, "autoplay:  %d actions could not be done (kept going)\n", s.actionsSkipped);
  if (!s.nonFinite.empty()) std::fprintf(out, "finite:    %s\n", s.nonFinite.c_str());
  if (rusage use{}; getrusage(RUSAGE_SELF, &use) == 0)  // ru_maxrss is in kilobytes on Linux
    std::fprintf(out, "peak memory: %.1f MB resident\n", static_cast<double>(use.ru_maxrss) / 1024.0);
}

}  // namespace

std::string DefaultAutoplayScript() {
  // The source tree's content, where the build was configured; a tree moved since then is
  // still found from its root, where scripts/run starts the runner.
  const std::filesystem::path built = std::filesystem::path(PATROL_CONTENT_DIR) / "autoplay" / "patrol.json";
  if (std::filesystem::exists(built)) return built.string();
  return "content/autoplay/patrol.json";
}

int Run(const RunOptions& o, RunSummary* summaryOut) {
  const std::string scene = o.scene.empty() ? DefaultScene() : o.scene;
  if (!eng::SceneManager::Exists(scene)) {
    std::fprintf(stderr, "patrol: unknown scene '%s'\n", scene.c_str());
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(o.dataDir, ec);
  if (ec) {
    std::fprintf(stderr, "patrol: cannot create data directory '%s': %s\n", o.dataDir.c_str(), ec.message().c_str());
    return 2;
  }

  eng::Engine::Reset();
  if (o.seed) eng::Random::InitState(*o.seed);
  eng::Application::SetPersistentDataPath(o.dataDir);
  // The sink comes first, so what opening the store says (a file moved aside, an in-memory
  // store) is printed, and the summary repeats it.
  RunSummary s;
  bool openingStore = true;
  std::FILE* out = o.out;
  const bool colour = o.colour;
  eng::Log::SetCapture(false);  // every line is printed; nothing reads them back
  eng::Log::SetSink([&, out, colour](const eng::LogLine& l) {
    const char* tag = l.level == eng::LogLevel::Error ? "ERROR " : l.level == eng::LogLevel::Warning ? "WARN  " : "";
    const std::string text = colour ? eng::RichTextToAnsi(l.text) : eng::StripRichText(l.text);
    std::fprintf(out, "[%8.2f] %s%s\n", eng::Time::realtimeSinceStartup(), tag, text.c_str());
    if (openingStore && l.level == eng::LogLevel::Error && s.storeTrouble.empty()) s.storeTrouble = l.text;
  });
  // Everything the run set up is undone on every way out.
  struct Teardown {
    ~Teardown() {
      eng::Log::SetSink(nullptr);
      eng::Engine::Reset();
      eng::SettingsStore::Close();
    }
  } teardown;
  eng::SettingsStore::Open((std::filesystem::path(o.dataDir) / "settings.db").string());
  openingStore = false;
  if (!o.servicesPath.empty()) {
    std::ifstream in(o.servicesPath);
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    std::string err;
    if (doc.is_discarded()) {
      err = "not valid JSON";
    } else if (!sdk::ApplyServiceScript(doc, &err) && err.empty()) {
      err = "refused";
    }
    if (!err.empty()) {
      std::fprintf(stderr, "patrol: services script '%s': %s\n", o.servicesPath.c_str(), err.c_str());
      return 2;
    }
    eng::Log::Infof("[patrol] service script '{}' applied", o.servicesPath);
  }

  Autoplay autoplay;
  if (!o.autoplayPath.empty()) {
    std::string err;
    if (!autoplay.Load(o.autoplayPath, err)) {
      std::fprintf(stderr, "patrol: %s\n", err.c_str());
      return 2;
    }
    autoplay.SetKeepGoing(o.keepGoing);
    eng::Log::Infof("[patrol] autoplay script '{}' with {} actions", o.autoplayPath, autoplay.size());
  }
  // A script's waits push its end later, so the end is asked again each frame.
  auto endAt = [&] {
    return o.seconds ? *o.seconds : (o.autoplayPath.empty() ? 30.0 : autoplay.lastAt() + kSettleSeconds);
  };

  eng::Log::Infof("[patrol] starting in scene '{}' for {:.1f} s{} at {:.4f} s per frame (data in {})", scene, endAt(),
                  o.seconds || o.autoplayPath.empty() ? "" : " or more, as the script waits", o.step, o.dataDir);
  // The design-event file keeps earlier runs' lines; the summary lists this run's only.
  const size_t earlierDesignEvents = sdk::analytics::DesignAnalytics::DesignEventIds().size();
  const auto visit = eng::SceneManager::sceneLoaded().Add(
      [&s](const eng::SceneInfo& info, eng::LoadSceneMode) { s.scenesVisited.push_back(info.name); });
  eng::SceneManager::LoadSceneNow(scene);
  auto& engine = eng::Engine::Get();
  DistanceMeter meter;
  AdsMeter ads;
  RunWatch watch(o.checkFinite, o.reportMemory);
  watch.Start();
  while (eng::Time::realtimeSinceStartup() < endAt() - 1e-9 && !autoplay.failed()) {
    autoplay.Tick(eng::Time::realtimeSinceStartup());
    if (autoplay.failed()) break;
    engine.Frame(static_cast<float>(o.step));
    if (std::string why; content::TakeAutoplayFailure(why)) autoplay.Fail(why);
    meter.Sample();
    ads.Sample();
    if (!watch.AfterFrame(eng::Time::time())) break;
  }
  watch.End(eng::Time::time());
  eng::SceneManager::sceneLoaded().Remove(visit);

  s.scene = eng::SceneManager::GetActiveScene().name;
  s.frames = static_cast<unsigned long long>(eng::Time::frameCount());
  s.realSeconds = eng::Time::realtimeSinceStartup();
  s.gameSeconds = eng::Time::time();
  s.cash = eng::SettingsStore::GetInt("coins", 0);
  s.xp = eng::SettingsStore::GetInt("PlayerXP", 0);
  if (RankSystem* rank = RankSystem::instance()) {
    s.rankLevel = rank->GetCurrentLevel();
    s.rank = rank->GetRankName(s.rankLevel);
  }
  s.missionsCompleted = GameManager::missionsCompleted();
  s.missionsFailed = GameManager::missionsFailed();
  s.checks = GameManager::checksDecided();
  s.rightDecisions = GameManager::rightDecisions();
  s.metresDriven = meter.metres();
  for (int k = 0; k < sdk::ads::kAdKindCount; ++k) {
    const auto kind = static_cast<sdk::ads::AdKind>(k);
    s.adsShown.emplace_back(sdk::ads::ToString(kind), AdImpressions(kind));
  }
  const std::vector<std::string> ids = sdk::analytics::DesignAnalytics::DesignEventIds();
  for (size_t i = earlierDesignEvents; i < ids.size(); ++i) s.designEvents.push_back(ids[i]);
  s.autoplayFailure = autoplay.failure();
  s.scriptFinished = autoplay.finished() && !autoplay.failed();
  s.actionsSkipped = autoplay.skipped();
  s.nonFinite = watch.failure();
  PrintSummary(out, s);
  if (summaryOut) *summaryOut = s;
  if (!s.nonFinite.empty()) return 3;
  // An action the script asked for that could not be done is a failed run.
  return autoplay.failed() ? 2 : 0;
}

}  // namespace patrol
