// Autoplay scripts as the runner reads them, with every action of the game registered. A
// script is taken or refused with one line; a taken script is then played with no scene
// loaded, where an action either happens or fails with one line, never crashing the run.
#include <cmath>
#include <string>

#include "app/autoplay.h"
#include "content/ai/ai_content.h"
#include "content/autoplay/officer_autoplay.h"
#include "content/autoplay/on_foot_autoplay.h"
#include "content/autoplay/service_autoplay.h"
#include "content/autoplay/ui_autoplay.h"
#include "content/autoplay/vehicle_autoplay.h"
#include "content/registry.h"
#include "engine/core/engine.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  content::RegisterAll();
  for (auto* list : {&content::VehicleAutoplayActions, &content::OnFootAutoplayActions,
                     &content::AIGraphAutoplayActions, &content::OfficerAutoplayActions,
                     &content::UiAutoplayActions, &content::ServiceAutoplayActions})
    for (auto& [kind, handler] : (*list)()) patrol::Autoplay::RegisterAction(kind, handler);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::Engine::Reset();
  patrol::Autoplay autoplay;
  std::string error;
  if (!autoplay.LoadText(fuzz::Text(data, size), error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(error.find('\n') == std::string::npos);
    FUZZ_CHECK(autoplay.size() == 0);
    return 0;
  }
  eng::Log::ClearCapture();
  autoplay.Tick(1e9);
  if (autoplay.failed()) {
    FUZZ_CHECK(fuzz::Complaints() >= 1);
    FUZZ_CHECK(autoplay.failure().find('\n') == std::string::npos);
  }
  return 0;
}
