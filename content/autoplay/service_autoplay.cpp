/*
 * Carries out actions that act on the game directly instead of through input: running a named
 * operation on an object's component, and storing the chosen car and character. Both handlers
 * check their fields before changing anything and give a reason when they refuse.
 */
#include "content/autoplay/service_autoplay.h"

#include <any>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "gameplay/controller/game_constants.h"

namespace content {
namespace {

bool CallAction(const nlohmann::json& a, std::string& error) {
  const std::string object = a.value("object", std::string());
  const std::string op = a.value("op", std::string());
  if (object.empty() || op.empty()) {
    error = "\"object\" and \"op\" must be non-empty strings";
    return false;
  }
  eng::GameObject* go = eng::GameObject::Find(object);
  if (!go) {
    error = "no active object '" + object + "'";
    return false;
  }
  // Stays empty when no "arg" is given.
  std::any arg;
  if (a.contains("arg")) {
    const auto& v = a["arg"];
    // Whole numbers are tested first because is_number accepts them too. The type matters, since
    // std::any gives its value back only as the exact type stored: 3 goes in as int, 3.0 as float.
    if (v.is_number_integer()) {
      arg = v.get<int>();
    } else if (v.is_number()) {
      arg = v.get<float>();
    } else if (v.is_string()) {
      arg = v.get<std::string>();
    } else {
      error = "\"arg\" must be a number or a string";
      return false;
    }
  }
  for (eng::Component* c : go->GetComponents<eng::Component>())
    if (eng::Ops::Has(*c, op)) {
      eng::Ops::Call(*c, op, arg);
      eng::Log::Infof("[Autoplay] call {}.{}", object, op);
      return true;
    }
  error = "'" + object + "' has no operation '" + op + "'";
  return false;
}

// A missing key is fine and leaves out as the caller set it. The range is tested on 64 bits before
// narrowing, as 4294967297 read straight into an int could come out as 1.
bool ReadIndex(const nlohmann::json& a, const char* key, int& out, std::string& error) {
  if (!a.contains(key)) return true;
  if (!a[key].is_number_integer() || a[key].get<int64_t>() < 0 || a[key].get<int64_t>() > 1000) {
    error = std::string("\"") + key + "\" must be an index from 0";
    return false;
  }
  out = a[key].get<int>();
  return true;
}

bool SelectAction(const nlohmann::json& a, std::string& error) {
  // Starting from the current choice lets an action name only one of the two. Nothing is stored
  // until both have been read, so a bad "character" does not leave a new car behind.
  int car = *GameConstants::SelectedCar, character = *GameConstants::SelectedPlayer;
  if (!ReadIndex(a, "car", car, error) || !ReadIndex(a, "character", character, error)) return false;
  *GameConstants::SelectedCar = car;
  *GameConstants::SelectedPlayer = character;
  eng::Log::Infof("[Autoplay] select car {} character {}", car, character);
  return true;
}

}  // namespace

std::vector<std::pair<std::string, AutoplayHandler>> ServiceAutoplayActions() {
  return {{"call", CallAction}, {"select", SelectAction}};
}

}  // namespace content
