/*
 * Hands out one shared settings object, and moves objects to a named layer at the end of a frame.
 */
#include "aircraft_traffic/traffic/lanix_settings.h"

#include "engine/core/event.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace {
eng::Static<eng::Ref<Lanix_Settings>> sSettings;
}  // namespace

Lanix_Settings& Lanix_Settings::Instance() {
  if (!*sSettings) {
    Lanix_Settings* loaded = eng::Resources::Load<Lanix_Settings>("Lanix_Settings");
    // The fallback is cached like a loaded asset, so later calls do not try the load again.
    if (!loaded) {
      loaded = &eng::Engine::Get().NewAsset<Lanix_Settings>();
      loaded->SetName("Lanix_Settings");
    }
    *sSettings = loaded;
  }
  return **sSettings;
}

void Lanix_SetLayer::Start() { StartRoutine(SetLayerAfterFirstFrame()); }

eng::Routine Lanix_SetLayer::SetLayerAfterFirstFrame() {
  co_await eng::EndOfFrame();
  const int layer = eng::Layers::NameToLayer(layerName);
  // A negative index means the name is unknown; the object then keeps its present layer.
  if (layer < 0) {
    eng::Log::Warning("[Lanix_SetLayer] unknown layer \"" + layerName + "\" on " + gameObject().name());
    co_return;
  }
  gameObject().SetLayer(layer);
}
