#pragma once
// The player's rank: the XP total under "PlayerXP", kept within
// 0 .. baseXPPerLevel * (maxLevel - 1), turned into a level of 1 .. maxLevel, shown as an XP
// bar over the whole ladder, one star per reached level and a label per level. A rise in
// level plays the promotion sequence, which ends on the promotion panel and a 500-coin bonus.
//
// The total is read at the first frame (or by an earlier AddXP, which adds to it) and written
// back by every AddXP; nothing else changes it. The gameplay controller hands its awards to AddXP.
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/render/material.h"
#include "engine/ui/widgets.h"

class RankSystem : public eng::Component {
  ENG_COMPONENT(RankSystem)

  static constexpr int kPromotionBonus = 500;
  static constexpr float kFillTolerance = 0.001f;

  eng::Ref<eng::GameObject> RankPanel;
  int currentXP = 0;
  int baseXPPerLevel = 200;
  int maxLevel = 10;
  eng::Ref<eng::ui::ScrollRect> rankScrollRect;  // the ladder (optional)
  eng::Ref<eng::ui::Image> fillBar;              // the XP bar (optional)
  std::vector<eng::Ref<eng::ui::Text>> xpMilestoneTexts;  // index 0: level 1
  std::vector<eng::Ref<eng::GameObject>> levelStars;      // index 0: level 1
  eng::Ref<eng::GameObject> upgradePanel;
  eng::Ref<eng::ui::Image> newBadgeIcon;
  eng::Ref<eng::ui::Text> promotionMessageText;
  std::vector<eng::Ref<eng::Sprite>> rankBadges;  // index 0: level 1
  std::vector<std::string> rankNames;             // index 0: level 1
  float fillSpeed = 2;
  float targetFill = 0;
  eng::Ref<eng::AudioSource> audioSource;  // the filling bar's sound, on while it moves

  // Empty when the scene has no rank system.
  static RankSystem* instance() { return instance_->get(); }

  void Awake() override;
  void Start() override;
  void Update() override;

  // Adds (negative: removes) XP, stores the clamped total and, on a rise in level, starts a
  // promotion sequence.
  void AddXP(int xp);
  int GetCurrentLevel() const { return LevelOf(currentXP); }
  // Level of a total: total / baseXPPerLevel + 1 within 1 .. maxLevel.
  int LevelOf(int xp) const;
  // The bar's fraction for a total: the whole ladder, not one level.
  float FillOf(int xp) const;
  // Scene data of 0 XP per level or fewer than one level reads as 1 and 1.
  int MaxXP() const { return XPStep() * (Levels() - 1); }
  int XPStep() const { return baseXPPerLevel > 0 ? baseXPPerLevel : 1; }
  int Levels() const { return maxLevel > 1 ? maxLevel : 1; }

  void ShowRankPanel();
  void UpdateFillBar();
  void UpdateUI();
  void LoadXP();
  void SaveXP();
  void UpdateStars();
  void UpdateXPLabels();
  void ScrollToCurrentRank();
  std::string GetRankName(int level) const;
  void ShowPromotionPanel(int prevLevel, int newLevel);

  eng::Routine HandleRankUpgradeSequence(int prevLevel, int newLevel);
  eng::Routine LerpScrollToPosition(float target, float duration);

 private:
  void LerpFillBar();
  static eng::Static<eng::Ref<RankSystem>> instance_;

 private:
  bool xpLoaded_ = false;
};
