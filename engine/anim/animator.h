#pragma once
// The Animator: runs a RuntimeAnimatorController on an object, headless.
//
// Once per frame (the animation system's frame update, after Update and before LateUpdate;
// scaled time unless updateMode is UnscaledTime), an enabled animator in an active object
// with a controller:
//  1. advances every layer's current state (and, during a cross-fade, the state it fades
//     to) by dt × speed × the state's speed, and collects the events whose normalised time
//     was passed (events of layers other than the first only while their weight is above 0);
//  2. ends finished cross-fades, then checks transitions of layers not fading: any-state
//     transitions first, then the current state's, the first that holds wins; the triggers
//     its conditions use are consumed. Then every trigger still set is cleared, so a trigger
//     counts for one evaluation (triggers set later in the frame count for the next one);
//  3. works out root motion from the first layer: the current state's authored velocity
//     (cross-faded by weight), in the object's frame, for this frame's time (a non-looping
//     state gives none once it has ended) -> deltaPosition / deltaRotation (world space;
//     apply as position += deltaPosition, rotation = deltaRotation * rotation);
//  4. when a component of the object handles "OnAnimatorMove" (an operation reached by name),
//     sends it that message; otherwise, with applyRootMotion, moves the transform itself;
//  5. sends the collected events by name to the object's components (SendMessage), warning
//     once per name that nothing receives; then "OnAnimatorIK" (layer index) for layers with
//     an IK pass.
// Parameters unknown to the controller (or of another type) are ignored with one warning
// per name. Play and CrossFade act at once on the state the layer reports. Disabling the
// animator (without keepAnimatorStateOnDisable) returns states and parameters to their
// defaults when it is enabled again.
#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/controller.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace eng {

enum class AnimatorUpdateMode { Normal, UnscaledTime };
enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

struct AnimatorStateInfo {
  int fullPathHash = 0;   // hash of "Layer.State"
  int shortNameHash = 0;  // hash of "State"
  int tagHash = 0;
  float normalizedTime = 0;  // cycles played (1.5 = half way through the second cycle)
  float length = 0;          // seconds per cycle
  float speed = 1;
  float speedMultiplier = 1;
  bool loop = false;
  bool IsName(std::string_view name) const;
  bool IsTag(std::string_view tag) const;
};

class Animator final : public Component {
  ENG_COMPONENT(Animator)

  static int StringToHash(std::string_view name);

  RuntimeAnimatorController* runtimeAnimatorController() const { return controller_.get(); }
  void SetRuntimeAnimatorController(RuntimeAnimatorController* c);
  Avatar* avatar() const { return avatar_.get(); }
  void SetAvatar(Avatar* a);
  bool isHuman() const { return avatar_ && avatar_->isHuman(); }
  bool isInitialized() const { return controller_ != nullptr; }

  float speed = 1;
  bool applyRootMotion = false;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  bool keepAnimatorStateOnDisable = false;

  // The transform the avatar names for the bone (searched by name among the descendants);
  // nullptr without an avatar, an entry or such a transform.
  Transform* GetBoneTransform(HumanBodyBones bone);

  // --- parameters ---
  void SetFloat(std::string_view name, float value);
  // Moves toward value with critical damping over dampTime (SmoothDamp by deltaTime).
  void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetBool(std::string_view name, bool value);  // bools and triggers
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  // The same, by StringToHash(name).
  void SetFloat(int id, float value);
  void SetFloat(int id, float value, float dampTime, float deltaTime);
  float GetFloat(int id) const;
  void SetInteger(int id, int value);
  int GetInteger(int id) const;
  void SetBool(int id, bool value);
  bool GetBool(int id) const;
  void SetTrigger(int id);
  void ResetTrigger(int id);
  int parameterCount() const;

  // --- states ---
  // stateName is "State" or "Layer.State"; layer -1 searches every layer. Without a time, a
  // state already playing keeps its time and another starts at 0.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = -Infinity);
  void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = -1,
                 float normalizedTimeOffset = -Infinity);
  void CrossFadeInFixedTime(std::string_view stateName, float fixedTransitionDuration, int layer = -1,
                            float fixedTimeOffset = 0);
  // During a cross-fade the current state is the one faded from; next is the one faded to.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  int layerCount() const;
  std::string GetLayerName(int layer) const;
  int GetLayerIndex(std::string_view name) const;  // -1 when unknown
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);  // clamped to 0..1; the first layer stays 1

  // --- root motion (of the last evaluation) ---
  Vec3 deltaPosition() const { return rt_->deltaPosition; }
  Quat deltaRotation() const { return rt_->deltaRotation; }
  Vec3 velocity() const { return rt_->velocity; }
  Vec3 angularVelocity() const { return rt_->angularVelocity; }  // degrees per second, world axes
  // Moves the transform by the last deltas (for OnAnimatorMove handlers that want it).
  void ApplyBuiltinRootMotion();

  // --- inverse kinematics (stored for the rig; readable) ---
  void SetIKPosition(AvatarIKGoal goal, const Vec3& p);
  Vec3 GetIKPosition(AvatarIKGoal goal) const;
  void SetIKPositionWeight(AvatarIKGoal goal, float w);
  float GetIKPositionWeight(AvatarIKGoal goal) const;
  void SetIKRotation(AvatarIKGoal goal, const Quat& q);
  Quat GetIKRotation(AvatarIKGoal goal) const;
  void SetIKRotationWeight(AvatarIKGoal goal, float w);
  float GetIKRotationWeight(AvatarIKGoal goal) const;
  void SetLookAtPosition(const Vec3& p) { rt_->lookAtPosition = p; }
  Vec3 lookAtPosition() const { return rt_->lookAtPosition; }
  void SetLookAtWeight(float weight) { rt_->lookAtWeight = Clamp01(weight); }
  float lookAtWeight() const { return rt_->lookAtWeight; }

  // States, parameters and bone look-ups back to the controller's and avatar's defaults.
  void Rebind();
  // One evaluation (the animation system calls it each frame; tests may call it directly).
  void Evaluate(float deltaTime);

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Param {
    int hash = 0;
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float f = 0;
    int i = 0;
    bool b = false;
    float dampVelocity = 0;
  };
  struct StatePlay {
    int state = -1;
    float time = 0;
    float prevTime = 0;
    float motionFraction = 0;  // part of the last step the state was producing motion
    bool fresh = true;         // not advanced since entered: events at its start time fire
  };
  struct LayerRun {
    StatePlay current;
    StatePlay next;
    bool inTransition = false;
    float elapsed = 0;
    float duration = 0;
    float weight = 1;
  };
  struct Goal {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    float positionWeight = 0;
    float rotationWeight = 0;
  };
  struct PendingEvent {
    std::string function;
    std::any argument;
  };
  struct Runtime {
    const RuntimeAnimatorController* bound = nullptr;
    uint64_t boundId = 0;
    std::vector<Param> params;
    std::vector<LayerRun> layers;
    Vec3 deltaPosition{0};
    Quat deltaRotation{1, 0, 0, 0};
    Vec3 velocity{0};
    Vec3 angularVelocity{0};
    std::array<Goal, 4> goals{};
    Vec3 lookAtPosition{0};
    float lookAtWeight = 0;
    std::map<HumanBodyBones, Ref<Transform>> bones;
    std::set<std::string> warned;
    bool resetOnEnable = false;
  };

  void EnsureBound();
  Param* FindParam(int hash, AnimatorControllerParameterType type, std::string_view nameForWarning);
  const Param* FindParamConst(int hash) const;
  void WarnOnce(const std::string& key, std::string_view text);
  bool Locate(std::string_view stateName, int layer, int& layerOut, int& stateOut);
  void Enter(LayerRun& L, int state, float normalizedTime);
  void StartFade(LayerRun& L, int state, float duration, float offset);
  float StateSpeed(const AnimatorState& s) const;
  void Advance(const AnimatorControllerLayer& def, StatePlay& p, float step, bool collectEvents,
               std::vector<PendingEvent>& events);
  bool ConditionsHold(const std::vector<AnimatorCondition>& conds) const;
  void ConsumeTriggers(const std::vector<AnimatorCondition>& conds);
  void CheckTransitions(int layerIndex, LayerRun& L);
  AnimatorStateInfo InfoOf(int layer, const StatePlay& p) const;
  bool AnyComponentHandles(std::string_view op) const;

  Ref<RuntimeAnimatorController> controller_;
  Ref<Avatar> avatar_;
  Transient<Runtime> rt_;
};

// The animation module's frame hook: evaluates every enabled animator.
class AnimatorSystem final : public EngineSystem {
 public:
  static AnimatorSystem& Get() { return Engine::Get().GetSystem<AnimatorSystem>(); }
  void FrameUpdate(float dt) override;
  void Add(Animator& a);
  void Remove(Animator& a);

 private:
  std::vector<Ref<Animator>> animators_;
};

}  // namespace eng
