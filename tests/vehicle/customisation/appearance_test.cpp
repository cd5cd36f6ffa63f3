// Paint, wheel sets, spoilers, light bars, decals and neon on the police car.
#include <gtest/gtest.h>

#include "engine/physics/wheel_collider.h"
#include "tests/vehicle/customisation/customisation_fixture.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

namespace {

using cz::CustomisationTest;

// Finds the shell by object name rather than by a fixed path, and reads the colour from the
// material the renderer uses.
eng::Color ShellColour(Motrel_CarController& car) {
  // The shell may sit under the body-tilt root by now.
  for (eng::MeshRenderer* r : car.GetComponentsInChildren<eng::MeshRenderer>(true))
    if (r->gameObject().name() == "Body Shell") return r->sharedMaterial()->GetColor("_DiffuseColor");
  // A fatal assertion cannot be used in a function that returns a value, so the failure is
  // recorded and a default colour goes back to the caller.
  ADD_FAILURE() << "no body shell";
  return {};
}

// The active copies a wheel model carries after a change, by wheel.
std::vector<eng::Transform*> ShownModels(Motrel_WheelCollider& w) {
  // Filtering on the active flag leaves out the built model once a wheel set hides it. Before any
  // change the result is the built model itself.
  std::vector<eng::Transform*> out;
  for (eng::Transform* c : w.wheelModel->children())
    if (c->gameObject().activeSelf()) out.push_back(c);
  return out;
}

// Plain white is a real choice and must replace the built off-white, while the unpainted marker
// must leave it alone. The two cases together show that white is not mistaken for "no paint".
TEST_F(CustomisationTest, PaintOnlyAnUnpaintedMarkerKeepsTheBuiltColour) {
  const eng::Color built{0.92f, 0.92f, 0.95f, 1};
  for (auto [stored, expected] : {std::pair{Motrel_NotPainted, built},
                                  std::pair{eng::Color{1, 1, 1, 1}, eng::Color{1, 1, 1, 1}}}) {
    Motrel_CustomizationLoadout l;
    l.paint = stored;
    // Stored before the car is spawned, because the hub reads the loadout while it starts up.
    eng::SettingsStore::SetString("PoliceCar", l.ToJson());
    Motrel_CarController& car = Car();
    EXPECT_TRUE(Motrel_SameColor(ShellColour(car), expected));
    // The first car has to be gone before the next pass spawns its own.
    eng::DestroyImmediate(&car.gameObject());
    Frames(1);
  }
}

TEST_F(CustomisationTest, SpoilerChoiceHidesTheOthersAndTakesTheNewPaint) {
  Car();
  auto* spoilers = Hub().SpoilerManager();
  // Painted before a spoiler is chosen, so the spoiler has to pick up the current paint at the
  // moment it is selected.
  Hub().PaintManager()->Paint({1, 0, 0, 1});
  spoilers->Upgrade(1);
  EXPECT_FALSE(spoilers->spoilers[0]->gameObject().activeSelf());
  EXPECT_TRUE(spoilers->spoilers[1]->gameObject().activeSelf());
  // Spoilers keep their paint under _BaseColor in the first material of the body renderer, whereas
  // the shell is read through _DiffuseColor.
  auto slot = [&](int i) { return spoilers->spoilers[i]->bodyRenderer->materials()[0]->GetColor("_BaseColor"); };
  EXPECT_TRUE(Motrel_SameColor(slot(1), {1, 0, 0, 1}));
  // A repaint hands the spoiler the new colour, not the one it replaces.
  Hub().PaintManager()->Paint({0, 0, 1, 1});
  EXPECT_TRUE(Motrel_SameColor(slot(1), {0, 0, 1, 1}));
  EXPECT_TRUE(Motrel_SameColor(ShellColour(*car_), {0, 0, 1, 1}));
  EXPECT_EQ(StoredLoadout().spoiler, 1);

  // Choosing none is stored and survives a restart; an index out of range means none.
  spoilers->Upgrade(-1);
  EXPECT_EQ(StoredLoadout().spoiler, -1);
  // Cleared so that the message found below can only come from the call with index 5.
  eng::Log::ClearCapture();
  spoilers->Upgrade(5);
  EXPECT_EQ(spoilers->spoilerIndex, -1);
  EXPECT_TRUE(eng::Log::Contains("Spoiler index 5 is out of range"));
  // A siren choice saves the loadout again. The restart then has to show the siren, no spoiler and
  // the last paint, so one manager's save must not disturb what the others stored.
  Hub().SirenManager()->Upgrade(0);
  Restart();
  EXPECT_FALSE(Hub().SpoilerManager()->spoilers[1]->gameObject().activeSelf());
  EXPECT_TRUE(Hub().SirenManager()->sirens[0]->gameObject().activeSelf());
  EXPECT_TRUE(Motrel_SameColor(ShellColour(*car_), {0, 0, 1, 1}));
}

// A material is remembered by its position in the manager's list, so only materials from that list
// can come back after a restart.
TEST_F(CustomisationTest, DecalsAndNeonStoreTheirMaterialPositionOnly) {
  Car();
  auto* decals = Hub().DecalManager();
  // Side 2 is the left one and side 0 the front. The second material in the list is stored as
  // position 1.
  decals->Upgrade(2, decals->decals[1].get());
  EXPECT_TRUE(decals->decalLeft->gameObject().activeSelf());
  EXPECT_EQ(StoredLoadout().decalIndexLeft, 1);
  // This material is not in the list and so has no position. The front decal is visible now, but
  // -1 is stored and the restart below leaves it hidden.
  eng::Material& foreign = eng::Material::Create("Decal_Foreign");
  decals->Upgrade(0, &foreign);  // shown, but not restorable
  EXPECT_TRUE(decals->decalFront->gameObject().activeSelf());
  EXPECT_EQ(StoredLoadout().decalIndexFront, -1);
  decals->Upgrade(7, decals->decals[0].get());  // no such side
  EXPECT_EQ(StoredLoadout().decalIndexBack, -1);
  // All four sides go and come back together.
  decals->DisableAll();
  for (auto* d : {&decals->decalFront, &decals->decalBack, &decals->decalLeft, &decals->decalRight})
    EXPECT_FALSE((*d)->gameObject().activeSelf());
  decals->EnableAll();
  // The right side was never given a decal, yet it is switched on with the rest and carries the
  // null decal.
  EXPECT_TRUE(decals->decalRight->gameObject().activeSelf());
  EXPECT_EQ(decals->decalRight->decal(), decals->decal_Null.get());

  auto* neon = Hub().NeonManager();
  neon->Upgrade(neon->neons[1].get());
  EXPECT_TRUE(neon->Neon()->gameObject().activeSelf());
  EXPECT_EQ(StoredLoadout().neonIndex, 1);

  // Left was stored as 1 and front as -1, so only the left decal of the two returns.
  Restart();
  EXPECT_TRUE(Hub().DecalManager()->decalLeft->gameObject().activeSelf());
  EXPECT_FALSE(Hub().DecalManager()->decalFront->gameObject().activeSelf());
  EXPECT_EQ(Hub().NeonManager()->Neon()->neonMaterial(), Hub().NeonManager()->neons[1].get());
  Hub().HideAll();
  EXPECT_FALSE(Hub().NeonManager()->Neon()->gameObject().activeSelf());
  EXPECT_FALSE(Hub().DecalManager()->decalLeft->gameObject().activeSelf());
}

TEST_F(CustomisationTest, WheelSetsSwapMirrorAndComeBack) {
  Motrel_CarController& car = Car();
  auto* wheels = Hub().WheelManager();
  ASSERT_NE(wheels->DefaultWheelObj(), nullptr);
  // The default wheel object is kept inactive; the models shown on the car are the ones below each
  // wheelModel.
  EXPECT_FALSE(wheels->DefaultWheelObj()->activeSelf());
  Motrel_WheelCollider& left = *car.FrontAxle()->leftWheelCollider;
  Motrel_WheelCollider& right = *car.FrontAxle()->rightWheelCollider;
  // Taken before any change, so this is the model the car was built with. The same pointer is
  // compared at the end to prove that the original returns and not a copy of it.
  eng::Transform* builtLeft = ShownModels(left).at(0);

  // Two sets in a row: if the copies of set 1 stayed behind, the wheel model would have three
  // children instead of two.
  wheels->UpdateWheel(1);
  wheels->UpdateWheel(0);  // the earlier copies go
  ASSERT_EQ(ShownModels(left).size(), 1u);
  EXPECT_EQ(left.wheelModel->children().size(), 2u);  // the built model, hidden, and one copy
  EXPECT_FALSE(builtLeft->gameObject().activeSelf());
  // Mirroring is done by a negative x scale, so the sign alone tells the two sides apart.
  EXPECT_GT(ShownModels(left)[0]->localScale().x, 0);
  EXPECT_LT(ShownModels(right)[0]->localScale().x, 0);  // right side mirrored
  EXPECT_NEAR(left.WheelCollider()->radius, 0.37f, 1e-4);
  EXPECT_EQ(StoredLoadout().wheel, 0);

  eng::Log::ClearCapture();
  // An unknown set is only logged. The stored choice stays 0 and the radius stays that of set 0.
  wheels->UpdateWheel(4);
  EXPECT_TRUE(eng::Log::Contains("Motrel_ChangableWheels doesn't have that wheelIndex numbered 4"));
  EXPECT_EQ(StoredLoadout().wheel, 0);
  EXPECT_NEAR(left.WheelCollider()->radius, 0.37f, 1e-4);

  // None: the built wheels come back and the choice is kept.
  wheels->UpdateWheel(-1);
  EXPECT_EQ(ShownModels(left), std::vector<eng::Transform*>{builtLeft});
  EXPECT_NEAR(left.WheelCollider()->radius, 0.36f, 1e-3);
  EXPECT_EQ(StoredLoadout().wheel, -1);
  // With -1 stored, the new car must show one model per wheel, its own built one.
  Motrel_CarController& again = Restart();
  EXPECT_EQ(ShownModels(*again.FrontAxle()->leftWheelCollider).size(), 1u);
  EXPECT_EQ(Hub().WheelManager()->wheelIndex, -1);
}

}  // namespace
