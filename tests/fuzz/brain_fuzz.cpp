// Behaviour-graph brain files as the game loads its assets, with the game's classes
// registered: a file loads whole (and stores again) or is refused with one line.
#include <string>

#include "ai_graph/brain_storage.h"
#include "content/registry.h"
#include "engine/core/engine.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  content::RegisterAll();
  eng::Engine::Reset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto brain = Ostrim::AI::ReadBrainText(fuzz::Text(data, size), "fuzz.json", error);
  if (!brain) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(error.find('\n') == std::string::npos);
    return 0;
  }
  // A loaded graph stores again, and what it stores loads.
  const std::string stored = Ostrim::AI::WriteBrain(*brain).dump();
  std::string again;
  FUZZ_CHECK(Ostrim::AI::ReadBrainText(stored, "again.json", again) != nullptr);
  return 0;
}
