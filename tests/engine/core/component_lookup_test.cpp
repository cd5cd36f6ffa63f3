// Typed component look-ups answer what dynamic_cast over the object's components would, in
// the same order, however often a type has been asked for before.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "tests/support/engine_test.h"

namespace {

// An interface that is not a component, so a look-up by it is a cross-cast with an offset.
class Hittable {
 public:
  // The virtual functions give this type run-time type information, which lets dynamic_cast cross
  // from eng::Component to it even though neither derives from the other.
  virtual ~Hittable() = default;
  virtual int Hit() = 0;
  int padding[3] = {1, 2, 3};
};

class Base : public eng::Component {
  ENG_COMPONENT(Base)
};
class Derived : public Base {
  ENG_COMPONENT(Derived)
};
// Component is listed first and Hittable second, so the Hittable part normally sits at a different
// address from the component. A look-up that returned the component's own address as a Hittable*
// would be wrong.
class Target : public eng::Component, public Hittable {
  ENG_COMPONENT(Target)
  int Hit() override { return 7; }
};
class Other : public eng::Component {
  ENG_COMPONENT(Other)
};

using patrol::test::EngineTest;
using ComponentLookup = EngineTest;

template <class T>
void ExpectSameAsDynamicCast(eng::GameObject& g, const char* what) {
  // The expected answers are built by walking the component list in order, so `first` is the
  // earliest match and `all` keeps that order. The vector comparison below therefore checks
  // sequence as well as membership.
  T* first = nullptr;
  std::vector<T*> all;
  for (auto& c : g.components()) {
    T* t = dynamic_cast<T*>(c.get());
    if (!t || c->destroyRequested()) continue;
    if (!first) first = t;
    all.push_back(t);
  }
  EXPECT_EQ(g.GetComponent<T>(), first) << what;
  EXPECT_EQ(g.GetComponents<T>(), all) << what;
}

TEST_F(ComponentLookup, MatchesDynamicCastForExactTypesBasesInterfacesAndMisses) {
  auto& plain = eng::GameObject::Create("plain");
  auto& mixed = eng::GameObject::Create("mixed");
  mixed.AddComponent<Other>();
  mixed.AddComponent<Target>();
  // Derived is added before Base here and after it on `again`. A look-up of Base must give the
  // Derived on one object and the plain Base on the other.
  mixed.AddComponent<Derived>();
  mixed.AddComponent<Base>();
  auto& again = eng::GameObject::Create("again");
  again.AddComponent<Base>();
  again.AddComponent<Derived>();
  // Asked twice: the second answer comes from what the first one learned.
  for (int round = 0; round < 2; ++round)
    for (eng::GameObject* g : {&plain, &mixed, &again}) {
      ExpectSameAsDynamicCast<Base>(*g, "base class");
      ExpectSameAsDynamicCast<Derived>(*g, "exact type");
      ExpectSameAsDynamicCast<Target>(*g, "exact type");
      ExpectSameAsDynamicCast<Hittable>(*g, "interface");
      ExpectSameAsDynamicCast<const Hittable>(*g, "const interface");
      ExpectSameAsDynamicCast<Other>(*g, "type on one object only");
      ExpectSameAsDynamicCast<eng::Transform>(*g, "transform");
      ExpectSameAsDynamicCast<eng::Component>(*g, "every component");
    }
  Hittable* h = mixed.GetComponent<Hittable>();
  ASSERT_NE(h, nullptr);
  // The static_cast applies the offset known at compile time, so this catches a pointer that was
  // found but not adjusted. The Hit() call then goes through that pointer.
  EXPECT_EQ(h, static_cast<Hittable*>(mixed.GetComponent<Target>()));
  EXPECT_EQ(h->Hit(), 7);
  EXPECT_EQ(mixed.GetComponent<Base>(), static_cast<Base*>(mixed.GetComponent<Derived>())) << "first in order";
  EXPECT_EQ(again.GetComponent<Derived>(), again.GetComponents<Base>()[1]);
}

TEST_F(ComponentLookup, FollowsComponentsAddedDestroyedAndCopied) {
  auto& g = eng::GameObject::Create("g");
  EXPECT_EQ(g.GetComponent<Hittable>(), nullptr);
  EXPECT_EQ(g.GetComponent<Target>(), nullptr);
  Target& t = g.AddComponent<Target>();
  EXPECT_EQ(g.GetComponent<Hittable>(), static_cast<Hittable*>(&t)) << "a miss learned earlier is not kept";

  Derived& d = g.AddComponent<Derived>();
  Base& b = g.AddComponent<Base>();
  EXPECT_EQ(g.GetComponent<Base>(), &d);
  // The same answer is checked before and after Frame(), so it must hold both right after the
  // request and once a frame has run.
  eng::Destroy(&d);
  EXPECT_EQ(g.GetComponent<Base>(), &b) << "a component going is skipped at once";
  Frame();
  EXPECT_EQ(g.GetComponent<Base>(), &b);
  EXPECT_EQ(g.GetComponent<Derived>(), nullptr);
  eng::DestroyImmediate(&t);
  EXPECT_EQ(g.GetComponent<Hittable>(), nullptr);

  auto& child = eng::GameObject::Create("child");
  // The child has no Base and g has no Other, so the next two look-ups succeed only by climbing to
  // the parent and by descending to the child.
  child.transform().SetParent(&g.transform());
  child.AddComponent<Other>();
  EXPECT_EQ(child.GetComponentInParent<Base>(), &b);
  EXPECT_EQ(g.GetComponentInChildren<Other>(), child.GetComponent<Other>());

  // By now g holds only `b`, with the child below it. The copy must have its own Base and its own
  // Other, and the destroyed Derived must not come back with it.
  eng::GameObject& copy = eng::Instantiate(g);
  EXPECT_NE(copy.GetComponent<Base>(), nullptr);
  EXPECT_NE(copy.GetComponent<Base>(), &b);
  EXPECT_EQ(copy.GetComponent<Derived>(), nullptr);
  ASSERT_EQ(copy.GetComponentsInChildren<Other>().size(), 1u);
  EXPECT_NE(copy.GetComponentsInChildren<Other>()[0], child.GetComponent<Other>());
  // One Base is on g and one on the copy. The only Target was destroyed before copying, so no
  // Hittable is left to find.
  EXPECT_EQ(eng::FindObjectsOfType<Base>().size(), 2u);
  EXPECT_EQ(eng::FindObjectOfType<Hittable>(), nullptr);
}

}  // namespace
