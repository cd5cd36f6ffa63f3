/*
 * Tests what a civilian's search, drug, alcohol and ID checks produce and show. Fixed values go
 * straight into the Display methods to pin limits, texts and colours, while loops over random
 * seeds pin the rules that the generated results must keep. The Perform methods draw a result once
 * and then reuse it, so a loop that wants a new draw has to clear the matching flag first. The
 * remaining tests hold and release the ID scanner's pointer and check the calendar arithmetic.
 */
#include <regex>
#include <set>

#include "engine/core/calendar.h"
#include "gameplay/checks/id_card_scanner.h"
#include "tests/gameplay/checks/checks_test_support.h"

namespace {

using checks_test::ChecksScene;

// Looks an item up by its exact name. Unlike the result display, it does distinguish upper and
// lower case.
bool In(const std::vector<ItemData>& pool, const ItemData& item) {
  for (const ItemData& p : pool)
    if (p.ItemName == item.ItemName) return true;
  return false;
}

TEST_F(ChecksScene, SearchResultsFollowTheGuiltOverManySeeds) {
  GameManager& gm = Scene();
  GeneralAIController& c = Civilian("CivilianClean");
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    // A fixed seed for each pass makes a failing draw repeatable.
    eng::Random::InitState(seed);
    c.hasIllegalItem = true;
    auto guilty = c.GenerateSearch(gm.CasualItems, gm.IllegalItems);
    ASSERT_GE(guilty.size(), 2u);
    ASSERT_LE(guilty.size(), 4u);
    int illegal = 0;
    std::set<std::string> names;
    for (const ItemData& i : guilty) {
      // The bool adds 1 for an illegal item. The set drops repeated names, so it ends up smaller
      // than the list if an item was taken twice.
      illegal += In(gm.IllegalItems, i);
      names.insert(i.ItemName);
    }
    EXPECT_GE(illegal, 1);
    EXPECT_EQ(names.size(), guilty.size()) << "an item taken twice";

    c.hasIllegalItem = false;
    auto innocent = c.GenerateSearch(gm.CasualItems, gm.IllegalItems);
    ASSERT_GE(innocent.size(), 2u);
    ASSERT_LE(innocent.size(), 4u);
    for (const ItemData& i : innocent) EXPECT_TRUE(In(gm.CasualItems, i));

    c.hasIllegalItem = true;  // guilty, but the scene lists no illegal items
    // With no illegal items to draw from, the count runs from 3 to 5 instead of 2 to 4, and the
    // whole list is casual.
    auto none = c.GenerateSearch(gm.CasualItems, {});
    ASSERT_GE(none.size(), 3u);
    ASSERT_LE(none.size(), 5u);
    for (const ItemData& i : none) EXPECT_TRUE(In(gm.CasualItems, i));
  }
}

TEST_F(ChecksScene, AGuiltyCivilianWithoutIllegalListShowsACleanVerdict) {
  GameManager& gm = Scene();
  GeneralAIController& c = Civilian("CivilianClean");
  c.hasIllegalItem = true;
  // The verdict follows the items found and not the guilt flag: with this list empty, a guilty
  // civilian still gets a green text.
  gm.IllegalItems.clear();
  c.PerformSearchAndDisplay();
  EXPECT_EQ(gm.SearchResultText->color, eng::Color::green());
  // The text may be any entry of the list, so the test asks for membership and not for one fixed
  // sentence.
  EXPECT_NE(std::find(c.cleanComments.begin(), c.cleanComments.end(), gm.SearchResultText->text),
            c.cleanComments.end());
}

TEST_F(ChecksScene, FewerSlotsThanItemsStillCountTheHiddenIllegalItem) {
  GameManager& gm = Scene();
  GeneralAIController& c = Civilian("CivilianClean");
  // Two slots for three items leave PISTOL without a place on screen. It must still turn the
  // verdict red, while Keys in the last slot stays white.
  gm.itemSlots.resize(2);
  // Names compare without regard to case.
  c.DisplayResultsUI({{"Phone", {}}, {"Keys", {}}, {"PISTOL", {}}});
  EXPECT_TRUE(gm.itemSlots[0].ItemSlot->activeSelf());
  EXPECT_TRUE(gm.itemSlots[1].ItemSlot->activeSelf());
  EXPECT_EQ(gm.itemSlots[1].ItemName->text, "Keys");
  EXPECT_EQ(gm.itemSlots[1].ItemName->color, eng::Color::white());
  EXPECT_EQ(gm.SearchResultText->color, eng::Color::red());
  // One item for two slots: the second slot has to be switched off, or it would go on showing Keys
  // from the call before.
  c.DisplayResultsUI({{"pistol", {}}});
  EXPECT_EQ(gm.itemSlots[0].ItemName->color, eng::Color::red());
  EXPECT_FALSE(gm.itemSlots[1].ItemSlot->activeSelf());
}

TEST_F(ChecksScene, RepeatedTestsReuseTheFirstResults) {
  GameManager& gm = Scene();
  GeneralAIController& c = Civilian("CivilianDrugged");
  c.PerformSearchAndDisplay();
  c.PerformDrugTest();
  c.PerformAlcoholTest();
  // A copy, not a reference: a reference would follow a new draw and the comparison below would
  // compare the list with itself.
  const auto items = *c.cachedResults;
  const std::string drug = gm.DrugTestValue1->text + gm.DrugTestValue2->text;
  const std::string alcohol = gm.AlcoholTestValue1->text + gm.AlcoholTestValue2->text;
  for (int i = 0; i < 3; ++i) {
    c.PerformSearchAndDisplay();
    c.PerformDrugTest();
    c.PerformAlcoholTest();
    ASSERT_EQ(c.cachedResults->size(), items.size());
    for (size_t k = 0; k < items.size(); ++k) EXPECT_EQ((*c.cachedResults)[k].ItemName, items[k].ItemName);
    EXPECT_EQ(gm.DrugTestValue1->text + gm.DrugTestValue2->text, drug);
    EXPECT_EQ(gm.AlcoholTestValue1->text + gm.AlcoholTestValue2->text, alcohol);
  }
}

TEST_F(ChecksScene, DrugReadingsAreFlaggedStrictlyAboveFive) {
  GameManager& gm = Scene();
  GeneralAIController& c = Civilian("CivilianClean");
  // 5.0 is exactly at the limit and stays green, since a reading has to be above 5 to be flagged.
  c.DisplayDrugTestResult(4.0f, 5.0f);
  EXPECT_EQ(gm.DrugTestValue2->text, "5.0 mg/L");
  EXPECT_EQ(gm.DrugTestValue2->color, eng::Color::green());
  EXPECT_EQ(gm.DrugTestResultText->color, eng::Color::green());
  c.cleanComments.clear();  // scene data may leave a list empty: the verdict stays empty
  c.DisplayDrugTestResult(1.0f, 1.0f);
  EXPECT_EQ(gm.DrugTestResultText->text, "");
  // 5.06 is shown rounded as 5.1. One reading over the limit is enough for a red verdict, even
  // with the other at 0.
  c.DisplayDrugTestResult(5.06f, 0.0f);
  EXPECT_EQ(gm.DrugTestValue1->text, "5.1 mg/L");
  EXPECT_EQ(gm.DrugTestValue1->color, eng::Color::red());
  EXPECT_EQ(gm.DrugTestResultText->color, eng::Color::red());

  for (uint64_t seed = 1; seed <= 200; ++seed) {
    eng::Random::InitState(seed);
    for (bool drugged : {true, false}) {
      c.hasDrugs = drugged;
      // Without this the test would reuse the first reading, and the later seeds would check
      // nothing new.
      c.drugTestPerformed = false;
      c.PerformDrugTest();
      const bool over = c.cachedCocaineLevel > 5 || c.cachedMethLevel > 5;
      EXPECT_EQ(over, drugged);
      // A drugged civilian has both levels above 5. For a clean one the line above already rules
      // out both, as either alone would make it true.
      if (drugged) EXPECT_TRUE(c.cachedCocaineLevel > 5 && c.cachedMethLevel > 5);
    }
  }
}

TEST_F(ChecksScene, AlcoholReadingsShowAsPercentAndFlagOverTheLimits) {
  GameManager& gm = Scene();
  GeneralAIController& c = Civilian("CivilianClean");
  const std::vector<std::string> flagged{"Over Limit", "Impaired", "Flagged", "Unsafe"};
  const std::vector<std::string> sober{"Sober", "Clear", "Safe", "Normal"};
  // Levels are fractions and are shown times 100, so 0.06 reads 6.0. The two readings have
  // different limits, 0.05 for the first and 0.03 for the second.
  c.DisplayAlcoholTestResult(0.06f, 0.0f);
  EXPECT_EQ(gm.AlcoholTestValue1->text, "6.0 %BAC");
  EXPECT_EQ(gm.AlcoholTestValue1->color, eng::Color::red());
  EXPECT_EQ(gm.AlcoholTestValue2->color, eng::Color::green());
  EXPECT_NE(std::find(flagged.begin(), flagged.end(), gm.AlcoholTestResultText->text), flagged.end());
  c.DisplayAlcoholTestResult(0.05f, 0.03f);  // at the limits: not over them
  EXPECT_EQ(gm.AlcoholTestValue2->text, "3.0 %BAC");
  EXPECT_NE(std::find(sober.begin(), sober.end(), gm.AlcoholTestResultText->text), sober.end());
  EXPECT_EQ(gm.AlcoholTestResultText->color, eng::Color::green());
  // The first reading is 0, so this one is judged against its own limit: 0.031 is just above 0.03,
  // though well below 0.05.
  c.DisplayAlcoholTestResult(0.0f, 0.031f);
  EXPECT_EQ(gm.AlcoholTestValue2->color, eng::Color::red());

  for (uint64_t seed = 1; seed <= 200; ++seed) {
    eng::Random::InitState(seed);
    for (bool drunk : {true, false}) {
      c.hasAlcohol = drunk;
      c.alcoholTestPerformed = false;
      c.PerformAlcoholTest();
      // Here one reading over its limit is enough for a drunk civilian, unlike the drug test,
      // where both must be over. A sober one has neither over.
      EXPECT_EQ(c.cachedEthanolLevel > 0.05f || c.cachedMethanolLevel > 0.03f, drunk);
    }
  }
}

TEST_F(ChecksScene, TheIdCardIsExpiredOrValidUnderAnInjectedClockAndMadeOnce) {
  GameManager& gm = Scene();
  // 29 Feb 2028, 10:00 UTC, local time = UTC.
  const eng::SystemTime now = std::chrono::sys_days{std::chrono::year{2028} / 2 / 29} + std::chrono::hours{10};
  // The card dates depend on the current day, so the clock is fixed. A leap day also brings in the
  // case where the same day is missing in other years.
  eng::Clock::SetSource([now] { return now; });
  eng::Clock::SetLocalOffsetMinutes(0);
  const std::regex date(R"(\d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4})");
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    eng::Random::InitState(seed);
    for (bool expired : {true, false}) {
      GeneralAIController& c = Civilian(expired ? "CivilianDrugged" : "CivilianClean");
      c.hasExpiredID = expired;
      // Cleared so that the card is made again for this seed; otherwise the views would keep the
      // card of an earlier pass.
      c.idChecked = false;
      c.PerformIDCardCheck();
      EXPECT_EQ(gm.IDResultText->text, expired ? "Expired" : "Valid");
      EXPECT_EQ(gm.IDResultText->color, expired ? eng::Color::red() : eng::Color::green());
      EXPECT_TRUE(std::regex_match(gm.iDResultCardDetails.IDCardExpiryDateText->text, date));
      EXPECT_TRUE(std::regex_match(gm.iDResultCardDetails.IDCardIssueDateText->text, date));
      EXPECT_EQ(gm.iDCardDetails.IDCardExpiryDateText->text, gm.iDResultCardDetails.IDCardExpiryDateText->text);
      EXPECT_EQ(gm.iDCardDetails.IDCardIssueDateText.get(), nullptr);  // the scan view has no issue date
      // In "dd Mon yyyy" the day and its space take 3 characters and the month and its space 4, so
      // the year starts at index 7.
      const std::string year = gm.iDResultCardDetails.IDCardExpiryDateText->text.substr(7);
      if (expired) EXPECT_TRUE(year == "2028" || year == "2027") << year;
      else EXPECT_GE(std::stoi(year), 2029);
    }
  }
  // The last pass of the loop made the clean civilian's card, so the views hold her details at
  // this point.
  GeneralAIController& clean = Civilian("CivilianClean");
  EXPECT_EQ(gm.iDCardDetails.IDCardGenderText->text, "Female");
  const std::string name = gm.iDCardDetails.IDCardNameText->text;
  // A marker text: if the next check built the card again, it would overwrite it.
  gm.iDCardDetails.IDCardNameText->SetText("changed");
  clean.PerformIDCardCheck();  // made once: the views stay as they are
  EXPECT_EQ(gm.iDCardDetails.IDCardNameText->text, "changed");
  EXPECT_NE(name, "changed");
}

TEST_F(ChecksScene, TheScanRestartsAfterAnEarlyReleaseAndCompletesAtThreeSeconds) {
  GameManager& gm = Scene();
  GeneralAIController& c = Civilian("CivilianClean");
  // Set directly instead of through the zone, because the ID check acts on whichever civilian is
  // stored here.
  gm.aIController = &c;
  gm.CivilianIDCheck();
  ASSERT_TRUE(Shown(gm.IDCard));
  IDCardScanner& scanner = *gm.IDCard->GetComponent<IDCardScanner>();
  eng::ui::PointerEventData e;
  const float start = scanner.idCardImage->anchoredPosition().y;
  scanner.OnPointerDown(e);
  EXPECT_TRUE(Shown(scanner.Highlighter));
  EXPECT_FALSE(Shown(scanner.HoldToScan));
  Seconds(2.9);
  EXPECT_FALSE(scanner.scanCompleted);
  EXPECT_NE(scanner.idCardImage->anchoredPosition().y, start);  // it bobs
  // The image moves at most moveDistance to either side of its start; the extra 1 is tolerance.
  EXPECT_LE(std::abs(scanner.idCardImage->anchoredPosition().y - start), scanner.moveDistance + 1.0f);
  // Releasing at 2.9 s throws the progress away and puts the image back. If the timer were kept,
  // the second hold would finish after 0.1 s; instead it is still open at 2.95 s and done at 3.05
  // s.
  scanner.OnPointerUp(e);
  EXPECT_FALSE(scanner.idCardImage->gameObject().activeSelf());
  EXPECT_TRUE(Shown(scanner.HoldToScan));
  EXPECT_EQ(scanner.scanTimer, 0.0f);
  EXPECT_EQ(scanner.idCardImage->anchoredPosition().y, start);

  scanner.OnPointerDown(e);
  Seconds(2.95);
  EXPECT_FALSE(scanner.scanCompleted);
  EXPECT_FALSE(Shown(gm.IDCardResultCard));
  Seconds(0.1);
  EXPECT_TRUE(scanner.scanCompleted);
  EXPECT_FALSE(Shown(gm.IDCard));
  EXPECT_TRUE(Shown(gm.IDCardResultCard));
  EXPECT_EQ(gm.IDResultText->text, "Valid");
}

TEST(Calendar, YearsKeepTheDayAndLeapDaysFallBackToTheLastOfFebruary) {
  using namespace std::chrono;
  // 2027 has no 29 February, so the date falls back to the 28th, while 2032 has one and keeps it.
  // Going back 60 days takes 29 to reach 31 January and 31 more to reach 31 December.
  const eng::SystemTime leap = sys_days{year{2028} / 2 / 29} + hours{9};
  EXPECT_EQ(eng::calendar::FormatDayMonthYear(eng::calendar::AddYears(leap, -1)), "28 Feb 2027");
  EXPECT_EQ(eng::calendar::FormatDayMonthYear(eng::calendar::AddYears(leap, 4)), "29 Feb 2032");
  EXPECT_EQ(eng::calendar::FormatDayMonthYear(eng::calendar::AddDays(leap, -60)), "31 Dec 2027");
  // Taking off midnight of the same day leaves the time of day, which must still be 9 hours after
  // the fallback.
  EXPECT_EQ(eng::calendar::AddYears(leap, 1) - floor<days>(eng::calendar::AddYears(leap, 1)), hours{9});
}

}  // namespace
