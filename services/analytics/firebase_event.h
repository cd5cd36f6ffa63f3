#pragma once
// The analytics event component that scene bindings call: plain events go to the event
// service and the design service, level events to the event service and as progression
// events to the design service. Kept across scene loads; the first copy is the instance and
// a later copy neither replaces it nor is destroyed. Initialises the design service at its
// first frame.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "sdk/analytics/design_analytics.h"

class FireBase_Event : public eng::Component {
  ENG_COMPONENT(FireBase_Event)

  static FireBase_Event* instance() { return instance_->get(); }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // The event service's event named log, then the design event of the same name.
  void Log_FB_Event(std::string log);
  void LogDesignEvent(std::string eventId);
  void LogDesignEvent(const std::string& eventId, int Value);

  // Level events named prefix + GameMode + "_Level_" + LevelNumber; progression score 0.
  void MissionOrLevelStartedEventLog(const std::string& GameMode, int LevelNumber);
  void MissionOrLevelFailEventLog(const std::string& GameMode, int LevelNumber);
  void MissionOrLevelCompletedEventLog(const std::string& GameMode, int LevelNumber);
  void MissionOrLevelPauseEventLog(const std::string& GameMode, int LevelNumber);

  // Empty trailing levels are left out.
  void LogProgressionEvent(sdk::analytics::ProgressionStatus status, const std::string& progression01,
                           const std::string& progression02, const std::string& progression03, int score);

  static std::string LevelEventName(const char* prefix, const std::string& gameMode, int levelNumber);

 private:
  static eng::Static<eng::Ref<FireBase_Event>> instance_;
};

inline eng::Static<eng::Ref<FireBase_Event>> FireBase_Event::instance_;
