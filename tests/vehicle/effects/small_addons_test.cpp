// Level of detail, body tilt, calipers and the teleport trigger on the police car.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"
#include "vehicle/audio/motrel_audio.h"
#include "vehicle/body/motrel_body_tilt.h"
#include "vehicle/body/motrel_damage.h"
#include "vehicle/body/motrel_lod.h"
#include "vehicle/body/motrel_particles.h"
#include "vehicle/body/motrel_small_addons.h"
#include "vehicle/body/motrel_wheel_blur.h"
#include "vehicle/core/parts/motrel_aero_dynamics.h"
#include "vehicle/core/parts/motrel_lights.h"
#include "vehicle/core/parts/motrel_other_addons.h"
#include "vehicle/core/parts/motrel_stability.h"

namespace {

// These tests check the car's smaller parts by setting their inputs by hand and reading the
// result. The detail tests give the scene manager a camera and move it or replace the manager, as
// the level follows from that camera's distance. The tilt and caliper tests write the body's or
// wheel's motion and call the part's update directly, so no simulation step changes the values in
// between. The collider test builds a bare car of its own, and the teleport test calls the trigger
// handler itself.
class SmallAddonsTest : public dt::DrivetrainTest {
 protected:
  // Creating the camera does not make it the active one. A test has to assign it to the scene
  // manager's activeMainCamera.
  eng::Camera& CameraAt(const eng::Vec3& p) {
    eng::GameObject& go = eng::GameObject::Create("Camera");
    go.transform().SetPosition(p);
    return go.AddComponent<eng::Camera>();
  }
};

TEST_F(SmallAddonsTest, LevelOfDetailFollowsTheCameraDistanceScaledByTheFactor) {
  Motrel_CarController& car = SpawnCar({0, 0.6f, 0}, false);
  Motrel_Lod* lod = car.LOD();
  ASSERT_NE(lod, nullptr);
  Motrel_SceneManager* manager = Motrel_SceneManager::Instance();
  // Without a camera there is no distance to measure, and the car keeps full detail.
  EXPECT_EQ(lod->GetLODLevel(), 0);  // no camera
  eng::Camera& cam = CameraAt({0, 0, 0});
  manager->activeMainCamera = &cam;
  // The offset is taken from the part's own position along one axis, so d is exactly the distance
  // being judged.
  auto at = [&](float d) {
    cam.transform().SetPosition(lod->transform().position() + eng::Vec3(d, 0, 0));
    return lod->GetLODLevel();
  };
  EXPECT_NEAR(lod->LODFactor(), 1.28f, 0.005f);
  EXPECT_EQ(at(63), 0);
  EXPECT_EQ(at(70), 1);
  EXPECT_EQ(at(90), 2);
  EXPECT_EQ(at(96), 3);
  // A setting of 0 still leaves a factor of 0.5, which pulls the limits in. The last one fits 75 m
  // times the factor: 37.5 here, between the samples 37.4 and 37.6, and about 96 at the 1.28
  // above.
  lod->lodFactor = 0;
  EXPECT_FLOAT_EQ(lod->LODFactor(), 0.5f);
  EXPECT_EQ(at(24.9f), 0);
  EXPECT_EQ(at(29.9f), 1);
  EXPECT_EQ(at(37.4f), 2);
  EXPECT_EQ(at(37.6f), 3);
  // 1 and 3 give the same factor, so settings above 1 gain nothing.
  for (float f : {1.0f, 3.0f}) {
    lod->lodFactor = f;
    EXPECT_FLOAT_EQ(lod->LODFactor(), 1.5f);
  }
}

// The part keeps the scene manager between frames; once that manager is gone it must ask the
// one that replaces it.
TEST_F(SmallAddonsTest, LevelOfDetailAsksTheSceneManagerThatReplacesAGoneOne) {
  Motrel_CarController& car = SpawnCar({0, 0.6f, 0}, false);
  Motrel_Lod* lod = car.LOD();
  ASSERT_NE(lod, nullptr);
  eng::Camera& near = CameraAt(lod->transform().position());
  Motrel_SceneManager::Instance()->activeMainCamera = &near;
  // This first query makes the part use the old manager before that manager is destroyed.
  EXPECT_EQ(lod->GetLODLevel(), 0);
  eng::Destroy(&Motrel_SceneManager::Instance()->gameObject());
  // The frame lets the destruction finish, so the next lookup yields a new manager.
  Frames(1);
  Motrel_SceneManager* fresh = Motrel_SceneManager::Instance();
  fresh->activeMainCamera = &CameraAt(lod->transform().position() + eng::Vec3(500, 0, 0));
  // The old near camera, or no camera, would give level 0. Level 3 can come only from the far
  // camera of the new manager.
  EXPECT_EQ(lod->GetLODLevel(), 3);
}

TEST_F(SmallAddonsTest, LevelsSwitchThePartsAndForcedLevelsHold) {
  Motrel_CarController& car = SpawnCar({0, 0.6f, 0}, false);
  Steps(2);
  Motrel_Lod& lod = *car.LOD();
  Motrel_WheelCollider& wheel = *car.AllWheelColliders()[0];
  Motrel_WheelBlur* blur = car.OtherAddonsManager()->WheelBlur();
  ASSERT_NE(blur, nullptr);
  // full covers the parts that run at level 0 only. sound is separate because the audio stays on
  // at level 1 as well.
  struct Row {
    int level;
    bool full, sound;
  };
  // Level 0 comes last, so the parts must also come back on after having been switched off.
  for (const Row& r : {Row{1, false, true}, Row{2, false, false}, Row{3, false, false}, Row{0, true, true}}) {
    lod.ApplyLOD(r.level);
    EXPECT_EQ(wheel.alignWheels, r.full) << r.level;
    EXPECT_EQ(wheel.drawSkid, r.full) << r.level;
    EXPECT_EQ(car.Lights()->enabled(), r.full) << r.level;
    EXPECT_EQ(car.Audio()->enabled(), r.sound) << r.level;
    EXPECT_EQ(car.AeroDynamics()->enabled(), r.full) << r.level;
    EXPECT_EQ(car.Stability()->enabled(), r.full) << r.level;
    EXPECT_EQ(car.Damage()->enabled(), r.full) << r.level;
    EXPECT_EQ(car.Particles()->enabled(), r.full) << r.level;
    EXPECT_EQ(blur->enabled(), r.full) << r.level;
  }
  lod.ApplyLOD(7);  // not a level
  // The audio was on from level 0 and must stay so, as an unknown level changes nothing.
  EXPECT_TRUE(car.Audio()->enabled());

  // A camera 200 m away puts the car at level 3; forced levels win, every frame.
  Motrel_SceneManager::Instance()->activeMainCamera = &CameraAt({200, 0, 0});
  Steps(1);
  EXPECT_EQ(lod.currentLODLevel, 3);
  EXPECT_FALSE(car.Audio()->enabled());
  // The latest level that can be forced is 2, although the distance alone gives 3.
  lod.forceToLatestLevel = true;
  Steps(1);
  EXPECT_EQ(lod.currentLODLevel, 2);
  // Both flags are set now, and the first level wins over the latest.
  lod.forceToFirstLevel = true;
  Steps(1);
  EXPECT_EQ(lod.currentLODLevel, 0);
  EXPECT_TRUE(car.Audio()->enabled());
}

TEST_F(SmallAddonsTest, TiltStaysWithinItsLimitsAndRollsTheOtherWayReversing) {
  Motrel_CarController& car = SpawnCar({0, 0.6f, 0}, false);
  Steps(1);
  Motrel_BodyTilt& tilt = *car.OtherAddonsManager()->BodyTilt();
  // Without smoothing a single Update goes straight to the target, so the limits can be read
  // exactly.
  tilt.tiltSmoothSpeed = 0;
  // The forward speed is set along the car's own axis, and a negative value means reversing. Both
  // velocities are written before Update, which reads them for the new tilt.
  auto turn = [&](const eng::Vec3& w, float forward) {
    car.Rigid()->SetAngularVelocity(w);
    car.Rigid()->SetVelocity(car.transform().forward() * forward);
    tilt.Update();
    return tilt._currentTiltEuler;
  };
  // A spin of 10 is far beyond the limits, so these four calls read the clamps: 3.5 degrees of
  // pitch and 7 of roll, the same in both directions.
  EXPECT_FLOAT_EQ(turn({10, 0, 0}, 5).x, 3.5f);
  EXPECT_FLOAT_EQ(turn({-10, 0, 0}, 5).x, -3.5f);
  EXPECT_FLOAT_EQ(turn({0, 10, 0}, 5).z, 7);
  EXPECT_FLOAT_EQ(turn({0, -10, 0}, 5).z, -7);
  const float ahead = turn({0, 0.5f, 0}, 5).z;
  // Below the limit, roll is yaw rate x forward speed x 0.75, here 0.5 x 5 x 0.75 = 1.875 degrees.
  // Reversing changes only the sign.
  EXPECT_NEAR(ahead, 0.5f * 5 * 0.75f, 1e-4);
  EXPECT_NEAR(turn({0, 0.5f, 0}, -5).z, -ahead, 1e-4);
  // The tilt root carries the pitch and roll.
  const eng::Vec3 e = turn({0.1f, 0.2f, 0}, 5);
  // The yaw of the tilt root has to stay zero, as the car itself does the turning.
  EXPECT_NEAR(eng::Angle(tilt.tiltRoot().localRotation(), eng::FromEuler(e.x, 0, e.z)), 0, 1e-3);
  // Smoothed, a step moves by dt x speed of the way.
  tilt.tiltSmoothSpeed = 5;
  // Starting from level shows how far one smoothed step gets: it must move towards 7 but cover
  // less than half the way.
  tilt._currentTiltEuler = eng::Vec3(0);
  car.Rigid()->SetAngularVelocity({0, 10, 0});
  Steps(1);
  EXPECT_GT(tilt._currentTiltEuler.z, 0);
  EXPECT_LT(tilt._currentTiltEuler.z, 7 * 0.5f);
}

TEST_F(SmallAddonsTest, CollidersOfTiltingPartsMoveOutAndUnsupportedOnesGo) {
  eng::GameObject& car = eng::GameObject::Create("Car");
  car.AddComponent<eng::Rigidbody>();
  car.AddComponent<Motrel_CarController>();
  eng::GameObject& hub = eng::GameObject::Create("Other Addons");
  hub.transform().SetParent(&car.transform(), false);
  hub.AddComponent<Motrel_OtherAddons>();
  eng::GameObject& body = eng::GameObject::Create("Body");
  body.transform().SetParent(&car.transform(), false);
  body.transform().SetLocalPosition({0, 1, 0});
  // The uneven scale shows whether the copied collider keeps the proportions of its part.
  body.transform().SetLocalScale({2, 1, 1});
  body.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.size = {1, 0.5f, 4}; b.isTrigger = true; });
  eng::GameObject& mirror = eng::GameObject::Create("Mirror");
  mirror.transform().SetParent(&body.transform(), false);
  mirror.AddComponentWith<eng::SphereCollider>([](eng::SphereCollider& s) { s.radius = 0.1f; });
  // A terrain collider stands for a kind that cannot be copied. It must still not stay behind on
  // the moving part.
  mirror.AddComponent<eng::TerrainCollider>();
  eng::GameObject& tiltGo = eng::GameObject::Create("Tilt");
  tiltGo.transform().SetParent(&hub.transform(), false);
  // The targets are handed over while the component is being added, so they are in place before
  // its first frame.
  Motrel_BodyTilt& tilt = tiltGo.AddComponentWith<Motrel_BodyTilt>([&](Motrel_BodyTilt& t) { t.tiltTargets = {&body.transform()}; });
  Frame();
  // The body now hangs below the tilt root and moves with it, while the collider copies sit under
  // a holder of their own.
  EXPECT_EQ(body.transform().parent(), &tilt.tiltRoot());
  eng::Transform* box = tilt.transform().FindDeep("Body_Collider");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->parent()->gameObject().name(), "Body_Colliders");
  auto* copy = box->gameObject().GetComponent<eng::BoxCollider>();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->isTrigger);
  EXPECT_EQ(copy->size, eng::Vec3(1, 0.5f, 4));
  EXPECT_EQ(box->localScale(), eng::Vec3(2, 1, 1));
  // The copy has to sit where the body was, 1 m up, although its parent is a different one.
  EXPECT_NEAR(box->position().y, 1, 1e-5);
  eng::Transform* sphere = tilt.transform().FindDeep("Mirror_Collider");
  ASSERT_NE(sphere, nullptr);
  EXPECT_NE(sphere->gameObject().GetComponent<eng::SphereCollider>(), nullptr);
  // The originals are checked only after one more frame. The search includes inactive objects and
  // children, so the mirror's colliders are covered too.
  Frame();
  EXPECT_TRUE(body.GetComponentsInChildren<eng::Collider>(true).empty());
}

TEST_F(SmallAddonsTest, CalipersSteerAndFollowTheSuspensionButNeverRoll) {
  Motrel_CarController& car = SpawnCar();
  Drive(0.5);
  eng::Transform* caliper = car.transform().FindDeep("Caliper_WheelCollider_L");
  ASSERT_NE(caliper, nullptr);
  Motrel_Caliper* c = caliper->gameObject().GetComponent<Motrel_Caliper>();
  ASSERT_NE(c, nullptr);
  eng::Transform* pivot = c->newPivot->get();
  ASSERT_NE(pivot, nullptr);
  EXPECT_EQ(pivot->gameObject().name(), "Pivot_Caliper_WheelCollider_L");
  EXPECT_EQ(caliper->parent(), pivot);
  Motrel_WheelCollider& wheel = *c->wheelCollider;
  // The wheel model rolls; the pivot turns only by the steer (and the set-up's camber and
  // caster), never by the spin.
  wheel.wheelRotation = 90;
  // The steer angle is set on the physics wheel, while the roll above is set on the vehicle's own
  // wheel component.
  wheel.WheelCollider()->steerAngle = 20;
  c->LateUpdate();
  // The resting rotation comes first and the steer is added as yaw, with caster and camber
  // negated. The 90 degrees of roll are left out on purpose: if they reached the pivot, the angle
  // would be far above the tolerance.
  const eng::Quat expected = c->defLocalRotation * eng::FromEuler(-wheel.caster, 20, -wheel.camber);
  EXPECT_NEAR(eng::Angle(pivot->localRotation(), expected), 0, 1e-3);
}

TEST_F(SmallAddonsTest, TeleportTriggerMovesVehiclesAndIgnoresTriggers) {
  Motrel_CarController& car = SpawnCar();
  Steps(5);
  eng::GameObject& dest = eng::GameObject::Create("Destination");
  dest.transform().SetPositionAndRotation({50, 1, 50}, eng::FromEuler(0, 90, 0));
  eng::GameObject& trig = eng::GameObject::Create("Teleport");
  auto& t = trig.AddComponentWith<Motrel_TransportOnTrigger>([&](Motrel_TransportOnTrigger& x) {
    x.transportToHere = &dest.transform();
  });
  eng::BoxCollider* triggerCollider = nullptr;
  // Inactive children are searched too, and the last trigger found is kept. The cast gives null
  // for a trigger that is not a box, which the assertion below would catch.
  for (eng::Collider* col : car.GetComponentsInChildren<eng::Collider>(true))
    if (col->isTrigger) triggerCollider = dynamic_cast<eng::BoxCollider*>(col);
  ASSERT_NE(triggerCollider, nullptr);
  t.OnTriggerEnter(*triggerCollider);
  Steps(1);
  // The destination is about 70 m away, so a car still within 5 m of the origin was not moved.
  EXPECT_LT(eng::Magnitude(car.transform().position()), 5);
  // The solid box on the car's root is no trigger, so this contact must carry the whole car over,
  // heading included.
  t.OnTriggerEnter(*car.GetComponent<eng::BoxCollider>());
  Steps(1);
  EXPECT_NEAR(car.transform().position().x, 50, 0.5f);
  EXPECT_NEAR(car.transform().eulerAngles().y, 90, 0.5f);
}

}  // namespace
