// The officer's combat actions: each presses the player's buttons, and one the officer cannot
// do says why instead.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "characters/motor/character_motor.h"
#include "characters/weapons/weapons.h"
#include "content/autoplay/officer_autoplay.h"
#include "content/autoplay/ui_autoplay.h"
#include "content/registry.h"
#include "engine/core/scene.h"
#include "tests/support/engine_test.h"

namespace {

// Loads the on-foot scene for each test, so the officer starts afresh with empty hands and
// handlers ready to be called by name.
class OfficerAutoplayTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterAll();
    for (auto& [kind, handler] : content::OfficerAutoplayActions()) handlers[kind] = handler;
    for (auto& [kind, handler] : content::UiAutoplayActions()) handlers[kind] = handler;
    eng::SceneManager::LoadSceneNow("OnFootTest");
    // A few frames let the scene start before the officer is looked up and given orders.
    Frames(5);
    motor = eng::GameObject::Find("Officer")->GetComponent<Ostrim::CharacterMotor>();
  }
  bool Run(const std::string& kind, const std::string& json, std::string* error = nullptr) {
    std::string err;
    const bool ok = handlers.at(kind)(nlohmann::json::parse(json), err);
    if (error) *error = err;
    return ok;
  }
  std::map<std::string, content::AutoplayHandler> handlers;
  // Belongs to the officer's object in the scene; valid only while that scene stays loaded.
  Ostrim::CharacterMotor* motor = nullptr;
};

TEST_F(OfficerAutoplayTest, ActionsTheOfficerCannotDoSayWhy) {
  struct Case {
    const char* kind;
    const char* args;
    const char* reason;
  };
  // The officer has drawn nothing and stands by nothing usable, which is what these reasons rest
  // on. The last row differs: "up" is refused as an argument, before any obstacle matters.
  const Case cases[] = {{"fire", "{}", "no gun"},        {"aim", "{}", "no gun"},
                        {"reload", "{}", "no gun"},      {"melee", "{}", "no melee weapon"},
                        {"cover", "{}", "no cover"},     {"climb", R"({"direction": "forward"})", "nothing to climb"},
                        {"climb", R"({"direction": "up"})", "direction"}};
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(Run(c.kind, c.args, &why)) << c.kind;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.kind << ": " << why;
  }
}

TEST_F(OfficerAutoplayTest, FireEmptiesTheMagazineAndReloadRefillsIt) {
  // Accepting the key only starts the draw, so 1.5 s pass before the active weapon is asked for
  // its gun.
  ASSERT_TRUE(Run("key", R"({"key": "digit2"})"));
  Seconds(1.5);
  auto* gun = motor->ActiveWeapon().Gun();
  ASSERT_NE(gun, nullptr) << "the pistol is in hand";
  ASSERT_TRUE(Run("fire", R"({"shots": "empty"})"));
  // Allows 0.3 s a shot and a second to spare: a magazine of 10 would get 4 s.
  Seconds(0.3 * gun->MagazineSize + 1);
  EXPECT_EQ(gun->LoadedBulletsLeft, 0);
  std::string why;
  // An empty gun is refused at once with a reason, instead of an action that would wait for shots
  // that cannot come.
  EXPECT_FALSE(Run("fire", R"({"shots": 2})", &why));
  EXPECT_NE(why.find("empty"), std::string::npos) << why;
  ASSERT_TRUE(Run("reload", "{}"));
  Seconds(2.5);
  EXPECT_EQ(gun->LoadedBulletsLeft, gun->MagazineSize);
  // Fire and reload go on after their call has returned true, so trouble met later would show up
  // here and not in the results above.
  EXPECT_FALSE(content::TakeAutoplayFailure(why)) << why;
}

}  // namespace
