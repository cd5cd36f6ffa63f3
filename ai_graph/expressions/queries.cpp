/*
 * Expressions that ask the game world about actors, covers, grenades, weapons and lines of sight
 * around a character. Most resolve their operands first, then hand the search to a helper such as
 * AIUtil, AICoverUtil or GrenadePath and turn its answer into a Value. The Any expressions stop at
 * the first hit, while the Find expressions gather game objects into the node's array in the
 * State. A missing cover, grenade or actor usually gives false, but the obstructed tests are
 * negations and need care there.
 */
#include "ai_graph/expressions/queries.h"

#include <array>

#include "ai_graph/class_registry.h"
#include "ai_graph/expressions/expression_util.h"
#include "characters/actors/actor.h"
#include "characters/actors/actors.h"
#include "characters/actors/ai_util.h"
#include "characters/actors/grenade_path.h"
#include "characters/actors/layers.h"
#include "characters/actors/util.h"
#include "characters/cover/cover.h"
#include "characters/motor/character_motor.h"
#include "characters/player/character_inventory.h"
#include "characters/weapons/weapons.h"

namespace Ostrim::AI {

using namespace expr;

namespace {

// Covers found by a sphere overlap on the cover layer (triggers included), in order, until
// `test` accepts one.
template <class Test>
bool AnyCover(const eng::Vec3& position, float radius, Test&& test) {
  // The overlap writes into a buffer obtained from Util::Colliders, and only its first n entries
  // belong to this search.
  auto buffer = Util::Colliders();
  const int n = eng::Physics::OverlapSphereNonAlloc(position, radius, buffer, eng::LayerMask(Layers::Cover),
                                                    eng::QueryTriggerInteraction::Collide);
  for (int i = 0; i < n; ++i) {
    // A collider on the layer need not yield a cover, so empty slots and failed lookups are passed
    // over rather than ending the search.
    Ostrim::Cover* c = buffer[i] ? CoverSearch::GetCover(&buffer[i]->gameObject()) : nullptr;
    if (c && test(*c)) return true;
  }
  return false;
}

// Null covers two cases, no object and an object without a cover, so callers test the result once.
Ostrim::Cover* CoverOf(State& state, const Value& operand) {
  const eng::GameObject* o = state.Dereference(operand).SceneObject();
  return o ? CoverSearch::GetCover(o) : nullptr;
}

bool Sees(State& state, const eng::Vec3& point) {
  const Ostrim::Actor* actor = state.Actor();
  // Without an actor nothing is seen. The view distance is stretched by 0.5, so a ViewDistance of
  // 20 reaches 20.5.
  return actor && AIUtil::IsInSight(*actor, point, state.ViewDistance + 0.5f, state.FieldOfView, 1.0f);
}

// The point an object is looked at: a registered actor's top, else the object's position.
bool ObjectPoint(State& state, const Value& operand, eng::Vec3& point) {
  const eng::GameObject* o = state.Dereference(operand).SceneObject();
  // On false the point is left unwritten, so callers must check the result before they read it.
  if (!o) return false;
  const BaseActor* a = Actors::Get(o);
  point = a ? a->TopPosition() : o->transform().position();
  return true;
}

bool HasGunOf(WeaponDescription w, WeaponType type) {
  // A description may have no gun, and such a weapon matches no type.
  const BaseGun* g = w.Gun();
  return g && g->Type == type;
}

}  // namespace

// ---- actors

Value AnyActorsAt::Evaluate(int, State& state) {
  const eng::Vec3 p = state.GetPosition(Position);
  const float radius = state.Dereference(Radius).Float();
  const bool self = state.Dereference(IncludeSelf).Bool();
  const ActorTeam team = state.Dereference(Team).Team();
  const Ostrim::Actor* actor = state.Actor();
  // The character is left out of the search unless IncludeSelf is set; a null actor to ignore
  // leaves nobody out.
  const int n = AIUtil::FindActors(p, radius, self ? nullptr : actor);
  // FindActors answers only a number; the actors themselves are read from the list behind
  // AIUtil::Actors, of which the first n entries belong to this search.
  const auto& found = AIUtil::Actors();
  for (int i = 0; i < n; ++i)
    if (AIUtil::CompareTeams(actor, found[static_cast<size_t>(i)], team)) return Value(true);
  return Value(false);
}
std::string AnyActorsAt::GetText(const Brain& brain) const { return CallText(brain, "AnyActorsAt", Position); }

Value FindActors::Evaluate(int id, State& state) {
  const eng::Vec3 p = state.GetPosition(Position);
  const float radius = state.Dereference(Radius).Float();
  const bool self = state.Dereference(IncludeSelf).Bool();
  const ActorTeam team = state.Dereference(Team).Team();
  const bool dead = state.Dereference(IncludeDead).Bool();
  const Ostrim::Actor* actor = state.Actor();
  const BaseActor* ignore = self ? nullptr : actor;
  // The two searches differ in whether the dead are included, and both leave their results in the
  // same list.
  const int n = dead ? AIUtil::FindActorsIncludingDead(p, radius, ignore) : AIUtil::FindActors(p, radius, ignore);
  const auto& found = AIUtil::Actors();
  auto matches = [&](int i) {
    // Asking for all teams skips the comparison, so every actor found is kept. AnyActorsAt has no
    // such shortcut and compares each one.
    return team == ActorTeam::All || AIUtil::CompareTeams(actor, found[static_cast<size_t>(i)], team);
  };
  int m = 0;
  // Counting first lets the storage be requested at the size needed, so nothing is appended and
  // the State needs no write back as in FindGrenades. If 3 of 5 actors match, m is 3 and k fills
  // places 0 to 2.
  for (int i = 0; i < n; ++i) m += matches(i) ? 1 : 0;
  std::shared_ptr<ValueArray> storage = state.GetArray(id, m);
  int k = 0;
  // The second pass must use the same test as the first; accepting more actors here would run k
  // past m.
  for (int i = 0; i < n; ++i)
    if (matches(i)) (*storage)[static_cast<size_t>(k++)] = Value(&found[static_cast<size_t>(i)]->gameObject());
  return Value(storage, m, ValueType::SceneObject);
}
std::string FindActors::GetText(const Brain& brain) const { return CallText(brain, "FindActors", Position); }

// ---- covers

Value AnyCoverAt::Evaluate(int, State& state) {
  const eng::Vec3 p = state.GetPosition(Position);
  // The test accepts any cover, so the first one found settles the answer.
  return Value(AnyCover(p, state.Dereference(Radius).Float(), [](const Ostrim::Cover&) { return true; }));
}
std::string AnyCoverAt::GetText(const Brain& brain) const { return CallText(brain, "AnyCoverAt", Position); }

Value AnyInvisibleCoverAt::Evaluate(int, State& state) {
  const eng::Vec3 p = state.GetPosition(Position);
  // Taken once before the search, because the test runs for each cover and compares it with the
  // same character position.
  const eng::Vec3 self = SelfPosition(state);
  return Value(AnyCover(p, state.Dereference(Radius).Float(),
                        [&](const Ostrim::Cover& c) { return !c.IsInFront(self, false); }));
}
std::string AnyInvisibleCoverAt::GetText(const Brain& brain) const {
  return CallText(brain, "AnyInvisibleCoverAt", Position);
}

Value IsCoverFree::Evaluate(int, State& state) {
  const Ostrim::Cover* cover = CoverOf(state, Cover);
  // With no cover the answer is false before the position and Threshold are resolved.
  if (!cover) return Value(false);
  const eng::Vec3 p = state.GetPosition(PositionInCover);
  return Value(AICoverUtil::IsCoverPositionFree(cover, p, state.Dereference(Threshold).Float(), state.Actor()));
}
std::string IsCoverFree::GetText(const Brain& brain) const { return CallText(brain, "IsCoverFree", Cover); }

Value IsCoverValidAgainst::Evaluate(int, State& state) {
  const Ostrim::Cover* cover = CoverOf(state, Cover);
  if (!cover) return Value(false);
  const eng::Vec3 p = state.GetPosition(PositionInCover);
  // The enemy is taken from the vector of the value, while the position in cover goes through
  // State::GetPosition.
  const eng::Vec3 e = state.Dereference(Enemy).Vector;
  const float d = glm::length(p - e);
  // The plain distance tests come before the cover checks, so a position at the wrong range is
  // turned down without them.
  if (d < state.Dereference(MinDistance).Float()) return Value(false);
  // Only the upper limit has slack. With limits of 2 and 10, a distance of 1.9 fails, 2 and 10.5
  // pass, and 10.6 fails.
  if (d > state.Dereference(MaxDistance).Float() + 0.5f) return Value(false);
  // The threshold is fixed at 1 here, where IsCoverFree takes it from an operand.
  if (!AICoverUtil::IsCoverPositionFree(cover, p, 1.0f, state.Actor())) return Value(false);
  return Value(AICoverUtil::IsValidCoverAgainst(cover, p, e));
}
std::string IsCoverValidAgainst::GetText(const Brain& brain) const {
  return CallText(brain, "IsCoverValidAgainst", Cover, Enemy);
}

// ---- grenades

Value AnyGrenadesAt::Evaluate(int, State& state) {
  const eng::Vec3 p = state.GetPosition(Position);
  for (int i = 0; i < GrenadeList::Count(); ++i) {
    const Grenade* g = GrenadeList::Get(i);
    // Each grenade is measured against its own explosion radius, so the node needs no radius
    // operand. A position exactly on the edge counts as outside.
    if (g && glm::length(g->transform().position() - p) < g->ExplosionRadius) return Value(true);
  }
  return Value(false);
}
std::string AnyGrenadesAt::GetText(const Brain& brain) const { return CallText(brain, "AnyGrenadesAt", Position); }

Value FindGrenades::Evaluate(int id, State& state) {
  const eng::Vec3 p = state.GetPosition(Position);
  // The margin keeps a grenade at exactly the given radius from being lost to rounding. Unlike
  // AnyGrenadesAt, the search uses the caller's radius and ignores that of the explosion.
  const float radius = state.Dereference(Radius).Float() + kEpsilon;
  // The number of grenades in range is not known yet, so the list starts small and grows through
  // Value::Add.
  std::shared_ptr<ValueArray> storage = state.GetArray(id, 2);
  int count = 0;
  for (int i = 0; i < GrenadeList::Count(); ++i) {
    const Grenade* g = GrenadeList::Get(i);
    if (g && glm::length(g->transform().position() - p) <= radius)
      Value::Add(storage, count, Value(&g->gameObject()));
  }
  // Value::Add may have moved to a longer storage, so the State is given the one that holds the
  // results.
  state.Arrays[id] = storage;
  return Value(storage, count, ValueType::SceneObject);
}
std::string FindGrenades::GetText(const Brain& brain) const { return CallText(brain, "FindGrenades", Position); }

Value CanThrowAt::Evaluate(int, State& state) {
  const eng::Vec3 t = state.GetPosition(Target);
  const float r = state.Dereference(ExplosionRadius).Float();
  const Ostrim::Actor* actor = state.Actor();
  // The motor is reached through the actor, so a missing actor ends in the same null test as a
  // missing motor.
  const CharacterMotor* m = actor ? actor->Motor() : nullptr;
  // Without a motor or a grenade on the throwing side there is no throw to predict.
  const Grenade* grenade = m ? m->PotentialGrenade() : nullptr;
  if (!grenade) return Value(false);
  GrenadeDescription desc;
  // The prediction mixes two sources: gravity, top speed and step come from the motor, fuse time
  // and bounce from the grenade it would throw.
  desc.Gravity = m->Grenade.Gravity;
  desc.Duration = grenade->Timer;
  desc.Bounciness = grenade->Bounciness;
  // The start point depends on the horizontal angle toward the target, so it is worked out as if
  // the character were already turned that way.
  const eng::Vec3 start = GrenadePath::Origin(*m, Util::HorizontalAngle(t - m->transform().position()));
  // The fixed array keeps the prediction off the heap and bounds it to 128 points.
  std::array<eng::Vec3, 128> path;
  const int k = GrenadePath::Calculate(start, t, m->Grenade.MaxVelocity, desc, path, m->Grenade.Step);
  // The throw counts when the last predicted point is closer to the target than the radius. With k
  // at 40 that is path[39]; if it ends 1.5 away and the radius is 2, the answer is true. Testing k
  // first keeps the index from going below zero when there is no path.
  return Value(k > 0 && glm::length(path[static_cast<size_t>(k - 1)] - t) < r);
}
std::string CanThrowAt::GetText(const Brain& brain) const { return CallText(brain, "CanThrowAt", Target); }

// ---- weapons

Value CanEquip::Evaluate(int, State& state) {
  const WeaponType w = state.Dereference(Weapon).Weapon();
  const Ostrim::Actor* actor = state.Actor();
  if (!actor) return Value(false);
  const WeaponDescription current = actor->Weapon();
  // The weapon in hand is tried first, so the inventory is searched only when it does not match.
  if (!current.IsNull() && HasGunOf(current, w)) return Value(true);
  // A character without an inventory component can still pass by the weapon in hand.
  if (const auto* inventory = actor->GetComponent<CharacterInventory>())
    for (const WeaponDescription& carried : inventory->Weapons)
      if (HasGunOf(carried, w)) return Value(true);
  return Value(false);
}
std::string CanEquip::GetText(const Brain& brain) const { return CallText(brain, "CanEquip", Weapon); }

// ---- sight and lines

Value IsObjectVisible::Evaluate(int, State& state) {
  eng::Vec3 point;
  // ObjectPoint must run first, since it fills the point that Sees then tests.
  return Value(ObjectPoint(state, Target, point) && Sees(state, point));
}
std::string IsObjectVisible::GetText(const Brain& brain) const { return CallText(brain, "IsObjectVisible", Target); }
Value IsObjectObstructed::Evaluate(int, State& state) {
  eng::Vec3 point;
  // Not the plain opposite of IsObjectVisible: for a missing object both are false. For an
  // existing object with no actor to look, this one is true.
  return Value(ObjectPoint(state, Target, point) && !Sees(state, point));
}
std::string IsObjectObstructed::GetText(const Brain& brain) const {
  return CallText(brain, "IsObjectObstructed", Target);
}
Value IsPositionVisible::Evaluate(int, State& state) { return Value(Sees(state, state.GetPosition(Target))); }
std::string IsPositionVisible::GetText(const Brain& brain) const {
  return CallText(brain, "IsPositionVisible", Target);
}
// The exact opposite of IsPositionVisible, so a point out of view distance or outside the field of
// view counts as obstructed too, and so does any point when there is no actor.
Value IsPositionObstructed::Evaluate(int, State& state) { return Value(!Sees(state, state.GetPosition(Target))); }
std::string IsPositionObstructed::GetText(const Brain& brain) const {
  return CallText(brain, "IsPositionObstructed", Target);
}

Value IsRaycastObstructed::Evaluate(int, State& state) {
  const eng::Vec3 o = state.GetPosition(Origin);
  // The test takes just the two points and a fixed 0.4, so neither the actor's view distance nor
  // its field of view plays a part, unlike the sight tests above.
  return Value(AIUtil::IsObstructed(o, state.GetPosition(Target), 0.4f));
}
std::string IsRaycastObstructed::GetText(const Brain& brain) const {
  return CallText(brain, "IsRaycastObstructed", Origin, Target);
}
Value IsRaycastNotObstructed::Evaluate(int, State& state) {
  const eng::Vec3 o = state.GetPosition(Origin);
  // Uses the same 0.4 as IsRaycastObstructed; the two stay exact opposites only while both values
  // match.
  return Value(!AIUtil::IsObstructed(o, state.GetPosition(Target), 0.4f));
}
std::string IsRaycastNotObstructed::GetText(const Brain& brain) const {
  return CallText(brain, "IsRaycastNotObstructed", Origin, Target);
}

}  // namespace Ostrim::AI

// The folder names group by the kind of question, so actors, covers and grenades meet under Any At
// and Find.
OSTRIM_AI_CLASS(AnyActorsAt, Expression) { return Marks().Folder("Any At"); }
OSTRIM_AI_CLASS(FindActors, Expression) { return Marks().Folder("Find"); }
OSTRIM_AI_CLASS(AnyCoverAt, Expression) { return Marks().Folder("Any At"); }
OSTRIM_AI_CLASS(AnyInvisibleCoverAt, Expression) { return Marks().Folder("Any At"); }
OSTRIM_AI_CLASS(AnyGrenadesAt, Expression) { return Marks().Folder("Any At"); }
OSTRIM_AI_CLASS(FindGrenades, Expression) { return Marks().Folder("Find"); }
OSTRIM_AI_CLASS(IsCoverFree, Expression) { return Marks().Folder("Cover"); }
OSTRIM_AI_CLASS(IsCoverValidAgainst, Expression) { return Marks().Folder("Cover"); }
OSTRIM_AI_CLASS(CanEquip, Expression) { return Marks().Folder("Weapon"); }
// CanThrowAt carries no folder mark.
OSTRIM_AI_CLASS(CanThrowAt, Expression) { return Marks(); }
// The sight tests share the Raycasting folder with the plain line tests, though they also depend
// on the actor's view.
OSTRIM_AI_CLASS(IsObjectVisible, Expression) { return Marks().Folder("Raycasting"); }
OSTRIM_AI_CLASS(IsObjectObstructed, Expression) { return Marks().Folder("Raycasting"); }
OSTRIM_AI_CLASS(IsPositionVisible, Expression) { return Marks().Folder("Raycasting"); }
OSTRIM_AI_CLASS(IsPositionObstructed, Expression) { return Marks().Folder("Raycasting"); }
OSTRIM_AI_CLASS(IsRaycastObstructed, Expression) { return Marks().Folder("Raycasting"); }
OSTRIM_AI_CLASS(IsRaycastNotObstructed, Expression) { return Marks().Folder("Raycasting"); }
