// A renderer remembers that its first slot holds its own material; every way of putting
// another material in the slot must make the next read copy (or keep) the right one.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "tests/support/engine_test.h"

namespace {

using eng::Material;
using eng::MeshRenderer;

using MaterialSlot = patrol::test::EngineTest;

TEST_F(MaterialSlot, ReassignedSlotsAreReadAfresh) {
  struct Case {
    const char* what;
    std::function<void(MeshRenderer&, Material&)> assign;
    bool copied;  // the next read answers a copy of the assigned material
  };
  const std::vector<Case> cases = {
      {"shared material", [](MeshRenderer& r, Material& m) { r.SetSharedMaterial(&m); }, true},
      {"shared materials", [](MeshRenderer& r, Material& m) { r.SetSharedMaterials({&m}); }, true},
      {"own material", [](MeshRenderer& r, Material& m) { r.SetMaterial(&m); }, false},
      {"own materials", [](MeshRenderer& r, Material& m) { r.SetMaterials({&m}); }, false},
  };
  for (const Case& c : cases) {
    auto& r = *eng::CreatePrimitive(eng::PrimitiveType::Cube, "Car").GetComponent<MeshRenderer>();
    Material& paint = Material::Create("Paint");
    r.SetSharedMaterial(&paint);
    Material* first = r.material();
    ASSERT_NE(first, &paint) << c.what;
    EXPECT_EQ(r.material(), first) << c.what;

    Material& next = Material::Create("Chrome");
    c.assign(r, next);
    Material* read = r.material();
    if (c.copied) {
      EXPECT_NE(read, &next) << c.what;
      EXPECT_EQ(read->name(), "Chrome (Instance)") << c.what;
    } else {
      EXPECT_EQ(read, &next) << c.what;
    }
    EXPECT_EQ(r.material(), read) << c.what;

    // The own material destroyed: the slot reads empty.
    eng::DestroyImmediate(read);
    EXPECT_EQ(r.material(), nullptr) << c.what;
    r.SetSharedMaterial(&paint);
    EXPECT_EQ(r.material()->name(), "Paint (Instance)") << c.what;
  }
}

TEST_F(MaterialSlot, SlotsReadThroughTheArrayAnswerTheSameFirstMaterial) {
  auto& r = *eng::CreatePrimitive(eng::PrimitiveType::Cube, "Car").GetComponent<MeshRenderer>();
  Material& paint = Material::Create("Paint");
  Material& glass = Material::Create("Glass");
  r.SetSharedMaterials({&paint, &glass});
  const std::vector<Material*> own = r.materials();
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(r.material(), own[0]);

  // A slot emptied through the own-material setter reads empty, and filled again reads the new one.
  r.SetMaterial(nullptr);
  EXPECT_EQ(r.material(), nullptr);
  r.SetMaterial(&glass);
  EXPECT_EQ(r.material(), &glass);

  // A copy of the renderer makes its own instance on first read, whatever the original held.
  eng::GameObject& copy = eng::Instantiate(r.gameObject());
  Material* copied = copy.GetComponent<MeshRenderer>()->material();
  EXPECT_NE(copied, &glass);
  EXPECT_EQ(copied->name(), "Glass (Instance)");
  EXPECT_EQ(r.material(), &glass);
}

}  // namespace
