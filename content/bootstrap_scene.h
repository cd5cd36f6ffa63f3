#pragma once
// The first scene ("Bootstrap", build index 0): the process-wide services that start the
// game (remote configuration, session count, connectivity check) and the timer that leaves
// for build index 1 after 4 s. Also the remote-config key table, as the asset "RemoteIds".
#include <memory>

class RemoteIds;
class VersionManager;
class SessionTracker;
class FirebaseData;
class MyFirebase;
class CheckInternetConnection;
class WiFiSettingsPanel;

namespace content {

// The key table: every getter's local id with its remote key, type and default.
std::shared_ptr<RemoteIds> MakeRemoteIds();

struct BootstrapServices {
  VersionManager* versionManager = nullptr;
  SessionTracker* sessionTracker = nullptr;
  FirebaseData* firebaseData = nullptr;
  MyFirebase* myFirebase = nullptr;
  CheckInternetConnection* internetCheck = nullptr;
  WiFiSettingsPanel* wifiPanel = nullptr;
};
// Builds the bootstrap's objects in the active scene (the scene builder and tests use it).
BootstrapServices BuildBootstrapServices();

// Registers "Bootstrap" at build index 0, the asset "RemoteIds", and a placeholder "Splash"
// at build index 1 unless a "Splash" scene is registered already.
void RegisterBootstrapScene();

}  // namespace content
