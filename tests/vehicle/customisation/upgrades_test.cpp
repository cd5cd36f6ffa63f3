// The hub, the stored loadout and the performance upgrades on the police car.
#include <gtest/gtest.h>

#include "tests/vehicle/customisation/customisation_fixture.h"
#include "vehicle/core/parts/motrel_stability.h"

namespace {

using cz::CustomisationTest;

// Needs no car: the record is turned into text and back on its own.
TEST(CustomizationLoadoutJson, RoundTripsInFieldOrderAndFillsMissingMembers) {
  Motrel_CustomizationLoadout l;
  l.paint = {0.25f, 0.5f, 0.75f, 1};
  l.spoiler = 1;
  l.engineLevel = 3;
  l.decalIndexRight = 2;
  l.customizationData->cambersRear = -2.5f;
  l.customizationData->ABS = true;
  l.customizationData->wheelSmokeColor = {1, 0, 0, 0.35f};
  const std::string text = l.ToJson();
  // Members in the record's order, colours as r/g/b/a, the set-up nested.
  EXPECT_LT(text.find("\"paint\":{\"r\":0.25"), text.find("\"spoiler\":1"));
  EXPECT_LT(text.find("\"neonIndex\""), text.find("\"customizationData\":{\"initialized\":false"));
  // 0.35 has no exact float form and may be written with more digits, so the match stops after
  // 0.3.
  EXPECT_NE(text.find("\"wheelSmokeColor\":{\"r\":1.0,\"g\":0.0,\"b\":0.0,\"a\":0.3"), std::string::npos) << text;

  Motrel_CustomizationLoadout back = Motrel_CustomizationLoadout::FromJson(text);
  // Comparing the two texts covers all stored members at once, including those not set above.
  EXPECT_EQ(back.ToJson(), text);
  EXPECT_EQ(back.engineLevel, 3);
  EXPECT_TRUE(back.customizationData->ABS);
  // Reading creates a set-up object of its own, so changing one loadout leaves the other as it
  // was.
  EXPECT_NE(back.customizationData.get(), l.customizationData.get());

  // Only two members are given. The others keep their fresh values, also inside the nested set-up,
  // where the rear spring force stays 55000.
  Motrel_CustomizationLoadout partial = Motrel_CustomizationLoadout::FromJson(
      R"({"wheel":1,"customizationData":{"cambersFront":-3}})");
  EXPECT_EQ(partial.wheel, 1);
  EXPECT_EQ(partial.spoiler, -1);
  EXPECT_TRUE(Motrel_SameColor(partial.paint, Motrel_NotPainted));
  EXPECT_FLOAT_EQ(partial.customizationData->cambersFront, -3);
  EXPECT_FLOAT_EQ(partial.customizationData->suspensionSpringForceRear, 55000);

  // An empty text, a cut-off one, valid JSON that is not an object, and no JSON at all. The hub
  // relies on such texts being reported, as the test with damaged stored texts shows.
  for (const char* bad : {"", "{", "[1,2]", "not json"})
    EXPECT_THROW(Motrel_CustomizationLoadout::FromJson(bad), std::invalid_argument) << bad;
}

// Numbers a field cannot hold and members of the wrong type keep the fresh value, so what is
// read always stores again and reads back the same (an infinite float used to store as null).
TEST(CustomizationLoadoutJson, MembersThatDoNotFitTheirFieldKeepTheFreshValue) {
  // Three integers too large or too small for their field, a fraction, wrong types and floats
  // beyond the limit of about 3.4e38. Each affects its own member only: blue 0.5 is taken although
  // red and green beside it are refused.
  const Motrel_CustomizationLoadout l = Motrel_CustomizationLoadout::FromJson(
      R"({"engineLevel":1e20,"brakeLevel":-3000000000,"speedLevel":18446744073709551615,"wheel":2.75,)"
      R"("paint":{"r":"red","g":true,"b":0.5},"spoiler":"1",)"
      R"("customizationData":{"cambersFront":1e300,"clutchThreshold":-1e39,"ABS":1,)"
      R"("headlightColor":{"r":3.5e38,"g":0.25}}})");
  EXPECT_EQ(l.engineLevel, 0);
  EXPECT_EQ(l.brakeLevel, 0);
  EXPECT_EQ(l.speedLevel, 0);
  // A fraction does fit and loses its decimals: 2.75 becomes 2.
  EXPECT_EQ(l.wheel, 2);
  EXPECT_EQ(l.spoiler, -1);
  // Red and green keep the fresh 1, and the absent alpha keeps the 0 of an unpainted loadout.
  EXPECT_EQ(l.paint, (eng::Color{1, 1, 0.5f, 0}));
  EXPECT_FLOAT_EQ(l.customizationData->cambersFront, 0);
  EXPECT_FLOAT_EQ(l.customizationData->clutchThreshold, 0.1f);
  // The number 1 does not count as true.
  EXPECT_FALSE(l.customizationData->ABS);
  EXPECT_EQ(l.customizationData->headlightColor, (eng::Color{1, 0.25f, 1, 1}));
  const std::string text = l.ToJson();
  // What was read must be stable: storing it and reading it again gives the same text.
  EXPECT_EQ(Motrel_CustomizationLoadout::FromJson(text).ToJson(), text);
}

TEST_F(CustomisationTest, FreshInstallKeepsTheBuiltCar) {
  Motrel_CarController& car = Car();
  EXPECT_EQ(Hub().saveFileName, "PoliceCar");
  EXPECT_FLOAT_EQ(car.Engine()->maximumTorqueAsNM, 300);
  EXPECT_FLOAT_EQ(car.Differential()->finalDriveRatio, 3.9f);
  EXPECT_FLOAT_EQ(car.FrontAxle()->maxBrakeTorque, 3000);
  auto* m = Hub().UpgradeManager();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->EngineLevel() + m->BrakeLevel() + m->HandlingLevel() + m->SpeedLevel(), 0);
  // With nothing stored, none of the choices may be visible, even though their objects exist on
  // the car.
  for (auto& s : Hub().SpoilerManager()->spoilers) EXPECT_FALSE(s->gameObject().activeSelf());
  for (auto& s : Hub().SirenManager()->sirens) EXPECT_FALSE(s->gameObject().activeSelf());
  EXPECT_FALSE(Hub().DecalManager()->decalFront->gameObject().activeSelf());
  EXPECT_FALSE(Hub().NeonManager()->Neon()->gameObject().activeInHierarchy());
  // The roof bar is not one of the choices and stays.
  EXPECT_TRUE(car.transform().Find("Police Lights")->gameObject().activeSelf());
}

TEST_F(CustomisationTest, EngineAndSpeedLevelsFollowTheFormulaWithoutCompounding) {
  // Bases other than the car's usual 300 and 3.9, set before the hub captures them, so the
  // expected numbers depend on the capture.
  Motrel_CarController& car = Car([](Motrel_CarController& c) {
    c.Engine()->maximumTorqueAsNM = 400;
    c.Differential()->finalDriveRatio = 3.5f;
  });
  auto* m = Hub().UpgradeManager();
  for (int i = 0; i < 3; ++i) m->UpgradeEngine();
  // Each level adds 4 % of the base: 400 * 1.12 = 448. Raising the already raised value would give
  // about 449.9.
  EXPECT_NEAR(car.Engine()->maximumTorqueAsNM, 448, 1e-3);
  EXPECT_EQ(StoredLoadout().engineLevel, 3);  // autoSave
  m->UpgradeEngine();
  m->UpgradeEngine();
  EXPECT_NEAR(car.Engine()->maximumTorqueAsNM, 480, 1e-3);
  m->UpgradeEngine();  // a sixth does nothing
  EXPECT_EQ(m->EngineLevel(), 5);
  EXPECT_NEAR(car.Engine()->maximumTorqueAsNM, 480, 1e-3);
  // Re-initialising reads the captured base, never the raised value.
  Hub().Initialize();
  Hub().Initialize();
  EXPECT_NEAR(car.Engine()->maximumTorqueAsNM, 480, 1e-3);

  m->UpgradeSpeedWithoutSave(5);  // refused
  EXPECT_EQ(m->SpeedLevel(), 0);
  EXPECT_FLOAT_EQ(car.Differential()->finalDriveRatio, 3.5f);
  // The direct call goes up to level 4 only; the fifth is reached through UpgradeSpeed, which also
  // saves.
  m->UpgradeSpeedWithoutSave(4);
  EXPECT_EQ(StoredLoadout().speedLevel, 0);  // without save
  m->UpgradeSpeed();
  EXPECT_EQ(m->SpeedLevel(), 5);
  // Each speed level lowers the ratio by 1.6 % of its base: 3.5 * (1 - 5 * 0.016) = 3.22.
  EXPECT_NEAR(car.Differential()->finalDriveRatio, 3.22f, 1e-4);

  m->Restore();
  EXPECT_FLOAT_EQ(car.Engine()->maximumTorqueAsNM, 400);
  EXPECT_FLOAT_EQ(car.Differential()->finalDriveRatio, 3.5f);
}

TEST_F(CustomisationTest, BrakeAndHandlingRaiseEachAxleFromItsOwnTorque) {
  // The axles get different torques. If they shared one base, both would end at the same value.
  Motrel_CarController& car = Car([](Motrel_CarController& c) { c.RearAxle()->maxBrakeTorque = 2000; });
  // Level 0 leaves each axle as built.
  EXPECT_FLOAT_EQ(car.FrontAxle()->maxBrakeTorque, 3000);
  EXPECT_FLOAT_EQ(car.RearAxle()->maxBrakeTorque, 2000);
  // Read at handling level 0, so it is the base that the later checks multiply.
  const float traction = car.Stability()->tractionHelperStrength;
  auto* m = Hub().UpgradeManager();
  for (int i = 0; i < 5; ++i) {
    m->UpgradeBrake();
    m->UpgradeHandling();
  }
  // Five levels add 20 % to each axle's own value: 3000 becomes 3600 and 2000 becomes 2400.
  EXPECT_NEAR(car.FrontAxle()->maxBrakeTorque, 3600, 1e-2);
  EXPECT_NEAR(car.RearAxle()->maxBrakeTorque, 2400, 1e-2);
  EXPECT_NEAR(car.Stability()->tractionHelperStrength, traction * 1.2f, 1e-5);
  m->Restore();
  EXPECT_FLOAT_EQ(car.FrontAxle()->maxBrakeTorque, 3000);
  EXPECT_FLOAT_EQ(car.RearAxle()->maxBrakeTorque, 2000);
  EXPECT_FLOAT_EQ(car.Stability()->tractionHelperStrength, traction);
}

TEST_F(CustomisationTest, StoredLoadoutIsAppliedAtStartAndOutOfRangeLevelsIgnored) {
  Motrel_CustomizationLoadout l;
  // The level is ignored, not limited to 5, so the engine stays at 0. The speed level stored
  // beside it is still applied.
  l.engineLevel = 7;  // 6 or more is refused
  l.speedLevel = 2;
  eng::SettingsStore::SetString("PoliceCar", l.ToJson());
  Motrel_CarController& car = Car();
  EXPECT_EQ(Hub().UpgradeManager()->EngineLevel(), 0);
  EXPECT_FLOAT_EQ(car.Engine()->maximumTorqueAsNM, 300);
  EXPECT_EQ(Hub().UpgradeManager()->SpeedLevel(), 2);
  // Level 2 takes off 2 * 1.6 % = 3.2 %, so 3.9 becomes about 3.775.
  EXPECT_NEAR(car.Differential()->finalDriveRatio, 3.9f * (1 - 0.032f), 1e-4);
}

TEST_F(CustomisationTest, DamagedOrEmptyStoredTextsNeverStopTheCar) {
  // Reading this text throws, so the hub has to catch the error, log it and go on with a fresh
  // loadout.
  eng::SettingsStore::SetString("PoliceCar", "{not json");
  eng::Log::ClearCapture();
  Car();
  EXPECT_TRUE(eng::Log::Contains("could not be read"));
  EXPECT_EQ(Hub().GetLoadout().engineLevel, 0);
  Hub().UpgradeManager()->UpgradeEngine();
  EXPECT_EQ(StoredLoadout().engineLevel, 1);  // the next save replaces the damaged text

  eng::SettingsStore::SetString("PoliceCar", "");
  // An empty text counts as nothing stored. Load leaves the loadout null and GetLoadout creates
  // one on demand, so code that reads the member directly must expect null.
  Hub().Load();
  EXPECT_EQ(Hub().loadout, nullptr);
  EXPECT_EQ(Hub().GetLoadout().engineLevel, 0);  // a fresh one on next access
}

TEST_F(CustomisationTest, DeleteRemovesTheKeyAndARestartShowsTheBuiltCar) {
  Car();
  auto* m = Hub().UpgradeManager();
  // One change through each of three managers, because Delete has to reset all of them and not
  // only the loadout.
  m->UpgradeEngine();
  Hub().SpoilerManager()->Upgrade(1);
  Hub().CustomizationManager()->SetFrontCambers(-4);
  // Makes sure that there was a key to remove; otherwise the check after Delete would prove
  // nothing.
  ASSERT_TRUE(eng::SettingsStore::HasKey("PoliceCar"));
  Hub().Delete();
  EXPECT_FALSE(eng::SettingsStore::HasKey("PoliceCar"));
  EXPECT_FLOAT_EQ(car_->Engine()->maximumTorqueAsNM, 300);
  EXPECT_FLOAT_EQ(car_->FrontAxle()->leftWheelCollider->camber, 0);
  EXPECT_FALSE(Hub().SpoilerManager()->spoilers[1]->gameObject().activeSelf());

  // The car already looked as built after Delete. The restart shows that nothing stored brings the
  // old choices back.
  Motrel_CarController& again = Restart();
  EXPECT_FLOAT_EQ(again.Engine()->maximumTorqueAsNM, 300);
  EXPECT_EQ(Hub().GetLoadout().spoiler, -1);
  EXPECT_FLOAT_EQ(again.FrontAxle()->leftWheelCollider->camber, 0);
}

TEST_F(CustomisationTest, ManagerWithoutHubLogsAndDoesNothing) {
  Motrel_CarController& car = Car();
  eng::DestroyImmediate(&Hub().gameObject());
  eng::GameObject& loose = eng::GameObject::Create("Loose");
  // The manager hangs below the car as usual, but with the hub destroyed there is none for it to
  // find.
  loose.transform().SetParent(&car.transform(), false);
  auto& m = loose.AddComponent<Motrel_VehicleUpgrade_NeonManager>();
  eng::SettingsStore::DeleteAll();  // the set-up stored its values at start
  eng::Log::ClearCapture();
  EXPECT_EQ(m.Loadout(), nullptr);
  m.Save();
  m.Refresh(&m);
  // Loadout, Save and Refresh log once each, and the log was cleared just before, so the count is
  // exactly 3.
  EXPECT_EQ(eng::Log::Count("Customizer component couldn't found on the "), 3);
  EXPECT_FALSE(eng::SettingsStore::HasKey("PoliceCar"));
}

}  // namespace
