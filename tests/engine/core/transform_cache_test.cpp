// World poses kept between reads: every change in a hierarchy must reach what is read below
// it, and poseVersion must move exactly for the transforms whose world pose may have changed.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "tests/support/engine_test.h"

namespace {

using eng::Quat;
using eng::Transform;
using eng::Vec3;

// The world pose walked up from the local poses, in the order the engine composes them.
Vec3 WalkedPosition(const Transform& t) {
  // p starts as a point in the parent's frame, so t's own rotation and scale play no part. Each
  // ancestor then scales it, turns it and adds its own position, in that order. For s in the
  // fixture, (-3, 0, 0) is scaled by a's (2, 1, 0.5) to (-6, 0, 0) before a's turn and its offset
  // (1, 2, 3) apply.
  Vec3 p = t.localPosition();
  for (const Transform* a = t.parent(); a; a = a->parent())
    p = a->localPosition() + a->localRotation() * (a->localScale() * p);
  return p;
}
// Inserting at the front puts the root at index 0 and t last. The chain holds at least t itself,
// so callers may read chain[0] without a check.
std::vector<const Transform*> RootFirst(const Transform& t) {
  std::vector<const Transform*> chain;
  for (const Transform* a = &t; a; a = a->parent()) chain.insert(chain.begin(), a);
  return chain;
}
// Multiplies from the root down, grouping to the left: (a * b) * c. Floating-point products depend
// on their grouping and the tests compare with EXPECT_EQ, so folding from the leaf upwards could
// differ in the last bits.
Quat WalkedRotation(const Transform& t) {
  auto chain = RootFirst(t);
  Quat r = chain[0]->localRotation();
  for (size_t i = 1; i < chain.size(); ++i) r = r * chain[i]->localRotation();
  return r;
}
// Multiplies the local scales component by component and ignores the rotations between levels. For
// c in the fixture that is (2, 1, 0.5) * (1, 3, 1) * (0.5, 0.5, 2) = (1, 1.5, 1).
Vec3 WalkedScale(const Transform& t) {
  auto chain = RootFirst(t);
  Vec3 s = chain[0]->localScale();
  for (size_t i = 1; i < chain.size(); ++i) s = s * chain[i]->localScale();
  return s;
}

// Holds a small tree shared by the tests: root a has children b and s, c hangs under b, and o is a
// second root. A change at b should reach c but leave a, s and o alone.
class TransformCache : public patrol::test::EngineTest {
 protected:
  // Also called by hand between the cases of a table test, so it must leave all five pointers on
  // newly made objects.
  void SetUp() override {
    EngineTest::SetUp();
    a = &Make("a", nullptr, Vec3(1, 2, 3), eng::FromEuler(10, 20, 30), Vec3(2, 1, 0.5f));
    b = &Make("b", a, Vec3(0.5f, -1, 4), eng::FromEuler(-35, 5, 60), Vec3(1, 3, 1));
    c = &Make("c", b, Vec3(2, 0.25f, -1), eng::FromEuler(0, 90, 15), Vec3(0.5f, 0.5f, 2));
    s = &Make("s", a, Vec3(-3, 0, 0), eng::FromEuler(0, 45, 0), Vec3(1));
    o = &Make("o", nullptr, Vec3(10, 0, -5), eng::FromEuler(5, -70, 0), Vec3(1.5f, 1, 1));
  }
  // The parent is set before the local pose, so p, r and sc end up as the exact local values
  // whatever the parent's pose is. A null parent leaves the transform at the top.
  Transform& Make(const char* name, Transform* parent, Vec3 p, Quat r, Vec3 sc) {
    Transform& t = eng::GameObject::Create(name).transform();
    t.SetParent(parent, false);
    t.SetLocalPosition(p);
    t.SetLocalRotation(r);
    t.SetLocalScale(sc);
    return t;
  }
  // Built from the current pointers on each call, so it stays right after SetUp has run again.
  std::map<std::string, const Transform*> All() const { return {{"a", a}, {"b", b}, {"c", c}, {"s", s}, {"o", o}}; }
  // Reads every pose, so each one is held when the next change comes.
  std::map<std::string, uint64_t> ReadAll() const {
    std::map<std::string, uint64_t> v;
    for (auto [n, t] : All()) {
      (void)t->position();
      (void)t->rotation();
      (void)t->lossyScale();
      v[n] = t->poseVersion();
    }
    return v;
  }
  // Compares exactly, without a tolerance: a kept pose must have the same value as one composed
  // afresh from the local poses.
  void ExpectWalkedPoses(const std::string& what) const {
    for (auto [n, t] : All()) {
      EXPECT_EQ(t->position(), WalkedPosition(*t)) << what << ": position of " << n;
      EXPECT_EQ(t->rotation(), WalkedRotation(*t)) << what << ": rotation of " << n;
      EXPECT_EQ(t->lossyScale(), WalkedScale(*t)) << what << ": scale of " << n;
    }
  }
  Transform *a, *b, *c, *s, *o;
};

TEST_F(TransformCache, EveryChangeReachesWhatIsReadBelowItAndOnlyThere) {
  // The lambdas reach a, b, c, s and o through the fixture when they run, not when the table is
  // built, so they act on the tree made by the latest SetUp.
  struct Case {
    const char* what;
    std::function<void()> change;
    // Names whose poseVersion must differ after the change; the names left out must keep theirs.
    // Detaching a's children lists b, c and s but not a. A move that keeps the world pose still
    // counts, because the version tells that the pose may have changed.
    std::set<std::string> moved;
  };
  const std::vector<Case> cases = {
      {"grandparent moved", [&] { a->SetPosition(Vec3(-4, 1, 2)); }, {"a", "b", "c", "s"}},
      {"grandparent turned", [&] { a->SetLocalRotation(eng::FromEuler(0, 0, 80)); }, {"a", "b", "c", "s"}},
      {"grandparent scaled unevenly", [&] { a->SetLocalScale(Vec3(1, 4, 0.25f)); }, {"a", "b", "c", "s"}},
      {"parent turned in world space", [&] { b->SetRotation(eng::FromEuler(12, 0, -7)); }, {"b", "c"}},
      {"parent placed in world space", [&] { b->SetPositionAndRotation(Vec3(3, 3, 3), eng::FromEuler(0, 10, 0)); }, {"b", "c"}},
      {"grandchild moved", [&] { c->SetLocalPosition(Vec3(0, 9, 0)); }, {"c"}},
      {"sibling scaled", [&] { s->SetLocalScale(Vec3(2)); }, {"s"}},
      {"parent moved under another root keeping its world pose", [&] { b->SetParent(o, true); }, {"b", "c"}},
      {"parent moved under another root keeping its local pose", [&] { b->SetParent(o, false); }, {"b", "c"}},
      {"parent moved to the top keeping its world pose", [&] { b->SetParent(nullptr, true); }, {"b", "c"}},
      {"grandchild moved up to the grandparent", [&] { c->SetParent(a, false); }, {"c"}},
      {"children detached", [&] { a->DetachChildren(); }, {"b", "c", "s"}},
      {"parent then grandparent moved, nothing read between",
       [&] {
         // b is already out of date when a changes, and that must not stop a's change from
         // reaching c.
         b->SetLocalPosition(Vec3(1, 1, 1));
         a->SetLocalPosition(Vec3(2, 2, 2));
       },
       {"a", "b", "c", "s"}},
      {"parent moved and read, then grandparent moved",
       [&] {
         // Reading b brings it up to date while c still holds its older pose, so c has to notice
         // both b's move and the later one of a.
         b->SetLocalPosition(Vec3(1, 1, 1));
         (void)b->position();
         (void)b->poseVersion();
         a->Translate(Vec3(0, 0, 5));
       },
       {"a", "b", "c", "s"}},
      {"grandchild read, then the grandparent rotated about a point",
       [&] {
         (void)c->rotation();
         a->RotateAround(Vec3(0), Vec3(0, 1, 0), 33);
       },
       {"a", "b", "c", "s"}},
      {"siblings reordered", [&] { s->SetAsFirstSibling(); }, {}},
      {"other root moved", [&] { o->SetPosition(Vec3(0)); }, {"o"}},
  };
  for (const Case& k : cases) {
    // Starts each case from the same tree, so no case depends on what an earlier one did.
    SetUp();
    const auto before = ReadAll();
    k.change();
    // Poses are checked before the versions are collected, so the first read after the change is
    // the one compared with the walk.
    ExpectWalkedPoses(k.what);
    const auto after = ReadAll();
    for (auto [n, v] : before) {
      // Zero is ruled out as the version of a transform that has been read.
      EXPECT_NE(after.at(n), 0u) << k.what << ": " << n;
      if (k.moved.count(n)) EXPECT_NE(after.at(n), v) << k.what << ": " << n << " should have moved";
      else EXPECT_EQ(after.at(n), v) << k.what << ": " << n << " should not have moved";
    }
    EXPECT_EQ(ReadAll(), after) << k.what << ": reading again changes nothing";
  }
}

TEST_F(TransformCache, ACopyUnderAParentReadsItsOwnChainAndFollowsIt) {
  (void)ReadAll();
  // The original's poses were all read just before, so a pose carried over with the copy would be
  // wrong here: the copy hangs under o, while a is at the top.
  eng::GameObject& copy = eng::Instantiate(a->gameObject(), o, false);
  Transform* cc = copy.transform().Find("b/c");
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(cc->position(), WalkedPosition(*cc));
  EXPECT_EQ(cc->rotation(), WalkedRotation(*cc));
  EXPECT_EQ(cc->lossyScale(), WalkedScale(*cc));
  // o is three levels above cc (o, the copied a, b, c), so its new scale has to be noticed through
  // two transforms that are not read in between.
  const uint64_t v = cc->poseVersion();
  o->SetLocalScale(Vec3(1, 2, 3));
  EXPECT_NE(cc->poseVersion(), v);
  EXPECT_EQ(cc->position(), WalkedPosition(*cc));
  EXPECT_EQ(cc->lossyScale(), WalkedScale(*cc));
  // The original is untouched by the copy's parent.
  EXPECT_EQ(c->position(), WalkedPosition(*c));

  eng::GameObject& kept = eng::Instantiate(b->gameObject(), o, true);
  EXPECT_EQ(kept.transform().position(), WalkedPosition(kept.transform()));
  Transform* kc = kept.transform().Find("c");
  ASSERT_NE(kc, nullptr);
  EXPECT_EQ(kc->rotation(), WalkedRotation(*kc));
}

}  // namespace

namespace {

// Undoes the levels from the root down: the recursion first brings p into the parent's frame, then
// this level takes off its position, its rotation and its scale, the reverse of the order used
// going up.
Vec3 WalkedInverse(const Transform& t, const Vec3& p) {
  const Vec3 above = t.parent() ? WalkedInverse(*t.parent(), p) : p;
  const Vec3 v = glm::inverse(t.localRotation()) * (above - t.localPosition());
  const Vec3 s = t.localScale();
  // A zero scale has no inverse, so that component is answered as 0 instead of infinity or NaN.
  // With scale (1, 0, 2.5), v = (2, 5, 5) gives (2, 0, 2).
  return Vec3(s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0);
}

TEST_F(TransformCache, PointsGoThroughEveryLevelOfADeepChainBothWays) {
  Transform* t = a;
  std::vector<Transform*> chain{a};
  // Makes a chain of 21 transforms counting a. Link 5 has a y scale of 0, so the links from there
  // down also test the inverse through a flattened level.
  for (int i = 0; i < 20; ++i) {
    const float f = static_cast<float>(i);
    t = &Make("link", t, Vec3(f * 0.1f, 1, -0.3f * f), eng::FromEuler(7 * f, 11 - f, 3), Vec3(1, i == 5 ? 0 : 1.1f, 0.9f));
    chain.push_back(t);
  }
  // The same numbers serve as a local point for TransformPoint and as a world point for
  // InverseTransformPoint. The two are checked apart, since a round trip could not return through
  // the flattened level.
  const Vec3 q(0.7f, -2, 5);
  for (Transform* link : chain) {
    Vec3 walked = q;
    for (const Transform* x = link; x; x = x->parent())
      walked = x->localPosition() + x->localRotation() * (x->localScale() * walked);
    EXPECT_EQ(link->TransformPoint(q), walked);
    EXPECT_EQ(link->InverseTransformPoint(q), WalkedInverse(*link, q));
  }
}

}  // namespace

namespace {

// A reader far below a change learns of it by comparing versions up its parents, so no mix of
// changes and reads may leave a kept pose or version behind. The chain is deeper than the
// walk's own buffer, with side branches that must stay untouched.
TEST_F(TransformCache, ChangesAndReadsInAnyOrderOnADeepTreeMatchAWalk) {
  std::vector<Transform*> nodes{a, b, c, s, o};
  Transform* t = c;
  for (int i = 0; i < 20; ++i) {
    const float f = static_cast<float>(i);
    t = &Make("link", t, Vec3(0.3f * f, 1, -0.2f), eng::FromEuler(5 * f, 3, -f), Vec3(1, 1.05f, 0.95f));
    nodes.push_back(t);
    // Adds a side branch at i = 2, 8 and 14 without advancing t, so the main chain goes on past
    // it. That makes 5 + 20 + 3 = 28 nodes.
    if (i % 6 == 2) nodes.push_back(&Make("side", t, Vec3(1, 0, 0), eng::FromEuler(0, 30, 0), Vec3(1)));
  }
  // The test's own model of the versions: seen[i] is the version at node i's last read, and
  // moved[i] tells whether node i or something above it has changed since then.
  std::vector<uint64_t> seen(nodes.size());
  std::vector<bool> moved(nodes.size(), false);
  auto read = [&](size_t i, const std::string& when) {
    const Transform& n = *nodes[i];
    EXPECT_EQ(n.position(), WalkedPosition(n)) << when << ", node " << i;
    EXPECT_EQ(n.rotation(), WalkedRotation(n)) << when << ", node " << i;
    EXPECT_EQ(n.lossyScale(), WalkedScale(n)) << when << ", node " << i;
    const uint64_t v = n.poseVersion();
    EXPECT_NE(v, 0u);
    if (moved[i]) EXPECT_NE(v, seen[i]) << when << ", node " << i << " should have moved";
    else EXPECT_EQ(v, seen[i]) << when << ", node " << i << " should not have moved";
    // Both entries are renewed together, so the next read of this node is judged only by changes
    // made after this one.
    seen[i] = v;
    moved[i] = false;
  };
  for (size_t i = 0; i < nodes.size(); ++i) seen[i] = nodes[i]->poseVersion();
  // A fixed seed and wrapping 32-bit arithmetic repeat the same steps on each run, so a failing
  // step number can be reproduced. The low eight bits are dropped because they repeat with short
  // periods in this kind of generator.
  uint32_t rng = 12345;
  auto next = [&](uint32_t n) {
    rng = rng * 1664525u + 1013904223u;
    return (rng >> 8) % n;
  };
  for (int step = 0; step < 400; ++step) {
    const std::string when = "step " + std::to_string(step);
    const size_t i = next(static_cast<uint32_t>(nodes.size()));
    Transform& n = *nodes[i];
    const float f = static_cast<float>(step % 17);
    switch (next(6)) {
      case 0: n.SetLocalPosition(Vec3(f, -f * 0.5f, 2)); break;
      case 1: n.SetPositionAndRotation(Vec3(1, f, 0), eng::FromEuler(f, 2 * f, 0)); break;
      case 2: n.SetLocalScale(Vec3(1 + 0.1f * f, 1, 0.9f)); break;
      case 3: n.Rotate(Vec3(0, 1, 0), 7 * f, eng::Space::World); break;
      case 4: {
        // Somewhere else in the tree (never below itself), keeping or dropping its world pose.
        Transform* p = nodes[next(static_cast<uint32_t>(nodes.size()))];
        // Hanging n below its own descendant would close a loop in the tree, so n goes to the top
        // instead.
        if (p->IsChildOf(n)) p = nullptr;
        // Leaves the whole step, not just the switch: nothing is changed, so nothing may be marked
        // as moved. This also covers a node already at the top that drew no parent.
        if (p == n.parent()) continue;
        n.SetParent(p, next(2) == 0);
        break;
      }
      default: {
        // Reads only, several at a time, the way a pass over the scene makes them.
        for (int k = 0; k < 6; ++k) read(next(static_cast<uint32_t>(nodes.size())), when);
        // Skips the marking below, since reads must not move a version.
        continue;
      }
    }
    // Marks n and all that hangs below it, which relies on IsChildOf being true for n itself. A
    // change that sets the value already there, such as a turn of 7 * 0 degrees, is marked too.
    for (size_t j = 0; j < nodes.size(); ++j)
      if (nodes[j]->IsChildOf(n)) moved[j] = true;
  }
  // Reads whatever the random steps left unread, so a late change cannot go unchecked.
  for (size_t i = 0; i < nodes.size(); ++i) read(i, "at the end");
}

TEST_F(TransformCache, AGrandchildReadsEachMoveOfItsGrandparentAndItsSiblingStaysPut) {
  (void)ReadAll();
  uint64_t last = c->poseVersion();
  uint64_t sibling = s->poseVersion();
  for (int move = 0; move < 3; ++move) {
    // Two moves with nothing read between, then one read.
    a->SetLocalPosition(Vec3(static_cast<float>(move), 1, 0));
    a->SetLocalRotation(eng::FromEuler(0, 20.0f * static_cast<float>(move), 0));
    // The version is asked for before any pose, so poseVersion has to discover the grandparent's
    // change by itself.
    EXPECT_NE(c->poseVersion(), last) << "move " << move;
    last = c->poseVersion();
    EXPECT_EQ(c->position(), WalkedPosition(*c)) << "move " << move;
    EXPECT_EQ(c->rotation(), WalkedRotation(*c)) << "move " << move;
    // The sibling moves with the grandparent they share, and only with it.
    EXPECT_NE(s->poseVersion(), sibling) << "move " << move;
    sibling = s->poseVersion();
    b->SetLocalPosition(Vec3(4, 4, static_cast<float>(move)));
    c->SetLocalScale(Vec3(2));
    (void)c->position();
    EXPECT_EQ(s->poseVersion(), sibling) << "move " << move;
    EXPECT_EQ(s->position(), WalkedPosition(*s)) << "move " << move;
    // b and c have just moved c's version. Without taking it again, the check in the next round
    // would pass on their account even if a's moves went unnoticed.
    last = c->poseVersion();
  }
}

TEST_F(TransformCache, PlacingPositionAndRotationAtOnceEqualsPlacingThemInTurn) {
  Transform& twin = Make("twin", nullptr, Vec3(0), Quat(1, 0, 0, 0), Vec3(1));
  // Gives twin the same parent as c, so equal world poses must come out as equal local ones.
  twin.SetParent(b, false);
  // The second pose is set on top of the first, so it also shows that the outcome does not depend
  // on the pose held before.
  const struct {
    Vec3 p;
    Quat r;
  } poses[] = {{Vec3(1, 2, 3), eng::FromEuler(10, 80, -30)}, {Vec3(-7, 0.1f, 4), eng::FromEuler(-170, 5, 95)}};
  for (const auto& k : poses) {
    c->SetPosition(k.p);
    c->SetRotation(k.r);
    twin.SetPositionAndRotation(k.p, k.r);
    EXPECT_EQ(twin.localPosition(), c->localPosition());
    EXPECT_EQ(twin.localRotation(), c->localRotation());
    EXPECT_EQ(twin.position(), c->position());
    EXPECT_EQ(twin.rotation(), c->rotation());
  }
}

}  // namespace

namespace {

// Going into a parent's frame divides by its rotation's length and its scale; the result must
// be exactly the plain division whether those are one or not.
TEST_F(TransformCache, GoingIntoAParentsFrameEqualsThePlainInverse) {
  // Covers no turn, a quarter turn and a general one, each combined with a unit scale, one with a
  // zero and one that is neither: nine combinations.
  const Quat turns[] = {Quat(1, 0, 0, 0), eng::FromEuler(0, 90, 0), eng::FromEuler(13, -71, 29)};
  const Vec3 scales[] = {Vec3(1), Vec3(1, 0, 2.5f), Vec3(0.3f, 1, 1)};
  const Vec3 d(0.25f, -3, 7);
  for (const Quat& turn : turns)
    for (const Vec3& scale : scales) {
      a->SetLocalRotation(turn);
      a->SetLocalScale(scale);
      const Quat r = a->rotation();
      // The expected value uses the rotation alone, so a's scale, even the zero one, must not
      // affect a direction. glm::inverse divides by the squared length, which rounding can leave
      // slightly off one.
      EXPECT_EQ(a->InverseTransformDirection(d), glm::inverse(r) * d);
      EXPECT_EQ(a->InverseTransformPoint(d), WalkedInverse(*a, d));
      // b is a child of a, so setting its world rotation has to take a's rotation out and
      // normalize what remains, exactly as the expected value does.
      b->SetRotation(eng::FromEuler(40, 10, -5));
      EXPECT_EQ(b->localRotation(), glm::normalize(glm::inverse(r) * eng::FromEuler(40, 10, -5)));
    }
}

}  // namespace

namespace {

struct Follower : eng::Component {
  ENG_COMPONENT(Follower)
};

// A component remembers its object's transform; a copy must reach its own, never the original's.
TEST_F(TransformCache, ACopiedComponentReachesItsOwnObjectsTransform) {
  Follower& f = c->gameObject().AddComponent<Follower>();
  // Asks for the transform before the copy is made, so anything the component remembers is already
  // filled in when Instantiate runs.
  EXPECT_EQ(&f.transform(), c);
  eng::GameObject& copy = eng::Instantiate(a->gameObject(), o, false);
  Transform* cc = copy.transform().Find("b/c");
  ASSERT_NE(cc, nullptr);
  Follower* g = cc->GetComponent<Follower>();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(&g->transform(), cc);
  // A Transform answers transform() as well, and the copied one must name itself.
  EXPECT_EQ(&cc->transform(), cc);
  EXPECT_EQ(&f.transform(), c);
}

}  // namespace

namespace {

// A unit scale is skipped when points are carried through a level, so every way a local scale
// changes must be seen: set directly, worked out by a re-parenting that keeps the world pose,
// or taken from the original's world scale by a copy placed at the top.
TEST_F(TransformCache, PointsFollowEveryWayALocalScaleChanges) {
  // Starts at unit scale under s, which is also at one, while a above them is not, so the chain
  // mixes levels of both kinds.
  Transform& u = Make("u", s, Vec3(1, -2, 0.5f), eng::FromEuler(20, -40, 10), Vec3(1));
  const Vec3 q(0.4f, 3, -1.5f);
  auto expectWalked = [&](const Transform& t, const std::string& what) {
    Vec3 walked = q;
    for (const Transform* x = &t; x; x = x->parent())
      walked = x->localPosition() + x->localRotation() * (x->localScale() * walked);
    EXPECT_EQ(t.TransformPoint(q), walked) << what;
    EXPECT_EQ(t.InverseTransformPoint(q), WalkedInverse(t, q)) << what;
    EXPECT_EQ(t.position(), WalkedPosition(t)) << what;
  };
  // These cases build on each other with no SetUp between them, so their order matters: the later
  // ones work on the parents left by the earlier ones. Each returns the transform to check, which
  // for the copies is the new one.
  const struct {
    const char* what;
    std::function<Transform&()> change;
  } cases[] = {
      {"set to two", [&]() -> Transform& { u.SetLocalScale(Vec3(2, 1, 1)); return u; }},
      {"set back to one", [&]() -> Transform& { u.SetLocalScale(Vec3(1)); return u; }},
      {"moved under a scaled parent keeping its world pose", [&]() -> Transform& { u.SetParent(c, true); return u; }},
      {"moved back under an unscaled parent", [&]() -> Transform& { u.SetParent(s, true); return u; }},
      {"moved to the top keeping its world pose", [&]() -> Transform& { c->SetParent(nullptr, true); return *c; }},
      {"a scaled child copied to the top",
       [&]() -> Transform& { return eng::Instantiate(b->gameObject()).transform(); }},
      {"an unscaled child of a scaled parent copied to the top",
       [&]() -> Transform& {
         // With a at one and s at (3, 1, 2), the copy's scale has to come from s and not only from
         // u, whose own scale is about one.
         a->SetLocalScale(Vec3(1));
         s->SetLocalScale(Vec3(3, 1, 2));
         return eng::Instantiate(u.gameObject()).transform();
       }},
  };
  for (const auto& k : cases) {
    Transform& t = k.change();
    expectWalked(t, k.what);
    for (Transform* ch : t.children()) expectWalked(*ch, std::string(k.what) + ", child");
    // u is checked after each case even when another transform was changed, because a change to s
    // or a alters its chain too.
    expectWalked(u, std::string(k.what) + ", u");
  }
}

}  // namespace
