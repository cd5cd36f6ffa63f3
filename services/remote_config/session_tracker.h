#pragma once
// Numbers the app's launches. The first tracker of a process reads "GAME_SESSION_COUNT",
// adds one and writes it back; EntryCount is that launch number for the whole process and
// picks the session variant ("_S1", "_S2", "_S3") that per-session remote ids end with.
// Later trackers (a scene reload) destroy themselves and count nothing.
#include <string>

#include "engine/core/component.h"

class SessionTracker : public eng::Component {
  ENG_COMPONENT(SessionTracker)

  static constexpr const char* kCountKey = "GAME_SESSION_COUNT";

  static SessionTracker* Instance();

  void Awake() override;

  int EntryCount() const { return entryCount_; }

  // "_S1" for launch 1, "_S2" for launch 2, "_S3" for every later one.
  static const char* VariantSuffix(int entryCount);
  const char* variant() const { return VariantSuffix(entryCount_); }

 private:
  int entryCount_ = 0;
};
