#pragma once
// A behaviour graph asset: the character's built-in reaction switches and the graph itself,
// an ordered list of layers and seven id-keyed maps sharing one id sequence (ids 1, 2, 3 …
// never reused; 0 is none; negative numbers are builtins or special targets, never ids).
// Many characters read one asset; after loading only the result-trigger fix-up changes it
// (and the nodes' display values). The editing interface serves authoring tools and tests.
#include <cstdint>
#include <string>
#include <vector>

#include "ai_graph/nodes.h"
#include "ai_graph/serializable_dictionary.h"
#include "engine/core/engine.h"

namespace Ostrim::AI {

class Brain final : public eng::Asset {
  ENG_ASSET(Brain)

  // --- reaction switches (the interpreter's automatic reactions) ---
  bool TriggerInvestigation = true;
  float CoverInvestigationTimer = 8;
  float UncoveredInvestigationTimer = 1;
  float CoverCheckRange = 2;
  bool HandleReceivedHits = true;
  bool SetAttackerAsTarget = true;
  bool SearchIfUnknownEnemies = true;
  bool SetVisibleTargetIfNone = true;
  bool UnsetDeadTargets = true;
  bool SetVeryCloseTargets = true;
  float SetCloseTargetThreshold = 8;
  bool ReactToEnemySounds = true;
  bool HearSoundSetTargetIfCurrentInvisible = true;
  bool HearSoundSearchIfNoEnemies = true;
  bool TriggerTargetTooClose = true;
  float TargetTooCloseThreshold = 4;
  bool ReactToFriendTargets = true;
  bool SetFriendTargetIfNone = true;
  bool SetNewFriendTargetIfOwnInvisible = true;
  bool UpdateFriendTargetIfSameAndVisible = true;
  bool TellFriendsAboutTarget = true;
  float CommunicationDistance = 20;
  float CommunicateDelay = 1;
  bool OnlyVisibleDeath = true;
  bool OnlyVisibleResurrection = true;
  bool OnlyVisibleSpawn = true;
  bool GenerateSpecificDeathEvents = true;
  bool GenerateSpecificResurrectionEvents = true;
  bool GenerateSpecificSpawnEvents = true;
  bool StopOnDeath = true;
  bool ContinueOnResurrection = true;
  bool SearchIfFindDeathWithNoTarget = true;

  // --- the graph ---
  class ActionMap : public SerializableDictionary<int32_t, ActionNode> {};
  class VariableMap : public SerializableDictionary<int32_t, Variable> {};
  class ExpressionMap : public SerializableDictionary<int32_t, ExpressionNode> {};
  class ExtensionMap : public SerializableDictionary<int32_t, ExtensionNode> {};
  class CommentMap : public SerializableDictionary<int32_t, CommentNode> {};
  class TriggerMap : public SerializableDictionary<int32_t, Ostrim::AI::Trigger> {};
  class NodeTriggerMap : public SerializableDictionary<int32_t, NodeTrigger> {};

  std::vector<Layer> Layers;
  ActionMap Actions;
  VariableMap Variables;
  ExpressionMap Expressions;
  ExtensionMap Extensions;
  CommentMap Comments;
  TriggerMap Triggers;
  NodeTriggerMap NodeTriggers;
  int32_t _id = 0;  // the last id given out

  // --- lookups; nullptr when absent ---
  ActionNode* GetAction(int32_t id) const;
  Variable* GetVariable(int32_t id) const;
  ExpressionNode* GetExpression(int32_t id) const;
  ExtensionNode* GetExtension(int32_t id) const;
  CommentNode* GetComment(int32_t id) const;
  Ostrim::AI::Trigger* GetTrigger(int32_t id) const;
  NodeTrigger* GetNodeTrigger(int32_t id) const;
  std::vector<NodeTrigger*> AllNodeTriggers() const;
  const Layer* GetLayer(int index) const;
  Layer* GetLayer(int index);
  // The entry / any node of super action `superNode`, or of the layer's top level.
  const EntryNode& GetEntry(const Layer& layer, int32_t superNode) const;
  const TriggeredNode& GetAny(const Layer& layer, int32_t superNode) const;
  const TriggeredNode* GetExit(int32_t superNode) const;
  const TriggeredNode* GetFail(int32_t superNode) const;
  // The outermost action containing `id` (id itself at the top level); 0 for 0.
  int32_t GetRootActionId(int32_t id) const;
  // The ancestor of `id` (or id) whose parent is `till`; 0 when none.
  int32_t GetRootActionIdTill(int32_t id, int32_t till) const;
  ValueType GetValueType(const Value& value) const;
  std::string GetText(int32_t id) const;
  // The index-th value slot (0 … 3) of an event: its name and kind; false for a slot the event lacks.
  static bool GetInfo(AIEvent event, int index, std::string& name, ValueType& type);
  int32_t generateId() { return ++_id; }

  // --- storage steps ---
  void OnBeforeSerialize() {}
  // The result-trigger fix-up over the restored graph; running it twice changes nothing more.
  void OnAfterDeserialize();

  // --- editing interface ---
  int AddLayer(const std::string& name);
  void RemoveLayer(int index);
  void MoveLayerUp(int index);
  void MoveLayerDown(int index);
  int32_t AddSuperAction(int layerIndex, int32_t parent, eng::Vec2 editorPosition = {});
  int32_t AddAction(int layerIndex, int32_t parent, std::shared_ptr<BaseAction> action, eng::Vec2 editorPosition = {});
  int32_t AddExpression(int layerIndex, int32_t parent, std::shared_ptr<BaseExpression> expression,
                        eng::Vec2 editorPosition = {});
  int32_t AddComment(int layerIndex, int32_t parent, eng::Vec2 editorPosition = {});
  int32_t AddExtension(int layerIndex, int32_t parent, std::shared_ptr<BaseExtension> extension);
  int32_t AddNodeTrigger(const std::string& name);
  int32_t AddNodeTrigger(const std::string& name, NodeTriggerType type);
  int32_t AddNodeCustomTrigger(const std::string& name, int32_t id);
  int32_t AddNodeTrigger(const std::string& name, AIEvent eventType);
  int32_t AddNodeExpressionTrigger(const std::string& name, const Value& value);
  int32_t AddVariable(ValueType type, const std::string& name, VariableClass cls);
  int32_t AddTrigger(const std::string& name);
  void RemoveAction(int32_t id);
  void RemoveExpression(int32_t id);
  void RemoveComment(int32_t id);
  void RemoveExtension(int32_t id);
  void RemoveVariable(int32_t id);
  void RemoveTrigger(int32_t id);
  void RemoveNodeTrigger(int32_t id);
  void ClearValue(int32_t id);
  bool IsActionPlaced(int32_t id) const;
  bool IsExpressionPlaced(int32_t id) const;
  bool IsExtensionPlaced(int32_t id, bool checkActionsUsed) const;
  bool IsNodeTriggerPlaced(int32_t id, bool checkActionsUsed) const;
  bool IsUsingVariable(int32_t id) const;
  bool IsUsingTrigger(int32_t id) const;
  bool CollectGarbage();
  void RebuildSaveDatabase();

  // Editing helpers for authors and tests: a transition `trigger` leaving `from` (an action
  // node id, or EntryID/AnyID of level `parent` in `layer`) towards `target`.
  void Connect(int layer, int32_t parent, int32_t from, int32_t trigger, int32_t target);

 private:
  std::string UniqueName(const std::string& name, bool (Brain::*taken)(const std::string&) const) const;
  bool LayerNameTaken(const std::string& name) const;
  bool VariableNameTaken(const std::string& name) const;
  bool TriggerNameTaken(const std::string& name) const;
  void Place(int layerIndex, int32_t id, ActionNode& node);
  std::vector<int32_t> _temp;  // working list of the editing interface
};

}  // namespace Ostrim::AI
