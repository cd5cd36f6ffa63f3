/*
 * Keeps a list of objects with their blips and refreshes the radar picture in each physics step.
 * Objects enter through AddTarget, for instance from RadarItem::Start, which finds the radar
 * through the instance set in Awake. FixedUpdate does nothing until there is a player to follow;
 * then it turns the camera, sizes its square and goes through TargetList, moving the camera for
 * one entry before projecting that entry's object.
 */
#include "aircraft_traffic/helicopter/radar_system.h"

#include "aircraft_traffic/helicopter/helicopter_system_manager.h"
#include "engine/core/ops.h"
#include "engine/render/camera.h"

namespace Rotavel {

namespace {
// The camera's square, in screen pixels from the lower left corner.
constexpr float kViewportPixels = 200;
constexpr float kBlipScale = 1.5f;
// Blips show while the camera, RadarDistance above the object, is nearer than this many
// RadarDistances to it.
constexpr float kRangeFactor = 1.05f;

// FixedUpdate calls this for its entries in every step, so it touches the blip only when its state
// changes; an entry without a blip is skipped.
void Show(const TargetMap& t, bool shown) {
  if (t.TargetPoint && t.TargetPoint->gameObject().activeSelf() != shown) t.TargetPoint->gameObject().SetActive(shown);
}
}  // namespace

ENG_OP(RadarSystem, SetPlayer);
ENG_OP(RadarSystem, DeletePlayer);

void RadarSystem::Awake() { *instance_ = this; }

void RadarSystem::Start() {
  if (PlayerCamera) return;
  if (HelicopterSystemManager* m = HelicopterSystemManager::Instance()) PlayerCamera = m->GetCamera();
}

eng::Camera* RadarSystem::RadarCamera() const { return GetComponent<eng::Camera>(); }

eng::Sprite* RadarSystem::GetIconInfo(RadarTargetType type) const {
  if (RadarTypeInfo.empty()) return nullptr;
  // The member of the same name hides the struct inside the class, hence the qualified type.
  for (const Rotavel::RadarTypeInfo& info : RadarTypeInfo)
    if (info.Type == type) return info.Icon.get();
  return RadarTypeInfo.front().Icon.get();
}

TargetMap RadarSystem::CreateEnemyInfo(RadarTargetType type) {
  TargetMap t;
  // Without a template the object is still registered, just with an empty TargetPoint, which the
  // users of the entry test for.
  if (!RadarPoint) return t;
  eng::GameObject& blip = eng::Instantiate(*RadarPoint, Root.get(), false);
  blip.transform().SetLocalPosition(eng::Vec3(0));
  blip.transform().SetLocalScale(eng::Vec3(kBlipScale));
  if (auto* image = blip.GetComponent<eng::ui::Image>()) {
    if (eng::Sprite* icon = GetIconInfo(type)) image->SetSprite(icon, icon->name());
  }
  t.TargetPoint = blip.GetComponent<eng::ui::RectTransform>();
  return t;
}

void RadarSystem::AddTarget(RadarItem* item) {
  if (item) AddTarget(&item->gameObject(), item->TargetType);
}

void RadarSystem::AddTarget(eng::GameObject* object, RadarTargetType type) {
  if (!object) return;
  // A second registration is ignored, even with another type: the first blip and icon stay.
  for (const Entry& e : TargetList)
    if (e.first.get() == object) return;
  TargetList.emplace_back(object, CreateEnemyInfo(type));
}

eng::ui::RectTransform* RadarSystem::BlipOf(const eng::GameObject* object) const {
  if (!object) return nullptr;
  for (const Entry& e : TargetList)
    if (e.first.get() == object) return e.second.TargetPoint.get();
  return nullptr;
}

void RadarSystem::RemoveTarget(eng::GameObject* object) {
  if (!object) return;
  for (auto it = TargetList.begin(); it != TargetList.end(); ++it) {
    if (it->first.get() != object) continue;
    Show(it->second, false);  // the blip itself stays under Root, hidden
    TargetList.erase(it);
    // The erase invalidated the iterator, so the loop must end here.
    return;
  }
}

void RadarSystem::SetPlayer(eng::Transform* player) {
  if (eng::Transform* parent = transform().parent()) parent->gameObject().SetActive(true);
  PlayerTarget = player;
}

void RadarSystem::DeletePlayer(eng::Transform*) {
  if (eng::Transform* parent = transform().parent()) parent->gameObject().SetActive(false);
  PlayerTarget = nullptr;
}

void RadarSystem::FixedUpdate() {
  if (!PlayerTarget) return;
  eng::Transform& player = *PlayerTarget;
  eng::Transform& self = transform();
  const float playerYaw = player.eulerAngles().y;
  self.SetRotation(eng::FromEuler(90, playerYaw, 0));
  // Relative to the helicopter, since the radar turns with it: camera heading 120 and helicopter
  // heading 90 turn the icon 30 degrees clockwise.
  if (PlayerView && PlayerCamera)
    PlayerView->transform().SetLocalRotation(
        eng::AngleAxis(PlayerCamera->eulerAngles().y - playerYaw, eng::Vec3(0, 0, -1)));

  eng::Camera* cam = RadarCamera();
  if (!cam) return;
  // The rectangle is in fractions of the screen: at 1920 x 1080 about 0.104 wide and 0.185 high.
  // Computing it in each step keeps the square at 200 pixels when the window size changes.
  cam->SetRect({0, 0, kViewportPixels / static_cast<float>(eng::Screen::width()),
                kViewportPixels / static_cast<float>(eng::Screen::height())});
  eng::ui::RectTransform* face = Background ? Background->rectTransform() : nullptr;
  const float w = face ? face->rect().width : 0;
  const eng::Vec3 over = player.position();
  for (Entry& e : TargetList) {
    eng::GameObject* object = e.first.get();
    if (!object) {
      // Its object is gone (a pickup taken): a blip left behind would mark nothing.
      Show(e.second, false);
      continue;
    }
    const eng::Vec3 p = object->transform().position();
    // The projection below depends on the camera's pose, so the camera moves first. With
    // RadarDistance 400 the limit is 420, reached about 128 across the ground, as 128 squared plus
    // 400 squared is about 420 squared.
    self.SetPosition({over.x, p.y + RadarDistance, over.z});
    if (eng::Distance(self.position(), p) < kRangeFactor * RadarDistance) {
      const eng::Vec3 s = cam->WorldToScreenPoint(p);
      if (e.second.TargetPoint) e.second.TargetPoint->transform().SetLocalPosition({(s.x - w) * 0.5f, (s.y - w) * 0.5f, 0});
      Show(e.second, true);
    } else {
      Show(e.second, false);
    }
  }
}

void RadarItem::Start() {
  if (RadarSystem* radar = RadarSystem::Instance()) radar->AddTarget(this);
}

}  // namespace Rotavel
