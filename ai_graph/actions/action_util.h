#pragma once
// Conventions every movement, cover and search action keeps, written once: how a speed
// parameter becomes the speed of the actor's move inputs, how a facing parameter turns the
// actor while it moves, and when a walked-to point counts as reached.
#include "ai_graph/state.h"
#include "ai_graph/value.h"
#include "characters/actors/character_enums.h"
#include "engine/core/math.h"

namespace Ostrim {
class Actor;
}

namespace Ostrim::AI::ActionUtil {

// Walk 0.5, Sprint 2, Run and anything else 1.
float SpeedFactor(CharacterSpeed speed);
// The speed parameter as read this frame.
float SpeedFactor(State& state, const Value& speed);

// When the facing parameter asks for a look while moving along `forward`, looks 100 ahead
// that way; otherwise gives no look input and the actor's own turning applies.
void FaceAlong(State& state, const Value& facing, const eng::Vec3& forward);
// The same with the actor's current move direction as forward.
void Face(State& state, const Value& facing);

// Height within 1 and horizontal distance below 0.3.
bool HasArrived(const eng::Vec3& actor, const eng::Vec3& point);
bool HasArrived(const Actor& actor, const eng::Vec3& point);

// Unit vector from `from` to `to`; zero when they are 1e-5 or closer.
eng::Vec3 DirectionTo(const eng::Vec3& from, const eng::Vec3& to);

eng::Vec3 PositionOf(const Actor& actor);

}  // namespace Ostrim::AI::ActionUtil
