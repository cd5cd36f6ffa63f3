/*
 * Supplies two fallbacks for expressions: display text built from the registered class name, and a
 * position that is the origin without an actor or scene object.
 */
#include "ai_graph/behaviour.h"
#include "ai_graph/class_registry.h"
#include "ai_graph/expressions/expression_util.h"
#include "characters/actors/actor.h"

namespace Ostrim::AI {

std::string BaseExpression::GetText(const Brain& /*brain*/) const {
  // An unregistered class shows as Expression().
  const ClassInfo* info = ClassRegistry::Of(*this);
  return (info ? info->Name : std::string("Expression")) + "()";
}

eng::Vec3 expr::SelfPosition(const State& state) {
  const eng::GameObject* o = state.Actor() ? state.Object() : nullptr;
  return o ? o->transform().position() : eng::Vec3(0.0f);
}

}  // namespace Ostrim::AI
