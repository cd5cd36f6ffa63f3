// patrol: runs the game headless, frame by frame, faster than real time.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/autoplay.h"
#include "app/run.h"
#include "content/autoplay/controls_autoplay.h"
#include "content/autoplay/officer_autoplay.h"
#include "content/autoplay/drive_autoplay.h"
#include "content/autoplay/on_foot_autoplay.h"
#include "content/autoplay/service_autoplay.h"
#include "content/autoplay/ui_autoplay.h"
#include "content/autoplay/vehicle_autoplay.h"
#include "content/ai/ai_content.h"
#include "content/registry.h"
#include "engine/core/scene.h"

namespace {

// Follows the XDG convention: XDG_DATA_HOME first, then .local/share under HOME, so a HOME of
// /home/me gives /home/me/.local/share/patrol. A variable that is set but empty counts as unset,
// and with neither the directory is relative to the working directory.
std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/patrol";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/patrol";
  return ".patrol-data";
}

}  // namespace

int main(int argc, char** argv) {
  content::RegisterAll();
  // The action tables are registered before patrol::Run is called, because loading a script
  // refuses kinds without a handler. If two tables name the same kind, the one registered later
  // wins.
  for (auto& [kind, handler] : content::VehicleAutoplayActions()) patrol::Autoplay::RegisterAction(kind, handler);
  for (auto& [kind, handler] : content::OnFootAutoplayActions()) patrol::Autoplay::RegisterAction(kind, handler);
  for (auto& [kind, handler] : content::AIGraphAutoplayActions()) patrol::Autoplay::RegisterAction(kind, handler);
  for (auto& [kind, handler] : content::OfficerAutoplayActions()) patrol::Autoplay::RegisterAction(kind, handler);
  for (auto& [kind, handler] : content::UiAutoplayActions()) patrol::Autoplay::RegisterAction(kind, handler);
  for (auto& [kind, handler] : content::ServiceAutoplayActions()) patrol::Autoplay::RegisterAction(kind, handler);
  for (auto& [kind, handler] : content::ControlsAutoplayActions()) patrol::Autoplay::RegisterAction(kind, handler);
  for (auto& [kind, handler] : content::DriveAutoplayActions()) patrol::Autoplay::RegisterAction(kind, handler);

  CLI::App app{"patrol: runs the police-patrol game headless and prints what happens"};
  patrol::RunOptions run;
  run.dataDir = DefaultDataDir();
  bool listScenes = false;
  app.add_option("--scene", run.scene, "scene to start in (default: the game's first scene)");
  // The callback runs only when the option is given, so otherwise run.seconds keeps its initial
  // state and a missing limit can be told from a chosen one.
  app.add_option_function<double>("--seconds", [&](double v) { run.seconds = v; },
                                  "seconds of game time to run (default: until the script ends, else 30)")
      ->check(CLI::PositiveNumber);
  app.add_option("--step", run.step, "frame time in seconds")->check(CLI::Range(0.001, 1.0));
  app.add_option("--data-dir", run.dataDir, "directory for the settings store and service logs");
  app.add_option_function<uint64_t>("--seed", [&](uint64_t v) { run.seed = v; }, "random seed");
  // The option's handle is kept so that its count can later tell an omitted --autoplay from an
  // explicit one. The check accepts either an existing file or the word for no script, and any
  // other value is a parse error.
  CLI::Option* autoplayOpt = app.add_option("--autoplay", run.autoplayPath,
                 "JSON script of timed player actions, or \"none\" (default from the first scene: a whole patrol visit)")
      ->check(CLI::ExistingFile | CLI::IsMember({patrol::kNoAutoplay}));
  app.add_option("--services", run.servicesPath, "JSON script of the service stand-ins (fills, outcomes, latencies)")
      ->check(CLI::ExistingFile);
  app.add_flag("--list-scenes", listScenes, "list the scenes by build index and name, then exit");
  app.add_flag("--keep-going", run.keepGoing, "an autoplay action that cannot be done is counted, the script goes on");
  app.add_flag("--check-finite", run.checkFinite,
               "each second, stop (exit 3) at the first NaN or infinite transform, speed or health");
  app.add_flag("--memory", run.reportMemory, "print resident memory at start, after the first game hour and at the end");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also reports --help by throwing, with exit code 0; app.exit then prints the help text
    // and returns 0. Real parse errors give one line on stderr and exit status 2.
    if (e.get_exit_code() == 0) return app.exit(e);
    std::fprintf(stderr, "patrol: %s\n", e.what());
    return 2;
  }
  if (listScenes) {
    for (const eng::SceneInfo& info : eng::SceneManager::RegisteredScenes()) {
      // Scenes with a negative build index are still listed, with a dash in the number column.
      if (info.buildIndex >= 0) std::printf("%3d  %s\n", info.buildIndex, info.name.c_str());
      else std::printf("  -  %s\n", info.name.c_str());
    }
    return 0;
  }
  // The whole-visit script belongs to the first scene: a run started elsewhere plays none.
  if (autoplayOpt->count() == 0 && run.scene.empty()) run.autoplayPath = patrol::DefaultAutoplayScript();
  // Run gets an empty path in place of the word for no script, so that word is not passed on as a
  // file name.
  if (run.autoplayPath == patrol::kNoAutoplay) run.autoplayPath.clear();
  // Colours only where a person reads the terminal; files and pipes get the plain text.
  run.colour = isatty(fileno(stdout)) && !std::getenv("NO_COLOR");
  // The result of the run becomes the exit status of the process.
  return patrol::Run(run);
}
