#pragma once
// The search ground of the "ActorsTest" scene: a search zone on the open ground and a reporter
// that logs each build of the scene's search points and each publication.
#include "engine/core/component.h"

namespace content {

class SearchReporter final : public eng::Component {
  ENG_COMPONENT(SearchReporter)
  void Update() override;

 private:
  bool wasGenerating_ = false;
  int publications_ = 0;
};

// A 12 x 4 search zone (sampled 5 x 3) and the reporter.
void BuildSearchZone(const eng::Vec3& center);

}  // namespace content
