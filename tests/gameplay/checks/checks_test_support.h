#pragma once
// The gameplay scene as the content builds it, with the two placed civilians and the officer.
#include <gtest/gtest.h>

#include "characters/motor/character_motor.h"
#include "content/gameplay/gameplay_scene.h"
#include "content/registry.h"
#include "engine/core/component.h"
#include "engine/core/random.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/widgets.h"
#include "gameplay/checks/general_ai_controller.h"
#include "gameplay/controller/game_manager.h"
#include "tests/support/content_test.h"
#include "tests/support/engine_test.h"

namespace checks_test {

class ChecksScene : public patrol::test::ContentTest {
 protected:
  GameManager& Scene() {
    GameManager& gm = content::BuildGameplayScene();
    Frame();
    gm_ = &gm;
    return gm;
  }
  static GeneralAIController& Civilian(const char* name) {
    eng::GameObject* go = eng::GameObject::Find(name);
    EXPECT_NE(go, nullptr) << name;
    return *go->GetComponent<GeneralAIController>();
  }
  eng::GameObject& Officer() { return gm_->playerThings[0].Player->gameObject(); }
  eng::Collider& OfficerCollider() { return *Officer().GetComponent<eng::Collider>(); }
  // The officer walks into the civilian's zone (the trigger's callback, as physics delivers it).
  void Enter(GeneralAIController& c) { c.OnTriggerEnter(OfficerCollider()); }
  void Exit(GeneralAIController& c) { c.OnTriggerExit(OfficerCollider()); }
  static bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeInHierarchy(); }
  static std::string TextOf(const eng::Ref<eng::ui::Text>& t) { return t ? t->text : std::string("<none>"); }

  GameManager* gm_ = nullptr;
};

}  // namespace checks_test
