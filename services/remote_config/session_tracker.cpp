/*
 * Counts a launch once per process and hands the number to whichever tracker is the living one.
 * The process-wide statics outlive the component, so a replacement tracker takes over the number
 * instead of counting again.
 */
#include "services/remote_config/session_tracker.h"

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/settings_store.h"

namespace {
eng::Static<eng::Ref<SessionTracker>> gInstance;
// Counting happens once per process even if the tracker itself is destroyed and made again.
eng::Static<bool> gEntryTrackedThisSession(false);
eng::Static<int> gEntryCount(0);
}  // namespace

SessionTracker* SessionTracker::Instance() { return gInstance->get(); }

const char* SessionTracker::VariantSuffix(int entryCount) {
  if (entryCount == 1) return "_S1";
  if (entryCount == 2) return "_S2";
  // Also the answer for 0, the count a tracker holds before Awake has set it.
  return "_S3";
}

void SessionTracker::Awake() {
  if (SessionTracker* existing = Instance(); existing && existing != this) {
    eng::Destroy(gameObject());
    return;
  }
  *gInstance = this;
  eng::DontDestroyOnLoad(gameObject());

  if (*gEntryTrackedThisSession) {
    entryCount_ = *gEntryCount;
    return;
  }
  *gEntryTrackedThisSession = true;
  // A missing key reads as 0, so the first launch becomes 1.
  const int count = eng::SettingsStore::GetInt(kCountKey, 0) + 1;
  eng::SettingsStore::SetInt(kCountKey, count);
  // Saved at once, so the launch does not depend on a later save to be counted.
  eng::SettingsStore::Save();
  *gEntryCount = count;
  entryCount_ = count;
  eng::Log::Infof("[Session] launch {} (variant {})", count, VariantSuffix(count));
}
