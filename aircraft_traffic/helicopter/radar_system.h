#pragma once
// The helicopter's radar: a camera looking straight down on the helicopter, turning with its
// heading and drawn into a 200 x 200 pixel square in the lower left corner, and one blip per
// registered object placed where that camera sees it.
//
// Each physics step the camera is taken, object by object, to RadarDistance above the
// object's height straight over the helicopter; an object closer to it than 1.05 x
// RadarDistance (so within about 0.32 x RadarDistance of the helicopter across the ground)
// shows its blip at ((sx - w) / 2, (sy - w) / 2) under Root, (sx, sy) being its screen point
// and w the face's width; farther ones hide theirs. The blip of an object that is gone hides.
// Registration happens once per object (RadarItem does it at its first frame); an enemy's entry
// goes at its death.
#include <utility>
#include <vector>

#include "aircraft_traffic/helicopter/radar_types.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

namespace eng {
class Camera;
}

namespace Rotavel {

class RadarItem;

// One registered object's blip.
struct TargetMap {
  eng::Ref<eng::ui::RectTransform> TargetPoint;
};

class RadarSystem : public eng::Component {
  ENG_COMPONENT(RadarSystem)
 public:
  RadarSystem() = default;
  RadarSystem(const RadarSystem&) = default;

  static RadarSystem* Instance() { return instance_->get(); }

  eng::Ref<eng::Transform> PlayerTarget;  // what the radar follows
  eng::Ref<eng::Transform> PlayerCamera;  // whose heading the view cone shows
  float RadarDistance = 400;
  eng::Ref<eng::ui::Image> Background;  // the face
  eng::Ref<eng::ui::RectTransform> PlayerView;  // the view-cone icon
  eng::Ref<eng::GameObject> RadarPoint;  // blip template (an image)
  eng::Ref<eng::Transform> Root;  // parent of every blip
  eng::Ref<eng::ui::RectTransform> RadarTarget;
  std::vector<Rotavel::RadarTypeInfo> RadarTypeInfo;  // icon per kind

  // Registered objects in the order they came, each with its blip.
  using Entry = std::pair<eng::Ref<eng::GameObject>, TargetMap>;
  std::vector<Entry> TargetList;

  void AddTarget(RadarItem* item);
  void AddTarget(eng::GameObject* object, RadarTargetType type);
  // Hides the object's blip and forgets it.
  void RemoveTarget(eng::GameObject* object);
  // Shows the radar (its parent object) and follows player; DeletePlayer hides it.
  void SetPlayer(eng::Transform* player);
  void DeletePlayer(eng::Transform* player);

  // The icon of the first table entry of that type, else of the first entry; none without
  // a table.
  eng::Sprite* GetIconInfo(RadarTargetType type) const;
  // The blip of a registered object (nullptr when not registered).
  eng::ui::RectTransform* BlipOf(const eng::GameObject* object) const;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

 private:
  TargetMap CreateEnemyInfo(RadarTargetType type);
  eng::Camera* RadarCamera() const;
  static eng::Static<eng::Ref<RadarSystem>> instance_;  // resets with the engine
};

inline eng::Static<eng::Ref<RadarSystem>> RadarSystem::instance_;

// Puts its object on the radar at its first frame, when a radar exists then.
class RadarItem : public eng::Component {
  ENG_COMPONENT(RadarItem)
 public:
  RadarItem() = default;
  RadarItem(const RadarItem&) = default;

  RadarTargetType TargetType = RadarTargetType::Rock;

  void Start() override;
};

}  // namespace Rotavel
