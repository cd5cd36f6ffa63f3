/*
 * Supplies geometry, colour, audio and bounds helpers, and the operations that edit lanes. A
 * lane's order is that of its direct child waypoints, and Relink rebuilds the next and previous
 * links from it. Adding a waypoint therefore follows a fixed sequence: ask IsClosed, make the
 * waypoint, place it among its siblings, Relink, then UpdateLane. IsClosed has to come first,
 * because a new child at either end hides the old closing link.
 */
#include "aircraft_traffic/traffic/lanix.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "aircraft_traffic/traffic/lanix_lane.h"
#include "aircraft_traffic/traffic/lanix_scene_manager.h"
#include "aircraft_traffic/traffic/lanix_waypoint.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/renderer.h"

using eng::Vec3;

Vec3 Lanix::NearestPointOnLine(const Vec3& linePnt, const Vec3& lineDir, const Vec3& pnt) {
  const Vec3 dir = eng::Normalized(lineDir);
  if (eng::SqrMagnitude(dir) == 0) return linePnt;
  // With dir at unit length the dot product is the distance along the line: from (0, 0, 0) along
  // (0, 0, 2), the point (3, 0, 5) gives 5 and so (0, 0, 5).
  return linePnt + dir * glm::dot(pnt - linePnt, dir);
}

Vec3 Lanix::ClampVector(const Vec3& target, const Vec3& vector1, const Vec3& vector2) {
  // Sorted per axis, because glm::clamp needs lo <= hi: with x of 5 and 1, a target of 7 becomes
  // 5.
  const Vec3 lo = glm::min(vector1, vector2), hi = glm::max(vector1, vector2);
  return glm::clamp(target, lo, hi);
}

bool Lanix::EqualVehicleType(VehicleType vehicleType, const Lanix_Lane& lane) {
  switch (vehicleType) {
    case VehicleType::Light: return lane.supportedLight;
    case VehicleType::Medium: return lane.supportedMedium;
    case VehicleType::Heavy: return lane.supportedHeavy;
    case VehicleType::Sedan: return lane.supportedSedan;
    case VehicleType::Taxi: return lane.supportedTaxi;
    case VehicleType::Bus: return lane.supportedBus;
    case VehicleType::Exotic: return lane.supportedExotic;
    case VehicleType::Van: return lane.supportedVan;
    case VehicleType::Police: return lane.supportedPolice;
  }
  return false;
}

eng::Color Lanix::RandomColorHSV() {
  const float h = eng::Random::value(), s = eng::Random::value(), v = eng::Random::value();
  // Six sectors of hue, f being the place inside one. fmod folds h = 1 back to 0, which would
  // otherwise give sector 6. For h = 0.5 and s = v = 1 the sector is 3 and f is 0, so p = 0, q = 1
  // and the colour is (0, 1, 1).
  const float h6 = std::fmod(h * 6.0f, 6.0f);
  const int sector = static_cast<int>(h6);
  const float f = h6 - sector;
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0: return {v, t, p, 1};
    case 1: return {q, v, p, 1};
    case 2: return {p, v, t, 1};
    case 3: return {p, q, v, 1};
    case 4: return {t, p, v, 1};
    default: return {v, p, q, 1};
  }
}

eng::AudioSource& Lanix::NewAudioSource(eng::GameObject& go, const Vec3& localPosition, const std::string& audioName,
                                        float minDistance, float maxDistance, float volume, eng::AudioClip* audioClip,
                                        bool loop, bool playNow) {
  eng::Transform* all = go.transform().Find("All Audio Sources");
  if (!all) {
    eng::GameObject& holder = eng::GameObject::Create("All Audio Sources");
    holder.transform().SetParent(&go.transform(), false);
    holder.transform().SetLocalPosition(Vec3(0));
    holder.transform().SetLocalRotation(eng::QuatIdentity());
    all = &holder.transform();
  }
  // Nothing looks for an existing child of this name, so each call adds another source.
  eng::GameObject& obj = eng::GameObject::Create(audioName);
  obj.transform().SetParent(all, false);
  obj.transform().SetLocalPosition(localPosition);
  eng::AudioSource& source = obj.AddComponentWith<eng::AudioSource>([&](eng::AudioSource& s) {
    s.minDistance = minDistance;
    s.maxDistance = maxDistance;
    s.SetVolume(volume);
    s.SetClip(audioClip);
    s.loop = loop;
    s.playOnAwake = false;
    s.SetDopplerLevel(0);
    s.SetSpatialBlend(minDistance == 0 && maxDistance == 0 ? 0.0f : 1.0f);
  });
  if (playNow) source.Play();
  return source;
}

Lanix_SceneManager& Lanix::CreateSceneManager() { return *Lanix_SceneManager::Instance(); }

eng::GameObject& Lanix::LaneContainer() {
  // Found by name: after a rename of the object, the next call makes a second container.
  if (eng::GameObject* found = eng::GameObject::Find("Lanix_Lanes")) return *found;
  eng::GameObject& go = eng::GameObject::Create("Lanix_Lanes");
  go.transform().SetPositionAndRotation(Vec3(0), eng::QuatIdentity());
  return go;
}

Lanix_Lane& Lanix::CreateNewLane() {
  eng::GameObject& container = LaneContainer();
  // Numbered by the count before it joins, so the first is Lane_0. After a deletion a number can
  // come up again, so names do not identify lanes.
  eng::GameObject& go = eng::GameObject::Create("Lane_" + std::to_string(container.transform().childCount()));
  go.transform().SetParent(&container.transform(), false);
  go.transform().SetLocalPosition(Vec3(0));
  go.transform().SetLocalRotation(eng::QuatIdentity());
  return go.AddComponent<Lanix_Lane>();
}

Lanix_Lane& Lanix::CreateNewLaneWithWaypoints(const std::vector<Vec3>& waypointPositions, float radius, float speed) {
  Lanix_Lane& lane = CreateNewLane();
  // Each point relinks and updates the whole lane; an empty list leaves a lane without waypoints.
  for (const Vec3& p : waypointPositions) CreateNextWaypoint(lane, p, radius, speed);
  return lane;
}

namespace {

// Sets no links: the new waypoint goes last among the children, and the caller must Relink and
// UpdateLane. The world position is set after parenting, so it holds wherever the lane stands.
Lanix_Waypoint& MakeWaypoint(Lanix_Lane& lane, const Vec3& position, float radius, float speed) {
  eng::GameObject& go = eng::GameObject::Create("Waypoint" + std::to_string(lane.transform().childCount()));
  go.transform().SetParent(&lane.transform(), false);
  go.transform().SetPosition(position);
  return go.AddComponentWith<Lanix_Waypoint>([&](Lanix_Waypoint& w) {
    w.radius = radius;
    w.targetSpeed = speed;
  });
}

std::vector<Lanix_Waypoint*> ChildWaypoints(const Lanix_Lane& lane) {
  return lane.gameObject().GetComponentsInDirectChildren<Lanix_Waypoint>();
}

bool IsClosed(const Lanix_Lane& lane) {
  auto w = ChildWaypoints(lane);
  return w.size() > 1 && w.back()->nextWaypoint.get() == w.front();
}

// With three waypoints a closed lane links the third to the first and back, while an open one has
// null at both ends. A lone waypoint never links to itself.
void Relink(Lanix_Lane& lane, bool closed) {
  auto w = ChildWaypoints(lane);
  const size_t n = w.size();
  for (size_t i = 0; i < n; ++i) {
    w[i]->previousWaypoint = i > 0 ? w[i - 1] : (closed && n > 1 ? w[n - 1] : nullptr);
    w[i]->nextWaypoint = i + 1 < n ? w[i + 1] : (closed && n > 1 ? w[0] : nullptr);
  }
}

// Halves the gap until a piece is at most twice minimumDistance: 100 with a minimum of 10 goes to
// 50, 25, 12.5, giving 7 new waypoints. The recursion relies on a positive minimum, which
// AddWaypointsBetween checks.
void InsertBetween(Lanix_Waypoint& wp1, Lanix_Waypoint& wp2, float minimumDistance, Lanix_Lane& lane) {
  const Vec3 a = wp1.transform().position(), b = wp2.transform().position();
  if (!(eng::Distance(a, b) > 2 * minimumDistance)) return;
  Lanix_Waypoint& mid = MakeWaypoint(lane, (a + b) * 0.5f, wp1.radius, wp1.targetSpeed);
  // After wp1 in child order; a closing leg (last to first) appends at the end.
  const int i1 = wp1.transform().GetSiblingIndex(), i2 = wp2.transform().GetSiblingIndex();
  if (i2 > i1) mid.transform().SetSiblingIndex(i1 + 1);
  InsertBetween(wp1, mid, minimumDistance, lane);
  InsertBetween(mid, wp2, minimumDistance, lane);
}

}  // namespace

Lanix_Waypoint& Lanix::CreateNewWaypoint(Lanix_Lane& lane, const Vec3& position, float createWithRadius,
                                         float createWithSpeed) {
  return CreateNextWaypoint(lane, position, createWithRadius, createWithSpeed);
}

Lanix_Waypoint& Lanix::CreateNextWaypoint(Lanix_Lane& lane, const Vec3& position, float createWithRadius,
                                          float createWithSpeed) {
  const bool closed = IsClosed(lane);
  Lanix_Waypoint& w = MakeWaypoint(lane, position, createWithRadius, createWithSpeed);
  Relink(lane, closed);
  lane.UpdateLane();
  return w;
}

Lanix_Waypoint& Lanix::CreatePreviousWaypoint(Lanix_Lane& lane, const Vec3& position, float createWithRadius,
                                              float createWithSpeed) {
  const bool closed = IsClosed(lane);
  Lanix_Waypoint& w = MakeWaypoint(lane, position, createWithRadius, createWithSpeed);
  w.transform().SetAsFirstSibling();
  Relink(lane, closed);
  lane.UpdateLane();
  return w;
}

void Lanix::AddWaypointsBetween(Lanix_Waypoint& wp1, Lanix_Waypoint& wp2, float minimumDistance) {
  Lanix_Lane* lane = wp1.GetComponentInParent<Lanix_Lane>(true);
  // Both must belong to one lane. wp2 is expected to follow wp1: new waypoints go right after wp1,
  // or at the end when wp2 stands earlier among the children.
  if (!lane || lane != wp2.GetComponentInParent<Lanix_Lane>(true) || minimumDistance <= 0) return;
  const bool closed = IsClosed(*lane);
  InsertBetween(wp1, wp2, minimumDistance, *lane);
  Relink(*lane, closed);
  lane->UpdateLane();
}

void Lanix::ReOrderWaypoints(Lanix_Lane& lane) {
  // Judged on the present child order: the circuit stays closed when the present last child links
  // to the present first.
  Relink(lane, IsClosed(lane));
  lane.UpdateLane();
}

void Lanix::CloseCircuit(Lanix_Lane& lane) {
  auto w = ChildWaypoints(lane);
  if (w.size() > 1) {
    w.back()->nextWaypoint = w.front();
    w.front()->previousWaypoint = w.back();
  }
  lane.UpdateLane();
  eng::Log::Info("Closed circuit of lane  " + lane.gameObject().name() + ".");
}

void Lanix::BreakCircuit(Lanix_Lane& lane) {
  auto w = ChildWaypoints(lane);
  if (w.size() > 1) {
    // Each end is cleared only if it points at the other, so a link leading elsewhere survives.
    if (w.back()->nextWaypoint.get() == w.front()) w.back()->nextWaypoint = nullptr;
    if (w.front()->previousWaypoint.get() == w.back()) w.front()->previousWaypoint = nullptr;
  }
  lane.UpdateLane();
  eng::Log::Info("Breaked circuit of lane  " + lane.gameObject().name() + ".");
}

Lanix_Waypoint* Lanix::FindFirstWaypointOfLane(const Lanix_Lane& lane) {
  // Goes by the flag on the waypoints in the lane's own list, not by child order; empty slots are
  // skipped.
  for (const auto& w : lane.waypoints)
    if (w && w->firstWaypoint) return w.get();
  return nullptr;
}

Lanix_Waypoint* Lanix::FindLastWaypointOfLane(const Lanix_Lane& lane) {
  for (const auto& w : lane.waypoints)
    if (w && w->lastWaypoint) return w.get();
  return nullptr;
}

void Lanix::UpdateEverything() {
  Lanix_SceneManager::Instance()->UpdateEverything();
  eng::Log::Info("Updated all lanes and their waypoints.");
}

eng::Bounds Lanix_GetBounds::GetBounds(const eng::GameObject& object) {
  eng::Bounds b;
  bool any = false;
  for (eng::Renderer* r : object.GetComponentsInChildren<eng::Renderer>()) {
    if (!r->enabled()) continue;
    // The first box replaces the empty one instead of joining it; otherwise an object spanning x
    // 10 to 12 would get bounds reaching back to 0.
    if (!any) {
      b = r->bounds();
      any = true;
    } else {
      b.Encapsulate(r->bounds());
    }
  }
  return b;
}

// A result at the origin can mean no enabled renderer or an object really centred there.
Vec3 Lanix_GetBounds::GetBoundsCenter(const eng::GameObject& object) { return GetBounds(object).center; }
