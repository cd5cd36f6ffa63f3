/*
 * Registers one action class through OSTRIM_AI_CLASS and follows it from lookup by dotted name,
 * through making an instance, to the node and trigger a brain builds for it. The register function
 * has to run before the lookup.
 */
#include <gtest/gtest.h>

#include "ai_graph/brain.h"
#include "ai_graph/class_registry.h"

namespace Ostrim::AI {
struct MacroWait : BaseAction {
  Value Seconds{1.0f};
  std::vector<Field> Fields() override { return {{"Seconds", &Seconds}}; }
  AIResult Update(State&, int, ActionState&) override { return {}; }
};
}  // namespace Ostrim::AI

OSTRIM_AI_CLASS(MacroWait, Action) { return Marks().Success("Done").Immediate(false).Folder("Test"); }

namespace Ostrim::AI {
namespace {

TEST(ClassRegistry, RegistrationBesideTheClass) {
  classes::Register_MacroWait();  // classes.def does this for the program's own classes
  const ClassInfo* info = ClassRegistry::Find("Ostrim.AI.MacroWait");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Kind, BehaviourKind::Action);
  EXPECT_EQ(info->Folder, "Test");
  auto made = info->Make();
  EXPECT_EQ(ClassRegistry::Of(*made), info);
  Brain b;
  b.AddLayer("L");
  const int32_t id = b.AddAction(0, 0, std::dynamic_pointer_cast<BaseAction>(made));
  EXPECT_EQ(b.GetAction(id)->Name, "MacroWait");
  EXPECT_EQ(b.GetNodeTrigger(b.GetAction(id)->SuccessTrigger)->Name, "Done");
  // The marks name a success result and no failure, so AddAction makes a trigger for the first and
  // leaves 0 for the second.
  EXPECT_EQ(b.GetAction(id)->FailureTrigger, 0);
  EXPECT_EQ(ClassRegistry::Find("Ostrim.AI.Nothing"), nullptr);
}

}  // namespace
}  // namespace Ostrim::AI
