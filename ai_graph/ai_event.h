#pragma once
// The kinds of event that reach a behaviour graph; node triggers of the Event kind wait for one.
#include <cstdint>

namespace Ostrim::AI {

enum class AIEvent : int32_t {
  Trigger = 0,
  GetHit = 1,
  HearEnemySound = 2,
  NewTarget = 3,
  NoTarget = 4,
  NewTargetPosition = 5,
  Investigate = 6,
  Search = 7,
  TargetVisible = 8,
  TargetInvisible = 9,
  TargetTooClose = 10,
  HearFriendTarget = 11,
  Dead = 12,
  SelfDead = 13,
  TargetDead = 14,
  FriendDead = 15,
  EnemyDead = 16,
  Resurrected = 17,
  SelfResurrected = 18,
  FriendResurrected = 19,
  EnemyResurrected = 20,
  Spawned = 21,
  SelfSpawned = 22,
  FriendSpawned = 23,
  EnemySpawned = 24,
};

// The member name, for logs; "Unknown" for a number that is no member.
inline const char* AIEventName(AIEvent e) {
  static constexpr const char* kNames[] = {
      "Trigger",          "GetHit",         "HearEnemySound",  "NewTarget",         "NoTarget",
      "NewTargetPosition", "Investigate",   "Search",          "TargetVisible",     "TargetInvisible",
      "TargetTooClose",   "HearFriendTarget", "Dead",          "SelfDead",          "TargetDead",
      "FriendDead",       "EnemyDead",      "Resurrected",     "SelfResurrected",   "FriendResurrected",
      "EnemyResurrected", "Spawned",        "SelfSpawned",     "FriendSpawned",     "EnemySpawned"};
  const int i = static_cast<int>(e);
  return i >= 0 && i < 25 ? kNames[i] : "Unknown";
}

}  // namespace Ostrim::AI
