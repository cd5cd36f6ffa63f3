/*
 * Builds the objects of the Bootstrap scene and the table of remote configuration defaults they
 * read. MakeRemoteIds fills that table, and RegisterBootstrapScene makes it loadable as an asset
 * and ties the scene to its builder. BuildBootstrapServices creates the services in dependency
 * order: each overlay panel comes before the component that points at it, and that component
 * before the buttons that call it. The no-internet panel is shared between the connectivity check
 * and the ad manager.
 */
#include "content/bootstrap_scene.h"

#include "content/frontend/sound_content.h"
#include "content/services/shop_review_content.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "services/ads/ads_manager.h"
#include "services/check_internet_connection.h"
#include "services/remote_config/firebase_data.h"
#include "services/remote_config/my_firebase.h"
#include "services/remote_config/remote_ids.h"
#include "services/remote_config/session_tracker.h"
#include "services/remote_config/version_manager.h"

namespace content {
namespace {

// The local id and the remote key are the same text here, as in the two helpers below, and only
// the default that matches the type is filled in.
RemoteConfigEntry Bool(const char* id, bool def) {
  RemoteConfigEntry e;
  e.id = e.firebaseKey = id;
  e.type = RemoteValueType::Bool;
  e.defaultBool = def;
  return e;
}
RemoteConfigEntry Int(const char* id, int32_t def) {
  RemoteConfigEntry e;
  e.id = e.firebaseKey = id;
  e.type = RemoteValueType::Int;
  e.defaultInt = def;
  return e;
}
RemoteConfigEntry Double(const char* id, double def) {
  RemoteConfigEntry e;
  e.id = e.firebaseKey = id;
  e.type = RemoteValueType::Double;
  e.defaultDouble = def;
  return e;
}
// A per-session family: one row per variant, defaults for launches 1, 2 and 3+.
template <class F, class T>
void Family(std::vector<RemoteConfigEntry>& out, const std::string& base, F make, T s1, T s2, T s3) {
  const T defs[3] = {s1, s2, s3};
  // The suffix counts from 1 while the index counts from 0. For example, police_carSirenAdTarget
  // with 5, 4, 3 gives _S1 = 5, _S2 = 4 and _S3 = 3.
  for (int i = 0; i < 3; ++i) out.push_back(make((base + "_S" + std::to_string(i + 1)).c_str(), defs[i]));
}

// Makes a centred text on its own rectangle under parent; the returned reference lets a caller
// restyle it.
eng::ui::Text& Label(eng::GameObject& parent, const char* name, const char* text, eng::Vec2 pos, eng::Vec2 size) {
  auto& go = eng::ui::CreateRect(name, parent.transform(), pos, size);
  auto& t = go.AddComponent<eng::ui::Text>();
  t.text = text;
  t.alignment = eng::ui::TextAnchor::MiddleCenter;
  return t;
}

// The click is wired to the target component by the operation's name. The name is plain text, so
// the compiler does not notice when a method is renamed and the string here is not.
eng::ui::Button& MakeButton(eng::GameObject& parent, const char* name, const char* label, eng::Vec2 pos,
                            eng::Component& target, const char* operation) {
  auto& go = eng::ui::CreateRect(name, parent.transform(), pos, {360, 110});
  go.AddComponent<eng::ui::Image>();
  auto& b = go.AddComponent<eng::ui::Button>();
  b.onClick.AddPersistentCall(eng::ui::PersistentCall(&target, operation));
  Label(go, "Label", label, {0, 0}, {360, 110});
  return b;
}

// A full-screen overlay that starts hidden.
eng::GameObject& Overlay(eng::GameObject& owner, const char* name, int sortingOrder) {
  auto& canvas = eng::ui::CreateCanvas(name, eng::ui::RenderMode::ScreenSpaceOverlay, sortingOrder);
  // Parenting the canvas to its owner ties the overlay to the object whose service uses it.
  canvas.transform().SetParent(&owner.transform());
  auto& dim = eng::ui::CreateRect("Background", canvas.transform(), {0, 0}, {1080, 1920});
  dim.AddComponent<eng::ui::Image>().color = eng::Color(0, 0, 0, 0.8f);
  // Only the canvas is switched off, so labels and buttons added to it afterwards stay hidden with
  // it until it is activated.
  canvas.SetActive(false);
  return canvas;
}

}  // namespace

// Each call builds a fresh table. Single rows are pushed directly, while a Family call adds three
// rows whose keys end in _S1, _S2 and _S3.
std::shared_ptr<RemoteIds> MakeRemoteIds() {
  auto ids = std::make_shared<RemoteIds>();
  auto& e = ids->entries;
  // Ads switches: on, with a gentle first session and denser later ones.
  e.push_back(Bool("closeAllAds", false));
  e.push_back(Bool("closeInterstitial_forOrganicUser", false));
  Family(e, "police_showConsectiveAd", Bool, false, true, true);
  Family(e, "maxInterstitialAppopenInterval", Int, 3, 2, 2);
  e.push_back(Bool("IsMaxBannerPriorty", true));
  e.push_back(Bool("closeMaxInterstitialAppopen", false));
  e.push_back(Bool("closeStartAppOpen", false));
  // Forced update: off unless switched on remotely.
  e.push_back(Bool("versionBool", false));
  e.push_back(Double("versionId", 1.0));
  e.push_back(Bool("police_show_InApps_UnlockCars_Characters", false));
  Family(e, "police_skipAllScreens", Bool, false, false, false);
  e.push_back(Bool("police_showAutoCallWithBB", false));
  e.push_back(Bool("police_isAutoAdsEnabled", true));
  // The defaults must be written as 90.0 rather than 90: Family deduces one type from all three,
  // and mixing int and double would not compile.
  Family(e, "police_autoAdsInterval", Double, 90.0, 60.0, 45.0);
  Family(e, "police_carEnterAdTarget", Int, 3, 2, 2);
  Family(e, "police_carExitAdTarget", Int, 3, 2, 2);
  Family(e, "police_carRespwnAdTarget", Int, 3, 2, 2);
  Family(e, "police_carSirenAdTarget", Int, 5, 4, 3);
  Family(e, "police_showRemoveAdScreen", Bool, false, false, true);
  Family(e, "police_showIntAt_RewardedCar_NoThanks", Bool, false, true, true);
  Family(e, "police_showAdOnSwingExit", Bool, false, true, true);
  Family(e, "police_showAdOnBoothMissionDecline", Bool, false, true, true);
  return ids;
}

// The returned pointers do not own anything; the components belong to the objects created here.
BootstrapServices BuildBootstrapServices() {
  BootstrapServices s;

  s.versionManager = &eng::GameObject::Create("VersionManager").AddComponent<VersionManager>();
  s.sessionTracker = &eng::GameObject::Create("SessionTracker").AddComponent<SessionTracker>();
  s.firebaseData = &eng::GameObject::Create("FirebaseData").AddComponent<FirebaseData>();

  auto& firebase = eng::GameObject::Create("MyFirebase");
  // Built before MyFirebase is added, because the component's setup stores a pointer to this
  // dialog. It gets sorting order 200 against 150 for the connectivity panel.
  auto& dialog = Overlay(firebase, "UpdateDialogueBox", 200);
  Label(dialog, "Message", "A new version of the game is available. Please update to keep playing.", {0, 100},
        {900, 300});
  s.myFirebase = &firebase.AddComponentWith<MyFirebase>([&](MyFirebase& f) {
    // The name must match the one RegisterBootstrapScene registers, and that registration has to
    // come before this load.
    f.remoteIds = eng::Resources::Load<RemoteIds>("RemoteIds");
    f.updateDialogueBox = &dialog;
  });
  // The buttons need the component as their click target, so they can only be made once
  // s.myFirebase is set.
  MakeButton(dialog, "UpdateButton", "Update", {0, -150}, *s.myFirebase, "OpenStorePage");
  MakeButton(dialog, "QuitButton", "Quit", {0, -300}, *s.myFirebase, "QuitGame");

  auto& check = eng::GameObject::Create("CheckInternetConnection");
  auto& panel = Overlay(check, "CheckInternetPanel", 150);
  Label(panel, "Message", "No internet connection. Connect to watch videos.", {0, 200}, {900, 200});
  s.internetCheck = &check.AddComponentWith<CheckInternetConnection>(
      [&](CheckInternetConnection& c) { c.CheckInternetPanel = &panel; });

  // Kept for the whole process from here: music and interface sounds for every scene.
  BuildSoundManager();

  // Takes the remote-value store created above, so FirebaseData has to exist by now.
  s.ads = BuildAdsServices(s.firebaseData);
  // The ad manager's no-internet panel is the connectivity check's, with the Wi-Fi button.
  s.ads.adsManager->NoInternetPanel = &panel;
  // These two buttons sit on the connectivity panel but call the ad manager, which is why they
  // wait until the ad services are built.
  MakeButton(panel, "WiFiSettingsButton", "Wi-Fi Settings", {0, -50}, *s.ads.adsManager, "OpenWiFiSettings");
  MakeButton(panel, "CloseButton", "Close", {0, -200}, *s.ads.adsManager, "HideNoInternetPanel");
  // The shop and the analytics objects, for the whole process from here.
  BuildShop();
  BuildAnalytics();
  return s;
}

void RegisterBootstrapScene() {
  eng::Resources::RegisterAsset("RemoteIds", [] { return MakeRemoteIds(); });
  // The struct of pointers is dropped here; the built objects stay in the scene without it.
  eng::SceneManager::Register("Bootstrap", 0, [] { BuildBootstrapServices(); });
}

}  // namespace content
