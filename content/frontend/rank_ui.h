#pragma once
// The rank system with its ladder panel and promotion panel, for the scenes that show the
// rank (the menu's rank button) or award XP (gameplay). Ten ranks, from "Cadet" to "Chief".
namespace eng {
class GameObject;
}
class RankSystem;

namespace content {

inline constexpr int kRankCount = 10;
extern const char* const kRankNames[kRankCount];

struct RankUi {
  RankSystem* rank = nullptr;         // on the canvas "RankCanvas"
  eng::GameObject* rankPanel = nullptr;     // "RankPanel": ladder, XP bar, close button
  eng::GameObject* upgradePanel = nullptr;  // "PromotionPanel": new badge, message, OK
};

// Builds the canvas "RankCanvas" in the active scene with both panels hidden.
RankUi BuildRankUi();

}  // namespace content
