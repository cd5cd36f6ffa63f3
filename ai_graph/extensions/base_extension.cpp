/*
 * Reports an extension's name, its class and the inputs it allows, all read from the ClassRegistry
 * entry for its C++ type. The static functions look the type up on each call. Name() and Class()
 * go through identify(), which looks it up once per object and keeps the answer.
 */
#include "ai_graph/behaviour.h"
#include "ai_graph/class_registry.h"

namespace Ostrim::AI {

namespace {
constexpr std::string_view kSuffix = "Extension";
}

std::string BaseExtension::GetName(std::string_view className) {
  // "MoveToExtension" becomes "MoveTo", while a class called just "Extension" keeps its name. The
  // size test comes first because the unsigned subtraction would wrap on a shorter name.
  if (className.size() > kSuffix.size() && className.rfind(kSuffix) == className.size() - kSuffix.size())
    className.remove_suffix(kSuffix.size());
  return std::string(className);
}

std::string BaseExtension::GetName(std::type_index type) {
  const ClassInfo* info = ClassRegistry::Of(type);
  return info ? GetName(info->Name) : std::string();
}

ExtensionClass BaseExtension::GetClass(std::type_index type) {
  const ClassInfo* info = ClassRegistry::Of(type);
  // An unregistered type counts as Move, although its name is empty and the Allows functions all
  // answer false for it.
  return info ? info->Extension : ExtensionClass::Move;
}

bool BaseExtension::AllowsMove(std::type_index type) {
  const ClassInfo* info = ClassRegistry::Of(type);
  return info && AllowMarked(info->Allows, AllowMark::Move);
}
bool BaseExtension::AllowsAim(std::type_index type) {
  const ClassInfo* info = ClassRegistry::Of(type);
  return info && AllowMarked(info->Allows, AllowMark::Aim);
}
bool BaseExtension::AllowsFire(std::type_index type) {
  const ClassInfo* info = ClassRegistry::Of(type);
  return info && AllowMarked(info->Allows, AllowMark::Fire);
}
bool BaseExtension::AllowsCrouch(std::type_index type) {
  const ClassInfo* info = ClassRegistry::Of(type);
  return info && AllowMarked(info->Allows, AllowMark::Crouch);
}

void BaseExtension::identify() const {
  if (_identified) return;
  // typeid(*this) gives the most derived class only once construction has finished. A call from a
  // base constructor would cache the wrong type for good.
  const std::type_index type(typeid(*this));
  _name = GetName(type);
  _class = GetClass(type);
  _identified = true;
}

const std::string& BaseExtension::Name() const {
  identify();
  return _name;
}

ExtensionClass BaseExtension::Class() const {
  identify();
  return _class;
}

}  // namespace Ostrim::AI
