// Sensing actions on real humanoids: who is seen or near, ties for the closest, teams, the
// dead, walls, and the node's scratch array reused from run to run.
#include <gtest/gtest.h>

#include "ai_graph/actions/sensing.h"
#include "characters/cover/cover.h"
#include "characters/health/character_health.h"
#include "characters/weapons/weapons.h"
#include "tests/ai_graph/actions/action_fixture.h"

namespace Ostrim::AI {
namespace {

using test::ActionTest;

class Sensing : public ActionTest {
 protected:
  // A character at the origin looking along +z, with a layer whose current node is `kNode`.
  Direct Me() {
    Direct d = Plain({0, 0, 0});
    d.state->Layers.resize(1);
    d.state->Layers[0].CurrentNode = kNode;
    return d;
  }
  eng::GameObject& At(const eng::Vec3& p, int side) { return Plain(p, 0, side).actor->gameObject(); }
  static constexpr int32_t kNode = 42;
};

TEST_F(Sensing, ClosestKeepsTiesAndTheMeanIsOfTheTakenOnly) {
  Direct me = Me();
  eng::GameObject& a = At({-1, 0, 4.899f}, 1);
  eng::GameObject& b = At({1, 0, 4.899f}, 1);
  At({0, 0, 3}, 0);  // a friend: not an enemy
  Frame();
  DetectActors detect;
  detect.Team = Value(ActorTeam::Enemy);
  AIResult r = detect.Update(*me.state, 0, me.values);
  ASSERT_EQ(r.Type, AIResultType::Success);
  ASSERT_EQ(r.Values->size(), 3u);
  const Value all = (*r.Values)[0];
  EXPECT_EQ(all.Count(), 2);
  EXPECT_EQ(all.SubType, ValueType::SceneObject);
  EXPECT_EQ(all.Array, me.state->GetArray(kNode, 8));  // the node's scratch array
  eng::GameObject* first = (*all.Array)[0].SceneObject();
  EXPECT_TRUE(first == &a || first == &b);
  EXPECT_EQ((*r.Values)[1].SceneObject(), first);  // equal distances: the earlier one
  EXPECT_LT(glm::distance((*r.Values)[2].Vector3(), eng::Vec3(0, 0, 4.899f)), 1e-3f);
  // A nearer one found later replaces it.
  eng::GameObject& c = At({0, 0, 4.8f}, 1);
  Frame();
  r = detect.Update(*me.state, 0, me.values);
  EXPECT_EQ((*r.Values)[0].Count(), 3);
  EXPECT_EQ((*r.Values)[1].SceneObject(), &c);
  DetectSingleActor single;
  single.Team = Value(ActorTeam::Enemy);
  r = single.Update(*me.state, 0, me.values);
  ASSERT_EQ(r.Values->size(), 1u);
  EXPECT_EQ((*r.Values)[0].SceneObject(), &c);
  // Everyone with All: the friend counts too.
  detect.Team = Value(ActorTeam::All);
  EXPECT_EQ((*detect.Update(*me.state, 0, me.values).Values)[0].Count(), 4);
}

TEST_F(Sensing, TheDeadAndWalls) {
  Direct me = Me();
  eng::GameObject& dead = At({0, 0, 6}, 1);
  dead.GetComponent<CharacterHealth>()->Deal(1000);
  Seconds(0.5);
  DetectActors detect;
  detect.Team = Value(ActorTeam::Enemy);
  EXPECT_EQ(detect.Update(*me.state, 0, me.values).Type, AIResultType::Failure);
  detect.IncludeDead = Value(true);
  EXPECT_EQ(detect.Update(*me.state, 0, me.values).Type, AIResultType::Success);

  // Behind a wall: queried, not detected, unless nearer than the obstacle distance.
  Direct me2 = Plain({20, 0, 0});
  me2.state->Layers.resize(1);
  eng::GameObject& hidden = At({20, 0, 4}, 1);
  content::BuildStaticBox("Wall", {20, 1, 2}, {4, 3, 0.3f});
  Frames(2);
  DetectActors sees;
  sees.Team = Value(ActorTeam::Enemy);
  EXPECT_EQ(sees.Update(*me2.state, 0, me2.values).Type, AIResultType::Failure);
  QueryActors near;
  near.Team = Value(ActorTeam::Enemy);
  AIResult q = near.Update(*me2.state, 0, me2.values);
  ASSERT_EQ(q.Type, AIResultType::Success);
  EXPECT_EQ((*q.Values)[1].SceneObject(), &hidden);
  sees.ObstacleIgnoreDistance = Value(5.0f);
  EXPECT_EQ(sees.Update(*me2.state, 0, me2.values).Type, AIResultType::Success);
}

TEST_F(Sensing, NineFoundThenTwoOverOneStorage) {
  Direct me = Me();
  std::vector<eng::GameObject*> others;
  for (int i = 0; i < 9; ++i) others.push_back(&At({-8.0f + 2.0f * i, 0, 10}, 1));
  Frame();
  QueryActors q;
  AIResult r = q.Update(*me.state, 0, me.values);
  ASSERT_EQ(r.Type, AIResultType::Success);
  EXPECT_EQ((*r.Values)[0].Count(), 9);
  EXPECT_GE((*r.Values)[0].Array->size(), 9u);
  for (int i = 2; i < 9; ++i) eng::DestroyImmediate(others[i]);
  r = q.Update(*me.state, 0, me.values);
  EXPECT_EQ((*r.Values)[0].Count(), 2);
  EXPECT_EQ((*r.Values)[0].Array, me.state->GetArray(kNode, 8));
  q.Distance = Value(1.0f);
  EXPECT_EQ(q.Update(*me.state, 0, me.values).Type, AIResultType::Failure);
}

TEST_F(Sensing, QueryCoversSkipsCoverLayerObjectsWithoutACover) {
  Direct me = Me();
  Cover& cover = content::BuildCover("Crate", {0, 0, 5}, 2, 1, 1, 180);
  Frames(2);
  QueryCovers q;
  AIResult r = q.Update(*me.state, 0, me.values);
  ASSERT_EQ(r.Type, AIResultType::Success);
  for (int i = 0; i < (*r.Values)[0].Count(); ++i)
    EXPECT_EQ((*(*r.Values)[0].Array)[i].SceneObject(), &cover.gameObject());
  q.Distance = Value(0.5f);
  EXPECT_EQ(q.Update(*me.state, 0, me.values).Type, AIResultType::Failure);
}

TEST_F(Sensing, DetectGrenadesTakesThoseAboutToBlowWithinTheirBlastAndInSight) {
  Direct me = Me();
  auto grenade = [](const char* name, const eng::Vec3& p, float timer) -> eng::GameObject& {
    auto& go = eng::GameObject::Create(name);
    go.transform().SetPosition(p);
    auto& g = go.AddComponent<Grenade>();
    g.Timer = timer;
    g.ExplosionRadius = 5;
    g.Activate(nullptr);
    return go;
  };
  grenade("Late", {0, 0.2f, 3}, 3.0f);        // 3 s left: past the 2 s threshold
  eng::GameObject& far = grenade("Far", {1, 0.2f, 8}, 1.5f);  // its blast stops short of me
  grenade("Behind", {0, 0.2f, -3}, 1.5f);     // out of the field of view
  grenade("Walled", {-3, 0.2f, 3}, 1.5f);
  content::BuildStaticBox("Wall", {-1.5f, 1, 1.5f}, {0.3f, 2, 3});
  Frame();
  DetectGrenades detect;
  EXPECT_EQ(detect.Update(*me.state, 0, me.values).Type, AIResultType::Failure);

  eng::GameObject& near = grenade("Near", {0.5f, 0.2f, 3}, 1.5f);
  Frame();
  AIResult r = detect.Update(*me.state, 0, me.values);
  ASSERT_EQ(r.Type, AIResultType::Success);
  EXPECT_EQ((*r.Values)[0].Count(), 1);
  EXPECT_EQ((*r.Values)[1].SceneObject(), &near);

  detect.OnlyThreatening = Value(false);  // the far one counts too; the nearer stays closest
  r = detect.Update(*me.state, 0, me.values);
  EXPECT_EQ((*r.Values)[0].Count(), 2);
  EXPECT_EQ((*r.Values)[1].SceneObject(), &near);
  EXPECT_LT(glm::distance((*r.Values)[2].Vector3(), (near.transform().position() + far.transform().position()) * 0.5f),
            1e-3f);
  detect.TimeThreshold = Value(5.0f);  // and the late one
  EXPECT_EQ((*detect.Update(*me.state, 0, me.values).Values)[0].Count(), 3);
}

}  // namespace
}  // namespace Ostrim::AI
