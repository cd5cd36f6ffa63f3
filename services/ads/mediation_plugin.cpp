/*
 * Appends the name of each call to one shared list, repeats included, and writes it to the log.
 */
#include "services/ads/mediation_plugin.h"

#include "engine/core/event.h"
#include "engine/core/log.h"

namespace {
eng::Static<std::vector<std::string>> gCalls;
}

void MediationPluginClass::CallStatic(std::string_view method) {
  gCalls->emplace_back(method);
  eng::Log::Infof("[Ads] mediation plugin: {}", method);
}

const std::vector<std::string>& MediationPluginClass::calls() { return *gCalls; }
