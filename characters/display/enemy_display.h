#pragma once
// The enemy overlay: a health bar over every enemy on screen and an arrow at the screen edge
// toward every enemy that is not. The manager copies its two templates on first need, places
// them late in each frame and destroys (never hides) those whose characters stop qualifying.
// A bar shows its target's remaining health and name.
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng::ui {
class RectTransform;
class Text;
}  // namespace eng::ui

namespace Ostrim {

class BaseActor;
class CharacterHealth;

// A character's shown name.
class CharacterName : public eng::Component {
  ENG_COMPONENT(CharacterName)

  std::string Name;
};

class HealthBar : public eng::Component {
  ENG_COMPONENT(HealthBar)

  eng::Ref<eng::GameObject> Target;
  float Value = 1;
  bool HideWhenDead = true;
  bool HideWhenNone = false;
  eng::Ref<eng::ui::RectTransform> BackgroundRect;
  eng::Ref<eng::ui::RectTransform> FillRect;
  eng::Ref<eng::ui::Text> Name;

  void LateUpdate() override;

 private:
  eng::Ref<eng::GameObject> cachedTarget_;
  eng::Ref<CharacterHealth> health_;
  eng::Ref<CharacterName> name_;
};

class EnemyDisplayManager : public eng::Component {
  ENG_COMPONENT(EnemyDisplayManager)

  static constexpr float kSightMargin = -0.01f;
  static constexpr float kEdge = 0.05f;

  eng::Ref<eng::ui::RectTransform> HealthPrototype;
  eng::Ref<eng::ui::RectTransform> ArrowPrototype;
  eng::Ref<BaseActor> Player;
  eng::Vec2 Offset{0, 0.1f};

  void LateUpdate() override;

  int barCount() const { return static_cast<int>(_bars.size()); }
  int arrowCount() const { return static_cast<int>(_away.size()); }
  eng::GameObject* BarOf(eng::GameObject* character) const;
  eng::GameObject* ArrowOf(eng::GameObject* character) const;
  // The arrow's angle for a viewport point (already mirrored when behind the camera).
  static float ArrowAngle(float x, float y);

 private:
  using Elements = std::map<const eng::Object*, std::pair<eng::Ref<eng::GameObject>, eng::Ref<eng::GameObject>>>;
  bool Enemy(const BaseActor* actor) const;
  void DropUnkept(Elements& elements);

  Elements _bars;  // character object -> (character, bar)
  Elements _away;  // character object -> (character, arrow)
  std::vector<const eng::Object*> _keep;
};

}  // namespace Ostrim
