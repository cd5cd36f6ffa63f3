// Pooled effects: copies spawned from templates live 3 s, then wait switched off for reuse.
#include <algorithm>
#include <string>
#include <vector>

#include "characters/effects/character_effects.h"
#include "characters/effects/gun_effects.h"
#include "characters/motor/character_motor.h"
#include "content/characters/humanoid_content.h"
#include "tests/characters/character_fixture.h"
#include "tests/support/engine_test.h"

namespace {

using Ostrim::BaseEffects;
using Ostrim::CharacterEffects;
using Ostrim::GunEffects;

// Adds nothing to BaseEffects; it only makes the shared spawning usable as a component.
class Spawner final : public BaseEffects {
  ENG_COMPONENT(Spawner)
};

constexpr float kDt = 1.0f / 60.0f;

// Finds copies by name, as a copy keeps its template's name while the template itself is not among
// the scene objects. Idle copies count unless activeOnly is set, so the plain count is the size of
// the pool and the active count is what shows. Objects whose destruction was requested are left
// out even while they are still listed.
std::vector<eng::GameObject*> Copies(const std::string& name, bool activeOnly = false) {
  std::vector<eng::GameObject*> out;
  for (eng::GameObject* g : eng::AllSceneObjects())
    if (g->name() == name && !g->destroyRequested() && (!activeOnly || g->activeInHierarchy())) out.push_back(g);
  return out;
}

class EffectsTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    spawner = &eng::GameObject::Create("Spawner").AddComponent<Spawner>();
  }
  static eng::GameObject& Template(const char* name) { return eng::GameObject::CreateTemplate(name); }
  Spawner* spawner = nullptr;
};

TEST_F(EffectsTest, CopyRetiresAfterThreeSecondsAndIsReusedInsteadOfANewOne) {
  eng::GameObject& dust = Template("Dust");
  eng::GameObject* first = spawner->Instantiate(&dust, {1, 0, 0});
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->isTemplate());
  EXPECT_TRUE(first->activeInHierarchy());
  EXPECT_EQ(first->transform().position(), eng::Vec3(1, 0, 0));
  Seconds(1.0);
  eng::GameObject* second = spawner->Instantiate(&dust, {2, 0, 0});
  EXPECT_NE(second, first);  // both busy within 3 s: two copies
  // The first copy is now 2.9 s old; the next 0.2 s takes it past 3 while the second is only 2.1 s
  // old.
  Seconds(1.9);
  EXPECT_TRUE(first->activeInHierarchy());
  Seconds(0.2);
  EXPECT_FALSE(first->activeInHierarchy());
  EXPECT_TRUE(second->activeInHierarchy());

  eng::GameObject* third = spawner->Instantiate(&dust, {3, 0, 0});
  EXPECT_EQ(third, first);
  EXPECT_TRUE(third->activeInHierarchy());
  EXPECT_EQ(third->transform().position(), eng::Vec3(3, 0, 0));
  EXPECT_EQ(Copies("Dust").size(), 2u);
  // Its age restarted with the reuse.
  Seconds(2.5);
  // The reused copy is 2.5 s old. Had it kept its old age it would have retired in the first
  // frame; the second, at 4.6 s, is long gone.
  EXPECT_TRUE(third->activeInHierarchy());
  EXPECT_FALSE(second->activeInHierarchy());
  Seconds(0.6);
  EXPECT_TRUE(Copies("Dust", true).empty());
  EXPECT_EQ(Copies("Dust").size(), 2u);
}

TEST_F(EffectsTest, AllBusyGrowsThePoolAndTheLastRetiredIsReusedFirst) {
  eng::GameObject& dust = Template("Dust");
  std::vector<eng::GameObject*> made;
  for (int i = 0; i < 4; ++i) made.push_back(spawner->Instantiate(&dust, {0, 0, 0}));
  // Sorting brings equal pointers together, which unique needs to find them; it returns the end
  // only if all four differ.
  std::sort(made.begin(), made.end());
  EXPECT_EQ(std::unique(made.begin(), made.end()), made.end());
  EXPECT_EQ(Copies("Dust", true).size(), 4u);

  // a retires, then b: the next spawn takes b, the one after that a.
  Seconds(3.1);
  eng::GameObject* a = spawner->Instantiate(&dust, {0, 0, 0});
  Seconds(1.0);
  eng::GameObject* b = spawner->Instantiate(&dust, {0, 0, 0});
  // a is now 3.5 s old and idle, b 2.5 s and still showing. After 0.6 s more b retires as well, on
  // top of a.
  Seconds(2.5);
  ASSERT_FALSE(a->activeInHierarchy());
  ASSERT_TRUE(b->activeInHierarchy());
  Seconds(0.6);
  // Idle copies are handed out like a stack, newest first. Neither call makes a new object, so the
  // pool stays at four.
  EXPECT_EQ(spawner->Instantiate(&dust, {0, 0, 0}), b);
  EXPECT_EQ(spawner->Instantiate(&dust, {0, 0, 0}), a);
  EXPECT_EQ(Copies("Dust").size(), 4u);
}

TEST_F(EffectsTest, EachTemplateHasItsOwnPool) {
  eng::GameObject& dust = Template("Dust");
  eng::GameObject& spark = Template("Spark");
  eng::GameObject* d = spawner->Instantiate(&dust, {0, 0, 0});
  Seconds(3.1);
  ASSERT_FALSE(d->activeInHierarchy());
  // An idle Dust copy is waiting, but it must not be handed out for another template.
  eng::GameObject* s = spawner->Instantiate(&spark, {0, 0, 0});
  EXPECT_NE(s, d);
  EXPECT_EQ(s->name(), "Spark");
  EXPECT_FALSE(d->activeInHierarchy());
  EXPECT_EQ(spawner->Instantiate(&dust, {0, 0, 0}), d);
}

TEST_F(EffectsTest, PoolAgesOncePerFrameHoweverManyComponents) {
  // With the fixture's own spawner this makes four components over one shared pool. If each of
  // them aged it, the copy would be gone after 3 / 4 = 0.75 s.
  for (int i = 0; i < 3; ++i) eng::GameObject::Create("More").AddComponent<Spawner>();
  eng::GameObject* d = spawner->Instantiate(&Template("Dust"), {0, 0, 0});
  Seconds(2.9);
  EXPECT_TRUE(d->activeInHierarchy());
  Seconds(0.2);
  EXPECT_FALSE(d->activeInHierarchy());
}

TEST_F(EffectsTest, EmptyTemplateSpawnsNothing) {
  EXPECT_EQ(spawner->Instantiate(nullptr, {0, 0, 0}), nullptr);
  // The quaternion takes w first, so (1, 0, 0, 0) is no rotation.
  EXPECT_EQ(spawner->InstantiateLocal(nullptr, &spawner->transform(), {0, 0, 0}, eng::Quat(1, 0, 0, 0)), nullptr);
  const size_t before = eng::AllSceneObjects().size();
  spawner->InstantiateIn(0.1f, nullptr, {0, 0, 0});
  // Waits well past the delay of 0.1 s, so a spawn that was queued in spite of the null template
  // would have happened by now.
  Seconds(0.5);
  EXPECT_EQ(eng::AllSceneObjects().size(), before);
}

TEST_F(EffectsTest, DestroyedCopyIsNeverReused) {
  eng::GameObject& dust = Template("Dust");
  // Destroyed while idle, as a scene change would.
  eng::GameObject* idle = spawner->Instantiate(&dust, {0, 0, 0});
  Seconds(3.1);
  // The id is read before the object goes. It is compared instead of the pointer because a new
  // object may be given the same address.
  const uint64_t idleId = idle->instanceId();
  eng::Destroy(idle);
  Frame();
  eng::GameObject* fresh = spawner->Instantiate(&dust, {0, 0, 0});
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh->instanceId(), idleId);
  EXPECT_TRUE(fresh->activeInHierarchy());

  // Destroyed while active, then the spawn in the same frame as the destroy request.
  eng::Destroy(fresh);
  // Destroy only makes a request, so the old object still exists here; the pool must pass it over
  // all the same.
  eng::GameObject* other = spawner->Instantiate(&dust, {0, 0, 0});
  EXPECT_NE(other, fresh);
  Seconds(3.1);
  EXPECT_EQ(Copies("Dust").size(), 1u);
  EXPECT_EQ(spawner->Instantiate(&dust, {0, 0, 0}), other);
}

TEST_F(EffectsTest, DestroyedTemplateSpawnsNothingAndItsCopiesAreFreedOnceRetired) {
  eng::GameObject* dust = &Template("Dust");
  // This reference turns empty once the template is really gone, unlike the raw pointer, so the
  // spawn below receives null.
  eng::Ref<eng::GameObject> ref = dust;
  spawner->Instantiate(dust, {0, 0, 0});
  Seconds(2.0);
  eng::GameObject* later = spawner->Instantiate(dust, {0, 0, 0});
  eng::Destroy(dust);
  Frame();
  ASSERT_FALSE(ref);
  EXPECT_EQ(spawner->Instantiate(ref, {0, 0, 0}), nullptr);
  // Live copies still finish their effect.
  EXPECT_TRUE(later->activeInHierarchy());
  // The first copy reaches 3.2 s and retires, while the later one is at 1.2 s. With no template
  // left nothing could ask for the idle copy again, so it is freed instead of kept.
  Seconds(1.2);
  EXPECT_EQ(Copies("Dust").size(), 1u);  // the first retired and, with no template, was freed
  EXPECT_TRUE(later->activeInHierarchy());
  Seconds(2.0);
  EXPECT_TRUE(Copies("Dust").empty());

  // A new template (possibly at the old one's address) gets copies of its own.
  eng::GameObject& fresh = Template("Fresh");
  eng::GameObject* copy = spawner->Instantiate(&fresh, {0, 0, 0});
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Fresh");
}

TEST_F(EffectsTest, LocalSpawnFollowsItsParentAndAWorldReuseLeavesIt) {
  eng::GameObject& flash = Template("Flash");
  eng::GameObject& muzzle = eng::GameObject::Create("Muzzle");
  muzzle.transform().SetPosition({10, 0, 0});
  const eng::Quat turn = eng::AngleAxis(90, eng::vec3::up);
  eng::GameObject* f = spawner->InstantiateLocal(&flash, &muzzle.transform(), {0, 1, 0}, turn);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->transform().parent(), &muzzle.transform());
  EXPECT_EQ(f->transform().localPosition(), eng::Vec3(0, 1, 0));
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // dropped.
  EXPECT_FLOAT_EQ(std::abs(glm::dot(f->transform().localRotation(), turn)), 1.0f);
  // The copy keeps its offset of (0, 1, 0) from the muzzle, so it must now be at (12, 1, 0).
  muzzle.transform().SetPosition({12, 0, 0});
  EXPECT_NEAR(glm::distance(f->transform().position(), eng::Vec3(12, 1, 0)), 0, 1e-5f);

  Seconds(3.1);
  // A world spawn has to detach the reused copy first; otherwise the next move of the muzzle would
  // drag it along.
  EXPECT_EQ(spawner->Instantiate(&flash, {0, 0, 5}), f);
  EXPECT_EQ(f->transform().parent(), nullptr);
  muzzle.transform().SetPosition({20, 0, 0});
  EXPECT_EQ(f->transform().position(), eng::Vec3(0, 0, 5));
}

TEST_F(EffectsTest, DisableRetiresEveryActiveCopyOfThatTemplateAtOnce) {
  eng::GameObject& shell = Template("Shell");
  eng::GameObject& dust = Template("Dust");
  eng::GameObject* s1 = spawner->Instantiate(&shell, {0, 0, 0});
  eng::GameObject* s2 = spawner->Instantiate(&shell, {0, 0, 0});
  eng::GameObject* d = spawner->Instantiate(&dust, {0, 0, 0});
  // All three copies are new, so only this call can have switched the shells off; the dust goes
  // on.
  spawner->Disable(&shell);
  spawner->Disable(&Template("Unused"));  // never spawned: nothing to do
  EXPECT_FALSE(s1->activeInHierarchy());
  EXPECT_FALSE(s2->activeInHierarchy());
  EXPECT_TRUE(d->activeInHierarchy());
  eng::GameObject* again = spawner->Instantiate(&shell, {0, 0, 0});
  // Both shells retired together, so either may come back; what matters is that no third one is
  // made.
  EXPECT_TRUE(again == s1 || again == s2);
  EXPECT_EQ(Copies("Shell").size(), 2u);
}

TEST_F(EffectsTest, DelayedSpawnsHappenAfterTheirDelayUnlessCancelled) {
  eng::GameObject& dust = Template("Dust");
  spawner->InstantiateIn(0.5f, &dust, {4, 0, 0});
  Seconds(0.4);
  EXPECT_TRUE(Copies("Dust").empty());
  Seconds(0.2);
  ASSERT_EQ(Copies("Dust", true).size(), 1u);
  EXPECT_EQ(Copies("Dust")[0]->transform().position(), eng::Vec3(4, 0, 0));

  // Disabled before the delay ends: the spawn never happens, even once enabled again.
  eng::GameObject& spark = Template("Spark");
  spawner->InstantiateIn(0.5f, &spark, {0, 0, 0});
  Seconds(0.2);
  // Switching off drops the waiting spawns for good. Both calls fall in the same frame, so the
  // change itself must do it, not a later look at the enabled state.
  spawner->SetEnabled(false);
  spawner->SetEnabled(true);
  Seconds(1.0);
  EXPECT_TRUE(Copies("Spark").empty());

  // A local spawn whose parent is gone by then.
  eng::GameObject& muzzle = eng::GameObject::Create("Muzzle");
  spawner->InstantiateLocallyIn(0.3f, &spark, &muzzle.transform(), {0, 0, 0}, eng::Quat(1, 0, 0, 0));
  // The parent goes before the 0.3 s are over. When the time comes nothing may appear, not even a
  // copy without a parent.
  eng::Destroy(&muzzle);
  Seconds(0.5);
  EXPECT_TRUE(Copies("Spark").empty());
}

// --- character effects on a humanoid ---

class CharacterEffectsTest : public patrol::test::CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    Ground();
    // The effects are set on the template before it is instantiated, so the character has them
    // from its first frame.
    eng::GameObject& t = content::BuildHumanoidTemplate();
    // The humanoid carries its own effects; the test gives them templates of its own.
    auto configure = [](CharacterEffects& e) {
      e.Step = &eng::GameObject::CreateTemplate("Step");
      e.Land = &eng::GameObject::CreateTemplate("Land");
      e.Death = &eng::GameObject::CreateTemplate("Death");
      e.Resurrection = &eng::GameObject::CreateTemplate("Resurrection");
      e.Jump = &eng::GameObject::CreateTemplate("Jump");
      e.Hurt = &eng::GameObject::CreateTemplate("Hurt");
      e.Block = &eng::GameObject::CreateTemplate("Block");
      e.Hit = &eng::GameObject::CreateTemplate("Hit");
      e.BigHit = &eng::GameObject::CreateTemplate("BigHit");
    };
    // An existing component is changed in place; a second one would show each effect twice.
    if (auto* existing = t.GetComponent<CharacterEffects>()) configure(*existing);
    else t.AddComponentWith<CharacterEffects>(configure);
    eng::GameObject& go = eng::Instantiate(t, {0, 0, 0}, eng::Quat(1, 0, 0, 0));
    motor = go.GetComponent<Ostrim::CharacterMotor>();
    fx = go.GetComponent<CharacterEffects>();
    // A fatal failure in SetUp makes the framework skip the test body, so the tests can use both
    // pointers without checking.
    ASSERT_NE(motor, nullptr);
    ASSERT_NE(fx, nullptr);
    Frame();
  }
  static Ostrim::Hit HitOf(float damage) {
    Ostrim::Hit h;
    h.Position = {0, 1, 0};
    h.Damage = damage;
    return h;
  }
  // Counts idle copies too, so a new spawn raises the number only while the earlier copies are
  // busy. The tests below stay within the 3 s life for that reason.
  static size_t N(const char* name) { return Copies(name).size(); }
  Ostrim::CharacterMotor* motor = nullptr;
  CharacterEffects* fx = nullptr;
};

TEST_F(CharacterEffectsTest, DeadCharacterShowsOnlyDeathBlockAndResurrection) {
  motor->Die();  // reaches the effects as a health listener
  EXPECT_EQ(N("Death"), 1u);
  // The first calls go straight to the component and the block arrives as a named message; being
  // dead silences the former but not the latter.
  fx->OnFootstep({0, 0, 0});
  fx->OnLand();
  fx->OnJump();
  fx->OnTakenHit(HitOf(80));
  motor->SendMessage("OnBlock", HitOf(10));
  for (const char* none : {"Step", "Land", "Jump", "Hurt", "Hit", "BigHit"}) EXPECT_EQ(N(none), 0u) << none;
  EXPECT_EQ(N("Block"), 1u);
  motor->Resurrect();
  EXPECT_EQ(N("Resurrection"), 1u);
  // Steps show again after the resurrection, so the silence ends with death and is not a lasting
  // switch.
  fx->OnFootstep({1, 0, 2});
  ASSERT_EQ(N("Step"), 1u);
  EXPECT_EQ(Copies("Step")[0]->transform().position(), eng::Vec3(1, 0, 2));
}

TEST_F(CharacterEffectsTest, HurtAtMostEveryHalfSecondWhileEveryHitShows) {
  fx->OnTakenHit(HitOf(10));
  Seconds(0.3);
  motor->SendMessage("OnTakenHit", HitOf(10));
  EXPECT_EQ(N("Hurt"), 1u);
  EXPECT_EQ(N("Hit"), 2u);
  EXPECT_EQ(Copies("Hurt")[0]->transform().position(), eng::Vec3(0, 1, 0));
  Seconds(0.3);
  // This is 0.6 s after the hurt that was shown but just 0.3 s after the one held back. It shows,
  // so a hit that was held back does not restart the wait.
  fx->OnTakenHit(HitOf(10));
  EXPECT_EQ(N("Hurt"), 2u);
}

TEST_F(CharacterEffectsTest, BigHitFromTheThresholdAndOnlyWhenSet) {
  struct Case {
    float damage;
    bool bigHitSet;
    const char* shown;
    const char* notShown;
  };
  // The threshold of 50 is inclusive. Without a big hit effect, damage of 80 falls back to the
  // normal one instead of showing nothing.
  for (const Case& c : {Case{50, true, "BigHit", "Hit"}, Case{49.9f, true, "Hit", "BigHit"},
                        Case{80, false, "Hit", "BigHit"}}) {
    SCOPED_TRACE(c.damage);
    // The template is kept here and put back at the end of each case, as the character is shared
    // by all of them.
    eng::Ref<eng::GameObject> big = fx->BigHit;
    if (!c.bigHitSet) fx->BigHit = nullptr;
    // Copies from earlier cases are still around, so each case compares with the counts just
    // before its own hit.
    const size_t shown = N(c.shown), notShown = N(c.notShown);
    fx->OnTakenHit(HitOf(c.damage));
    EXPECT_EQ(N(c.shown), shown + 1);
    EXPECT_EQ(N(c.notShown), notShown);
    fx->BigHit = big;
  }
}

TEST_F(CharacterEffectsTest, LandingsWithinFourTenthsOfASecondShowOnce) {
  fx->OnLand();
  Seconds(0.3);
  fx->OnLand();
  EXPECT_EQ(N("Land"), 1u);
  Seconds(0.2);
  // This comes 0.5 s after the landing that was shown. The one held back 0.2 s ago does not count,
  // or this would be hidden too.
  fx->OnLand();
  EXPECT_EQ(N("Land"), 2u);
}

// --- gun effects ---

class GunEffectsTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    gunObject = &eng::GameObject::Create("Gun");
    gunObject->transform().SetPosition({0, 1, 0});
    aim = &eng::GameObject::Create("Aim");
    // With false the local values are kept on attaching; the aim then sits 0.5 in front of the
    // gun.
    aim->transform().SetParent(&gunObject->transform(), false);
    aim->transform().SetLocalPosition({0, 0, 0.5f});
    gun = &gunObject->AddComponentWith<GunEffects>([&](GunEffects& g) {
      g.Fire = &Template("Flash");
      g.Shell = &Template("Shell");
      g.Eject = &Template("Eject");
      g.EmptyFire = &Template("Click");
      g.Aim = aim;
    });
  }
  eng::GameObject* gunObject = nullptr;
  eng::GameObject* aim = nullptr;
  GunEffects* gun = nullptr;
};

TEST_F(GunEffectsTest, FireShowsFlashOnTheAimAndAShellAfterTheDelay) {
  gun->OnFire(0.2f);
  Seconds(0.1);
  EXPECT_TRUE(Copies("Flash").empty());
  // The time is now 0.25 s, past the delay of 0.2 s that holds for the flash and the shell alike.
  Seconds(0.15);
  ASSERT_EQ(Copies("Flash").size(), 1u);
  ASSERT_EQ(Copies("Shell").size(), 1u);
  // The flash hangs on the aim and follows it, while the shell appears at the gun's own position.
  EXPECT_EQ(Copies("Flash")[0]->transform().parent(), &aim->transform());
  EXPECT_EQ(Copies("Flash")[0]->transform().localPosition(), eng::Vec3(0));
  EXPECT_EQ(Copies("Shell")[0]->transform().position(), eng::Vec3(0, 1, 0));

  // Without an aim object a shot shows nothing; an empty click shows only when set.
  gun->Aim = nullptr;
  gun->OnFire(0);
  Frame();
  // The two are the flash and shell of the first shot, so the second shot added nothing.
  EXPECT_EQ(Copies("Flash").size() + Copies("Shell").size(), 2u);
  gun->OnEmptyFire();
  gun->EmptyFire = nullptr;
  gun->OnEmptyFire();
  EXPECT_EQ(Copies("Click").size(), 1u);
}

TEST_F(GunEffectsTest, PuttingTheGunAwayRetiresItsEjectedCasings) {
  gun->OnEject();
  gun->OnEject();
  ASSERT_EQ(Copies("Eject", true).size(), 2u);
  // The casings are new, so they go because of the disabling, not their age. They stay in the pool
  // for reuse.
  gun->SetEnabled(false);
  EXPECT_TRUE(Copies("Eject", true).empty());
  EXPECT_EQ(Copies("Eject").size(), 2u);
}

}  // namespace

namespace {

using HumanoidEffectsTest = patrol::test::CharacterTest;

// The humanoid's own effects: its pistol's flash, shell and empty click, and the blood of
// the character it hits, spawned from the gun's reports and the hit handed by name.
TEST_F(HumanoidEffectsTest, AShotFromTheHumanoidsPistolShowsItsEffectsAndTheHit) {
  Ground();
  auto& shooter = Spawn({0, 0, 0});
  Spawn({0, 0, 6}, 1, 180);
  Frame();
  auto* gun = shooter.Weapons.at(0).RightItem->GetComponent<Ostrim::Gun>();
  ASSERT_NE(gun->GetComponent<GunEffects>(), nullptr);
  // No weapon is drawn in this test, so the gun is switched on and given its owner by hand.
  gun->gameObject().SetActive(true);
  gun->SetCharacter(&shooter);
  // With no spread the shot flies straight along height 1 to the target at z = 6.
  gun->Error = 0;
  gun->transform().SetPosition({0, 1, 0.5f});
  ASSERT_TRUE(gun->TryFire({0, 1, 6}, false, 0));
  Frame();
  EXPECT_EQ(Copies("FxMuzzleFlash").size(), 1u);
  EXPECT_EQ(Copies("FxShell").size(), 1u);
  EXPECT_EQ(Copies("FxEject").size(), 1u);
  EXPECT_EQ(Copies("FxBloodHit").size(), 1u) << "the target's effects heard the hit";

  gun->LoadedBulletsLeft = 0;
  gun->ManualUpdate(1);  // the frame of the shot ends
  gun->ManualUpdate(1);  // a frame with the trigger released
  // Both tries find the gun empty and fail. No update falls between them, so they count as one
  // pull of the trigger, and the second stays silent.
  EXPECT_FALSE(gun->TryFire({0, 1, 6}, false, 0));
  EXPECT_FALSE(gun->TryFire({0, 1, 6}, false, 0));
  EXPECT_EQ(Copies("FxEmptyClick").size(), 1u) << "one click per pull";
}

}  // namespace
