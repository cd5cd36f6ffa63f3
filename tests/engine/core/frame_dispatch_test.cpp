// The frame loop runs a component exactly while it is active and enabled, however its
// object's activity came about (its own flag, a parent's, re-parenting, copies, templates).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "tests/support/engine_test.h"

namespace {

// Counts the calls to each callback separately, so the test can tell a component that was skipped
// from one that ran twice or missed one phase.
class Counter : public eng::Component {
  ENG_COMPONENT(Counter)
  int fixed = 0, updates = 0, late = 0;
  void FixedUpdate() override { ++fixed; }
  void Update() override { ++updates; }
  void LateUpdate() override { ++late; }
};

using FrameDispatch = patrol::test::EngineTest;

TEST_F(FrameDispatch, RunsExactlyTheActiveAndEnabledComponents) {
  auto& root = eng::GameObject::Create("root");
  auto& mid = eng::GameObject::Create("mid");
  auto& leaf = eng::GameObject::Create("leaf");
  auto& other = eng::GameObject::Create("other");
  mid.transform().SetParent(&root.transform());
  leaf.transform().SetParent(&mid.transform());
  // Positions matter: 0 is root, 1 mid, 2 leaf and 3 other. The steps reach leaf through all[2],
  // and copies are appended, so all.back() is the newest.
  std::vector<Counter*> all{&root.AddComponent<Counter>(), &mid.AddComponent<Counter>(), &leaf.AddComponent<Counter>(),
                            &other.AddComponent<Counter>()};
  auto& tmpl = eng::GameObject::CreateTemplate("template");
  Frame(0.02f);

  // The steps are cumulative: each starts from the state the previous one left, so they can't be
  // reordered or run alone. The lambdas capture by reference and therefore see components appended
  // by earlier steps.
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"nothing changed", [] {}},
      {"root deactivated", [&] { root.SetActive(false); }},
      {"leaf switched off while its parents are inactive", [&] { all[2]->SetEnabled(false); }},
      {"root active again", [&] { root.SetActive(true); }},
      {"leaf switched on", [&] { all[2]->SetEnabled(true); }},
      {"other deactivated, leaf moved under it", [&] {
         // Leaf's own flag is untouched here. It has to stop only because its new parent is
         // inactive.
         other.SetActive(false);
         leaf.transform().SetParent(&other.transform());
       }},
      {"leaf moved back to the active tree", [&] { leaf.transform().SetParent(&root.transform()); }},
      {"a copy of the inactive object", [&] { all.push_back(eng::Instantiate(other).GetComponent<Counter>()); }},
      {"the copy activated", [&] { all.back()->gameObject().SetActive(true); }},
      {"a copy of the active tree under the inactive object", [&] {
         // Root holds mid and leaf again at this point, so the copy adds three counters. They
         // start out under an inactive parent.
         eng::GameObject& copy = eng::Instantiate(root, &other.transform());
         for (Counter* c : copy.GetComponentsInChildren<Counter>(true)) all.push_back(c);
       }},
      {"other active again", [&] { other.SetActive(true); }},
      {"mid moved under a template", [&] { mid.transform().SetParent(&tmpl.transform()); }},
      {"a copy of the template piece", [&] {
         // Leaf left mid in an earlier step, so this adds a single counter, the one that the last
         // check reads through all.back().
         for (Counter* c : eng::Instantiate(mid).GetComponentsInChildren<Counter>(true)) all.push_back(c);
       }},
  };
  for (const auto& [what, change] : steps) {
    change();
    Frame(0.02f);  // starts anything new
    std::vector<int> before;
    // Components have different histories, so the checks use the growth over one frame rather than
    // totals.
    for (Counter* c : all) before.push_back(c->updates);
    std::vector<int> fixedBefore;
    for (Counter* c : all) fixedBefore.push_back(c->fixed);
    Frame(0.02f);
    for (size_t i = 0; i < all.size(); ++i) {
      const int ran = all[i]->updates - before[i];
      EXPECT_EQ(ran, all[i]->isActiveAndEnabled() ? 1 : 0) << what << ": component " << i;
      // A frame of 0.02 seconds is expected to hold exactly one physics step, so the fixed count
      // must grow by the same 0 or 1 as the update count.
      EXPECT_EQ(all[i]->fixed - fixedBefore[i], ran) << what << ": component " << i << " in the physics step";
      // Totals are compared here, not growth, so a late update missed in any earlier frame,
      // including a component's first, still shows.
      EXPECT_EQ(all[i]->late, all[i]->updates) << what << ": component " << i << " late update";
    }
  }
  EXPECT_FALSE(all[1]->isActiveAndEnabled()) << "a template piece never runs";
  EXPECT_TRUE(all.back()->isActiveAndEnabled()) << "its copy does";
}

}  // namespace
