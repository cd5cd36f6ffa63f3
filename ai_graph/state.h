#pragma once
// The run-time half of a behaviour graph: one State per character, running one Brain against
// one Actor. It holds what the shared asset cannot: each layer's current node and event
// queue, the variables' values, the target and what is known of it, friends and close enemies,
// and the countdowns of its periodic sensing. The driver component steps it once a frame;
// outside events reach it through Feed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ai_graph/ai_event.h"
#include "ai_graph/behaviour.h"
#include "ai_graph/value.h"
#include "characters/actors/alerts.h"
#include "engine/core/object.h"

namespace eng {
class Animator;
class GameObject;
class NavMeshPath;
}  // namespace eng

namespace Ostrim {
class Actor;
class BaseActor;
class AIController;
}  // namespace Ostrim

namespace Ostrim::AI {

class Brain;
class ActionNode;
class NodeTrigger;

// The record of an entered action node or super action.
struct NodeState {
  float Duration = 0;
  bool IsHolding = false;
  float Hold = 0;
  bool HasFinished = false;
  ActionState Values;
};

// One event as the layer queues hold it.
struct EventDesc {
  AIEvent Type = AIEvent::Trigger;
  int32_t ID = 0;
  std::string Name;
  Value Value0, Value1, Value2, Value3;
  const Value& Get(int i) const { return i == 0 ? Value0 : i == 1 ? Value1 : i == 2 ? Value2 : Value3; }
};

struct LayerState {
  // Events waiting in a layer that does not run (frozen, or dead) would pile up without end;
  // past this many the oldest are dropped.
  static constexpr size_t kMaxQueuedEvents = 64;

  using ActionStateMap = std::unordered_map<int32_t, NodeState>;
  using ExtensionStateMap = std::unordered_map<int32_t, ExtensionState>;
  using IntList = std::vector<int32_t>;

  int32_t CurrentNode = 0;
  ActionStateMap ActionStates;
  ExtensionStateMap ExtensionStates;
  // The keys of the maps above in the order they were first stored.
  IntList ActiveActions;
  IntList ActiveExtensions;
  bool IsFreezingAboveLayers = false;
  bool HasFreezeValue = false;
  bool IsEntry = true;
  std::vector<EventDesc> CurrentEvents;
  std::vector<EventDesc> FutureEvents;
  bool _isUpdating = false;

  // A zero record when none is stored under `id`.
  NodeState GetActionState(int32_t id) const;
  void SetState(int32_t id, const NodeState& state);
  void RemoveActionState(int32_t id);
  ExtensionState GetExtensionState(int32_t id) const;
  void SetState(int32_t id, const ExtensionState& state);
  void RemoveExtensionState(int32_t id);

  // Back to the entry without leaving the current node.
  void ReInit() {
    CurrentNode = 0;
    IsEntry = true;
  }
  void BeginUpdate();
  // Drops the events not consumed and makes those that arrived meanwhile current.
  void EndUpdate();
  // During the layer's own update an event waits for the next one.
  void Add(const EventDesc& desc);
};

class State {
 public:
  static constexpr int32_t EntryID = -1;
  static constexpr int32_t AnyID = -2;
  static constexpr int32_t ExitID = -3;
  static constexpr int32_t FailID = -4;
  // At most this many passes of one level's transition loop per frame.
  static constexpr int kMaxPassesPerFrame = 16;
  // Expressions referring to each other in a cycle resolve to the empty value at this depth.
  static constexpr int kMaxResolveDepth = 32;

  float FieldOfView = 200;
  float ViewDistance = 40;
  eng::Ref<eng::GameObject> Target;
  eng::Ref<BaseActor> TargetActor;
  eng::Vec3 TargetPosition{0.0f};
  bool IsTargetVisible = false;
  bool WasTargetLastSeenNearCover = false;
  float TargetVisibleTime = 0;
  float TargetInvisibleTime = 0;
  bool WasInvestigationTriggered = false;
  bool WasSearchTriggered = false;
  bool WasTargetTooClose = false;
  eng::Ref<eng::GameObject> TargetSenderThisFrame;
  eng::Ref<eng::GameObject> TargetSenderLastFrame;
  float TargetSendTimer = 0;
  std::shared_ptr<eng::NavMeshPath> Path;
  std::vector<LayerState> Layers;

  using ValueMap = std::unordered_map<int32_t, Value>;
  using ArrayMap = std::unordered_map<int32_t, std::shared_ptr<ValueArray>>;
  ValueMap Values;
  ArrayMap Arrays;
  // Told of every event delivered to the layers (reporters and logs listen here).
  std::function<void(const EventDesc&)> OnFeed;
  // Told when an action's result trigger ("Done", "Found", "Failed", ...) moves a layer on.
  std::function<void(const ActionNode& source, const NodeTrigger& trigger)> OnResult;

  State() = default;
  State(const State&) = default;
  State& operator=(const State&) = default;

  Ostrim::AI::Brain* Brain() const { return _brain; }
  Ostrim::Actor* Actor() const;
  eng::Animator* Animator() const;
  float TimeAlive() const { return _timeAlive; }
  eng::GameObject* Object() const;
  bool IsDead() const { return _isDead; }

  void Setup(Ostrim::AI::Brain* brain, Ostrim::Actor* actor);
  void Update();
  int32_t GetCurrentNode(int layer) const;

  // --- target ---
  void SetTarget(eng::GameObject* obj);
  void SetTargetAt(eng::GameObject* obj, const eng::Vec3& position);
  void SetTargetPosition(const eng::Vec3& position);
  void UnsetTarget();
  void UpdateTargetVisibility(bool previousValue);
  bool isVisible(eng::GameObject* obj, float height) const;
  void updateFriendsAndCloseEnemies();
  void checkVeryCloseEnemies();
  int FriendCount() const { return _friendCount; }
  int CloseEnemyCount() const { return _closeEnemyCount; }
  AIController* Friend(int i) const;

  // --- events ---
  void Feed(const EventDesc& desc, bool isHeard);
  void Feed(AIEvent type, bool isHeard);
  void Feed(AIEvent type, const Value& v0, bool isHeard);
  void Feed(AIEvent type, const Value& v0, const Value& v1, bool isHeard);
  void Feed(AIEvent type, const Value& v0, const Value& v1, const Value& v2, bool isHeard);
  void Feed(AIEvent type, const Value& v0, const Value& v1, const Value& v2, const Value& v3, bool isHeard);
  // A heard alert: a death names its actor's body, an enemy's noise its source.
  void Feed(const GeneratedAlert& alert);
  void CheckDeathsAndSpawns();
  bool SpreadTargetToFriends(float distance = 0);
  const std::vector<eng::Ref<eng::GameObject>>& DeathCheck() const { return _deathCheck; }
  const std::vector<eng::Ref<eng::GameObject>>& SpawnCheck() const { return _spawnCheck; }

  // --- layers and transitions ---
  bool updateSpecificLayer(int layer, int32_t parentId);
  bool updateSpecificLayer(int layer, int32_t parentId, bool updateAny, bool& hadAny);
  bool evaluateTriggers(int layer, const ActionNode* parent, const std::vector<int32_t>& triggers);
  bool searchForEvent(int layer, EventDesc& desc, AIEvent type, int32_t id);
  bool Trigger(int layer, const ActionNode* parent, const NodeTrigger* trigger);
  bool Trigger(int layer, const ActionNode* source, int32_t id);
  bool Trigger(int layer, int32_t id);
  bool Trigger(int layer, const NodeTrigger* trigger);
  bool resultTrigger(int layer, const ActionNode* source, int32_t id, const std::shared_ptr<ValueArray>& values);
  void Go(int layer, int32_t id);
  void EvaluateSave(int32_t id);
  void EvaluateGlobalSaves(int layer);

  // --- values ---
  Value Dereference(const Value& value);
  Value Evaluate(int32_t id);
  Value GetValue(int32_t id) const;
  std::shared_ptr<ValueArray> GetArray(int32_t id, int reserved);
  Value GetBuiltin(int id);
  static ValueType GetBuiltinValueType(int id);
  eng::Vec3 GetPosition(const Value& value);
  eng::Vec3 GetDirection(const Value& value);
  bool GetFacing(const Value& value, const eng::Vec3& forward, eng::Vec3& result);

 private:
  void searchForTarget();
  bool takeTarget(eng::GameObject* obj);
  const ActionNode* ParentOf(const ActionNode* node) const;
  static LayerState FreshLayer();

  Ostrim::AI::Brain* _brain = nullptr;
  eng::Ref<Ostrim::Actor> _actor;
  eng::Ref<eng::Animator> _animator;
  bool _isAlreadyMovingToANode = false;
  float _timeAlive = 0;
  bool _isDead = true;
  std::vector<eng::Ref<eng::GameObject>> _deathCheck;
  std::vector<eng::Ref<eng::GameObject>> _spawnCheck;
  std::vector<eng::Ref<eng::GameObject>> _checkRemove;
  float _deathCheckWait = 0;
  std::vector<eng::Ref<AIController>> _friends;
  std::vector<eng::Ref<BaseActor>> _closeEnemies;
  int _friendCount = 0;
  int _closeEnemyCount = 0;
  float _closeUpdateDelay = 0;
  float _targetSearchDelay = 0;
  float _visibilityDelay = 0;
  int _resolveDepth = 0;
};

}  // namespace Ostrim::AI
