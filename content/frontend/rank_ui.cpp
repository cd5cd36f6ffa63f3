/*
 * Builds the rank canvas in code and fills the fields of its RankSystem with the widgets as they
 * are made. The ladder panel and the promotion panel are siblings under that canvas, and both end
 * up inactive until something shows them through the returned pointers or the system's own
 * references. Names, badges, stars and milestone texts are kept in lists that share one index, so
 * entry i in each belongs to the same rank.
 */
#include "content/frontend/rank_ui.h"

#include <fmt/format.h>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "frontend/rank/rank_system.h"

namespace content {

// Listed in ladder order, and the index also picks the badge and the milestone. Too many names do
// not compile, but too few leave null pointers at the end, which Label would then turn into a
// std::string.
const char* const kRankNames[kRankCount] = {"Cadet",      "Officer", "Senior Officer", "Corporal", "Sergeant",
                                            "Lieutenant", "Captain", "Major",          "Deputy Chief", "Chief"};

namespace {

using eng::GameObject;
using eng::Vec2;

eng::ui::Text& Label(GameObject& parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size,
                     float fontSize = 36) {
  auto& go = eng::ui::CreateRect(name, parent.transform(), pos, size);
  return go.AddComponentWith<eng::ui::Text>([&](eng::ui::Text& t) {
    t.text = text;
    t.fontSize = fontSize;
    t.alignment = eng::ui::TextAnchor::MiddleCenter;
    // Captions let the pointer through, so a click on the text of a button reaches the button
    // beneath it.
    t.raycastTarget = false;
  });
}

// A button that hides panel when clicked.
void CloseButton(GameObject& panel, const char* name, const char* caption, Vec2 pos, Vec2 size) {
  auto& go = eng::ui::CreateRect(name, panel.transform(), pos, size);
  go.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) { img.spriteName = "ButtonBackground"; });
  Label(go, "Label", caption, {0, 0}, size);
  // The listener outlives this call, so it holds its own Ref to the panel and tests it before use.
  go.AddComponent<eng::ui::Button>().onClick.AddListener([p = eng::Ref<GameObject>(&panel)] {
    if (p) p->SetActive(false);
  });
}

}  // namespace

RankUi BuildRankUi() {
  RankUi ui;
  auto& canvas = eng::ui::CreateCanvas("RankCanvas", eng::ui::RenderMode::ScreenSpaceOverlay, 120);
  // Added before the widgets because the code below writes them into its fields, and the ladder
  // loop reads rankBadges and baseXPPerLevel back from it.
  auto& rank = canvas.AddComponent<RankSystem>();
  ui.rank = &rank;
  rank.rankNames.assign(std::begin(kRankNames), std::end(kRankNames));

  auto& atlas = eng::Texture2D::Create("RankBadges", 128 * kRankCount, 128);
  // Each badge is a 128 pixel square cut from one 1280 x 128 strip, so the third rank (i = 2)
  // starts at x = 256. This has to run before the ladder loop, which indexes the list.
  for (int i = 0; i < kRankCount; ++i)
    rank.rankBadges.emplace_back(&eng::Sprite::Create(fmt::format("RankBadge{}", i + 1), &atlas,
                                                      eng::Rect{128.0f * static_cast<float>(i), 0, 128, 128}));

  // --- the ladder panel ---
  auto& panel = eng::ui::CreateRect("RankPanel", canvas.transform(), {0, 0}, {1920, 1080});
  panel.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) { img.color = eng::Color(0, 0, 0, 0.85f); });
  Label(panel, "Title", "RANK", {0, 430}, {600, 100}, 64);
  rank.RankPanel = &panel;

  constexpr float kStep = 300;
  auto& view = eng::ui::CreateRect("Ladder", panel.transform(), {0, 80}, {1500, 460});
  view.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) { img.color = eng::Color(1, 1, 1, 0.05f); });
  // Ten steps of 300 make the content 3000 wide inside a 1500 wide view, so about five ranks fit
  // at a time and the rest are reached by scrolling.
  auto& content = eng::ui::CreateRect("Content", view.transform(), {0, 0}, {kStep * kRankCount, 440});
  auto* contentRect = eng::ui::RectOf(content);
  // With the anchors and the pivot both at the left middle, position zero puts the content's left
  // edge on the view's left edge, and the ladder opens at the lowest rank.
  contentRect->SetAnchors({0, 0.5f}, {0, 0.5f});
  contentRect->SetPivot({0, 0.5f});
  contentRect->SetAnchoredPosition({0, 0});
  rank.rankScrollRect = &view.AddComponentWith<eng::ui::ScrollRect>([&](eng::ui::ScrollRect& s) {
    s.content = contentRect;
    s.vertical = false;
  });
  for (int i = 0; i < kRankCount; ++i) {
    // Steps are placed from the content's centre: i = 0 gives 150 - 1500 = -1350 and i = 9 gives
    // 2850 - 1500 = 1350.
    const float x = kStep * (static_cast<float>(i) + 0.5f) - kStep * kRankCount / 2;
    auto& step = eng::ui::CreateRect(fmt::format("Rank{}", i + 1), content.transform(), {x, 0}, {kStep - 20, 420});
    auto& badge = eng::ui::CreateRect("Badge", step.transform(), {0, 100}, {160, 160});
    badge.AddComponentWith<eng::ui::Image>([&](eng::ui::Image& img) {
      img.SetSprite(rank.rankBadges[static_cast<size_t>(i)].get());
      img.raycastTarget = false;
    });
    Label(step, "Name", kRankNames[i], {0, -10}, {kStep - 20, 60}, 32);
    auto& star = eng::ui::CreateRect("Star", step.transform(), {0, -80}, {70, 70});
    star.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) {
      img.spriteName = "RankStar";
      img.raycastTarget = false;
    });
    star.SetActive(false);
    rank.levelStars.emplace_back(&star);
    // The milestone is worked out once, from the value baseXPPerLevel has at this moment. The
    // first rank shows XP 0, the fourth three times the base.
    rank.xpMilestoneTexts.emplace_back(
        &Label(step, "XP", fmt::format("XP {}", i * rank.baseXPPerLevel), {0, -160}, {kStep - 20, 60}, 30));
  }

  auto& bar = eng::ui::CreateRect("XPBar", panel.transform(), {0, -250}, {1200, 50});
  bar.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) { img.spriteName = "BarBackground"; });
  // The fill is as large as the bar itself; progress shows through the fill amount, which starts
  // at 0, and not through its width.
  auto& fill = eng::ui::CreateRect("Fill", bar.transform(), {0, 0}, {1200, 50});
  rank.fillBar = &fill.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) {
    img.spriteName = "BarFill";
    img.type = eng::ui::ImageType::Filled;
    img.fillMethod = eng::ui::FillMethod::Horizontal;
    img.SetFillAmount(0);
    img.raycastTarget = false;
  });
  // Off until the bar moves; switching it on starts the loop.
  rank.audioSource = &bar.AddComponentWith<eng::AudioSource>([](eng::AudioSource& s) {
    s.SetClip(&eng::AudioClip::Create("XPBarFill", 1.0f));
    s.loop = true;
    s.playOnAwake = true;
    s.SetEnabled(false);
  });
  CloseButton(panel, "CloseRank", "CLOSE", {0, -400}, {360, 110});
  panel.SetActive(false);

  // --- the promotion panel ---
  auto& promo = eng::ui::CreateRect("PromotionPanel", canvas.transform(), {0, 0}, {1920, 1080});
  promo.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) { img.color = eng::Color(0, 0, 0, 0.85f); });
  auto& newBadge = eng::ui::CreateRect("NewBadge", promo.transform(), {0, 180}, {260, 260});
  rank.newBadgeIcon = &newBadge.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) { img.raycastTarget = false; });
  rank.promotionMessageText = &Label(promo, "PromotionMessage", "", {0, -60}, {1400, 160}, 48);
  // No reference to this label is kept, so a different bonus amount has to be changed here by
  // hand.
  Label(promo, "Bonus", "+500", {0, -180}, {400, 80}, 44);
  CloseButton(promo, "PromotionOK", "OK", {0, -330}, {360, 110});
  promo.SetActive(false);
  rank.upgradePanel = &promo;

  ui.rankPanel = &panel;
  ui.upgradePanel = &promo;
  return ui;
}

}  // namespace content
