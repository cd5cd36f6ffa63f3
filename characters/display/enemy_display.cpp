/*
 * Each late update turns the list of living characters into screen elements, filling one map for
 * bars and then one for arrows. Both passes follow the same steps: qualifying characters go into a
 * shared keep list, a missing element is copied from its template and placed, and whatever the
 * list lacks is destroyed. The bar pass has to run first, because the arrow pass skips characters
 * that own a bar. Each bar then reads its own target's health and name.
 */
#include "characters/display/enemy_display.h"

#include <algorithm>

#include "characters/actors/base_actor.h"
#include "characters/actors/characters.h"
#include "characters/health/character_health.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

namespace Ostrim {

void HealthBar::LateUpdate() {
  // Components are looked up only when the target changes, so a name or health component added
  // later goes unnoticed until then.
  if (Target.get() != cachedTarget_.get() || (!Target && cachedTarget_)) {
    cachedTarget_ = Target;
    health_ = Target ? Target->GetComponent<CharacterHealth>() : nullptr;
    name_ = Target ? Target->GetComponent<CharacterName>() : nullptr;
  }
  // A character without maximum health shows an empty bar rather than a broken one.
  if (CharacterHealth* h = health_.get()) Value = h->MaxHealth > 0 ? h->Health / h->MaxHealth : 0;
  const bool visible = (!HideWhenDead || Value > 0) && (!HideWhenNone || Target);
  if (BackgroundRect) BackgroundRect->gameObject().SetActive(visible);
  if (FillRect) FillRect->gameObject().SetActive(visible);
  if (Name) Name->gameObject().SetActive(visible);
  if (!visible) return;
  if (Name && Target) Name->text = name_ ? name_->Name : Target->name();
  // The fill's right anchor follows the health fraction: 30 of 120 gives 0.25, a quarter of the
  // parent's width.
  if (FillRect) FillRect->SetAnchorMax({Value, 1});
}

bool EnemyDisplayManager::Enemy(const BaseActor* actor) const {
  if (!actor) return false;
  const BaseActor* player = Player.get();
  // With no player set, every actor counts as an enemy.
  return !player || actor->Side != player->Side;
}

eng::GameObject* EnemyDisplayManager::BarOf(eng::GameObject* character) const {
  auto it = _bars.find(character);
  return it == _bars.end() ? nullptr : it->second.second.get();
}

eng::GameObject* EnemyDisplayManager::ArrowOf(eng::GameObject* character) const {
  auto it = _away.find(character);
  return it == _away.end() ? nullptr : it->second.second.get();
}

// Rows run from top to bottom, with y growing upward. The point (0.02, 0.5) falls in column 0, row
// 1 and gives 90; a point away from all edges gives 0.
float EnemyDisplayManager::ArrowAngle(float x, float y) {
  const int col = x < kEdge ? 0 : (x > 1 - kEdge ? 2 : 1);
  const int row = y > 1 - kEdge ? 0 : (y < kEdge ? 2 : 1);
  static constexpr float kAngles[3][3] = {{45, 0, -45}, {90, 0, -90}, {135, 180, -135}};
  return kAngles[row][col];
}

void EnemyDisplayManager::DropUnkept(Elements& elements) {
  for (auto it = elements.begin(); it != elements.end();) {
    // The key is a bare pointer, so the stored reference must also still hold its character for
    // the entry to survive.
    if (std::find(_keep.begin(), _keep.end(), it->first) != _keep.end() && it->second.first) {
      ++it;
      continue;
    }
    if (eng::GameObject* element = it->second.second.get()) eng::Destroy(*element);
    it = elements.erase(it);
  }
}

void EnemyDisplayManager::LateUpdate() {
  const float W = static_cast<float>(eng::Screen::width());
  const float H = static_cast<float>(eng::Screen::height());
  const std::vector<Character> alive = Characters::AllAlive();
  if (HealthPrototype) {
    _keep.clear();
    for (const Character& c : alive) {
      if (!c.Object || !Enemy(c.Actor.get()) || !c.IsInSight(kSightMargin)) continue;
      const eng::Vec3 p = c.ViewportPoint();
      _keep.push_back(c.Object.get());
      auto& entry = _bars[c.Object.get()];
      if (!entry.second) {
        eng::GameObject& copy = eng::Instantiate(HealthPrototype->gameObject(), &transform());
        if (auto* bar = copy.GetComponent<HealthBar>()) bar->Target = c.Object;
        entry = {c.Object, &copy};
      }
      eng::GameObject& bar = *entry.second;
      bar.SetActive(true);
      const float z = bar.transform().position().z;
      // Both offsets scale with the screen height, so 0.1 on a 1080-pixel-high screen lifts the
      // bar by 108 pixels at any width.
      bar.transform().SetPosition({p.x * W + Offset.x * H, p.y * H + Offset.y * H, z});
    }
    DropUnkept(_bars);
  }
  if (ArrowPrototype) {
    _keep.clear();
    for (const Character& c : alive) {
      if (!c.Object || !Enemy(c.Actor.get()) || BarOf(c.Object.get())) continue;
      eng::Vec3 p = c.ViewportPoint();
      if (p.z < 0) p = {1 - p.x, 1 - p.y, p.z};
      // The angle needs the unclamped point: an x of -0.2 clamps to kEdge, which no longer counts
      // as the left column.
      const float angle = ArrowAngle(p.x, p.y);
      const float x = std::clamp(p.x, kEdge, 1 - kEdge);
      const float y = std::clamp(p.y, kEdge, 1 - kEdge);
      _keep.push_back(c.Object.get());
      auto& entry = _away[c.Object.get()];
      if (!entry.second) {
        eng::GameObject& copy = eng::Instantiate(ArrowPrototype->gameObject());
        copy.transform().SetParent(&transform(), false);
        entry = {c.Object, &copy};
      }
      eng::GameObject& arrow = *entry.second;
      arrow.SetActive(true);
      const float z = arrow.transform().position().z;
      arrow.transform().SetPosition({x * W, y * H, z});
      // Only the roll is replaced; the arrow keeps its other two angles.
      eng::Vec3 e = eng::ToEuler(arrow.transform().rotation());
      arrow.transform().SetRotation(eng::FromEuler(e.x, e.y, angle));
    }
    DropUnkept(_away);
  }
}

}  // namespace Ostrim
