#pragma once
// Animation controller assets: parameters, layers of states, transitions and events, plus the
// avatar that names a character's bones. Pure data; the Animator runs it.
//
// A state stands for a clip: it has a length (seconds per cycle at speed 1), loops or holds
// its last pose, plays at speed × (the float parameter named by speedParameter, when set; a
// parameter the controller lacks counts as 1),
// and carries the root motion it would produce at speed 1, as a velocity (metres per second)
// and an angular velocity (degrees per second about x, y, z) in the character's own frame.
// Events at normalised times (0..1 within a cycle) name an operation reached by name on the
// animator's object (see ops.h), with an optional argument.
//
// Transitions leave a state (or any state of the layer) when all their conditions hold and,
// with hasExitTime, once the state's normalised time reaches exitTime (for exitTime < 1 on a
// looping state: each cycle as it passes that fraction). duration is in seconds when
// hasFixedDuration, else a fraction of the source state's length; offset is the
// destination's starting normalised time.
#include <any>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace eng {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0;
};

struct AnimatorStateTransition {
  std::string destination;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;
  bool hasFixedDuration = true;
  float duration = 0.25f;
  float offset = 0;
  bool canTransitionToSelf = true;  // any-state transitions only
};

struct AnimationEvent {
  float normalizedTime = 0;
  std::string function;
  std::any argument;  // empty, int, float or std::string
};

struct AnimatorState {
  std::string name;
  std::string tag;
  float length = 1;
  bool loop = true;
  float speed = 1;
  std::string speedParameter;
  Vec3 rootVelocity{0};
  Vec3 rootAngularVelocity{0};
  std::vector<AnimationEvent> events;
  std::vector<AnimatorStateTransition> transitions;
};

struct AnimatorControllerLayer {
  std::string name;
  float defaultWeight = 1;  // the first layer always weighs 1
  std::string defaultState;  // empty: the first state
  bool ikPass = false;       // OnAnimatorIK(layer index) is sent for this layer
  std::vector<AnimatorState> states;
  std::vector<AnimatorStateTransition> anyStateTransitions;

  AnimatorState* FindState(std::string_view stateName);
  const AnimatorState* FindState(std::string_view stateName) const;
};

class RuntimeAnimatorController final : public Asset {
  ENG_ASSET(RuntimeAnimatorController)
  RuntimeAnimatorController() = default;
  explicit RuntimeAnimatorController(std::string name) { SetName(std::move(name)); }
  // An engine-owned controller.
  static RuntimeAnimatorController& Create(std::string name);

  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorControllerLayer> layers;

  // Builders. The references stay valid until the next Add to the same list.
  RuntimeAnimatorController& AddParameter(std::string name, AnimatorControllerParameterType type);
  RuntimeAnimatorController& AddFloat(std::string name, float def = 0);
  RuntimeAnimatorController& AddInt(std::string name, int def = 0);
  RuntimeAnimatorController& AddBool(std::string name, bool def = false);
  RuntimeAnimatorController& AddTrigger(std::string name);
  AnimatorControllerLayer& AddLayer(std::string name, float defaultWeight = 1);
  // Adds to the given layer (a first layer "Base Layer" is made when there is none).
  AnimatorState& AddState(std::string name, float length = 1, bool loop = true, int layer = 0);
  const AnimatorControllerParameter* FindParameter(std::string_view name) const;
};

// Bones of a humanoid skeleton (the values match the usual numbering).
enum class HumanBodyBones {
  Hips = 0,
  LeftUpperLeg = 1,
  RightUpperLeg = 2,
  LeftLowerLeg = 3,
  RightLowerLeg = 4,
  LeftFoot = 5,
  RightFoot = 6,
  Spine = 7,
  Chest = 8,
  Neck = 9,
  Head = 10,
  LeftShoulder = 11,
  RightShoulder = 12,
  LeftUpperArm = 13,
  RightUpperArm = 14,
  LeftLowerArm = 15,
  RightLowerArm = 16,
  LeftHand = 17,
  RightHand = 18,
  LeftToes = 19,
  RightToes = 20,
  LeftEye = 21,
  RightEye = 22,
  Jaw = 23,
  UpperChest = 54,
};

// Names the transform (a descendant of the animator's object, found by name) of each bone.
class Avatar final : public Asset {
  ENG_ASSET(Avatar)
  Avatar() = default;
  explicit Avatar(std::string name) { SetName(std::move(name)); }
  static Avatar& Create(std::string name);
  std::map<HumanBodyBones, std::string> humanBones;
  Avatar& SetBone(HumanBodyBones bone, std::string transformName) {
    humanBones[bone] = std::move(transformName);
    return *this;
  }
  bool isHuman() const { return !humanBones.empty(); }
  bool isValid() const { return true; }
};

}  // namespace eng
