// The autoplay actions that stand in for screens not built yet: an operation by name, and the
// garage's choice.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "content/autoplay/service_autoplay.h"
#include "content/services/shop_review_content.h"
#include "engine/core/settings_store.h"
#include "gameplay/controller/game_constants.h"
#include "services/shop/in_app_manager.h"
#include "tests/support/engine_test.h"

namespace {

class ServiceAutoplayTest : public patrol::test::EngineTest {
 protected:
  // Clears the stored settings first, so choices saved by an earlier test cannot pass for ones
  // made here.
  void SetUp() override {
    EngineTest::SetUp();
    eng::SettingsStore::Open("");
    eng::SettingsStore::DeleteAll();
    for (auto& [kind, handler] : content::ServiceAutoplayActions()) handlers[kind] = handler;
  }
  // Gives back the handler's own verdict and, if wanted, its message. A kind that was not
  // registered throws from at() instead of returning false.
  bool Run(const std::string& kind, const std::string& json, std::string* error = nullptr) {
    std::string err;
    const bool ok = handlers.at(kind)(nlohmann::json::parse(json), err);
    if (error) *error = err;
    return ok;
  }
  std::map<std::string, content::AutoplayHandler> handlers;
};

TEST_F(ServiceAutoplayTest, CallReachesTheNamedOperationOrSaysWhyNot) {
  InAppManager& shop = content::BuildShop();
  EXPECT_TRUE(Run("call", R"({"object": "InAppManager", "op": "OpenUnlockAllCarsPanel"})"));
  // The panel is open without a frame having run, so the operation is carried out within the call
  // itself.
  EXPECT_TRUE(shop.UnlockAllCarsPanel->activeSelf());

  struct Case {
    const char* json;
    const char* error;
  };
  // The rows fail one step further on each time where they can: object not found, operation not
  // known, operation not given, argument of the wrong type. Messages are compared whole, so
  // rewording one means changing it here too.
  for (const Case& c : {Case{R"({"object": "Nowhere", "op": "ClosePanel"})", "no active object 'Nowhere'"},
                        Case{R"({"object": "InAppManager", "op": "Fly"})", "'InAppManager' has no operation 'Fly'"},
                        Case{R"({"object": "InAppManager"})", "\"object\" and \"op\" must be non-empty strings"},
                        Case{R"({"object": "InAppManager", "op": "ClosePanel", "arg": [1]})",
                             "\"arg\" must be a number or a string"}}) {
    std::string err;
    EXPECT_FALSE(Run("call", c.json, &err)) << c.json;
    EXPECT_EQ(err, c.error);
  }
}

TEST_F(ServiceAutoplayTest, SelectHandsTheGarageChoiceToGameplay) {
  EXPECT_TRUE(Run("select", R"({"car": 3, "character": 2})"));
  EXPECT_EQ(*GameConstants::SelectedCar, 3);
  EXPECT_EQ(*GameConstants::SelectedPlayer, 2);
  // Both fields are optional; giving only the car must not reset the character.
  EXPECT_TRUE(Run("select", R"({"car": 1})"));
  EXPECT_EQ(*GameConstants::SelectedPlayer, 2);  // left as it was
  std::string err;
  EXPECT_FALSE(Run("select", R"({"car": -1})", &err));
  // The refused -1 left the earlier choice of 1 in place, so the value is checked before it is
  // stored.
  EXPECT_EQ(*GameConstants::SelectedCar, 1);
  EXPECT_FALSE(Run("select", R"({"character": "x"})", &err));
}

}  // namespace
