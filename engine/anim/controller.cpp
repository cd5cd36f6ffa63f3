/*
 * Creates controller and avatar assets, fills controllers and looks their parts up by name. The
 * parameter builders go through AddParameter and return the controller, so calls can be chained;
 * AddLayer and AddState return the new element instead, for the caller to fill in. Look-ups scan
 * in order and take the first match. No builder rejects a name already used, so a later duplicate
 * stays hidden behind the earlier one.
 */
#include "engine/anim/controller.h"

namespace eng {

// The pointer leads into the states vector, so adding a state to this layer can leave it dangling.
AnimatorState* AnimatorControllerLayer::FindState(std::string_view n) {
  for (auto& s : states)
    if (s.name == n) return &s;
  return nullptr;
}
const AnimatorState* AnimatorControllerLayer::FindState(std::string_view n) const {
  for (auto& s : states)
    if (s.name == n) return &s;
  return nullptr;
}

RuntimeAnimatorController& RuntimeAnimatorController::Create(std::string name) {
  return Engine::Get().NewAsset<RuntimeAnimatorController>(std::move(name));
}

RuntimeAnimatorController& RuntimeAnimatorController::AddParameter(std::string name,
                                                                   AnimatorControllerParameterType type) {
  AnimatorControllerParameter p;
  p.name = std::move(name);
  p.type = type;
  parameters.push_back(std::move(p));
  return *this;
}

RuntimeAnimatorController& RuntimeAnimatorController::AddFloat(std::string name, float def) {
  AddParameter(std::move(name), AnimatorControllerParameterType::Float);
  // AddParameter has just appended the entry, so back() is the new one.
  parameters.back().defaultFloat = def;
  return *this;
}
RuntimeAnimatorController& RuntimeAnimatorController::AddInt(std::string name, int def) {
  AddParameter(std::move(name), AnimatorControllerParameterType::Int);
  parameters.back().defaultInt = def;
  return *this;
}
RuntimeAnimatorController& RuntimeAnimatorController::AddBool(std::string name, bool def) {
  AddParameter(std::move(name), AnimatorControllerParameterType::Bool);
  parameters.back().defaultBool = def;
  return *this;
}
RuntimeAnimatorController& RuntimeAnimatorController::AddTrigger(std::string name) {
  return AddParameter(std::move(name), AnimatorControllerParameterType::Trigger);
}

AnimatorControllerLayer& RuntimeAnimatorController::AddLayer(std::string name, float defaultWeight) {
  AnimatorControllerLayer l;
  l.name = std::move(name);
  l.defaultWeight = defaultWeight;
  layers.push_back(std::move(l));
  return layers.back();
}

AnimatorState& RuntimeAnimatorController::AddState(std::string name, float length, bool loop, int layer) {
  if (layers.empty()) AddLayer("Base Layer");
  // An index out of range, negative ones included, falls to the last layer: with two layers, 5 and
  // -1 both give 1. The empty case is handled first, as size() - 1 would otherwise be -1.
  if (layer < 0 || layer >= static_cast<int>(layers.size())) layer = static_cast<int>(layers.size()) - 1;
  AnimatorState s;
  s.name = std::move(name);
  s.length = length;
  s.loop = loop;
  layers[layer].states.push_back(std::move(s));
  return layers[layer].states.back();
}

const AnimatorControllerParameter* RuntimeAnimatorController::FindParameter(std::string_view n) const {
  for (auto& p : parameters)
    if (p.name == n) return &p;
  return nullptr;
}

Avatar& Avatar::Create(std::string name) { return Engine::Get().NewAsset<Avatar>(std::move(name)); }

}  // namespace eng
