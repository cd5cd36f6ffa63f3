// The rank of ten levels: the clamped XP total and its level, the promotion sequence with its
// single 500-coin bonus per rise, the ladder's labels, stars and scroll, and the cash grant.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "content/frontend/rank_ui.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "frontend/rank/rank_system.h"
#include "gameplay/controller/game_manager.h"
#include "tests/support/engine_test.h"

namespace {

using eng::SettingsStore;

struct StandInGameManager : GameManager {
  ENG_COMPONENT(StandInGameManager)
  void Awake() override {
    if (!instance()) *instance_ = this;
  }
  void ShowInt() override {}
};

class Rank : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SettingsStore::DeleteAll();
  }
  void TearDown() override {
    SettingsStore::DeleteAll();
    EngineTest::TearDown();
  }

  // The rank UI over a stored total, past its first frame; with or without a gameplay
  // controller to pay the bonus.
  RankSystem& Build(int storedXP, bool withController = true) {
    // The total is stored before the UI exists, since the rank system loads it when it starts. The
    // ui member is replaced on each build, so the helpers below look at the latest one.
    SettingsStore::SetInt("PlayerXP", storedXP);
    if (withController) eng::GameObject::Create("GameManager").AddComponent<StandInGameManager>();
    ui = content::BuildRankUi();
    Frame();
    return *ui.rank;
  }
  int StarsShown() const {
    int n = 0;
    for (auto& s : ui.rank->levelStars) n += s->activeSelf() ? 1 : 0;
    return n;
  }
  bool PromotionShown() const { return ui.upgradePanel->activeSelf(); }
  // Runs frames until the promotion panel shows (or max seconds pass); answers the time it took.
  double UntilPromotion(double max = 10.0) {
    // Measured in engine time, which moves only with Frame. A wait that runs out returns about
    // max, so callers check PromotionShown as well.
    const double start = eng::Time::time();
    while (!PromotionShown() && eng::Time::time() - start < max) Frame();
    return eng::Time::time() - start;
  }
  static int Coins() { return SettingsStore::GetInt("coins"); }

  content::RankUi ui;
};

TEST_F(Rank, LevelStartsEvery200XPUpToTen) {
  RankSystem& r = Build(0);
  struct Case {
    int xp, level;
  };
  // The level is XP / 200 + 1, held between 1 and 10: 399 / 200 is 1, giving level 2, and 1799 /
  // 200 is 8, giving level 9. 5000 stays at 10 and -50 at 1.
  for (const Case& c : {Case{0, 1}, Case{199, 1}, Case{200, 2}, Case{399, 2}, Case{400, 3}, Case{600, 4},
                        Case{800, 5}, Case{1000, 6}, Case{1200, 7}, Case{1400, 8}, Case{1600, 9}, Case{1799, 9},
                        Case{1800, 10}, Case{5000, 10}, Case{-50, 1}}) {
    SCOPED_TRACE(c.xp);
    EXPECT_EQ(r.LevelOf(c.xp), c.level);
  }
  // Level 10 starts at 9 * 200 = 1800, which is both the largest total kept and a full bar.
  EXPECT_EQ(r.MaxXP(), 1800);
  EXPECT_FLOAT_EQ(r.FillOf(200), 200.0f / 1800.0f);
  EXPECT_FLOAT_EQ(r.FillOf(1800), 1.0f);
}

TEST_F(Rank, AddXPClampsTheStoredTotalAndNeverGoesNegative) {
  struct Case {
    int stored, add, total;
    bool promotes;
  };
  // 1790 + 50 would be 1840 and is cut to 1800, a rise from level 9 to 10. The INT_MAX and INT_MIN
  // rows must end at the bounds, where a plain int sum for 500 + INT_MAX would overflow. 450 - 300
  // drops from level 3 to 1, and a fall promotes nobody.
  for (const Case& c : {Case{1790, 50, 1800, true}, Case{1800, 75, 1800, false}, Case{100, -300, 0, false},
                        Case{0, -1, 0, false}, Case{500, INT_MAX, 1800, true}, Case{500, INT_MIN, 0, false},
                        Case{450, -300, 150, false}}) {
    SCOPED_TRACE(testing::Message() << c.stored << " + " << c.add);
    // Each row gets a fresh engine and an empty store, otherwise the coins of one row would count
    // in the next.
    eng::Engine::Reset();
    SettingsStore::DeleteAll();
    RankSystem& r = Build(c.stored);
    r.AddXP(c.add);
    EXPECT_EQ(r.currentXP, c.total);
    EXPECT_EQ(SettingsStore::GetInt("PlayerXP"), c.total);
    EXPECT_EQ(ui.rankPanel->activeSelf(), c.promotes);  // a sequence opens the rank panel at once
    // Where no promotion is due this runs the full 10 s, which also rules out a late one.
    UntilPromotion();
    EXPECT_EQ(PromotionShown(), c.promotes);
    EXPECT_EQ(Coins(), c.promotes ? 500 : 0);
  }
}

TEST_F(Rank, OneLevelRisePlaysTheWholeSequenceAndPaysOnce) {
  RankSystem& r = Build(199);
  EXPECT_EQ(StarsShown(), 1);
  r.AddXP(1);
  EXPECT_EQ(SettingsStore::GetInt("PlayerXP"), 200);
  EXPECT_TRUE(ui.rankPanel->activeSelf());

  // For 2 s the panel only waits.
  Seconds(1.9);
  EXPECT_FLOAT_EQ(r.targetFill, 0.0f);
  EXPECT_FLOAT_EQ(r.rankScrollRect->horizontalNormalizedPosition(), 0.0f);
  // Brings the wait to 2.05 s, just past the 2 s after which the bar gets its target.
  Seconds(0.15);
  EXPECT_FLOAT_EQ(r.targetFill, 200.0f / 1800.0f);
  EXPECT_TRUE(r.audioSource->enabled() && r.audioSource->isPlaying());  // the bar moves and sounds

  // The stars wait for the bar; the promotion follows 1 s after them.
  std::optional<double> starsAt;
  // Steps frame by frame instead of calling UntilPromotion, to catch the frame in which the second
  // star appears and look at the state at that moment.
  const double start = eng::Time::time();
  while (!PromotionShown() && eng::Time::time() - start < 10.0) {
    Frame();
    if (!starsAt && StarsShown() == 2) {
      starsAt = eng::Time::time();
      EXPECT_NEAR(r.fillBar->fillAmount(), r.targetFill, RankSystem::kFillTolerance);
      EXPECT_TRUE(ui.rankPanel->activeSelf());
      EXPECT_EQ(Coins(), 0);
    }
  }
  ASSERT_TRUE(starsAt.has_value());
  ASSERT_TRUE(PromotionShown());
  EXPECT_NEAR(eng::Time::time() - *starsAt, 1.0, 0.05);
  EXPECT_FALSE(ui.rankPanel->activeSelf());
  EXPECT_FALSE(r.audioSource->enabled());
  // At the stars the bar only had to be within the tolerance; by now it stands exactly on its
  // target.
  EXPECT_FLOAT_EQ(r.fillBar->fillAmount(), 200.0f / 1800.0f);
  // Half a step short of level 2's place on the ladder.
  EXPECT_NEAR(r.rankScrollRect->horizontalNormalizedPosition(), 0.5f / 9.0f, 1e-4f);
  EXPECT_EQ(Coins(), 500);
  EXPECT_EQ(r.promotionMessageText->text,
            "WELL DONE <color=red>Cadet</color>, YOU ARE PROMOTED TO <color=yellow><size=60%>Officer</size></color> RANK");
  EXPECT_EQ(r.newBadgeIcon->spriteName, "RankBadge2");

  Seconds(5.0);
  EXPECT_EQ(Coins(), 500);  // paid once
}

TEST_F(Rank, MultiLevelRiseIsOnePromotionWithOneBonus) {
  SettingsStore::SetInt("coins", 120);
  RankSystem& r = Build(0);
  // 450 / 200 + 1 is level 3, two levels up in one award. The bonus is per rise and not per level,
  // so 120 becomes 620.
  r.AddXP(450);
  EXPECT_EQ(r.GetCurrentLevel(), 3);
  UntilPromotion();
  ASSERT_TRUE(PromotionShown());
  EXPECT_EQ(Coins(), 620);
  EXPECT_EQ(StarsShown(), 3);
  EXPECT_EQ(r.promotionMessageText->plainText(), "WELL DONE Cadet, YOU ARE PROMOTED TO Senior Officer RANK");
  EXPECT_EQ(r.newBadgeIcon->spriteName, "RankBadge3");
  Seconds(5.0);
  EXPECT_EQ(Coins(), 620);
}

TEST_F(Rank, TwoRisesInQuickSuccessionEachPayTheirBonus) {
  RankSystem& r = Build(190);
  r.AddXP(10);
  Seconds(0.5);
  // Reaches 400 XP and level 3 while the first promotion is still in its 2 s wait. The second rise
  // must neither swallow nor repeat the first bonus, so the total is 2 * 500, and the last message
  // starts from Officer.
  r.AddXP(200);
  Seconds(10.0);
  EXPECT_EQ(Coins(), 1000);
  EXPECT_EQ(StarsShown(), 3);
  EXPECT_EQ(r.promotionMessageText->plainText(), "WELL DONE Officer, YOU ARE PROMOTED TO Senior Officer RANK");
}

TEST_F(Rank, PromotionAtTheTopNamesTheLastRank) {
  RankSystem& r = Build(1790);
  r.AddXP(50);
  UntilPromotion();
  EXPECT_EQ(r.promotionMessageText->plainText(), "WELL DONE Deputy Chief, YOU ARE PROMOTED TO Chief RANK");
  EXPECT_EQ(StarsShown(), 10);
  // The ladder rests at (level - 1.5) / 9, so level 10 gives 8.5 / 9, or 17 / 18.
  EXPECT_NEAR(r.rankScrollRect->horizontalNormalizedPosition(), 17.0f / 18.0f, 1e-4f);
  EXPECT_EQ(Coins(), 500);
}

TEST_F(Rank, WithoutAGameplayControllerThePanelShowsUnpaid) {
  RankSystem& r = Build(199, /*withController=*/false);
  r.AddXP(1);
  UntilPromotion();
  EXPECT_TRUE(PromotionShown());
  EXPECT_EQ(Coins(), 0);
}

TEST_F(Rank, AMissingPromotionPartSkipsPanelAndBonus) {
  // Each round takes away one of the three parts the promotion needs. The bonus hangs on the panel
  // being shown, so no coins may be paid either.
  for (int missing = 0; missing < 3; ++missing) {
    SCOPED_TRACE(missing);
    eng::Engine::Reset();
    SettingsStore::DeleteAll();
    RankSystem& r = Build(199);
    if (missing == 0) r.upgradePanel = nullptr;
    if (missing == 1) r.promotionMessageText = nullptr;
    if (missing == 2) r.newBadgeIcon = nullptr;
    r.AddXP(1);
    Seconds(10.0);
    EXPECT_FALSE(PromotionShown());
    EXPECT_FALSE(ui.rankPanel->activeSelf());  // the sequence itself still ran to its end
    EXPECT_EQ(Coins(), 0);
  }
}

TEST_F(Rank, WithoutABarThePromotionStillArrives) {
  RankSystem& r = Build(199);
  // Taken away before the award, so the sequence has no fill to wait for and must not hang on it.
  r.fillBar = nullptr;
  r.AddXP(1);
  const double took = UntilPromotion();
  ASSERT_TRUE(PromotionShown());
  EXPECT_NEAR(took, 3.0, 0.05);  // 2 s, no bar to wait for, 1 s
  EXPECT_EQ(Coins(), 500);
}

TEST_F(Rank, LabelsMarkPassedAndCurrentRanksAndPriceTheRest) {
  RankSystem& r = Build(450);
  // The loaded total shows from the first frame.
  auto expectLabels = [&](int current) {
    // Rank i starts at i * 200 XP, so with 450 XP index 2 is current and index 3 is priced at 600.
    for (int i = 0; i < content::kRankCount; ++i) {
      SCOPED_TRACE(i);
      const std::string& t = r.xpMilestoneTexts[static_cast<size_t>(i)]->text;
      if (i < current)
        EXPECT_EQ(t, "UNLOCKED");
      else if (i == current)
        EXPECT_EQ(t, "CURRENT");
      else
        EXPECT_EQ(t, "XP " + std::to_string(i * 200));
    }
  };
  expectLabels(2);
  EXPECT_EQ(r.xpMilestoneTexts[3]->text, "XP 600");
  EXPECT_EQ(StarsShown(), 3);

  // 450 - 300 leaves 150, the first rank again. The labels change within the call, with no frame
  // in between, but stars already lit stay lit.
  r.AddXP(-300);  // a fall: labels follow, nothing else starts
  expectLabels(0);
  EXPECT_FALSE(ui.rankPanel->activeSelf());
  EXPECT_EQ(StarsShown(), 3);
  // 150 + 1800 is cut to 1800, so the last label, index 9, becomes the current one.
  r.AddXP(1800);
  expectLabels(9);
}

TEST_F(Rank, RankPanelOpensOnTheCurrentRank) {
  RankSystem& r = Build(1000);
  r.ShowRankPanel();
  EXPECT_TRUE(ui.rankPanel->activeSelf());
  EXPECT_FLOAT_EQ(r.targetFill, 1000.0f / 1800.0f);
  EXPECT_EQ(StarsShown(), 6);
  // 1000 XP is level 6, and (6 - 1.5) / 9 is the middle of the ladder.
  const float target = 4.5f / 9.0f;
  Seconds(0.25);
  const float halfway = r.rankScrollRect->horizontalNormalizedPosition();
  // The scroll has to be on its way after 0.25 s, neither jumped nor stuck; the wide band leaves
  // room for its exact course. By 0.6 s it must have arrived.
  EXPECT_GT(halfway, 0.3f * target);
  EXPECT_LT(halfway, 0.7f * target);
  Seconds(0.35);
  EXPECT_FLOAT_EQ(r.rankScrollRect->horizontalNormalizedPosition(), target);
  Seconds(5.0);
  EXPECT_FLOAT_EQ(r.fillBar->fillAmount(), 1000.0f / 1800.0f);
}

TEST_F(Rank, RankNamesClampToTheList) {
  RankSystem& r = Build(0);
  // Levels count from 1, so 0 falls back to the first name and 14 to the last. With no names left
  // the answer is an empty string.
  EXPECT_EQ(r.GetRankName(0), "Cadet");
  EXPECT_EQ(r.GetRankName(1), "Cadet");
  EXPECT_EQ(r.GetRankName(10), "Chief");
  EXPECT_EQ(r.GetRankName(14), "Chief");
  r.rankNames.clear();
  EXPECT_EQ(r.GetRankName(3), "");
}

TEST_F(Rank, TheFirstRankSystemKeepsTheInstanceWhileItLives) {
  RankSystem& first = Build(0, false);
  EXPECT_EQ(RankSystem::instance(), &first);
  // Created while the first one holds the instance, so it is passed over, and it does not move up
  // when the first is destroyed. Only a system created after that takes the free place.
  auto& second = eng::GameObject::Create("Other").AddComponent<RankSystem>();
  EXPECT_EQ(RankSystem::instance(), &first);
  eng::Destroy(&first.gameObject());
  Frame();
  EXPECT_EQ(RankSystem::instance(), nullptr);
  auto& third = eng::GameObject::Create("Third").AddComponent<RankSystem>();
  EXPECT_EQ(RankSystem::instance(), &third);
  EXPECT_NE(&second, &third);
}

TEST_F(Rank, CoinsAddInPlaceWithoutBoundsButDoNotWrap) {
  SettingsStore::SetInt("coins", 300);
  // Needs no controller, as it works on the stored coins directly. Spending may take them below
  // zero: 800 - 1000 is -200. At the upper end INT_MAX - 100 + 500 stops at INT_MAX.
  GameManager::AddCoins(500);
  EXPECT_EQ(Coins(), 800);
  GameManager::AddCoins(-1000);
  EXPECT_EQ(Coins(), -200);
  SettingsStore::SetInt("coins", INT_MAX - 100);
  GameManager::AddCoins(500);
  EXPECT_EQ(Coins(), INT_MAX);
}

TEST_F(Rank, SceneDataWithoutStepsOrLevelsNeitherCrashesNorInverts) {
  SettingsStore::SetInt("PlayerXP", 300);
  ui = content::BuildRankUi();
  // Set before the first frame, so the system starts with these values. No step per level and a
  // single level put the largest total at 0, where level and fill would otherwise divide by zero;
  // the answers are level 1 and a full bar.
  ui.rank->baseXPPerLevel = 0;
  ui.rank->maxLevel = 1;
  Frame();
  EXPECT_EQ(ui.rank->GetCurrentLevel(), 1);
  EXPECT_FLOAT_EQ(ui.rank->FillOf(ui.rank->currentXP), 1.0f);
  // A negative level count must not turn the upper bound negative: the award ends at 0 XP and
  // level 1.
  ui.rank->maxLevel = -3;
  ui.rank->AddXP(50);
  EXPECT_EQ(ui.rank->GetCurrentLevel(), 1);
  EXPECT_EQ(ui.rank->currentXP, 0);
}

TEST_F(Rank, AnAwardBeforeTheFirstFrameAddsToTheSavedTotal) {
  SettingsStore::SetInt("PlayerXP", 450);
  // Build is not used because it runs a frame. The award comes before that, so AddXP has to start
  // from the saved 450, and the first frame must not load the old total over the 550.
  ui = content::BuildRankUi();
  ui.rank->AddXP(100);
  Frame();
  EXPECT_EQ(ui.rank->currentXP, 550);
  EXPECT_EQ(SettingsStore::GetInt("PlayerXP"), 550);
}

}  // namespace
