// A renderer remembers that its first slot holds its own material; every way of putting
// another material in the slot must make the next read copy (or keep) the right one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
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

// Properties are kept per name with the rules of their kind; every read after every kind of
// write must answer as the rules say, on this material only.
TEST_F(MaterialSlot, PropertiesFollowTheirKindAcrossWrites) {
  Material& a = Material::Create("A");
  Material& b = Material::Create("B");
  a.SetColor("_Tint", eng::Color(0.25f, 0.5f, 0.75f, 1));
  a.SetVector("_Tint", eng::Vec4(1, 2, 3, 4));  // a vector replaces the colour of that name
  EXPECT_EQ(a.GetColor("_Tint"), eng::Color(1, 2, 3, 4));
  a.SetColor("_Tint", eng::Color(-0.0f, 0.5f, 0, 1));
  EXPECT_EQ(a.GetVector("_Tint"), eng::Vec4(-0.0f, 0.5f, 0, 1));
  EXPECT_TRUE(std::signbit(a.GetColor("_Tint").r));

  a.SetFloat("_Tint", 2.75f);  // a float beside the colour of the same name
  EXPECT_EQ(a.GetInt("_Tint"), 2);
  a.SetInt("_Tint", -3);
  EXPECT_FLOAT_EQ(a.GetFloat("_Tint"), -3.0f);
  EXPECT_EQ(a.GetColor("_Tint"), eng::Color(-0.0f, 0.5f, 0, 1));

  // Names set on another material only, or never set, read as absent.
  EXPECT_FALSE(b.HasProperty("_Tint"));
  EXPECT_FLOAT_EQ(b.GetFloat("_Tint"), 0);
  EXPECT_EQ(b.GetVector("_Tint"), eng::Vec4(0));
  EXPECT_FALSE(a.HasProperty("_NeverSetAnywhere"));
  EXPECT_EQ(a.GetInt("_NeverSetAnywhere"), 0);
  EXPECT_FALSE(a.IsKeywordEnabled("_NEVER_SET_ANYWHERE"));
  a.DisableKeyword("_NEVER_SET_ANYWHERE");

  a.EnableKeyword("_ZED");
  a.EnableKeyword("_ALPHA");
  b.CopyPropertiesFromMaterial(a);
  a.SetFloat("_Tint", 9);
  a.DisableKeyword("_ZED");
  EXPECT_EQ(b.GetInt("_Tint"), -3);
  EXPECT_EQ(b.GetColor("_Tint"), eng::Color(-0.0f, 0.5f, 0, 1));
  EXPECT_EQ(b.shaderKeywords(), (std::vector<std::string>{"_ALPHA", "_ZED"}));
  EXPECT_EQ(a.shaderKeywords(), (std::vector<std::string>{"_ALPHA"}));

  // Many numbers on one material: each keeps its own value and kind, in the copy too.
  const char* names[] = {"_N0", "_N1", "_N2", "_N3", "_N4"};
  for (int i = 0; i < 5; ++i) {
    if (i % 2) a.SetInt(names[i], i);
    else a.SetFloat(names[i], i + 0.5f);
  }
  a.SetFloat(names[3], 7.25f);
  a.SetInt(names[4], -2);
  b.CopyPropertiesFromMaterial(a);
  const float want[] = {0.5f, 1, 2.5f, 7.25f, -2};
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(a.GetFloat(names[i]), want[i]) << names[i];
    EXPECT_FLOAT_EQ(b.GetFloat(names[i]), want[i]) << names[i];
  }
  EXPECT_EQ(a.GetInt(names[2]), 2);
  EXPECT_FLOAT_EQ(a.GetFloat("_Tint"), 9);
}

}  // namespace
