/*
 * Turns an XP total into a rank and animates its display. AddXP takes the awards: it clamps and
 * saves the total and, when the level rises, starts a routine that opens the panel, moves the
 * ladder and the bar, and ends on the promotion. The bar has one owner: other methods only set
 * targetFill, and LerpFillBar, run by Update, moves the image towards it. The promotion routine
 * waits for that movement, so it depends on Update running.
 */
#include "frontend/rank/rank_system.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "gameplay/controller/game_manager.h"

eng::Static<eng::Ref<RankSystem>> RankSystem::instance_;

ENG_OP(RankSystem, ShowRankPanel);
ENG_OP(RankSystem, UpdateFillBar);
ENG_OP(RankSystem, UpdateUI);

void RankSystem::Awake() {
  // The first component to wake keeps the slot; a later one does not replace it.
  if (!instance()) *instance_ = this;
}

void RankSystem::Start() {
  if (!xpLoaded_) LoadXP();
  UpdateStars();
  // The ladder's labels show the loaded rank from the start, not only after the next award.
  UpdateXPLabels();
}

void RankSystem::Update() { LerpFillBar(); }

// With 200 XP per level and 10 levels, 450 XP gives 450 / 200 + 1 = 3, and the top total of 1800
// gives 10.
int RankSystem::LevelOf(int xp) const { return std::clamp(xp / XPStep() + 1, 1, Levels()); }

float RankSystem::FillOf(int xp) const {
  // A ladder of one rank is always at its top.
  if (MaxXP() <= 0) return 1.0f;
  // With the default ladder 450 XP fills 450 / 1800, a quarter of the bar.
  return std::clamp(static_cast<float>(xp) / static_cast<float>(MaxXP()), 0.0f, 1.0f);
}

void RankSystem::LerpFillBar() {
  if (!fillBar) return;
  float fill = fillBar->fillAmount();
  if (std::fabs(fill - targetFill) > kFillTolerance && audioSource && !audioSource->enabled())
    audioSource->SetEnabled(true);
  // Each frame covers a share of the remaining gap, so the bar slows as it nears the target. The
  // share is capped at 1 so that a long frame lands on the target instead of overshooting.
  fill += (targetFill - fill) * std::clamp(eng::Time::deltaTime() * fillSpeed, 0.0f, 1.0f);
  // Shrinking steps alone would hardly reach the target; the snap ends the movement, stops the
  // sound and lets HandleRankUpgradeSequence go on.
  if (std::fabs(fill - targetFill) < kFillTolerance) {
    fill = targetFill;
    if (audioSource && audioSource->enabled()) audioSource->SetEnabled(false);
  }
  fillBar->SetFillAmount(fill);
}

void RankSystem::AddXP(int xp) {
  // An award before the first frame adds to the saved total instead of replacing it.
  if (!xpLoaded_) LoadXP();
  const int old = currentXP;
  // Summed wide so that a huge award saturates at the top instead of wrapping round.
  currentXP = static_cast<int>(std::clamp<int64_t>(int64_t{old} + xp, 0, MaxXP()));
  // Saved before any animation starts, so leaving during the promotion loses no XP.
  SaveXP();
  eng::Log::Infof("[Rank] {:+} XP (xp {})", xp, currentXP);
  const int before = LevelOf(old);
  const int after = LevelOf(currentXP);
  // Levels are compared across the whole award: 150 XP plus 500 goes from level 1 to 4 in one
  // sequence. A loss of XP starts none.
  if (before < after) StartRoutine(HandleRankUpgradeSequence(before, after));
  UpdateXPLabels();
}

eng::Routine RankSystem::HandleRankUpgradeSequence(int prevLevel, int newLevel) {
  if (RankPanel) RankPanel->SetActive(true);
  co_await eng::Wait(2.0f);
  ScrollToCurrentRank();
  // The target is set only now, so the bar fills while the panel is already in view. It reads the
  // current total, which includes XP added during the wait.
  targetFill = FillOf(currentXP);
  // Without a bar there is nothing to wait for; waiting would hold the promotion forever.
  while (fillBar && std::fabs(fillBar->fillAmount() - targetFill) > kFillTolerance) co_await eng::NextFrame();
  UpdateStars();
  co_await eng::Wait(1.0f);
  if (RankPanel) RankPanel->SetActive(false);
  ShowPromotionPanel(prevLevel, newLevel);
}

void RankSystem::ShowPromotionPanel(int prevLevel, int newLevel) {
  // This check comes before the bonus: without the panel, the text or the icon, no coins are
  // added.
  if (!upgradePanel || !promotionMessageText || !newBadgeIcon) return;
  // One bonus per promotion, however many levels it spans.
  if (GameManager::instance()) GameManager::AddCoins(kPromotionBonus);
  upgradePanel->SetActive(true);
  promotionMessageText->SetText("WELL DONE <color=red>" + GetRankName(prevLevel) +
                                "</color>, YOU ARE PROMOTED TO <color=yellow><size=60%>" + GetRankName(newLevel) +
                                "</size></color> RANK");
  // Levels count from 1 and badges from 0, so level 3 takes entry 2. A level without a badge
  // leaves the icon as it was.
  const int badge = newLevel - 1;
  if (badge >= 0 && badge < static_cast<int>(rankBadges.size()))
    newBadgeIcon->SetSprite(rankBadges[static_cast<size_t>(badge)].get());
}

std::string RankSystem::GetRankName(int level) const {
  if (rankNames.empty()) return {};
  const int last = static_cast<int>(rankNames.size()) - 1;
  // A level past the end of the list takes the last name, and one below 1 the first.
  return rankNames[static_cast<size_t>(std::clamp(level - 1, 0, last))];
}

void RankSystem::UpdateStars() {
  const int level = GetCurrentLevel();
  for (size_t i = 0; i < levelStars.size(); ++i)
    if (levelStars[i]) levelStars[i]->SetActive(static_cast<int>(i) < level);
}

void RankSystem::UpdateXPLabels() {
  const int current = GetCurrentLevel() - 1;
  for (size_t i = 0; i < xpMilestoneTexts.size(); ++i) {
    eng::ui::Text* label = xpMilestoneTexts[i].get();
    if (!label) continue;
    // The index is the number of full levels below the label: index 3 stands for level 4 and reads
    // XP 600 at 200 per level.
    const int index = static_cast<int>(i);
    if (index < current)
      label->SetText("UNLOCKED");
    else if (index == current)
      label->SetText("CURRENT");
    else
      label->SetText(fmt::format("XP {0}", index * baseXPPerLevel));
  }
}

void RankSystem::ScrollToCurrentRank() {
  // Fewer than two levels would make the number of steps zero, and the division below needs at
  // least one.
  if (!rankScrollRect || maxLevel < 2) return;
  // Ten levels make nine steps: level 4 aims at 3/9 - 0.5/9, about 0.28, while level 1 falls below
  // zero and is clamped to 0.
  const float steps = static_cast<float>(maxLevel - 1);
  const float level = static_cast<float>(GetCurrentLevel());
  // Half a step short of the level's own place, so the current rank sits inside the view.
  const float target = std::clamp((level - 1.0f) / steps - 0.5f / steps, 0.0f, 1.0f);
  StartRoutine(LerpScrollToPosition(target, 0.5f));
}

eng::Routine RankSystem::LerpScrollToPosition(float target, float duration) {
  if (!rankScrollRect) co_return;
  const float start = rankScrollRect->horizontalNormalizedPosition();
  float t = 0;
  while (true) {
    // Checked again every frame, because the scroll view can go away while the routine is
    // suspended.
    if (!rankScrollRect) co_return;
    // The last write is the exact target. Testing first also means that a duration of 0 jumps
    // there without dividing by it.
    if (t >= duration) {
      rankScrollRect->SetHorizontalNormalizedPosition(target);
      co_return;
    }
    t += eng::Time::deltaTime();
    rankScrollRect->SetHorizontalNormalizedPosition(start + (target - start) * std::clamp(t / duration, 0.0f, 1.0f));
    co_await eng::NextFrame();
  }
}

void RankSystem::ShowRankPanel() {
  if (RankPanel) RankPanel->SetActive(true);
  ScrollToCurrentRank();
  UpdateFillBar();
  UpdateStars();
}

void RankSystem::UpdateFillBar() { targetFill = FillOf(currentXP); }
void RankSystem::UpdateUI() { UpdateXPLabels(); }
void RankSystem::LoadXP() {
  currentXP = eng::SettingsStore::GetInt("PlayerXP", 0);
  xpLoaded_ = true;
}
void RankSystem::SaveXP() { eng::SettingsStore::SetInt("PlayerXP", currentXP); }
