/*
 * Builds the scene objects and the interface for checking civilians and parked cars, and registers
 * a template for each pairing of civilian kind and sex. BuildChecks makes the panels and passes
 * references to them to the GameManager; most buttons then call a GameManager operation by name,
 * while a few just swap one panel for another. The civilian templates carry the data for a check
 * as flags on their GeneralAIController. The templates must be registered before BuildChecks runs,
 * since it loads them by the names that CivilianTemplateName gives, and the officer in
 * playerThings must be set by then for the check animations and camera to be built.
 */
#include "content/gameplay/checks_content.h"

#include <fmt/format.h>

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/checks/create_ai.h"
#include "gameplay/checks/general_ai_controller.h"
#include "gameplay/checks/general_car_check.h"
#include "gameplay/checks/id_card_scanner.h"
#include "gameplay/controller/game_manager.h"

namespace content {

namespace {

using eng::GameObject;
using eng::Vec2;
using eng::Vec3;

// Walks a civilian to random points near its home while it is free (its marker shows); it
// stands still once the officer is in reach, during the check and after the decision.
class CivilianWander : public eng::Component {
  ENG_COMPONENT(CivilianWander)

  float wanderRadius = 3;
  // Seconds of free time before each new destination. The timer stands still during a check and
  // keeps its value, so a civilian stopped after 2 s picks its next point 1 s after being freed.
  float pause = 3;

  // The centre is taken once, so successive walks stay around the starting place instead of
  // drifting from one destination to the next.
  void Start() override { home_ = transform().position(); }
  void Update() override {
    auto* agent = GetComponent<eng::NavMeshAgent>();
    auto* civilian = GetComponent<GeneralAIController>();
    // An agent that is off the navigation mesh is left alone entirely; even its stopped flag is
    // not touched until it is back on the mesh.
    if (!agent || !civilian || !agent->isOnNavMesh()) return;
    // The marker's own active flag is the signal here, so whatever hides the marker also halts the
    // walk. A civilian without a marker counts as not free and never wanders.
    const bool free = civilian->Marker && civilian->Marker->activeSelf() && !civilian->isCheckedCompletely;
    agent->SetIsStopped(!free);
    if (!free) return;
    timer_ += eng::Time::deltaTime();
    if (timer_ < pause) return;
    // Reset before the search, so when no point is found the civilian waits another full pause
    // instead of searching again every frame.
    timer_ = 0;
    // The vertical part of the random offset is dropped below, so the sampled point lies at home
    // height and at most wanderRadius away horizontally.
    const Vec3 offset = eng::Random::insideUnitSphere() * wanderRadius;
    eng::NavMeshHit hit;
    // The result is used only on success, because hit holds no valid position otherwise.
    if (eng::NavMesh::SamplePosition(home_ + Vec3{offset.x, 0, offset.z}, hit, wanderRadius, -1))
      agent->SetDestination(hit.position);
  }

 private:
  Vec3 home_{0};
  float timer_ = 0;
};

// Once a second: how many civilians the spawner placed and where the check stands; one line.
class ChecksReporter : public eng::Component {
  ENG_COMPONENT(ChecksReporter)

  void Update() override {
    timer_ += eng::Time::deltaTime();
    if (timer_ < 1) return;
    // Reset before the manager check, so without a GameManager this second is skipped and the next
    // attempt comes a second later.
    timer_ = 0;
    GameManager* gm = GameManager::instance();
    CreateAI* spawner = CreateAI::Instance();
    if (!gm) return;
    // Tests the whole parent chain, so a panel that is active itself but sits under a hidden
    // parent counts as not shown. An empty reference also counts as not shown.
    auto shown = [](const eng::Ref<GameObject>& go) { return go && go->activeInHierarchy(); };
    const PlayerThingsCivilianCheck* p = gm->playerThings.empty() ? nullptr : &gm->playerThings[0];
    const bool testing = p && (shown(p->SearchAnim) || shown(p->DrugTestAnim));
    // The first match wins, so the order is a priority: a running test hides everything else, and
    // with both the check panel and its button active the line says "check panel". A new state
    // belongs above the states it can appear together with.
    std::string state = testing                           ? "test running"
                        : shown(gm->CheckUpPanel)         ? "check panel"
                        : shown(gm->CheckUpActionPanel)   ? "decision buttons"
                        : shown(gm->IDCard)               ? "ID scan"
                        : shown(gm->SearchResultCard)     ? "search result"
                        : shown(gm->DrugTestResultCard)   ? "drug test result"
                        : shown(gm->AlcoholTestResultCard) ? "alcohol test result"
                        : shown(gm->IDCardResultCard)     ? "ID result"
                        : shown(gm->DecisionPanel)        ? "verdict: " + (gm->DecisionText ? gm->DecisionText->text : std::string())
                        : shown(gm->CheckUpCarPanel)      ? "car check"
                        : shown(gm->CheckUpPanelBtn)      ? "check button"
                        : shown(gm->CheckUpCarPanelBtn)   ? "car-check button"
                                                          : "patrol";
    eng::Vec3 at{0};
    // Without a player the position stays at the origin and is printed as (0.0, 0.0).
    if (!gm->playerThings.empty() && gm->playerThings[0].Player) at = gm->playerThings[0].Player->position();
    eng::Log::Infof("[Checks] civilians {}/{} | officer ({:.1f}, {:.1f}) | {} | near {} | busy {}",
                    spawner ? spawner->currentHumans : 0, spawner ? spawner->maxHumans : 0, at.x, at.z, state,
                    gm->aIController ? gm->aIController->gameObject().name() : std::string("-"),
                    gm->isMissionStarted ? "yes" : "no");
  }

 private:
  float timer_ = 0;
};


// What a check can turn up for one kind of civilian, plus the name used in template and photo
// names. Each kind except Clean has exactly one flag set.
struct KindData {
  const char* name;
  bool illegal, drugs, alcohol, expired;
};

// Clean, and any value without its own case, falls to the default. A new kind needs a case here
// and an entry in kKinds; without the case it would share the template names of Clean.
KindData Kind(CivilianKind k) {
  switch (k) {
    case CivilianKind::Drugged: return {"Drugged", false, true, false, false};
    case CivilianKind::Drunk: return {"Drunk", false, false, true, false};
    case CivilianKind::ExpiredID: return {"ExpiredID", false, false, false, true};
    case CivilianKind::IllegalItem: return {"IllegalItem", true, false, false, false};
    default: return {"Clean", false, false, false, false};
  }
}

// Drives both the list of template names and their registration, so a kind left out here gets no
// template.
constexpr CivilianKind kKinds[] = {CivilianKind::Clean, CivilianKind::Drugged, CivilianKind::Drunk,
                                   CivilianKind::ExpiredID, CivilianKind::IllegalItem};

// Declares the parameters and a single Idle state. No transitions are added here, so the triggers
// alone do not lead to another state.
eng::RuntimeAnimatorController& CivilianController() {
  auto& c = eng::RuntimeAnimatorController::Create("CivilianController");
  c.AddFloat("Speed");
  for (const char* t : {"Victory", "Sad", "Arrested"}) c.AddTrigger(t);
  c.AddState("Idle", 1, true);
  return c;
}

// The sphere is a trigger for nearness and the box is the solid body. The marker and stand objects
// are made before the GeneralAIController because it is given pointers to them.
GameObject& BuildCivilianTemplate(CivilianKind kind, bool male) {
  const KindData k = Kind(kind);
  GameObject& root = GameObject::CreateTemplate(CivilianTemplateName(kind, male));
  root.SetTag("AI");
  root.AddComponentWith<eng::SphereCollider>([](eng::SphereCollider& s) {
    s.isTrigger = true;
    s.radius = kCivilianTriggerRadius;
    s.center = {0, 1, 0};
  });
  root.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) {
    b.size = {0.6f, 1.8f, 0.4f};
    // Half the height, which puts the bottom of the box at the origin of the civilian and its top
    // at 1.8, the same as the agent's height.
    b.center = {0, 0.9f, 0};
  });
  root.AddComponentWith<eng::Animator>([](eng::Animator& a) { a.SetRuntimeAnimatorController(&CivilianController()); });
  root.AddComponentWith<eng::NavMeshAgent>([](eng::NavMeshAgent& a) {
    a.SetSpeed(1.2f);
    a.SetRadius(0.3f);
    a.SetHeight(1.8f);
  });
  // Floats 0.6 above the top of the body box. CivilianWander reads its active state to decide
  // whether the civilian may walk.
  GameObject& marker = GameObject::Create("Marker");
  marker.transform().SetParent(&root.transform(), false);
  marker.transform().SetLocalPosition({0, 2.4f, 0});
  GameObject& stand = GameObject::Create("PoliceStandPos");
  stand.transform().SetParent(&root.transform(), false);
  // Placed 1.4 in front of the civilian along its local z axis, so it turns with it. For one at
  // (0, 0, 8) with a yaw of 180 the spot is (0, 0, 6.6).
  stand.transform().SetLocalPosition({0, 0, 1.4f});
  stand.transform().SetLocalRotation(eng::AngleAxis(180, eng::vec3::up));  // facing the civilian
  // Gives names such as "Photo_Drugged_M", with a short suffix for the sex, unlike the template
  // name "Civilian_Drugged_Male".
  const std::string photo = fmt::format("Photo_{}_{}", k.name, male ? "M" : "F");
  root.AddComponentWith<GeneralAIController>([&](GeneralAIController& c) {
    c.PoliceStandPos = &stand.transform();
    c.Marker = &marker;
    c.hasIllegalItem = k.illegal;
    c.hasDrugs = k.drugs;
    c.hasAlcohol = k.alcohol;
    c.hasExpiredID = k.expired;
    c.isMale = male;
    c.Picture = &eng::Sprite::Create(photo, nullptr);
  });
  root.AddComponent<CivilianWander>();
  return root;
}

// --- widgets ---

GameObject& Panel(const char* name, eng::Transform& parent, Vec2 at = {0, 0}, Vec2 size = {100, 100}) {
  GameObject& go = eng::ui::CreateRect(name, parent, at, size);
  // Panels start hidden, and children added afterwards stay out of sight until the panel is shown.
  go.SetActive(false);
  return go;
}

eng::ui::Text& Label(const std::string& name, eng::Transform& parent, Vec2 at, const std::string& text = {}) {
  GameObject& go = eng::ui::CreateRect(name, parent, at, {320, 40});
  return go.AddComponentWith<eng::ui::Text>([&](eng::ui::Text& t) {
    t.fontSize = 28;
    // Labels sit on top of buttons and pads; taking no raycasts, they leave the press to the
    // object behind them.
    t.raycastTarget = false;
    t.text = text;
  });
}

// Returns the button with no action attached, so each caller adds its own onClick handler.
eng::ui::Button& MakeButton(const char* name, eng::Transform& parent, Vec2 at, const char* caption) {
  GameObject& go = eng::ui::CreateRect(name, parent, at, {200, 70});
  go.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) { img.spriteName = "ButtonBackground"; });
  Label(std::string(name) + "Label", go.transform(), {0, 0}, caption);
  return go.AddComponent<eng::ui::Button>();
}

// A button that calls an operation of the controller by name.
void OpButton(const char* name, eng::Transform& parent, Vec2 at, const char* caption, GameManager& gm,
              const char* op) {
  // The operation is given as a string, which the compiler cannot check: renaming it in
  // GameManager means changing the matching string in BuildPanels too.
  MakeButton(name, parent, at, caption).onClick.AddPersistentCall(eng::ui::PersistentCall(&gm, op));
}

// A button that hides one object and shows another (scene-data navigation between panels).
void SwapButton(const char* name, eng::Transform& parent, Vec2 at, const char* caption, GameObject& hide,
                eng::Ref<GameObject> show) {
  // The listener holds references that it tests on each click, so a missing object on either side
  // is skipped. An empty show reference makes the button only hide its panel.
  MakeButton(name, parent, at, caption).onClick.AddListener([h = eng::Ref<GameObject>(&hide), show] {
    if (h) h->SetActive(false);
    if (show) show->SetActive(true);
  });
}

// A result card: its title, a button back to the tests and one on to the decision.
GameObject& ResultCard(const char* name, const char* prefix, eng::Transform& hud, GameManager& gm, Vec2 at) {
  // Reads gm.CheckUpPanel and gm.CheckUpActionPanel at the moment of the call and copies them into
  // the buttons, so both must be set first. Setting them later would leave Back and Decide hiding
  // the card and showing nothing.
  GameObject& card = Panel(name, hud, at, {500, 400});
  Label(std::string(name) + "Title", card.transform(), {0, 170}, name);
  SwapButton((std::string(prefix) + "BackBtn").c_str(), card.transform(), {-120, -170}, "Back", card, gm.CheckUpPanel);
  SwapButton((std::string(prefix) + "DecideBtn").c_str(), card.transform(), {120, -170}, "Decide", card,
             gm.CheckUpActionPanel);
  return card;
}

// Without the issue date that field stays unset and its row at -40 is left blank; the expiry date
// keeps its place at -80. The prefix keeps the object names of the two views apart.
IDCardDetails CardView(eng::Transform& parent, const std::string& prefix, bool withIssueDate) {
  IDCardDetails v;
  v.IDCardNameText = &Label(prefix + "Name", parent, {0, 80});
  v.IDCardGenderText = &Label(prefix + "Gender", parent, {0, 40});
  v.IDCardStateText = &Label(prefix + "State", parent, {0, 0});
  if (withIssueDate) v.IDCardIssueDateText = &Label(prefix + "IssueDate", parent, {0, -40});
  v.IDCardExpiryDateText = &Label(prefix + "ExpiryDate", parent, {0, -80});
  return v;
}

// Order matters: the check and action panels come before the result cards, whose buttons point at
// them.
void BuildPanels(GameManager& gm, eng::Transform& hud) {
  // This list is replaced, whereas the casual items and item slots are appended, so a second call
  // on the same manager would duplicate those.
  gm.IllegalItems = {{"Pistol", &eng::Sprite::Create("Item_Pistol", nullptr)},
                     {"Switchblade", &eng::Sprite::Create("Item_Switchblade", nullptr)},
                     {"Cocaine Bag", &eng::Sprite::Create("Item_CocaineBag", nullptr)},
                     {"Stolen Wallet", &eng::Sprite::Create("Item_StolenWallet", nullptr)}};
  for (const char* item : {"Phone", "Keys", "Wallet", "Sunglasses", "Lighter", "Chewing Gum", "Earbuds", "Receipt"})
    gm.CasualItems.push_back({item, &eng::Sprite::Create(std::string("Item_") + item, nullptr)});

  GameObject& checkBtn = eng::ui::CreateRect("CheckUpPanelBtn", hud, {700, -100}, {200, 70});
  checkBtn.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) { img.spriteName = "CheckButton"; });
  checkBtn.AddComponent<eng::ui::Button>().onClick.AddPersistentCall(eng::ui::PersistentCall(&gm, "OpenCheckUpPanel"));
  // Hidden at first, unlike the buttons inside panels, which are hidden through their parent.
  checkBtn.SetActive(false);
  gm.CheckUpPanelBtn = &checkBtn;

  GameObject& checkPanel = Panel("CheckUpPanel", hud, {0, -300}, {1200, 200});
  GameObject& actions = Panel("CheckUpActionPanel", hud, {0, -300}, {1200, 200});
  gm.CheckUpPanel = &checkPanel;
  gm.CheckUpActionPanel = &actions;
  OpButton("SearchBtn", checkPanel.transform(), {-450, 0}, "Search", gm, "CivilianSearch");
  OpButton("DrugTestBtn", checkPanel.transform(), {-225, 0}, "Drug Test", gm, "CivilianDrugTest");
  OpButton("AlcoholTestBtn", checkPanel.transform(), {0, 0}, "Alcohol Test", gm, "CivilianAlcoholTest");
  OpButton("IDCardBtn", checkPanel.transform(), {225, 0}, "ID Card", gm, "CivilianIDCheck");
  // Moving on to the decision is a plain panel swap with no GameManager call; the four buttons of
  // the second panel carry the operations.
  SwapButton("CheckDecideBtn", checkPanel.transform(), {450, 0}, "Decide", checkPanel, &actions);
  OpButton("CheckCloseBtn", checkPanel.transform(), {450, 90}, "Close", gm, "CloseCheckUpPanel");
  OpButton("ArrestBtn", actions.transform(), {-340, 0}, "Arrest", gm, "ArrestCivilian");
  OpButton("WarningBtn", actions.transform(), {-115, 0}, "Warning", gm, "VerbalWarningCivilian");
  OpButton("FineBtn", actions.transform(), {115, 0}, "Fine", gm, "IssueFineCivilian");
  OpButton("LetGoBtn", actions.transform(), {340, 0}, "Let Go", gm, "LetGoCivilian");

  GameObject& search = ResultCard("SearchResultCard", "Search", hud, gm, {0, 100});
  gm.SearchResultCard = &search;
  // Slots are centred at x = -180, -60, 60 and 180; at 110 wide they leave a gap of 10. They enter
  // itemSlots from left to right, so index 0 is the leftmost.
  for (int i = 0; i < 4; ++i) {
    GameObject& slot = eng::ui::CreateRect(fmt::format("ItemSlot{}", i + 1), search.transform(), {-180.0f + 120 * i, 40},
                                           {110, 110});
    auto& icon = slot.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) { img.raycastTarget = false; });
    auto& name = Label(fmt::format("ItemSlot{}Name", i + 1), slot.transform(), {0, -70});
    gm.itemSlots.push_back({&slot, &name, &icon});
  }
  gm.SearchResultText = &Label("SearchResultText", search.transform(), {0, -80});

  GameObject& drug = ResultCard("DrugTestResultCard", "Drug", hud, gm, {0, 100});
  gm.DrugTestResultCard = &drug;
  Label("CocaineLabel", drug.transform(), {-150, 60}, "Cocaine");
  gm.DrugTestValue1 = &Label("DrugTestValue1", drug.transform(), {150, 60});
  Label("MethLabel", drug.transform(), {-150, 0}, "Meth");
  gm.DrugTestValue2 = &Label("DrugTestValue2", drug.transform(), {150, 0});
  gm.DrugTestResultText = &Label("DrugTestResultText", drug.transform(), {0, -80});

  GameObject& alcohol = ResultCard("AlcoholTestResultCard", "Alcohol", hud, gm, {0, 100});
  gm.AlcoholTestResultCard = &alcohol;
  Label("EthanolLabel", alcohol.transform(), {-150, 60}, "Ethanol");
  gm.AlcoholTestValue1 = &Label("AlcoholTestValue1", alcohol.transform(), {150, 60});
  Label("MethanolLabel", alcohol.transform(), {-150, 0}, "Methanol");
  gm.AlcoholTestValue2 = &Label("AlcoholTestValue2", alcohol.transform(), {150, 0});
  gm.AlcoholTestResultText = &Label("AlcoholTestResultText", alcohol.transform(), {0, -80});

  // The scan view: the player holds the card until the scan completes.
  GameObject& idCard = Panel("IDCard", hud, {0, 100}, {600, 420});
  idCard.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) { img.spriteName = "ScanPad"; });
  GameObject& cardImage = eng::ui::CreateRect("IDCardImage", idCard.transform(), {0, 0}, {420, 260});
  cardImage.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) {
    img.spriteName = "IDCardFront";
    // The card picture covers the middle of the pad, so it must not take the press that is meant
    // for the pad behind it.
    img.raycastTarget = false;
  });
  gm.iDCardDetails = CardView(cardImage.transform(), "IDCard", false);
  // A thin strip, slightly wider than the card picture (440 against 420). It is a child of the
  // pad, not of the picture, and starts hidden.
  GameObject& highlighter = eng::ui::CreateRect("Highlighter", idCard.transform(), {0, 0}, {440, 20});
  highlighter.SetActive(false);
  GameObject& holdHint = eng::ui::CreateRect("HoldToScan", idCard.transform(), {0, -180}, {400, 40});
  Label("HoldToScanText", holdHint.transform(), {0, 0}, "Hold to scan");
  // Added last, once the card picture, strip and hint it refers to exist.
  idCard.AddComponentWith<IDCardScanner>([&](IDCardScanner& s) {
    s.idCardImage = eng::ui::RectOf(cardImage);
    s.Highlighter = &highlighter;
    s.HoldToScan = &holdHint;
  });
  gm.IDCard = &idCard;

  GameObject& idResult = ResultCard("IDCardResultCard", "ID", hud, gm, {0, 100});
  gm.IDCardResultCard = &idResult;
  GameObject& photo = eng::ui::CreateRect("IDPhoto", idResult.transform(), {-180, 40}, {120, 150});
  gm.IDPhoto = &photo.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) { img.raycastTarget = false; });
  // Uses its own prefix and the issue date row, which the scan view lacks.
  gm.iDResultCardDetails = CardView(idResult.transform(), "IDResult", true);
  gm.IDResultText = &Label("IDResultText", idResult.transform(), {0, -125});

  GameObject& decision = Panel("DecisionPanel", hud, {0, 0}, {600, 300});
  gm.DecisionPanel = &decision;
  gm.DecisionText = &Label("DecisionText", decision.transform(), {0, 40});
  // A sibling of the decision panel, not a child, so hiding that panel does not hide the notice.
  // The OK button therefore closes both.
  GameObject& notice = Panel("IssueVoilationText", hud, {0, 200}, {600, 60});
  Label("IssueVoilationLabel", notice.transform(), {0, 0}, "Violation notice issued");
  gm.IssueVoilationText = &notice;
  MakeButton("DecisionOkBtn", decision.transform(), {0, -90}, "OK").onClick.AddListener(
      [d = eng::Ref<GameObject>(&decision), n = eng::Ref<GameObject>(&notice)] {
        if (d) d->SetActive(false);
        if (n) n->SetActive(false);
      });

  // Stands 100 above the civilian check button; with heights of 70 the two do not overlap when
  // both are shown.
  GameObject& carBtn = eng::ui::CreateRect("CheckUpCarPanelBtn", hud, {700, 0}, {200, 70});
  carBtn.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) { img.spriteName = "CarCheckButton"; });
  carBtn.AddComponent<eng::ui::Button>().onClick.AddPersistentCall(
      eng::ui::PersistentCall(&gm, "OpenCheckUpCarPanel"));
  carBtn.SetActive(false);
  gm.CheckUpCarPanelBtn = &carBtn;
  // Both car panels share one place on the screen, and the Violation button swaps the first for
  // the second. Each has its own Close button, since only one of them is meant to show at a time.
  GameObject& carPanel = Panel("CheckUpCarPanel", hud, {0, -300}, {1200, 200});
  GameObject& carActions = Panel("CheckUpCarActionPanel", hud, {0, -300}, {1200, 200});
  gm.CheckUpCarPanel = &carPanel;
  gm.CheckUpCarActionPanel = &carActions;
  SwapButton("CarViolationsBtn", carPanel.transform(), {-225, 0}, "Violation", carPanel, &carActions);
  OpButton("CarLetGoBtn", carPanel.transform(), {0, 0}, "Let Go", gm, "LetGoCar");
  OpButton("CarCloseBtn", carPanel.transform(), {225, 0}, "Close", gm, "CloseCarCheckPanel");
  OpButton("CloseToSidewalkBtn", carActions.transform(), {-340, 0}, "Close to Sidewalk", gm,
           "OnSelectViolationCloseToSidewalk");
  OpButton("WrongDirectionBtn", carActions.transform(), {-115, 0}, "Wrong Direction", gm,
           "OnSelectViolationWrongDirection");
  OpButton("NoParkingZoneBtn", carActions.transform(), {115, 0}, "No Parking Zone", gm, "OnSelectViolationNoParkingZone");
  OpButton("CarActionsCloseBtn", carActions.transform(), {340, 0}, "Close", gm, "CloseCarCheckPanel");
}

// The officer's search and test animations and the check camera, under the officer.
void BuildOfficerCheckObjects(PlayerThingsCivilianCheck& p) {
  // Without a player transform there is nothing to attach to, and the references in p are left as
  // they were.
  if (!p.Player) return;
  eng::Transform& officer = *p.Player;
  // Children keep their local pose relative to the officer and start inactive, so neither the
  // animations nor the camera show until something activates them.
  auto child = [&](const char* name) -> GameObject& {
    GameObject& go = GameObject::Create(name);
    go.transform().SetParent(&officer, false);
    go.SetActive(false);
    return go;
  };
  p.SearchAnim = &child("SearchAnim");
  p.DrugTestAnim = &child("DrugTestAnim");
  GameObject& cam = child("CheckUpCamera");
  // To one side of the officer, at about head height and behind, tilted and turned by the rotation
  // below.
  cam.transform().SetLocalPosition({1.2f, 1.7f, -1.6f});
  cam.transform().SetLocalRotation(eng::FromEuler({12, -25, 0}));
  cam.AddComponentWith<eng::Camera>([](eng::Camera& c) { c.SetNearClipPlane(0.1f); });
  p.CheckUpCamera = &cam;
}

// Needs the template to be registered already, since the loaded pointer is used directly.
GameObject& PlaceCivilian(CivilianKind kind, bool male, const char* name, const Vec3& at, float yaw,
                          eng::Transform& parent) {
  GameObject* tpl = eng::Resources::Load<GameObject>(CivilianTemplateName(kind, male));
  GameObject& go = eng::Instantiate(*tpl, at, eng::AngleAxis(yaw, eng::vec3::up));
  // Parented with the world pose kept, so the given position and yaw hold wherever the parent
  // stands.
  go.transform().SetParent(&parent, true);
  go.SetName(name);
  return go;
}

}  // namespace

// The one source of these names for registering, listing and loading, which keeps the three in
// step. A drunk woman gives "Civilian_Drunk_Female".
std::string CivilianTemplateName(CivilianKind kind, bool male) {
  return fmt::format("Civilian_{}_{}", Kind(kind).name, male ? "Male" : "Female");
}

// Ten names, five kinds with male before female, in the order of kKinds.
std::vector<std::string> CivilianTemplateNames() {
  std::vector<std::string> names;
  for (CivilianKind k : kKinds)
    for (bool male : {true, false}) names.push_back(CivilianTemplateName(k, male));
  return names;
}

// Can be called repeatedly: the layer is defined only while its name is empty, and setting the
// ignore flags again changes nothing.
void DefinePlayerLayer() {
  if (eng::Layers::LayerToName(kLayerPlayer).empty()) eng::Layers::Define(kLayerPlayer, kPlayerLayerName);
  // Covers all 32 layers, the player layer itself included, so colliders on it collide with
  // nothing.
  for (int i = 0; i < 32; ++i) eng::Physics::IgnoreLayerCollision(kLayerPlayer, i, true);
}

// The centre is local to root, so the sphere follows it. The layer is set on the child alone, and
// root keeps its own layer and collisions.
void AddPlayerProxyCollider(GameObject& root, const Vec3& centre, float radius) {
  DefinePlayerLayer();
  GameObject& proxy = GameObject::Create("PlayerProxy");
  proxy.transform().SetParent(&root.transform(), false);
  proxy.transform().SetLocalPosition(centre);
  proxy.SetLayer(kLayerPlayer);
  proxy.AddComponentWith<eng::SphereCollider>([radius](eng::SphereCollider& s) {
    s.isTrigger = true;
    s.radius = radius;
  });
}

// The three flags are stored on the GeneralCarCheck as the facts about how this car is parked; all
// false means a car without a violation.
GeneralCarCheck& BuildParkedCar(const char* name, const Vec3& at, float yaw, bool closeToSidewalk,
                                bool wrongDirection, bool noParkingZone) {
  GameObject& car = GameObject::Create(name);
  car.transform().SetPositionAndRotation(at, eng::AngleAxis(yaw, eng::vec3::up));
  car.isStatic = true;
  car.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) {
    b.size = {1.9f, 1.5f, 4.5f};
    b.center = {0, 0.75f, 0};
  });
  car.AddComponentWith<eng::SphereCollider>([](eng::SphereCollider& s) {
    s.isTrigger = true;
    // Reaches well past the body: half the length is 2.25, so the trigger extends about 1.75
    // beyond each end and about 3 beyond the sides.
    s.radius = 4;
    s.center = {0, 1, 0};
  });
  return car.AddComponentWith<GeneralCarCheck>([&](GeneralCarCheck& c) {
    c.isCloseToSidewalk = closeToSidewalk;
    c.isWrongDirection = wrongDirection;
    c.isInNoParkingZone = noParkingZone;
  });
}

// The panels are built even when playerThings is empty; only the officer's animations and camera
// are left out then.
void BuildChecks(GameManager& gm, eng::Transform& hud) {
  BuildPanels(gm, hud);
  if (!gm.playerThings.empty()) BuildOfficerCheckObjects(gm.playerThings[0]);

  // The walkable plaza the civilians use (the navigation mesh is baked from it alone).
  GameObject& plaza = GameObject::Create("Plaza");
  // The slab is 0.1 thick, so lowering its centre by 0.05 puts the top at height 0, where the
  // civilians and cars are placed.
  plaza.transform().SetPosition({0, -0.05f, 0});
  plaza.isStatic = true;
  plaza.navigationStatic = true;
  plaza.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.size = {160, 0.1f, 160}; });

  GameObject& parent = GameObject::Create("CheckCivilianParent");
  gm.CheckCivilianParent = &parent;
  PlaceCivilian(CivilianKind::Drugged, true, "CivilianDrugged", {0, 0, 8}, 180, parent.transform());
  PlaceCivilian(CivilianKind::Clean, false, "CivilianClean", {-8, 0, 10}, 90, parent.transform());

  GameObject& spawnerGo = GameObject::Create("CivilianAIManager");
  // Names that fail to load are skipped, so the spawner's list holds only templates that exist.
  gm.CivilianAIManager = &spawnerGo.AddComponentWith<CreateAI>([&](CreateAI& s) {
    for (const std::string& name : CivilianTemplateNames())
      if (GameObject* t = eng::Resources::Load<GameObject>(name)) s.humansPrefabs.push_back(t);
    s.maxHumans = 8;
    s.spawnRadius = 60;
  });

  // Close to the sidewalk and in a no-parking zone but facing the right way; the second car has no
  // violation, so both outcomes can be tried.
  BuildParkedCar("ParkedCarNoParking", {8, 0, 12}, 90, true, false, true);
  BuildParkedCar("ParkedCarValid", {22, 0, -8}, 0, false, false, false);
  GameObject::Create("ChecksReporter").AddComponent<ChecksReporter>();
}

// Must run before anything loads a civilian template by name.
void RegisterChecksContent() {
  DefinePlayerLayer();
  for (CivilianKind k : kKinds)
    for (bool male : {true, false})
      eng::Resources::RegisterTemplate(CivilianTemplateName(k, male),
                                       [k, male]() -> GameObject& { return BuildCivilianTemplate(k, male); });
}

}  // namespace content
