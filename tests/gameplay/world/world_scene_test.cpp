// The world props as "Gameplay" builds them for the character chosen in the garage.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "gameplay/controller/game_constants.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/world/dog_controller.h"
#include "tests/support/content_test.h"

namespace {

class WorldScene : public patrol::test::ContentTest {
 protected:
  void TearDown() override {
    *GameConstants::SelectedPlayer = 0;
    ContentTest::TearDown();
  }
};

// With another character chosen the dog must not trot beside the default officer, who is
// switched off at the start, and the throw must reach an animator that has the trigger.
TEST_F(WorldScene, TheDogFollowsTheChosenCharacterAndItsThrowTriggerExists) {
  for (int chosen : {0, 1}) {
    *GameConstants::SelectedPlayer = chosen;
    eng::SceneManager::LoadSceneNow("Gameplay");
    Seconds(0.5);
    GameManager* gm = GameManager::instance();
    ASSERT_NE(gm, nullptr);
    ASSERT_GT(gm->playerThings.size(), 1u);
    auto* dog = eng::FindObjectOfType<dogController>();
    ASSERT_NE(dog, nullptr);
    eng::Transform* player = gm->playerThings[chosen].Player.get();
    EXPECT_EQ(dog->player.get(), player) << "chosen " << chosen;
    EXPECT_TRUE(player->gameObject().activeInHierarchy());
    ASSERT_NE(dog->playerAnim.get(), nullptr);
    eng::RuntimeAnimatorController* anims = dog->playerAnim->runtimeAnimatorController();
    ASSERT_NE(anims, nullptr);
    EXPECT_TRUE(std::any_of(anims->parameters.begin(), anims->parameters.end(), [](const auto& p) {
      return p.name == "BallThrow" && p.type == eng::AnimatorControllerParameterType::Trigger;
    }));
  }
}

}  // namespace
