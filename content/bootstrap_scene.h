#pragma once
// The first scene ("Bootstrap", build index 0): the process-wide services that start the
// game (remote configuration, session count, connectivity check, the ad objects) and the
// timer that leaves for build index 1 after 4 s. Also the remote-config key table, as the
// asset "RemoteIds".
#include <memory>

#include "content/ads_content.h"

class RemoteIds;
class VersionManager;
class SessionTracker;
class FirebaseData;
class MyFirebase;
class CheckInternetConnection;

namespace content {

// The key table: every getter's local id with its remote key, type and default.
std::shared_ptr<RemoteIds> MakeRemoteIds();

struct BootstrapServices {
  VersionManager* versionManager = nullptr;
  SessionTracker* sessionTracker = nullptr;
  FirebaseData* firebaseData = nullptr;
  MyFirebase* myFirebase = nullptr;
  CheckInternetConnection* internetCheck = nullptr;
  AdsServices ads;
};
// Builds the bootstrap's objects in the active scene (the scene builder and tests use it),
// the ad objects linked to the remote-value store among them.
BootstrapServices BuildBootstrapServices();

// Registers "Bootstrap" at build index 0 and the asset "RemoteIds".
void RegisterBootstrapScene();

}  // namespace content
