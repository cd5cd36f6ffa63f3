/*
 * Turns a civilian's guilt flags into test results and writes them to the game manager's cards.
 * Entering the trigger zone registers the civilian as the manager's aIController, through which
 * the check buttons reach the Perform methods. Those draw values on first use, and for the search,
 * drug and alcohol tests hand them to a Display method that can run again. The manager ends a
 * check by setting isCheckedCompletely and DeactivationTimer, and the next Update acts on the
 * latter.
 */
#include "gameplay/checks/general_ai_controller.h"

#include <algorithm>
#include <strings.h>

#include <fmt/format.h>

#include "characters/player/third_person_controller.h"
#include "engine/core/calendar.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/ui/format.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"

ENG_OP(GeneralAIController, DeactivateAfterDelay);

namespace {

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

// Sets text and colour together, since the same label turns red or green from one result to the
// next. ShowText leaves the colour alone.
void Show(const eng::Ref<eng::ui::Text>& label, const std::string& text, eng::Color color) {
  if (!label) return;
  label->SetText(text);
  label->color = color;
}

void ShowText(const eng::Ref<eng::ui::Text>& label, const std::string& text) {
  if (label) label->SetText(text);
}

// The lengths are compared first because strncasecmp looks only at the first a.size() characters:
// without that, "Knife" would match "Knife set".
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Draws without replacement, so one entry of a pool cannot turn up twice in a search. The pool
// must not be empty, as there would be no valid index; callers check this first.
ItemData TakeRandom(std::vector<ItemData>& pool) {
  const int i = eng::Random::Range(0, static_cast<int>(pool.size()));
  ItemData item = pool[i];
  pool.erase(pool.begin() + i);
  return item;
}

template <size_t N>
const char* PickFixed(const char* const (&list)[N]) {
  return list[eng::Random::Range(0, static_cast<int>(N))];
}

}  // namespace

std::string PickOne(const std::vector<std::string>& list) {
  if (list.empty()) return {};  // scene data may leave a list empty: show nothing
  return list[eng::Random::Range(0, static_cast<int>(list.size()))];
}

// Runs at each activation, so a civilian that is switched on again can be checked anew with fresh
// results.
void GeneralAIController::OnEnable() { ResetSearch(); }

void GeneralAIController::ResetSearch() {
  idChecked = false;
  isCheckedCompletely = false;
  alcoholTestPerformed = false;
  searchPerformed = false;
  drugTestPerformed = false;
  // The drug and alcohol levels need no clearing: with their flags false, the next test overwrites
  // them before they are shown.
  cachedResults.reset();
  SetActive(Marker, true);
}

void GeneralAIController::Update() {
  if (!DeactivationTimer) return;
  // Cleared before the routine starts, so one request starts one routine and not another in every
  // frame.
  DeactivationTimer = false;
  StartRoutine(DeactivateAfterDelay());
}

eng::Routine GeneralAIController::DeactivateAfterDelay() {
  co_await eng::Wait(kDeactivationDelay);
  eng::Log::Infof("[Civilian] {} leaves", gameObject().name());
  gameObject().SetActive(false);
}

void GeneralAIController::OnTriggerEnter(eng::Collider& other) {
  if (isCheckedCompletely) return;
  eng::GameObject& go = other.gameObject();
  // The tag alone is not enough: the collider's own object must also carry the third-person
  // controller.
  if (go.tag() != "Player" || !go.GetComponent<Ostrim::ThirdPersonController>()) return;
  GameManager* gm = GameManager::instance();
  if (!gm) return;
  // A mission (or an open check, which counts as one) keeps its civilian: the officer
  // brushing past another one must not swap the civilian the panel acts on.
  if (gm->isMissionStarted) return;
  gm->aIController = this;
  SetActive(gm->CheckUpPanelBtn, true);
  SetActive(Marker, false);
  eng::Log::Infof("[Civilian] officer in reach of {}: check button shown", gameObject().name());
}

// Takes back the offer made on entry. The manager's aIController is not cleared and goes on
// pointing to the last civilian reached.
void GeneralAIController::OnTriggerExit(eng::Collider& other) {
  if (isCheckedCompletely) return;
  if (other.gameObject().tag() != "Player") return;
  if (GameManager* gm = GameManager::instance()) SetActive(gm->CheckUpPanelBtn, false);
  SetActive(Marker, true);
}

// Works on copies of the pools, because drawing removes entries and the manager's lists must stay
// whole for other civilians.
std::vector<ItemData> GeneralAIController::GenerateSearch(const std::vector<ItemData>& casual,
                                                          const std::vector<ItemData>& illegal) const {
  std::vector<ItemData> casualPool = casual;
  std::vector<ItemData> illegalPool = illegal;
  std::vector<ItemData> items;
  // The upper bound is excluded, so this gives 2, 3 or 4 items.
  int n = eng::Random::Range(2, 5);
  // Guarantees a guilty civilian at least one illegal item when the pool has one. With n drawn as
  // 3, this item lowers n to 2, and the loop stops at n + 1, which is again 3 items in total.
  if (hasIllegalItem && !illegalPool.empty()) {
    items.push_back(TakeRandom(illegalPool));
    --n;
  }
  for (;;) {
    if (hasIllegalItem) {
      if (static_cast<int>(items.size()) >= n + 1) break;
      // Each further item of a guilty civilian is illegal with a chance of about one half.
      // Otherwise, or with no illegal items left, a casual one is taken.
      if (!illegalPool.empty() && eng::Random::value() > 0.5f) {
        items.push_back(TakeRandom(illegalPool));
        continue;
      }
    } else if (static_cast<int>(items.size()) >= n) {
      break;
    }
    // Each pass either takes an item or leaves the loop, so short pools end the search with fewer
    // items than planned.
    if (casualPool.empty()) break;
    items.push_back(TakeRandom(casualPool));
  }
  return items;
}

void GeneralAIController::PerformSearchAndDisplay() {
  GameManager* gm = GameManager::instance();
  if (!(searchPerformed && cachedResults)) {
    // Stands in for both pools when there is no manager, which gives an empty item list.
    static const std::vector<ItemData> kNone;
    cachedResults = GenerateSearch(gm ? gm->CasualItems : kNone, gm ? gm->IllegalItems : kNone);
    searchPerformed = true;
  }
  DisplayResultsUI(*cachedResults);
}

void GeneralAIController::DisplayResultsUI(const std::vector<ItemData>& items) {
  GameManager* gm = GameManager::instance();
  if (!gm) return;
  // Items carry no mark of their own, so legality is looked up by name in the manager's illegal
  // list, ignoring case.
  auto isIllegal = [&](const ItemData& item) {
    return std::any_of(gm->IllegalItems.begin(), gm->IllegalItems.end(),
                       [&](const ItemData& bad) { return SameNameIgnoringCase(item.ItemName, bad.ItemName); });
  };
  bool anyIllegal = false;
  std::string listed;
  for (const ItemData& item : items) {
    const bool bad = isIllegal(item);
    anyIllegal = anyIllegal || bad;
    listed += (listed.empty() ? "" : ", ") + item.ItemName + (bad ? " (illegal)" : "");
  }
  // Runs over the slots, not the items: with 3 items and 4 slots the last slot is hidden. With
  // more items than slots, the surplus has no slot but still counts for the verdict and the log.
  for (size_t i = 0; i < gm->itemSlots.size(); ++i) {
    const SearchItemSlot& slot = gm->itemSlots[i];
    if (i >= items.size()) {
      SetActive(slot.ItemSlot, false);
      continue;
    }
    SetActive(slot.ItemSlot, true);
    Show(slot.ItemName, items[i].ItemName, isIllegal(items[i]) ? eng::Color::red() : eng::Color::white());
    if (slot.ItemIcon) slot.ItemIcon->SetSprite(items[i].ItemSprite.get(), items[i].ItemName);
  }
  // Picked anew at each display, so repeating a search may change the wording, while items and
  // colour stay the same.
  const std::string verdict = PickOne(anyIllegal ? illegalComments : cleanComments);
  Show(gm->SearchResultText, verdict, anyIllegal ? eng::Color::red() : eng::Color::green());
  eng::Log::Infof("[Check] search of {}: {} -> {}", gameObject().name(), listed, verdict);
}

void GeneralAIController::PerformDrugTest() {
  if (!drugTestPerformed) {
    // The ranges lie on either side of kDrugLimit (5.0): guilty readings start at 8 and 10,
    // innocent ones end at 4 and 5. The limit is tested with a strict comparison, so even a
    // reading of exactly 5.0 counts as clean.
    if (hasDrugs) {
      cachedCocaineLevel = eng::Random::Range(8.0f, 25.0f);
      cachedMethLevel = eng::Random::Range(10.0f, 30.0f);
    } else {
      cachedCocaineLevel = eng::Random::Range(0.0f, 4.0f);
      cachedMethLevel = eng::Random::Range(0.0f, 5.0f);
    }
    drugTestPerformed = true;
  }
  DisplayDrugTestResult(cachedCocaineLevel, cachedMethLevel);
}

void GeneralAIController::DisplayDrugTestResult(float cocaineLevel, float methLevel) {
  GameManager* gm = GameManager::instance();
  if (!gm) return;
  auto reading = [](float v) { return eng::ui::FormatFixed(v, 1) + " mg/L"; };
  const bool cocaine = cocaineLevel > kDrugLimit;
  const bool meth = methLevel > kDrugLimit;
  Show(gm->DrugTestValue1, reading(cocaineLevel), cocaine ? eng::Color::red() : eng::Color::green());
  Show(gm->DrugTestValue2, reading(methLevel), meth ? eng::Color::red() : eng::Color::green());
  const bool flagged = cocaine || meth;
  const std::string verdict = PickOne(flagged ? illegalComments : cleanComments);
  Show(gm->DrugTestResultText, verdict, flagged ? eng::Color::red() : eng::Color::green());
  eng::Log::Infof("[Check] drug test of {}: cocaine {}, meth {} -> {}", gameObject().name(), reading(cocaineLevel),
                  reading(methLevel), verdict);
}

void GeneralAIController::PerformAlcoholTest() {
  if (!alcoholTestPerformed) {
    // Here too the ranges keep clear of the limits: guilty levels start at 0.06 and 0.04, above
    // 0.05 and 0.03, and innocent ones end at 0.03 and 0.02.
    if (hasAlcohol) {
      cachedEthanolLevel = eng::Random::Range(0.06f, 0.15f);
      cachedMethanolLevel = eng::Random::Range(0.04f, 0.12f);
    } else {
      cachedEthanolLevel = eng::Random::Range(0.0f, 0.03f);
      cachedMethanolLevel = eng::Random::Range(0.0f, 0.02f);
    }
    alcoholTestPerformed = true;
  }
  DisplayAlcoholTestResult(cachedEthanolLevel, cachedMethanolLevel);
}

void GeneralAIController::DisplayAlcoholTestResult(float ethanolLevel, float methanolLevel) {
  GameManager* gm = GameManager::instance();
  if (!gm) return;
  static constexpr const char* kFlagged[] = {"Over Limit", "Impaired", "Flagged", "Unsafe"};
  static constexpr const char* kSober[] = {"Sober", "Clear", "Safe", "Normal"};
  // Levels are kept as fractions and scaled only for display: 0.08 is shown as "8.0 %BAC". The
  // limits are compared with the unscaled values.
  auto reading = [](float v) { return eng::ui::FormatFixed(v * 100.0f, 1) + " %BAC"; };
  const bool ethanol = ethanolLevel > kEthanolLimit;
  const bool methanol = methanolLevel > kMethanolLimit;
  Show(gm->AlcoholTestValue1, reading(ethanolLevel), ethanol ? eng::Color::red() : eng::Color::green());
  Show(gm->AlcoholTestValue2, reading(methanolLevel), methanol ? eng::Color::red() : eng::Color::green());
  const bool flagged = ethanol || methanol;
  const std::string verdict = flagged ? PickFixed(kFlagged) : PickFixed(kSober);
  Show(gm->AlcoholTestResultText, verdict, flagged ? eng::Color::red() : eng::Color::green());
  eng::Log::Infof("[Check] alcohol test of {}: ethanol {}, methanol {} -> {}", gameObject().name(),
                  reading(ethanolLevel), reading(methanolLevel), verdict);
}

void GeneralAIController::PerformIDCardCheck() {
  // Unlike the other tests, a repeat displays nothing again and leaves the labels as they are.
  if (idChecked) return;
  idChecked = true;
  GameManager* gm = GameManager::instance();
  static constexpr const char* kMaleNames[] = {"Tam Wender", "Corin Haspel", "Davor Lintz", "Jorek Amsel"};
  static constexpr const char* kFemaleNames[] = {"Nela Brisk", "Lise Varrow", "Mira Tolvane", "Ilka Dorn"};
  static constexpr const char* kStates[] = {"Texas", "California", "Punjab", "Sindh"};
  const std::string name = isMale ? PickFixed(kMaleNames) : PickFixed(kFemaleNames);
  const std::string gender = isMale ? "Male" : "Female";
  const std::string state = PickFixed(kStates);
  const eng::SystemTime now = eng::Clock::Now();
  const eng::SystemTime issue = eng::calendar::AddYears(now, -eng::Random::Range(1, 5));
  // An expired card ended 1 to 364 days ago and a valid one runs for 1 to 4 more years. The issue
  // date lies at least a full year back, so it comes before the expiry date in both cases.
  const eng::SystemTime expiry = hasExpiredID ? eng::calendar::AddDays(now, -eng::Random::Range(1, 365))
                                              : eng::calendar::AddYears(now, eng::Random::Range(1, 5));
  const std::string issueText = eng::calendar::FormatDayMonthYear(issue);
  const std::string expiryText = eng::calendar::FormatDayMonthYear(expiry);
  // Both dates derive from the same now and lie at least a day away from it, so this agrees with
  // hasExpiredID.
  const bool expired = expiry < now;
  if (gm) {
    // Both views get the same values, so the person does not change when the player switches from
    // the card to its details.
    for (IDCardDetails* view : {&gm->iDCardDetails, &gm->iDResultCardDetails}) {
      ShowText(view->IDCardNameText, name);
      ShowText(view->IDCardGenderText, gender);
      ShowText(view->IDCardStateText, state);
      ShowText(view->IDCardIssueDateText, issueText);  // only where the view has the label
      ShowText(view->IDCardExpiryDateText, expiryText);
    }
    if (gm->IDPhoto) gm->IDPhoto->SetSprite(Picture.get(), Picture ? Picture->name() : std::string{});
    Show(gm->IDResultText, expired ? "Expired" : "Valid", expired ? eng::Color::red() : eng::Color::green());
  }
  eng::Log::Infof("[Check] ID card of {}: {}, {}, {}, issued {}, expires {} -> {}", gameObject().name(), name, gender,
                  state, issueText, expiryText, expired ? "Expired" : "Valid");
}
