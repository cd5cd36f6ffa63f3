/*
 * Builds the main menu, car, character and mode selection screens in code, and registers the last
 * three as scenes along with one template per garage car. Each builder creates its manager before
 * the widgets, because buttons need it as their target, and then stores the widgets in the
 * manager's fields. Clicks reach a manager through operations named as text, while plain opening
 * and closing of panels goes through listeners. Reporter components hold references to the
 * managers and log the state of each screen once a second.
 */
#include "content/frontend/front_end_scenes.h"

#include <string>
#include <vector>

#include "content/frontend/interface_content.h"
#include "content/frontend/rank_ui.h"
#include "content/frontend/settings_panel.h"
#include "content/vehicle/vehicle_content.h"
#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/settings_store.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "frontend/garage/car_selection_manager.h"
#include "frontend/garage/character_selection_manager.h"
#include "frontend/menu/menu_manager.h"
#include "frontend/menu/mode_selection_manager.h"
#include "frontend/menu/reward_timer.h"
#include "frontend/menu/save_and_get_player_name.h"
#include "frontend/ui/interface_animation.h"
#include "frontend/ui/orbit_movement.h"
#include "gameplay/controller/game_constants.h"

namespace content {
namespace {

using eng::GameObject;
using eng::ui::PersistentCall;

// Label and Button build on this. The active flag is applied before they add their components, so
// a widget made hidden is already off when its text or image arrives.
GameObject& Rect(const std::string& name, GameObject& parent, eng::Vec2 at, eng::Vec2 size, bool active = true) {
  GameObject& go = eng::ui::CreateRect(name, parent.transform(), at, size);
  go.SetActive(active);
  return go;
}

// Returns the text component, not its object, since the managers keep it to change the wording
// later. The box is 420 by 70 whatever the length of the text.
eng::ui::Text& Label(const std::string& name, GameObject& parent, eng::Vec2 at, const std::string& text,
                     bool active = true) {
  GameObject& go = Rect(name, parent, at, {420, 70}, active);
  return go.AddComponentWith<eng::ui::Text>([&](eng::ui::Text& t) {
    t.text = text;
    t.fontSize = 32;
    t.alignment = eng::ui::TextAnchor::MiddleCenter;
  });
}

// A button calling target's operations, in order, when clicked.
GameObject& Button(const std::string& name, GameObject& parent, eng::Vec2 at, eng::Component& target,
                   std::vector<PersistentCall> calls, bool active = true) {
  GameObject& go = Rect(name, parent, at, {320, 110}, active);
  go.AddComponent<eng::ui::Image>();
  auto& b = go.AddComponent<eng::ui::Button>();
  for (auto& c : calls) {
    // A call that names no target gets the button's default one; a call with its own target keeps
    // it. This lets one button drive several components.
    if (!c.target) c.target = &target;
    b.onClick.AddPersistentCall(std::move(c));
  }
  return go;
}

// Sets the panel to the fixed state in show; it does not flip it, so opening and closing take two
// buttons. The button object must already carry a Button component. The listener holds a reference
// and not a bare pointer, so a click after the panel is gone does nothing.
void Toggles(GameObject& button, GameObject& panel, bool show) {
  button.GetComponent<eng::ui::Button>()->onClick.AddListener(
      [p = eng::Ref<GameObject>(&panel), show] { if (p) p->SetActive(show); });
}

// False for an empty reference, and also for an object that is itself on but sits under a hidden
// parent.
bool On(const eng::Ref<GameObject>& go) { return go && go->activeInHierarchy(); }
const char* YesNo(bool b) { return b ? "yes" : "no"; }

// --- reporters: one line a second of how each screen stands ---

class MainMenuReporter final : public eng::Component {
  ENG_COMPONENT(MainMenuReporter)
  eng::Ref<MenuManager> menu;
  eng::Ref<RewardTimer> reward;
  void Start() override { StartRoutine(Report()); }
  eng::Routine Report() {
    while (true) {
      // The wait comes before the first line, so the first report is a second after Start. It
      // counts real time, not game time.
      co_await eng::WaitRealtime(1.0f);
      std::string daily = "-";
      // The daily text has three forms: "-" without a timer, "held back" while the timer's object
      // is inactive, and otherwise the panel state with the day or the countdown.
      if (RewardTimer* r = reward.get(); r && !r->gameObject().activeInHierarchy()) {
        daily = "held back";
      } else if (r) {
        // A negative day means nothing can be claimed yet, and the menu's countdown text is
        // printed instead. With day 2 ready and the panel shut, the result is "panel closed, day 2
        // ready".
        const int day = r->ClaimableDay();
        daily = fmt::format("panel {}, {}", r->rewardPanel && r->rewardPanel->enabled() ? "open" : "closed",
                            day >= 0 ? fmt::format("day {} ready", day)
                                     : "next in " + (r->timeTextMenu ? r->timeTextMenu->text : std::string("?")));
      }
      // Fetched anew on each pass. If the menu is gone, the line still appears, with an empty
      // name, "hidden" and "no" in place of its values.
      const MenuManager* m = menu.get();
      eng::Log::Infof("[MainMenu] cash {} | name '{}' icon {} | privacy {} | daily reward {} | congrats {} continue {}",
                      eng::SettingsStore::GetInt("coins", 0), m && m->PlayerName ? m->PlayerName->text : "",
                      eng::SettingsStore::GetInt(MenuManager::kPlayerIconKey, 0), m && On(m->PrivacyPanel) ? "shown" : "hidden",
                      daily, YesNo(m && On(m->CongratsPanel)), YesNo(m && On(m->continuePanel)));
    }
  }
};

class CarSelectionReporter final : public eng::Component {
  ENG_COMPONENT(CarSelectionReporter)
  eng::Ref<CarSelectionManager> cars;
  eng::Ref<OrbitMovement> orbit;
  void Start() override { StartRoutine(Report()); }
  eng::Routine Report() {
    while (true) {
      co_await eng::WaitRealtime(1.0f);
      CarSelectionManager* c = cars.get();
      // Continuing leads back to the wait at the top, so a missing manager costs one line a second
      // and does not make the loop spin.
      if (!c) continue;
      eng::Log::Infof("[CarSelection] car {} {} | cash {} | next {} buy {} test drive {} lock icon {} | orbit yaw {:.0f}",
                      c->CurrentCar, c->IsUnlocked(c->CurrentCar) ? "unlocked" : "locked",
                      eng::SettingsStore::GetInt("coins", 0), YesNo(On(c->NextBtn)), YesNo(On(c->BuyBtn)),
                      YesNo(On(c->TestDriveBtn)), YesNo(On(c->LockIcon)), orbit ? orbit->rotationYAxis : 0.0f);
    }
  }
};

class CharacterSelectionReporter final : public eng::Component {
  ENG_COMPONENT(CharacterSelectionReporter)
  eng::Ref<CharacterSelectionManager> screen;
  void Start() override { StartRoutine(Report()); }
  eng::Routine Report() {
    while (true) {
      co_await eng::WaitRealtime(1.0f);
      CharacterSelectionManager* c = screen.get();
      if (!c) continue;
      // Here count is the index of the character on show, not a total: the same value is passed to
      // IsUnlocked.
      eng::Log::Infof("[CharacterSelection] character {} {} | cash {} | next {} buy {} trial {}", c->count,
                      c->IsUnlocked(c->count) ? "unlocked" : "locked", eng::SettingsStore::GetInt("coins", 0),
                      YesNo(On(c->NextSceneBtn)), YesNo(On(c->BuyBtn)), YesNo(On(c->TestCharacterBtn)));
    }
  }
};

class ModeSelectionReporter final : public eng::Component {
  ENG_COMPONENT(ModeSelectionReporter)
  void Start() override { StartRoutine(Report()); }
  eng::Routine Report() {
    while (true) {
      co_await eng::WaitRealtime(1.0f);
      // Both choices are static values, so this reporter needs no reference to the screen's
      // manager.
      eng::Log::Infof("[ModeSelection] choosing a mode | car {} officer {}", *GameConstants::SelectedCar,
                      *GameConstants::SelectedPlayer);
    }
  }
};

// Says which garage car the gameplay scene spawned.
class GarageCar final : public eng::Component {
  ENG_COMPONENT(GarageCar)
  int index = 0;
  // Runs on the spawned car, so index must come over from the template, where
  // RegisterFrontEndScenes sets it.
  void Start() override {
    const eng::Vec3 p = transform().position();
    eng::Log::Infof("[Gameplay] garage car {} spawned at ({:.1f}, {:.1f}, {:.1f})", index, p.x, p.y, p.z);
  }
};

// --- the daily reward panel ---

RewardTimer& BuildDailyReward(GameObject& canvas, GameObject& menuPanel) {
  // The timer sits on this outer object and the visible panel is its child. Turning the outer
  // object off therefore stops both, which the reporter shows as "held back".
  GameObject& root = Rect("DailyReward", canvas, {0, 0}, {1920, 1080});
  GameObject& panel = Rect("DailyRewardPanel", root, {0, 0}, {1400, 900});
  auto& panelCanvas = panel.AddComponentWith<eng::ui::Canvas>([](eng::ui::Canvas& c) { c.sortingOrder = 20; });
  // The panel starts closed by disabling its canvas, while its object stays active. Open or closed
  // must be read from the canvas, as the reporter does, and not from the object's active flag.
  panelCanvas.SetEnabled(false);
  panel.AddComponent<eng::ui::Image>();
  auto& timer = root.AddComponent<RewardTimer>();
  timer.rewardPanel = &panelCanvas;
  for (int i = 0; i < 7; ++i) {
    // Seven days spaced 200 apart and centred: day 0 at -600, day 3 at 0, day 6 at 600.
    const float x = -600.0f + 200.0f * i;
    // The loop index goes along as the argument of ClaimReward, so it has to match the position in
    // the lists filled below.
    GameObject& day = Button("Day" + std::to_string(i), panel, {x, 150}, timer,
                             {PersistentCall(&timer, "claimBtnSound"), PersistentCall(&timer, "ClaimReward", i)});
    Label("Cash", day, {0, -70}, std::to_string(kDailyRewards[i]));
    // The three marker lists and Rewards grow by one entry on each pass, so entry i in each
    // belongs to day i. Adding to one without the others would shift the days against each other.
    // The markers start hidden.
    timer.readyReward.push_back(&Rect("Ready", day, {0, 0}, {180, 180}, false));
    timer.readyReward2.push_back(&Rect("ReadyGlow", day, {0, 0}, {200, 200}, false));
    timer.Claimed.push_back(&Rect("Claimed", day, {0, 40}, {120, 120}, false));
    timer.Rewards.push_back(kDailyRewards[i]);
  }
  timer.timeText = &Label("TimeText", panel, {0, -120}, "24:00:00");
  timer.ContinueBtn = &Button("ContinueBtn", panel, {300, -330}, timer,
                              {PersistentCall(&timer, "Exitbtnsound"), PersistentCall(&timer, "back")}, false);
  timer.unlockWithAdButton = &Button("UnlockWithAdBtn", panel, {-300, -330}, timer,
                                     {PersistentCall(&timer, "UnlockNextRewardWithAd")}, false);
  Button("CloseDailyReward", panel, {640, 400}, timer, {PersistentCall(&timer, "Exitbtnsound"), PersistentCall(&timer, "back")});
  GameObject& congrats = Rect("DailyCongratsPanel", panel, {0, 0}, {700, 400}, false);
  Label("Text", congrats, {0, 0}, "Reward collected!");
  timer.congratesPanel = &congrats;
  GameObject& twice = Rect("Reward2XPanel", panel, {0, 0}, {800, 500}, false);
  timer.reward2XCashText = &Label("Reward2XCash", twice, {0, 100}, "0 CASH");
  Button("DoubleBtn", twice, {-200, -150}, timer, {PersistentCall(&timer, "DoubleReward")});
  // Besides the timer's two operations, a listener hides this inner panel, so it is not still open
  // when the daily reward is next shown.
  Button("NoThanksBtn", twice, {200, -150}, timer, {PersistentCall(&timer, "NotWantDoubleReward"), PersistentCall(&timer, "back")})
      .GetComponent<eng::ui::Button>()->onClick.AddListener([t = eng::Ref<GameObject>(&twice)] { if (t) t->SetActive(false); });
  timer.reward2XPanel = &twice;
  // The menu's own daily-reward button and countdown.
  timer.timeTextMenu = &Label("DailyTimeText", menuPanel, {-700, -120}, "");
  // This button and the countdown hang on the menu panel, not under the timer's object, so they
  // stay in view while the reward panel is closed or held back.
  Button("DailyRewardBtn", menuPanel, {-700, -20}, timer, {PersistentCall(&timer, "claimBtnSound"), PersistentCall(&timer, "come")});
  return timer;
}

// The menu is required, but reward may be null; the reporter then prints "-" for it.
void BuildMainMenuReporter(MenuManager& menu, RewardTimer* reward) {
  GameObject::Create("MainMenuReporter").AddComponentWith<MainMenuReporter>([&](MainMenuReporter& r) {
    r.menu = &menu;
    r.reward = reward;
  });
}

}  // namespace

// The menu panel comes early because the profile, shop and daily reward all hook buttons onto it
// or its children. The result hands the caller the menu and the reward timer.
MainMenuScene BuildMainMenuScene() {
  eng::ui::EventSystem::FindOrCreate();
  GameObject& canvas = eng::ui::CreateCanvas("MainMenuCanvas");
  GameObject& menuRoot = GameObject::Create("MenuManager");
  auto& menu = menuRoot.AddComponent<MenuManager>();

  GameObject& menuPanel = Rect("MenuPanel", canvas, {0, 0}, {1920, 1080});
  menu.MenuPanel = &menuPanel;
  // Play, shop and settings slide in each time the menu is shown; the shop follows play.
  ButtonSlideAnimation& play = BuildSlideInButton(menuPanel.transform(), "PlayBtn", {0, -380}, 3);
  // The sound is added ahead of the scene change, as calls run in the order they were added.
  play.GetComponent<eng::ui::Button>()->onClick.AddPersistentCall({&menu, "PlayClickSound"});
  play.GetComponent<eng::ui::Button>()->onClick.AddPersistentCall({&menu, "NextScene"});
  ButtonSlideAnimation& store = BuildSlideInButton(menuPanel.transform(), "StoreBtn", {700, -380}, 1, &play);
  ButtonSlideAnimation& settingsBtn = BuildSlideInButton(menuPanel.transform(), "SettingsBtn", {820, 420}, 2);

  // CoinText is a list because the cash is shown twice: here and on the profile panel, which adds
  // its own label below.
  menu.CoinText.push_back(&Label("CoinText", menuPanel, {600, 450}, "0"));
  menu.PlayerName = &Label("PlayerName", menuPanel, {-600, 450}, "Officer");
  // The three icons lie on the same spot. Entry i belongs with IconBtn i of the profile, whose
  // click passes i to SelectImage.
  for (int i = 0; i < 3; ++i) menu.MainIcons.push_back(&Rect("MainIcon" + std::to_string(i), menuPanel, {-860, 450}, {110, 110}));
  menu.RemoveAdsBtn = &Button("RemoveAdsBtn", menuPanel, {-820, 250}, menu, {{&menu, "PlayClickSound"}, {&menu, "OpenRemoveAds"}});
  menu.GetEverythingBtn = &Button("GetEverythingBtn", menuPanel, {-820, 120}, menu, {{&menu, "PlayClickSound"}, {&menu, "OnClickSpecial"}});
  Button("Reward500Btn", menuPanel, {820, 250}, menu, {{&menu, "PlayClickSound"}, {&menu, "Reward500Coins"}});
  Button("PrivacyPolicyBtn", menuPanel, {-820, -250}, menu, {{&menu, "PlayClickSound"}, {&menu, "PrivacyPolicy"}});
  Button("MoreGamesBtn", menuPanel, {-500, -250}, menu, {{&menu, "PlayClickSound"}, {&menu, "MoreGames"}});
  Button("RateUsBtn", menuPanel, {500, -250}, menu, {{&menu, "PlayClickSound"}, {&menu, "RateUs"}});
  Button("QuitBtn", menuPanel, {820, -250}, menu, {{&menu, "PlayClickSound"}, {&menu, "Quit"}});

  // The profile: name field and icon choice.
  GameObject& profile = Rect("ProfilePanel", canvas, {0, 0}, {1200, 800}, false);
  // The manager's part in this click is only the sound; the listener on the next line opens the
  // panel.
  GameObject& profileBtn = Button("ProfileBtn", menuPanel, {-860, 330}, menu, {{&menu, "PlayClickSound"}});
  Toggles(profileBtn, profile, true);
  menu.PlayerNamePanel = &Label("PlayerNamePanel", profile, {0, 300}, "Officer");
  menu.CoinText.push_back(&Label("ProfileCoinText", profile, {400, 300}, "0"));
  GameObject& field = Rect("NameField", profile, {0, 150}, {600, 90});
  auto& input = field.AddComponentWith<eng::ui::InputField>([](eng::ui::InputField& f) { f.SetCharacterLimit(16); });
  auto& saver = field.AddComponentWith<SaveAndGetPlayerName>([&](SaveAndGetPlayerName& s) {
    s.DataType = "Name";
    s.input = &input;
  });
  // Saving is added before the menu's update, so an update that reads the stored name finds the
  // new one.
  input.onEndEdit.AddPersistentCall({&saver, "SaveNameData"});
  input.onEndEdit.AddPersistentCall({&menu, "UpdatePlayerName"});
  for (int i = 0; i < 3; ++i) {
    GameObject& btn = Button("IconBtn" + std::to_string(i), profile, {-300.0f + 300 * i, -100}, menu,
                             {{&menu, "PlayClickSound"}, {&menu, "SelectImage", i}});
    // MenuIcons and SelectedImage are filled in the same pass, so an index means the same icon in
    // both lists and in MainIcons.
    menu.MenuIcons.push_back(&Rect("Icon", btn, {0, 0}, {100, 100}));
    menu.SelectedImage.push_back(&Rect("Selected", btn, {0, 0}, {130, 130}));
  }
  GameObject& closeProfile = Button("CloseProfile", profile, {540, 340}, menu, {{&menu, "PlayClickSound"}});
  Toggles(closeProfile, profile, false);

  // The cash shop: the menu's forwarders to the shop's packs and unlocks.
  GameObject& storePanel = Rect("StorePanel", canvas, {0, 0}, {1400, 900}, false);
  Toggles(store.gameObject(), storePanel, true);
  store.GetComponent<eng::ui::Button>()->onClick.AddPersistentCall({&menu, "PlayClickSound"});
  // Each entry serves twice, as the operation called on the menu and, with "Btn" added, as the
  // object's name. Changing an entry therefore changes what the button calls.
  const char* packs[] = {"Get7000", "Get9000", "Get10000", "Get13000", "Get15000", "GetUnlimited",
                         "GetRemoveAds", "GetAllCars", "GetAllCharacters", "GetEverything"};
  // Two rows of five, 260 apart. Entry 7 falls in column 2 of the second row: x = -520 + 260 * 2 =
  // 0, y = -100. The limit of 10 must follow the length of packs.
  for (int i = 0; i < 10; ++i)
    Button(std::string(packs[i]) + "Btn", storePanel, {-520.0f + 260 * (i % 5), i < 5 ? 150.0f : -100.0f}, menu,
           {{&menu, packs[i]}});
  Button("Get500Btn", storePanel, {0, -300}, menu, {{&menu, "Get500"}});
  Toggles(Button("CloseStore", storePanel, {640, 400}, menu, {{&menu, "PlayClickSound"}}), storePanel, false);

  // Settings, from the settings button.
  SettingsPanel settings = BuildSettingsPanel(canvas.transform());
  Toggles(settingsBtn.gameObject(), *settings.panel, true);

  // The 500-coin video's panels.
  GameObject& congrats = Rect("CongratsPanel", canvas, {0, 0}, {700, 400}, false);
  Label("Text", congrats, {0, 0}, "+500 cash!");
  menu.CongratsPanel = &congrats;
  GameObject& cont = Rect("ContinuePanel", canvas, {0, 0}, {700, 400}, false);
  Toggles(Button("ContinueBtn", cont, {0, -100}, menu, {{&menu, "PlayClickSound"}}), cont, false);
  menu.continuePanel = &cont;

  MainMenuScene scene;
  scene.menu = &menu;
  scene.reward = &BuildDailyReward(canvas, menuPanel);
  // The menu gets the timer's outer object, so switching it off holds back the timer and its panel
  // together.
  menu.DailyReward = &scene.reward->gameObject();

  // The privacy consent, once per install; accepting brings the daily reward back.
  GameObject& privacy = Rect("PrivacyPanel", canvas, {0, 0}, {1000, 700}, false);
  // Order 40 puts the consent above the daily reward, whose canvas uses 20, should both be open.
  privacy.AddComponentWith<eng::ui::Canvas>([](eng::ui::Canvas& c) { c.sortingOrder = 40; });
  Label("Text", privacy, {0, 150}, "We respect your privacy. Read our policy to learn how we use your data.");
  Button("ReadPolicyBtn", privacy, {-200, -200}, menu, {{&menu, "PrivacyPolicy"}});
  GameObject& accept = Button("AcceptBtn", privacy, {200, -200}, menu, {{&menu, "PlayClickSound"}});
  Toggles(accept, privacy, false);
  menu.PrivacyPanel = &privacy;

  BuildRankUi();
  BuildMainMenuReporter(menu, scene.reward);
  return scene;
}

CarSelectionManager& BuildCarSelectionScene() {
  eng::ui::EventSystem::FindOrCreate();
  // Made first because the camera is built around its transform and the car models are attached to
  // it below.
  GameObject& turntable = GameObject::Create("Turntable");
  OrbitMovement& orbit = BuildShowroomCamera(turntable.transform());

  GameObject& canvas = eng::ui::CreateCanvas("CarSelectionCanvas");
  GameObject& root = GameObject::Create("CarSelectionManager");
  auto& screen = root.AddComponent<CarSelectionManager>();

  GameObject& strip = Rect("CarStrip", canvas, {0, -420}, {900, 200});
  auto& scroll = strip.AddComponentWith<eng::ui::ScrollRect>([](eng::ui::ScrollRect& s) { s.vertical = false; });
  // The width allows 300 per car, the same step as between the thumbnails. These start at -600, so
  // five cars would lie evenly around the middle; another count calls for another start.
  GameObject& content = Rect("Content", strip, {0, 0}, {300.0f * kGarageCarCount, 180});
  scroll.content = content.GetComponent<eng::ui::RectTransform>();
  screen.scrollRect = &scroll;

  for (int i = 0; i < kGarageCarCount; ++i) {
    CarDetails d;
    // The models all share the turntable's centre, so they overlap unless only one is shown at a
    // time.
    CarColorAnimation& model = BuildDissolveCar({0, 0, 0});
    model.gameObject().SetName("CarModel" + std::to_string(i));
    model.transform().SetParent(&turntable.transform(), false);
    d.CarModel = &model.gameObject();
    GameObject& thumb = Button("CarThumb" + std::to_string(i), content, {-600.0f + 300 * i, 0}, screen,
                               {{&screen, "CarBtn", i}});
    d.SelectedImage = &Rect("Selected", thumb, {0, 0}, {300, 190}, false);
    d.LockedImage = &Rect("Locked", thumb, {100, 50}, {60, 60}, false);
    // A price of zero marks a car that is owned from the start. The price table needs an entry for
    // each garage car.
    d.isUnLocked = kCarPrices[i] == 0;
    d.Price = kCarPrices[i];
    // The list receives a copy, so the record has to be complete by now. Its position is the index
    // that CarBtn gets from the thumbnail.
    screen.Cars.push_back(d);
  }
  screen.Coins = &Label("Coins", canvas, {700, 450}, "0");
  screen.NextBtn = &Button("NextBtn", canvas, {750, -250}, screen, {{&screen, "NextScene"}});
  screen.BuyBtn = &Button("BuyBtn", canvas, {350, -250}, screen, {{&screen, "BuyCarCash"}}, false);
  // Shares its spot with NextBtn and starts hidden, so the two are meant to take turns.
  screen.TestDriveBtn = &Button("TestDriveBtn", canvas, {750, -250}, screen, {{&screen, "PlayBtnSound"}, {&screen, "TestDrive"}}, false);
  screen.LockIcon = &Rect("LockIcon", canvas, {0, 100}, {160, 160}, false);
  screen.priceTextObject = &Rect("PriceTag", canvas, {350, -150}, {300, 80}, false);
  // A child of the price tag, so hiding the tag hides the figure as well.
  screen.priceText = &Label("PriceText", *screen.priceTextObject, {0, 0}, "0");
  screen.CongratulationPanel = &Rect("CongratulationPanel", canvas, {0, 0}, {700, 400}, false);
  Label("Text", *screen.CongratulationPanel, {0, 0}, "Car unlocked!");
  GameObject& poor = Rect("NotEnoughCoinsPanel", canvas, {0, 0}, {700, 400}, false);
  Label("Text", poor, {0, 60}, "Not enough cash");
  Toggles(Button("CloseNotEnough", poor, {0, -100}, screen, {{&screen, "PlayBtnSound"}}), poor, false);
  screen.NotEnoughCoinsPanel = &poor;
  screen.InAppBtn = &Button("AllCarsBtn", canvas, {-750, 300}, screen, {{&screen, "PlayBtnSound"}, {&screen, "OpenAllCarsPanel"}});
  Button("LeftBtn", canvas, {-800, 0}, screen, {{&screen, "Left"}});
  Button("RightBtn", canvas, {800, 0}, screen, {{&screen, "Right"}});
  // Operation names are matched as text, so "PreviusScene" must be spelled just as the manager has
  // it.
  Button("BackBtn", canvas, {-800, 450}, screen, {{&screen, "PlayBtnSound"}, {&screen, "PreviusScene"}});

  GameObject::Create("CarSelectionReporter").AddComponentWith<CarSelectionReporter>([&](CarSelectionReporter& r) {
    r.cars = &screen;
    r.orbit = &orbit;
  });
  return screen;
}

CharacterSelectionManager& BuildCharacterSelectionScene() {
  eng::ui::EventSystem::FindOrCreate();
  auto& controller = eng::RuntimeAnimatorController::Create("OfficerShowcase");
  // The condition on the Idle transition below refers to this trigger by name, so the two strings
  // must agree.
  controller.AddTrigger("Salute");
  // (Each state is set up before the next is added: adding may move the earlier ones.)
  controller.AddState("Idle", 2, true).transitions.push_back({"Salute", {{eng::AnimatorConditionMode::If, "Salute", 0}}});
  // The way back lists no condition and relies on the exit time: 1.0 is the end of the salute,
  // which lasts 1.5 seconds and does not loop.
  controller.AddState("Salute", 1.5f, false).transitions.push_back({"Idle", {}, true, 1.0f});

  GameObject& canvas = eng::ui::CreateCanvas("CharacterSelectionCanvas");
  GameObject& root = GameObject::Create("CharacterSelectionManager");
  auto& screen = root.AddComponent<CharacterSelectionManager>();
  for (int i = 0; i < kGarageCharacterCount; ++i) {
    CharacterDetails d;
    // Each officer stands on its own spot behind the one shown, so an earlier one is not seen.
    GameObject& model = GameObject::Create("Officer" + std::to_string(i));
    model.transform().SetPosition({0, 0, 3.0f * i});
    // One controller serves all officers, so a change to its states shows on each of them.
    model.AddComponentWith<eng::Animator>([&](eng::Animator& a) { a.SetRuntimeAnimatorController(&controller); });
    // Each officer starts hidden, and the manager reaches the model through the record filled in
    // here.
    model.SetActive(false);
    d.CharacterModel = &model;
    GameObject& btn = Button("CharacterBtn" + std::to_string(i), canvas, {-450.0f + 300 * i, -420}, screen,
                             {{&screen, "SelectCharacterBtn", i}});
    d.SelectedImage = &Rect("Selected", btn, {0, 0}, {300, 190}, false);
    d.Price = kCharacterPrices[i];
    // Copied into the list, so later changes to d would be lost. The position matches the index
    // sent by SelectCharacterBtn.
    screen.allCharacters.push_back(d);
  }
  // The arrows are kept as Button components, whereas the other buttons are kept as objects.
  screen.rightButton = Button("RightBtn", canvas, {800, 0}, screen, {{&screen, "RightBtn"}}).GetComponent<eng::ui::Button>();
  screen.leftButton = Button("LeftBtn", canvas, {-800, 0}, screen, {{&screen, "LeftBtn"}}).GetComponent<eng::ui::Button>();
  screen.CoinsText = &Label("Coins", canvas, {700, 450}, "0");
  screen.NextSceneBtn = &Button("NextBtn", canvas, {750, -250}, screen, {{&screen, "NextScene"}});
  screen.BuyBtn = &Button("BuyBtn", canvas, {350, -250}, screen, {{&screen, "BuyCharacterWithCash"}}, false);
  screen.TestCharacterBtn = &Button("TestCharacterBtn", canvas, {750, -250}, screen,
                                    {{&screen, "PlayClickSound"}, {&screen, "TestCharacter"}}, false);
  screen.PriceObject = &Rect("PriceTag", canvas, {350, -150}, {300, 80}, false);
  screen.PriceText = &Label("PriceText", *screen.PriceObject, {0, 0}, "0");
  screen.CongratsPanel = &Rect("CongratsPanel", canvas, {0, 0}, {700, 400}, false);
  Label("Text", *screen.CongratsPanel, {0, 0}, "Officer unlocked!");
  Toggles(Button("CloseCongrats", *screen.CongratsPanel, {0, -100}, screen, {{&screen, "PlayClickSound"}}),
          *screen.CongratsPanel, false);
  GameObject& poor = Rect("NotEnoughCoinsPanel", canvas, {0, 0}, {700, 400}, false);
  Label("Text", poor, {0, 60}, "Not enough cash");
  Toggles(Button("CloseNotEnough", poor, {0, -100}, screen, {{&screen, "PlayClickSound"}}), poor, false);
  screen.NotEnoughCoinsPanel = &poor;
  screen.InAppBtn = &Button("AllCharactersBtn", canvas, {-750, 300}, screen,
                            {{&screen, "PlayClickSound"}, {&screen, "OpenAllCharactersPanel"}});
  Button("BackBtn", canvas, {-800, 450}, screen, {{&screen, "BackScene"}});

  GameObject::Create("CharacterSelectionReporter")
      .AddComponentWith<CharacterSelectionReporter>([&](CharacterSelectionReporter& r) { r.screen = &screen; });
  return screen;
}

// The manager gets no widgets here; the screen's two buttons reach it by operation name alone.
ModeSelectionManager& BuildModeSelectionScene() {
  eng::ui::EventSystem::FindOrCreate();
  GameObject& canvas = eng::ui::CreateCanvas("ModeSelectionCanvas");
  auto& screen = GameObject::Create("ModeSelectionManager").AddComponent<ModeSelectionManager>();
  Label("Title", canvas, {0, 400}, "Free patrol");
  Button("PatrolModeBtn", canvas, {0, 0}, screen, {{&screen, "NextScene"}});
  Button("BackBtn", canvas, {-800, 450}, screen, {{&screen, "BackScene"}});
  GameObject::Create("ModeSelectionReporter").AddComponent<ModeSelectionReporter>();
  return screen;
}

// The single source of the template key, so that registering and loading agree: 2 gives
// "GarageCar2".
std::string GarageCarTemplateName(int i) { return "GarageCar" + std::to_string(i); }

void RegisterFrontEndScenes() {
  // Until each car has a model of its own, every garage car drives as the police car.
  for (int i = 0; i < kGarageCarCount; ++i) {
    // The index is captured by value, since the factory can run after the loop variable is gone.
    eng::Resources::RegisterTemplate(GarageCarTemplateName(i), [i]() -> GameObject& {
      GameObject& root = BuildPoliceCarTemplate();
      // The object's name is the police car's template name plus the index, which differs from the
      // key it is registered under.
      root.SetName(std::string(kPoliceCarTemplate) + std::to_string(i));
      root.AddComponentWith<GarageCar>([i](GarageCar& g) { g.index = i; });
      return root;
    });
  }
  // Only the name, build index and builder are stored here; the screen is made when the builder
  // runs. The manager it returns is not needed, so the lambda drops it.
  eng::SceneManager::Register("CarSelection", kCarSelectionBuildIndex, [] { BuildCarSelectionScene(); });
  eng::SceneManager::Register("CharacterSelection", kCharacterSelectionBuildIndex,
                              [] { BuildCharacterSelectionScene(); });
  eng::SceneManager::Register("ModeSelection", kModeSelectionBuildIndex, [] { BuildModeSelectionScene(); });
}

}  // namespace content
