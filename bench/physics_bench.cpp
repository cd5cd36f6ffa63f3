// One physics step of N test cars on our wheel, and the same cars on Bullet's btRaycastVehicle.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "content/test_scenes/physics_test_car.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace {

constexpr float kDt = 0.02f;
// Cars circle (radius about 50 m) at 30 km/h, far enough apart never to meet.
constexpr float kSpacing = 120;

void OurWheel(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  eng::Engine::Reset();
  content::BuildTestGround(5000);
  for (int i = 0; i < n; ++i) {
    auto& d = content::BuildPhysicsTestCar(eng::Vec3((i % 10) * kSpacing, 0.6f, (i / 10) * kSpacing));
    d.cruiseKmh = 30;
    d.steer = 0.1f;
  }
  eng::Engine::Get().RunFrames(50, kDt);  // settled and rolling
  for (auto _ : state) eng::Engine::Get().Frame(kDt);
  state.SetItemsProcessed(state.iterations() * n);
  eng::Engine::Reset();
}

// The reference: the same box cars (mass, size, wheel layout, springs) on Bullet's own vehicle.
struct BulletScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape{btVector3(2500, 0.5f, 2500)};
  btBoxShape chassisShape{btVector3(0.9f, 0.25f, 2.1f)};
  btCompoundShape chassisCompound;
  std::unique_ptr<btRigidBody> ground;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
  btDefaultVehicleRaycaster raycaster{&world};

  explicit BulletScene(int n) {
    world.setGravity(btVector3(0, -9.81f, 0));
    ground = std::make_unique<btRigidBody>(0, nullptr, &groundShape);
    ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addRigidBody(ground.get());
    // Centre of mass 0.25 m below the box centre, as in the test car.
    chassisCompound.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.25f, 0)), &chassisShape);
    btVector3 inertia;
    chassisCompound.calculateLocalInertia(1400, inertia);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = 50000.0f / 350.0f;  // Bullet scales by the chassis mass
    tuning.m_suspensionDamping = 2.3f;
    tuning.m_suspensionCompression = 2.0f;
    tuning.m_frictionSlip = 1.0f;
    tuning.m_maxSuspensionTravelCm = 20;
    for (int i = 0; i < n; ++i) {
      btRigidBody::btRigidBodyConstructionInfo ci(1400, nullptr, &chassisCompound, inertia);
      auto body = std::make_unique<btRigidBody>(ci);
      body->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                          btVector3((i % 10) * kSpacing, 0.35f, (i / 10) * kSpacing)));
      body->setActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(body.get());
      auto v = std::make_unique<btRaycastVehicle>(tuning, body.get(), &raycaster);
      v->setCoordinateSystem(0, 1, 2);
      for (int w = 0; w < 4; ++w) {
        float x = (w % 2 == 0 ? -0.8f : 0.8f), z = (w < 2 ? 1.35f : -1.35f);
        v->addWheel(btVector3(x, 0.15f, z), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.2f, 0.34f, tuning, w < 2);
      }
      world.addAction(v.get());
      bodies.push_back(std::move(body));
      vehicles.push_back(std::move(v));
    }
  }
  ~BulletScene() {
    for (auto& v : vehicles) world.removeAction(v.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeRigidBody(ground.get());
  }
  // The same steady 30 km/h and steer as the test cars' cruise.
  void Drive() {
    for (auto& v : vehicles) {
      float err = 30 - v->getCurrentSpeedKmHour();
      float throttle = std::min(std::max(err / 10, 0.0f), 1.0f);
      v->applyEngineForce(throttle * 400 / 0.34f, 2);
      v->applyEngineForce(throttle * 400 / 0.34f, 3);
      v->setSteeringValue(0.1f * 30 * 0.01745f, 0);
      v->setSteeringValue(0.1f * 30 * 0.01745f, 1);
    }
  }
};

void BulletVehicle(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BulletScene scene(n);
  scene.Drive();
  for (int i = 0; i < 50; ++i) {
    scene.Drive();
    scene.world.stepSimulation(kDt, 0);
  }
  for (auto _ : state) {
    scene.Drive();
    scene.world.stepSimulation(kDt, 0);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["us_per_car"] = benchmark::Counter(static_cast<double>(state.iterations()) * n * 1e-6,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

// One iteration = one engine frame of exactly one physics step (the wheel's sub-steps included).
BENCHMARK(OurWheel)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BulletVehicle)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
