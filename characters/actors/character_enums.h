#pragma once
// Small enumerations that describe how a character moves and where it faces, shared by the
// actor layer and the behaviour graph that drives it (whose values store them as numbers).
namespace Ostrim {

// Eight directions relative to a character, clockwise from its front.
enum class Direction {
  Forward = 0,
  ForwardRight = 1,
  Right = 2,
  BackwardRight = 3,
  Backward = 4,
  BackwardLeft = 5,
  Left = 6,
  ForwardLeft = 7,
};

enum class CharacterSpeed { Walk = 0, Run = 1, Sprint = 2 };

// Where a moving character keeps its body turned.
enum class CharacterFacing { None = 0, Front = 1, Back = 2, Left = 3, Right = 4 };

}  // namespace Ostrim
