/*
 * Makes the first FirebaseData to wake the store that Instance returns, and keeps it alive across
 * scene loads.
 */
#include "services/remote_config/firebase_data.h"

#include "engine/core/event.h"

namespace {
eng::Static<eng::Ref<FirebaseData>> gInstance;
}

FirebaseData* FirebaseData::Instance() { return gInstance->get(); }

void FirebaseData::Awake() {
  if (FirebaseData* existing = Instance(); existing && existing != this) {
    eng::Destroy(gameObject());
    return;
  }
  *gInstance = this;
  eng::DontDestroyOnLoad(gameObject());
}
