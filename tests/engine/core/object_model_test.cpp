// The lifecycle contract, handles, instantiation and scene loads.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/ops.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "tests/support/engine_test.h"

namespace {

// Drives the engine's object model through a fixture and judges it mostly by the order of
// callbacks. Probe and Ordered append to the shared g_log, and Take hands back what was logged and
// empties it, so each expectation covers only the steps since the last Take. Calls such as
// AddComponent and SetActive act at once, while Destroy and LoadScene wait for a frame, which is
// why many tests check once before Frame and again after it. The tests that register scenes clear
// the registry before they end.
std::vector<std::string> g_log;

// Logs each callback as id plus callback name. The id is read when the callback runs, so a custom
// id has to be set in the AddComponentWith initializer to show up in the awake entry; setting it
// after AddComponent returns is too late for awake and enable.
class Probe : public eng::Component {
  ENG_COMPONENT(Probe)
  std::string id = "p";
  bool destroySelfInAwake = false;
  void Awake() override {
    g_log.push_back(id + ":awake");
    // The entry is pushed before the destroy request, so a self-destroying probe still leaves
    // "awake" in the log, and any later entry would show that a callback ran after the request.
    if (destroySelfInAwake) eng::Destroy(this);
  }
  void OnEnable() override { g_log.push_back(id + ":enable"); }
  void Start() override { g_log.push_back(id + ":start"); }
  void FixedUpdate() override { g_log.push_back(id + ":fixed"); }
  void Update() override { g_log.push_back(id + ":update"); }
  void LateUpdate() override { g_log.push_back(id + ":late"); }
  void OnDisable() override { g_log.push_back(id + ":disable"); }
  void OnDestroy() override { g_log.push_back(id + ":destroy"); }
};

class Ordered : public eng::Component {
  ENG_COMPONENT(Ordered)
  int order = 0;
  std::string id;
  // Lower values update earlier and equal values fall back to creation order, so the default 0
  // sits between -5 and 10.
  int ExecutionOrder() const override { return order; }
  void Update() override { g_log.push_back(id); }
};

using patrol::test::EngineTest;

class ObjectModel : public EngineTest {
 protected:
  // g_log outlives each test, so it is emptied here. The clear comes after the base SetUp so that
  // nothing logged up to that point reaches the first expectation.
  void SetUp() override {
    EngineTest::SetUp();
    g_log.clear();
  }
  // Calling it and ignoring the result is the way to discard entries a test does not care about.
  std::vector<std::string> Take() {
    auto v = g_log;
    g_log.clear();
    return v;
  }
};

using V = std::vector<std::string>;

TEST_F(ObjectModel, LifecycleOrderAcrossCreateActivateDeactivateDestroy) {
  auto& go = eng::GameObject::Create("a");
  go.AddComponent<Probe>();
  EXPECT_EQ(Take(), (V{"p:awake", "p:enable"}));  // synchronous inside AddComponent

  Frame(0.02f);  // one physics step and one frame
  EXPECT_EQ(Take(), (V{"p:start", "p:fixed", "p:update", "p:late"}));

  go.SetActive(false);
  EXPECT_EQ(Take(), (V{"p:disable"}));
  // An inactive object takes no part in a frame, so neither the physics step nor the update
  // callbacks add an entry.
  Frame(0.02f);
  EXPECT_EQ(Take(), V{});
  go.SetActive(true);
  EXPECT_EQ(Take(), (V{"p:enable"}));  // no second awake or start

  eng::Destroy(&go);
  EXPECT_EQ(Take(), V{});  // deferred
  // The object marked for destruction still goes through the whole frame. Only after the late
  // update is it disabled and then destroyed, in that order; there is no start entry because start
  // already ran in the first frame.
  Frame(0.02f);
  EXPECT_EQ(Take(), (V{"p:fixed", "p:update", "p:late", "p:disable", "p:destroy"}));
}

TEST_F(ObjectModel, InactiveObjectAwakensOnFirstActivation) {
  auto& go = eng::GameObject::Create("a");
  go.SetActive(false);
  // The object is already inactive when the component arrives, so even awake is held back until
  // the first SetActive(true), which then runs awake and enable together.
  go.AddComponent<Probe>();
  EXPECT_EQ(Take(), V{});
  go.SetActive(true);
  EXPECT_EQ(Take(), (V{"p:awake", "p:enable"}));
}

TEST_F(ObjectModel, DisabledComponentAwakensButDoesNotEnableOrStart) {
  auto& go = eng::GameObject::Create("a");
  // The initializer runs before awake, so the component is already disabled when its callbacks are
  // decided: awake still runs because the object is active, but enable is skipped.
  go.AddComponentWith<Probe>([](Probe& p) { p.SetEnabled(false); });
  EXPECT_EQ(Take(), (V{"p:awake"}));
  Frame(0.02f);
  EXPECT_EQ(Take(), V{});
  go.GetComponent<Probe>()->SetEnabled(true);
  // Start was postponed, not lost: it runs in the first frame after enabling, ahead of that
  // frame's physics step.
  Frame(0.02f);
  EXPECT_EQ(Take(), (V{"p:enable", "p:start", "p:fixed", "p:update", "p:late"}));
}

TEST_F(ObjectModel, DestroyedDuringCreationGetsNoFurtherCallbacks) {
  auto& go = eng::GameObject::Create("a");
  go.AddComponentWith<Probe>([](Probe& p) { p.destroySelfInAwake = true; });
  Frame(0.02f);
  EXPECT_EQ(Take(), (V{"p:awake"}));
  EXPECT_EQ(go.GetComponent<Probe>(), nullptr);
}

TEST_F(ObjectModel, HandlesEmptyAtTheEndOfTheFrame) {
  auto& go = eng::GameObject::Create("a");
  auto& p = go.AddComponent<Probe>();
  eng::Ref<eng::GameObject> rg(go);
  eng::Ref<Probe> rp(p);
  eng::Destroy(&go);
  // Destroy only marks the object, so handles to it and to its component stay filled until the
  // frame completes.
  EXPECT_TRUE(rg);
  EXPECT_TRUE(rp);
  Frame();
  EXPECT_FALSE(rg);
  EXPECT_FALSE(rp);
  EXPECT_EQ(rp.get(), nullptr);
}

// A handle remembers its last answer until some object dies; every way of re-pointing it must
// drop that answer, and the death of an unrelated object must not clear a live target.
TEST_F(ObjectModel, AHandleAlreadyReadFollowsReassignmentAndDeaths) {
  auto& a = eng::GameObject::Create("a");
  auto& b = eng::GameObject::Create("b");
  eng::Ref<eng::GameObject> r(a);
  // This read matters: it gives the handle a remembered answer. Without it, the check after the
  // reassignment would pass even if assignment forgot to drop an old answer. The asserts on other
  // and moved below serve the same end.
  ASSERT_EQ(r.get(), &a);
  r = &b;
  EXPECT_EQ(r.get(), &b);
  eng::Ref<eng::GameObject> other(a);
  ASSERT_EQ(other.get(), &a);
  other = r;  // copy-assigned onto a handle that was read
  EXPECT_EQ(other.get(), &b);
  eng::Ref<eng::GameObject> moved(a);
  ASSERT_EQ(moved.get(), &a);
  moved = std::move(other);
  EXPECT_EQ(moved.get(), &b);
  // A move empties its source, for assignment here and for construction just below.
  EXPECT_EQ(other.get(), nullptr);
  eng::Ref<eng::GameObject> taken(std::move(moved));
  EXPECT_EQ(taken.get(), &b);
  EXPECT_EQ(moved.get(), nullptr);
  taken = nullptr;
  EXPECT_EQ(taken.get(), nullptr);

  eng::Ref<eng::GameObject> ra(a), rb(b);
  // Testing both handles makes each remember its target before b dies, so the checks after the
  // frame cover both outcomes: ra must still give a, and rb must notice the death.
  ASSERT_TRUE(ra && rb);
  eng::Destroy(&b);
  Frame();
  EXPECT_EQ(ra.get(), &a);
  EXPECT_EQ(rb.get(), nullptr);
  // r was last pointed at b and only copied from since, so it empties along with rb.
  EXPECT_EQ(r.get(), nullptr);
}

// unset() answers from the handle's first half only: it must agree with an empty read after
// every way a handle loses its target, except a death, which leaves it set yet empty.
TEST_F(ObjectModel, AnUnsetHandleIsOneNeverPointedOrEmptied) {
  auto& a = eng::GameObject::Create("a");
  eng::Ref<eng::GameObject> never;
  EXPECT_TRUE(never.unset());
  EXPECT_EQ(never.get(), nullptr);
  eng::Ref<eng::GameObject> r(a);
  EXPECT_FALSE(r.unset());
  r = nullptr;
  EXPECT_TRUE(r.unset());
  r = &a;
  ASSERT_EQ(r.get(), &a);
  eng::Ref<eng::GameObject> copy(r);
  EXPECT_FALSE(copy.unset());
  eng::Ref<eng::GameObject> moved(std::move(copy));
  EXPECT_TRUE(copy.unset());
  EXPECT_FALSE(moved.unset());
  moved.Reset();
  EXPECT_TRUE(moved.unset());
  // A null of pointer type must leave the handle unset just as the bare nullptr above does.
  r = static_cast<const eng::GameObject*>(nullptr);
  EXPECT_TRUE(r.unset());
  r = never;  // copied from an unset handle
  EXPECT_TRUE(r.unset());

  eng::Ref<eng::GameObject> dying(a);
  eng::Destroy(&a);
  Frame();
  EXPECT_FALSE(dying.unset());
  EXPECT_EQ(dying.get(), nullptr);
}

TEST_F(ObjectModel, ComponentsReachTheirOwnObjectsTransformInCopies) {
  auto& tpl = eng::GameObject::CreateTemplate("t");
  auto& child = eng::GameObject::CreateTemplate("c");
  child.transform().SetParent(&tpl.transform());
  auto& p = child.AddComponent<Probe>();
  EXPECT_EQ(&p.transform(), &child.transform());
  auto& copy = eng::Instantiate(tpl, eng::Vec3(3, 0, 0), eng::QuatIdentity());
  eng::Transform* copied = copy.transform().Find("c");
  ASSERT_NE(copied, nullptr);
  Probe* cp = copied->gameObject().GetComponent<Probe>();
  ASSERT_NE(cp, nullptr);
  // A copy that kept the template's transform pointer would answer with the child inside tpl here,
  // so moving the copy's part through its component would move the template's.
  EXPECT_EQ(&cp->transform(), copied);
  // A transform is itself a component, and its own transform() must give back the same object, in
  // a copied child as well as in a copied root.
  EXPECT_EQ(&copied->transform(), copied);
  EXPECT_EQ(&copy.transform().transform(), &copy.transform());
}

// isActiveAndEnabled answers from the component's own copy of its object's state: it must
// match the object through every change of activation, parent, template and enabling.
TEST_F(ObjectModel, ActiveAndEnabledMatchesTheObjectThroughEveryChange) {
  auto& parent = eng::GameObject::Create("parent");
  auto& child = eng::GameObject::Create("child");
  child.transform().SetParent(&parent.transform());
  auto& p = child.AddComponent<Probe>();
  auto& tpl = eng::GameObject::CreateTemplate("tpl");
  auto& inTpl = tpl.AddComponent<Probe>();
  // Works the answer out afresh from the object on each call: enabled, not part of a template, and
  // active through all its parents. The tests compare isActiveAndEnabled with this after each
  // change.
  auto expected = [](const eng::Component& c) {
    return c.enabled() && !c.gameObject().isTemplate() && c.gameObject().activeInHierarchy();
  };
  auto check = [&](const char* when) {
    EXPECT_EQ(p.isActiveAndEnabled(), expected(p)) << when;
    EXPECT_EQ(inTpl.isActiveAndEnabled(), expected(inTpl)) << when;
  };
  check("start");
  EXPECT_TRUE(p.isActiveAndEnabled());
  EXPECT_FALSE(inTpl.isActiveAndEnabled());
  parent.SetActive(false);
  check("parent off");
  EXPECT_FALSE(p.isActiveAndEnabled());
  child.transform().SetParent(nullptr);
  check("moved out");
  EXPECT_TRUE(p.isActiveAndEnabled());
  // The child's own active flag is still on here; only the inactive parent makes it inactive, so
  // the component's state has to be refreshed on re-parenting as well as on SetActive.
  child.transform().SetParent(&parent.transform());
  check("moved back under the inactive parent");
  parent.SetActive(true);
  child.SetActive(false);
  check("child off");
  child.SetActive(true);
  p.SetEnabled(false);
  check("disabled");
  p.SetEnabled(true);
  check("enabled");
  // Switching a template off and on again must not make its component count as active, because the
  // template condition still holds.
  tpl.SetActive(false);
  tpl.SetActive(true);
  check("template toggled");

  child.transform().SetParent(&tpl.transform());  // under a template: still a scene object
  check("under a template");
  // The template was switched back on above, so this copy starts active. Unlike its source, the
  // copied component belongs to a live object and must report true.
  auto& copy = eng::Instantiate(tpl);
  Probe* cp = copy.GetComponent<Probe>();
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->isActiveAndEnabled(), expected(*cp));
  EXPECT_TRUE(cp->isActiveAndEnabled());
  // A copy takes over the inactive flag, so its component reports false until the copy itself is
  // activated.
  tpl.SetActive(false);
  auto& inactiveCopy = eng::Instantiate(tpl);
  Probe* ip = inactiveCopy.GetComponent<Probe>();
  ASSERT_NE(ip, nullptr);
  EXPECT_FALSE(ip->isActiveAndEnabled());
  inactiveCopy.SetActive(true);
  EXPECT_TRUE(ip->isActiveAndEnabled());
}

TEST_F(ObjectModel, PhaseOrderIsPriorityThenCreation) {
  auto& go = eng::GameObject::Create("a");
  // The priorities are 10, -5, 0 and 0, added out of order on purpose. The two zeros are on
  // different objects, so mid-a before mid-b shows that ties are settled by creation across
  // objects.
  go.AddComponentWith<Ordered>([](Ordered& o) { o.id = "late-prio"; o.order = 10; });
  go.AddComponentWith<Ordered>([](Ordered& o) { o.id = "first"; o.order = -5; });
  go.AddComponentWith<Ordered>([](Ordered& o) { o.id = "mid-a"; });
  eng::GameObject::Create("b").AddComponentWith<Ordered>([](Ordered& o) { o.id = "mid-b"; });
  Frame();
  EXPECT_EQ(Take(), (V{"first", "mid-a", "mid-b", "late-prio"}));
}

TEST_F(ObjectModel, DeactivatingAParentDisablesTheSubtree) {
  auto& parent = eng::GameObject::Create("parent");
  auto& child = eng::GameObject::Create("child");
  child.transform().SetParent(&parent.transform());
  child.AddComponentWith<Probe>([](Probe& p) { p.id = "c"; });
  // Drops the child's awake and enable entries so that the next check sees only the effect of the
  // parent.
  Take();
  parent.SetActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  // The child's own flag is untouched by the parent's change, which is what lets it become active
  // again as soon as it leaves that parent.
  EXPECT_TRUE(child.activeSelf());
  EXPECT_EQ(Take(), (V{"c:disable"}));
  // Re-parenting out of the inactive parent reactivates it.
  child.transform().SetParent(nullptr);
  EXPECT_EQ(Take(), (V{"c:enable"}));
}

// ---- instantiate ----

class Holder : public eng::Component {
  // The fields cover the cases copying has to tell apart: a handle to something inside the copied
  // tree, one to an object outside it, handles held in a container, and a plain value.
  ENG_COMPONENT(Holder)
  eng::Ref<eng::Transform> inner;
  eng::Ref<eng::GameObject> outer;
  std::vector<eng::Ref<Probe>> probes;
  int value = 0;
};

TEST_F(ObjectModel, InstantiateRemapsInnerReferencesAndKeepsOuterOnes) {
  auto& outside = eng::GameObject::Create("outside");
  auto& tpl = eng::GameObject::CreateTemplate("car");
  auto& wheel = eng::GameObject::CreateTemplate("wheel");
  wheel.transform().SetParent(&tpl.transform());
  // With the copy placed at (10, 0, 0) and no rotation, this local x of 1 gives the copied wheel a
  // world x of 10 + 1 = 11, the value checked below.
  wheel.transform().SetLocalPosition({1, 0, 2});
  auto& probe = wheel.AddComponent<Probe>();
  auto& h = tpl.AddComponent<Holder>();
  h.inner = &wheel.transform();
  h.outer = &outside;
  h.probes.push_back(&probe);
  h.value = 42;
  EXPECT_EQ(Take(), V{});  // templates never run callbacks

  auto& copy = eng::Instantiate(tpl, eng::Vec3(10, 0, 0), eng::QuatIdentity());
  Holder* ch = copy.GetComponent<Holder>();
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ch->value, 42);
  EXPECT_EQ(ch->inner.get(), copy.transform().Find("wheel"));
  EXPECT_NE(ch->inner.get(), &wheel.transform());
  EXPECT_EQ(ch->outer.get(), &outside);
  ASSERT_EQ(ch->probes.size(), 1u);
  // The handle inside the vector has to be redirected to the copied wheel's probe too, not left on
  // the template's.
  EXPECT_EQ(&ch->probes[0]->gameObject(), &copy.transform().Find("wheel")->gameObject());
  EXPECT_FLOAT_EQ(ch->inner->position().x, 11.0f);
  // One awake and one enable, because the tree holds a single Probe; Holder does not log.
  EXPECT_EQ(Take(), (V{"p:awake", "p:enable"}));
  // The template is untouched.
  EXPECT_EQ(h.inner.get(), &wheel.transform());
}

TEST_F(ObjectModel, InstantiateKeepsTheActiveFlag) {
  auto& tpl = eng::GameObject::CreateTemplate("t");
  tpl.SetActive(false);
  tpl.AddComponent<Probe>();
  auto& copy = eng::Instantiate(tpl);
  EXPECT_FALSE(copy.activeSelf());
  EXPECT_EQ(Take(), V{});
  copy.SetActive(true);
  EXPECT_EQ(Take(), (V{"p:awake", "p:enable"}));
}

// ---- messages and delayed calls ----

class Receiver : public eng::Component {
  ENG_COMPONENT(Receiver)
  int hits = 0;
  float lastDamage = 0;
  void Ping() { ++hits; }
  void OnHit(float d) { lastDamage = d; }
};
// Makes the method reachable by its name as a string, which is how SendMessage and Invoke refer to
// it below.
ENG_OP(Receiver, Ping);
ENG_OP(Receiver, OnHit);

TEST_F(ObjectModel, MessagesReachEveryComponentWithTheOperation) {
  auto& go = eng::GameObject::Create("a");
  auto& r1 = go.AddComponent<Receiver>();
  auto& r2 = go.AddComponent<Receiver>();
  go.AddComponent<Probe>();  // has no such operation: ignored
  go.SendMessage("OnHit", 12.5f);
  // Both messages set lastDamage, so the final value is 3.0 and not 12.5.
  go.SendMessage("OnHit", 3);  // ints convert
  go.SendMessage("Ping");
  EXPECT_EQ(r1.hits, 1);
  EXPECT_EQ(r2.hits, 1);
  EXPECT_FLOAT_EQ(r1.lastDamage, 3.0f);
}

TEST_F(ObjectModel, DelayedCallsSurviveDeactivationAndDieWithTheirComponent) {
  auto& go = eng::GameObject::Create("a");
  auto& r = go.AddComponent<Receiver>();
  r.Invoke("Ping", 0.5f);
  r.Invoke("Ping", 0.5f);  // several pending per name
  go.SetActive(false);
  // Runs past the 0.5 s delay while the object is inactive, so both pending calls must still
  // arrive.
  Seconds(0.6, 0.1f);
  EXPECT_EQ(r.hits, 2);

  r.InvokeRepeating("Ping", 0.0f, 1.0f);
  // With no initial delay and a period of 1 s, the calls fall at about 0, 1 and 2 s. The fourth
  // would be due at about 3 s, outside this window, which gives three more hits.
  Seconds(2.55, 0.1f);
  EXPECT_EQ(r.hits, 2 + 3);  // the next frame, then once a second
  r.CancelInvoke("Ping");
  EXPECT_FALSE(r.IsInvoking("Ping"));

  r.Invoke("Ping", 1.0f);
  // The pending call is due in 1 s but the component goes at the end of the next frame, so the 2 s
  // that follow pass the due time with no receiver left. From here on r must not be used.
  eng::Destroy(&r);
  Seconds(2.0, 0.1f);  // must not crash or call a dead component
  EXPECT_EQ(go.GetComponent<Receiver>(), nullptr);
}

TEST_F(ObjectModel, StaticEventsToleratesRemovalDuringRaise) {
  eng::Event<int> ev;
  int a = 0, b = 0;
  // Declared before the first handler so that it can be captured by reference; its real value is
  // only known once the second handler has been added.
  eng::Event<int>::Id idB = 0;
  ev.Add([&](int v) {
    a += v;
    ev.Remove(idB);
  });
  idB = ev.Add([&](int v) { b += v; });
  ev.Invoke(1);
  // On this second raise the first handler removes an id that is already gone, which must do no
  // harm. It runs both times, so a is 1 + 1 = 2.
  ev.Invoke(1);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 0);  // removed by the first handler before its turn
}

// ---- scenes ----

TEST_F(ObjectModel, SceneLoadKeepsPersistentObjectsAndDestroysTheRest) {
  eng::SceneManager::Register("S1", 0, [] {
    eng::GameObject::Create("local").AddComponentWith<Probe>([](Probe& p) { p.id = "local"; });
    auto& keep = eng::GameObject::Create("keep");
    keep.AddComponentWith<Probe>([](Probe& p) { p.id = "keep"; });
    auto& child = eng::GameObject::Create("keep-child");
    child.transform().SetParent(&keep.transform());
    // Only the root is marked, yet keep-child must survive the load as well, since it hangs below
    // keep.
    eng::DontDestroyOnLoad(keep);
  });
  eng::SceneManager::Register("S2", 1, [] { eng::GameObject::Create("s2obj"); });
  int loads = 0;
  eng::SceneManager::sceneLoaded().Add([&](const eng::SceneInfo&, eng::LoadSceneMode) { ++loads; });

  // Runs the scene's build before returning, so the callbacks of its objects are already in the
  // log on the next line.
  eng::SceneManager::LoadSceneNow("S1");
  EXPECT_EQ(Take(), (V{"local:awake", "local:enable", "keep:awake", "keep:enable"}));
  eng::SceneManager::LoadScene(1);
  EXPECT_NE(eng::GameObject::Find("local"), nullptr);  // at the end of the frame
  Frame();
  Take();
  EXPECT_EQ(eng::GameObject::Find("local"), nullptr);
  EXPECT_NE(eng::GameObject::Find("keep"), nullptr);
  EXPECT_NE(eng::GameObject::Find("keep-child"), nullptr);
  EXPECT_NE(eng::GameObject::Find("s2obj"), nullptr);
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, "S2");
  // One load for S1 and one for S2.
  EXPECT_EQ(loads, 2);

  // An unknown scene name leaves the current scene in place and puts the name in the log.
  eng::SceneManager::LoadScene("NoSuchScene");
  Frame();
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, "S2");
  EXPECT_TRUE(eng::Log::Contains("NoSuchScene"));
  eng::SceneManager::ClearRegistry();
}

// What a scene's build makes goes with the scene, so reloading it again and again holds one
// set; a resource first loaded by a build stays, and so does what a scene that handed
// objects on to later scenes made.
struct Clip : eng::Asset {
  ENG_ASSET(Clip)
};

TEST_F(ObjectModel, AssetsAScenesBuildMakesGoWithTheScene) {
  eng::Resources::RegisterAsset("SharedClip", [] { return std::make_shared<Clip>(); });
  // Handles, not plain pointers, because the test has to see which assets died: a handle empties
  // when its target goes.
  eng::Ref<Clip> made, resource, handed;
  eng::SceneManager::Register("Makes", 0, [&] {
    made = &eng::Engine::Get().NewAsset<Clip>();
    resource = eng::Resources::Load<Clip>("SharedClip");
  });
  eng::SceneManager::Register("Hands", 1, [&] {
    handed = &eng::Engine::Get().NewAsset<Clip>();
    eng::DontDestroyOnLoad(eng::GameObject::Create("service"));
  });
  eng::SceneManager::Register("Other", 2, [] {});

  eng::SceneManager::LoadSceneNow("Makes");
  // The count after the first load is the baseline. Each reload makes one new Clip and must
  // release the previous one, so three more loads leave the count unchanged.
  const size_t once = eng::Engine::Get().assetCount();
  for (int i = 0; i < 3; ++i) eng::SceneManager::LoadSceneNow("Makes");
  EXPECT_EQ(eng::Engine::Get().assetCount(), once) << "reloads do not pile up";
  ASSERT_TRUE(made && resource);
  eng::SceneManager::LoadSceneNow("Other");
  EXPECT_FALSE(made);
  EXPECT_TRUE(resource);
  // Loading again gives the same instance, which shows that the resource was kept and not rebuilt.
  EXPECT_EQ(eng::Resources::Load<Clip>("SharedClip"), resource.get());

  // This build marks an object as persistent, so the assets it made must outlast the scene, unlike
  // those made by "Makes".
  eng::SceneManager::LoadSceneNow("Hands");
  eng::SceneManager::LoadSceneNow("Other");
  EXPECT_TRUE(handed) << "the service carried on may still use it";
  eng::SceneManager::ClearRegistry();
}

TEST_F(ObjectModel, RegisteredScenesListTheBuildByIndexThenTheOthers) {
  // Starts from an empty registry, since the list is compared in full.
  eng::SceneManager::ClearRegistry();
  eng::SceneManager::Register("Extra", -1, [] {});
  eng::SceneManager::Register("Menu", 1, [] {});
  eng::SceneManager::Register("Boot", 0, [] {});
  eng::SceneManager::Register("Lab", -1, [] {});
  std::vector<std::pair<std::string, int>> got;
  for (const auto& s : eng::SceneManager::RegisteredScenes()) got.emplace_back(s.name, s.buildIndex);
  // Scenes with a build index come first, by index and not by registration, so Boot precedes Menu.
  // Those registered with -1 follow in the order they were registered.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"Boot", 0}, {"Menu", 1}, {"Extra", -1}, {"Lab", -1}}));
  eng::SceneManager::ClearRegistry();
}

TEST_F(ObjectModel, BackgroundLoadReportsProgressThenActivates) {
  eng::SceneManager::Register("A", 0, [] {});
  eng::SceneManager::Register("B", 1, [] { eng::GameObject::Create("inB"); });
  eng::SceneManager::LoadSceneNow("A");
  auto op = eng::SceneManager::LoadSceneAsync("B");
  // While activation is held back the load stops at 0.9 and never reports done, however many
  // frames pass; allowing it completes the switch within one frame.
  op->allowSceneActivation = false;
  Frames(5);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  op->allowSceneActivation = true;
  Frame();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, "B");
  eng::SceneManager::ClearRegistry();
}

TEST_F(ObjectModel, ResourcesAnswerEmptyForMissingOrWrongType) {
  eng::Resources::RegisterTemplate("T", []() -> eng::GameObject& { return eng::GameObject::CreateTemplate("T"); });
  EXPECT_NE(eng::Resources::Load<eng::GameObject>("T"), nullptr);
  // Both loads give the same template, so the registered function's result is kept and not built
  // anew on each call.
  EXPECT_EQ(eng::Resources::Load<eng::GameObject>("T"), eng::Resources::Load<eng::GameObject>("T"));
  EXPECT_EQ(eng::Resources::Load<eng::GameObject>("missing"), nullptr);
  // The name exists but as a template, so looking it up as an asset finds nothing.
  EXPECT_EQ(eng::Resources::LoadAsset("T"), nullptr);
}

}  // namespace

namespace {
TEST_F(ObjectModel, ObjectsBuiltUnderATemplateBelongToIt) {
  eng::SceneManager::Register("T1", 0, [] {});
  eng::SceneManager::Register("T2", 1, [] {});
  eng::SceneManager::LoadSceneNow("T1");
  auto& tpl = eng::GameObject::CreateTemplate("car");
  auto& part = eng::GameObject::Create("engine");  // built the way content builds trees
  // Parenting comes before AddComponent: at this point the part joins the template, so the probe
  // added next must not awaken.
  part.transform().SetParent(&tpl.transform(), false);
  part.AddComponent<Probe>();
  Frame();
  EXPECT_EQ(Take(), V{});  // no callbacks: it is part of the template
  EXPECT_TRUE(part.isTemplate());
  EXPECT_EQ(eng::GameObject::Find("engine"), nullptr);

  eng::SceneManager::LoadScene("T2");  // a scene change must not strip the template
  Frame();
  // The part was created while T1 was the active scene, so it would have gone with T1's objects if
  // it still counted as one of them.
  ASSERT_NE(tpl.transform().Find("engine"), nullptr);
  auto& copy = eng::Instantiate(tpl);
  EXPECT_NE(copy.transform().Find("engine"), nullptr);
  // A single pair of entries, from the copy's probe; the template's own stayed silent through both
  // frames.
  EXPECT_EQ(Take(), (V{"p:awake", "p:enable"}));
  eng::SceneManager::ClearRegistry();
}
}  // namespace
