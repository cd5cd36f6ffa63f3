// The traffic demo: the camera that follows a car, the panel's handlers, and the demo scene.
#include <gtest/gtest.h>

#include <cmath>

#include "aircraft_traffic/traffic/lanix_car_controller.h"
#include "aircraft_traffic/traffic/lanix_demo.h"
#include "aircraft_traffic/traffic/lanix_scene_manager.h"
#include "aircraft_traffic/traffic/lanix_traffic_spawner.h"
#include "content/registry.h"
#include "content/traffic/traffic_content.h"
#include "content/traffic/traffic_demo_content.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/ui/event_system.h"
#include "tests/support/engine_test.h"

namespace {

using eng::Vec3;

// Fixture for the panel and camera tests. It defines the traffic layers after the base set-up and
// looks widgets up by name, so the names used below must match those that
// content::BuildTrafficDemoPanel gives its widgets.
class TrafficDemoTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::DefineTrafficLayers();
  }
  // Precondition: a widget of this name exists and carries a Slider. Both lookups are dereferenced
  // unchecked, so call it only after the panel has been built.
  static eng::ui::Slider& FindSlider(const char* name) { return *eng::ui::FindWidget(name)->GetComponent<eng::ui::Slider>(); }
};

TEST_F(TrafficDemoTest, CameraFramesTheCarByItsBoundsAndKeepsItsDistanceForACarWithoutRenderers) {
  eng::GameObject& car = eng::CreatePrimitive(eng::PrimitiveType::Cube, "Car");
  car.transform().SetLocalScale({2, 1, 4});
  car.transform().SetPositionAndRotation({10, 0, 20}, eng::FromEuler(0, 90, 0));
  eng::GameObject& bare = eng::GameObject::Create("Bare");
  auto& cam = eng::GameObject::Create("Cam").AddComponent<Lanix_DemoCamera>();

  cam.SetTarget(&car.transform());
  // Scale 2 x 1 x 4 gives sqrt(21), about 4.583. The height is then about 1.604, and the camera
  // ends near (5.417, 1.604, 20).
  const float diagonal = std::sqrt(2.0f * 2 + 1 + 4.0f * 4);  // the box turned 90 degrees keeps its diagonal
  EXPECT_NEAR(cam.distance, diagonal, 1e-3f);
  EXPECT_NEAR(cam.height, 0.35f * diagonal, 1e-3f);
  // SetTarget has already filled in distance and height; the camera's own position is checked only
  // after a frame has run.
  Frame();
  // Behind the car along its forward (+x here), then up, looking at it.
  const Vec3 expected = Vec3(10 - diagonal, 0.35f * diagonal, 20);
  EXPECT_NEAR(eng::Distance(cam.transform().position(), expected), 0, 1e-3f);
  EXPECT_NEAR(eng::Angle(cam.transform().forward(), Vec3(10, 0, 20) - expected), 0, 0.01f);

  // Nothing can be measured on an object without renderers, so the distance taken from the
  // previous car has to survive the change of target.
  cam.SetTarget(&bare.transform());
  EXPECT_NEAR(cam.distance, diagonal, 1e-3f) << "empty bounds would put the camera inside the car";
  // With the automatic sizing off, a distance set by hand wins: 7 stays, although this car's
  // bounds would give 4.583.
  cam.autoCalculateDistanceAndHeight = false;
  cam.distance = 7;
  cam.SetTarget(&car.transform());
  EXPECT_FLOAT_EQ(cam.distance, 7);
}

TEST_F(TrafficDemoTest, HandlersChangeTheSpawnerAndTheStressButtonShowsAtTheSliderTopOnly) {
  // A spawner registers with the scene manager when it starts, so it is created before the frame
  // below. The assertion ends the test there if the handlers would have no registered spawner to
  // act on.
  Lanix_TrafficSpawner& spawner = eng::GameObject::Create("Spawner").AddComponent<Lanix_TrafficSpawner>();
  Lanix_Demo& demo = content::BuildTrafficDemoPanel();
  Frame();
  ASSERT_EQ(Lanix_SceneManager::Instance()->spawner.get(), &spawner);

  eng::ui::Slider& intensity = FindSlider("Intensity");
  intensity.SetValue(7);
  EXPECT_EQ(spawner.maximumActiveVehicles, 7);
  EXPECT_FALSE(demo.stressButton->activeSelf());
  // The button follows the slider in both directions: hidden at 7, shown at the top value, hidden
  // again at 9. The check relies on the top being neither 7 nor 9.
  intensity.SetValue(content::kTrafficDemoIntensityMax);
  EXPECT_TRUE(demo.stressButton->activeSelf());
  intensity.SetValue(9);
  EXPECT_FALSE(demo.stressButton->activeSelf());

  // The press is a switch, not a one-way step: 6 and 20 go up to 200, while 200 goes down to 20.
  // The row with 250 shows that values above 200 count as being in the stress state too.
  struct {
    int before, after;
  } stress[] = {{6, 200}, {200, 20}, {20, 200}, {250, 20}};
  for (auto& s : stress) {
    // Writing the field directly makes each row independent of the slider and of the result of the
    // row before.
    spawner.maximumActiveVehicles = s.before;
    demo.SetStressTest();
    EXPECT_EQ(spawner.maximumActiveVehicles, s.after) << s.before;
  }

  // The radius reaches the spawner as a whole number: 120.4 becomes 120.
  FindSlider("Radius").SetValue(120.4f);
  EXPECT_FLOAT_EQ(spawner.radius, 120);
  eng::ui::FindWidget("SpawnBehindCamera")->GetComponent<eng::ui::Toggle>()->SetIsOn(true);
  EXPECT_TRUE(spawner.dontSpawnBehindCamera);
  eng::ui::FindWidget("DisableBehindCamera")->GetComponent<eng::ui::Toggle>()->SetIsOn(true);
  EXPECT_TRUE(spawner.disableVehiclesBehindCamera);
  FindSlider("TimeScale").SetValue(0.5f);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.5f);
}

TEST_F(TrafficDemoTest, WithoutCarsOrASpawnerEverythingWaitsAndDoesNothing) {
  // The flag is set while the component is being added, before its start, so the random pick
  // really is attempted with no car to choose from.
  auto& cam = eng::GameObject::Create("Cam").AddComponentWith<Lanix_DemoCamera>([](Lanix_DemoCamera& c) {
    c.pickRandomVehicleOnStart = true;
  });
  // The panel looks for the camera while it is being built, so the camera has to exist first.
  Lanix_Demo& demo = content::BuildTrafficDemoPanel();
  EXPECT_EQ(demo.demoCamera.get(), &cam) << "found at creation";
  const Vec3 at = cam.transform().position();
  Frames(30);
  // Change has no car to choose and the other three handlers have no spawner to write to. Each has
  // to return without effect, leaving the references empty and the camera where it was.
  demo.Change();
  demo.SetStressTest();
  FindSlider("Intensity").SetValue(3);
  FindSlider("Radius").SetValue(100);
  EXPECT_FALSE(demo.carController);
  EXPECT_FALSE(cam.targetVehicle);
  EXPECT_EQ(cam.transform().position(), at);
  EXPECT_EQ(demo.trafficCounter->text, "Vehicles: 0");
  EXPECT_FLOAT_EQ(demo.throttle->value(), 0);
}

TEST_F(TrafficDemoTest, SceneFillsThePoolAfterTheStressButtonAndChangeSwitchesTheCar) {
  content::RegisterAll();
  eng::SceneManager::LoadSceneNow(content::kTrafficDemoScene);
  // 200 steps of 0.02 s give the spawner time to place its first cars, and the panel and the
  // camera time to pick one of them.
  Seconds(4, 0.02f);
  Lanix_Demo* demo = eng::FindObjectOfType<Lanix_Demo>();
  ASSERT_NE(demo, nullptr);
  ASSERT_TRUE(demo->carController);
  // The panel and the camera hold separate references to the chosen car; they must agree here and
  // again after a switch.
  EXPECT_EQ(eng::Camera::main()->GetComponent<Lanix_DemoCamera>()->targetVehicle.get(), &demo->carController->transform());
  EXPECT_EQ(demo->trafficCounter->text, "Vehicles: " + std::to_string(content::kTrafficDemoStartVehicles));

  // The stress button is hidden below the slider's top, so the slider goes there first to give the
  // click something to hit.
  FindSlider("Intensity").SetValue(content::kTrafficDemoIntensityMax);
  ASSERT_TRUE(eng::ui::Click("StressTest"));
  Seconds(12, 0.02f);
  // The pool sets the final count: the spawner reuses a fixed set of cars, so a limit above the
  // pool size adds none.
  EXPECT_EQ(demo->trafficCounter->text, "Vehicles: " + std::to_string(content::kTrafficDemoPoolSize));

  bool switched = false;
  const Lanix_CarController* first = demo->carController.get();
  // One click may choose the same car again, so up to 20 are allowed and the loop ends at the
  // first different one. The pointer in first is only compared, not dereferenced.
  for (int i = 0; i < 20 && !switched; ++i) {
    ASSERT_TRUE(eng::ui::Click("Change"));
    switched = demo->carController.get() != first;
  }
  EXPECT_TRUE(switched);
  EXPECT_EQ(demo->demoCamera->targetVehicle.get(), &demo->carController->transform());
  // The panel copies the car's throttle to its slider during a frame, so the new car's value is
  // compared only after one has run.
  Frame(0.02f);
  EXPECT_NEAR(demo->throttle->value(), demo->carController->throttleInput, 1e-5f);

  eng::ui::FindWidget("Optimization")->GetComponent<eng::ui::Toggle>()->SetIsOn(false);
  // The registry lists enabled cars, so this covers the cars on the road and not those waiting in
  // the pool.
  for (const auto& car : Lanix_SceneManager::Instance()->allVehicles) EXPECT_FALSE(car->optimization);

  // The Ref turns false once its object is destroyed, which makes the reload visible. The raw demo
  // pointer must not be used after it.
  eng::Ref<Lanix_Demo> before = demo;
  ASSERT_TRUE(eng::ui::Click("Reset"));
  Frame(0.02f);
  EXPECT_FALSE(before) << "the scene reloads";
  ASSERT_NE(eng::FindObjectOfType<Lanix_Demo>(), nullptr);
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, content::kTrafficDemoScene);
}

}  // namespace
