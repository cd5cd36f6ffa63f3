#pragma once
// The package's settings assets and their per-run copies.
//
// Every vehicle component reads the per-run copies (Motrel_RuntimeSettings), so changes made
// at run time (behaviour preset, mobile controller) never touch the loaded assets. Only the
// layer names and the light and particle templates are read from the asset itself.
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/physics/physic_material.h"
#include "vehicle/core/parts/motrel_differential.h"

inline constexpr const char* Motrel_Version = "1.0.0";

class Motrel_Settings : public eng::Asset {
  ENG_ASSET(Motrel_Settings)
 public:
  enum class MobileController { TouchScreen = 0, Gyro = 1, SteeringWheel = 2, Joystick = 3 };
  static const char* MobileControllerName(MobileController m);

  // A driving-behaviour preset.
  struct BehaviorType {
    std::string behaviorName = "New Behavior";
    bool ABS = true, ESP = true, TCS = true, steeringHelper = true, tractionHelper = true;
    bool angularDragHelper = false;
    bool highSpeedWheelStabilizer = false;
    bool driftMode = false;
    bool driftAngleLimiter = false;
    float driftAngleLimit = 30;
    float driftAngleCorrectionFactor = 3;
    // Steering multiplier by speed in km/h; it replaces the input's own curve, which
    // multiplies a steering input in -1..1, so its values are factors in 0..1 (full lock at
    // rest falling to an eighth at 200 km/h).
    eng::AnimationCurve steeringCurve{
        {0, 1.0f, 0, 0}, {50, 0.5f, 0, 0}, {100, 0.275f, 0, 0}, {150, 0.15f, 0, 0}, {200, 0.125f, 0, 0}};
    float steeringSensitivity = 1;
    bool counterSteering = true;
    bool limitSteering = true;
    Motrel_Differential::DifferentialType differentialType = Motrel_Differential::DifferentialType::Open;
    float counterSteeringMinimum = 0.5f, counterSteeringMaximum = 1;
    float steeringSpeedMinimum = 0.5f, steeringSpeedMaximum = 1;
    float steeringHelperStrengthMinimum = 0.1f, steeringHelperStrengthMaximum = 1;
    float tractionHelperStrengthMinimum = 0.1f, tractionHelperStrengthMaximum = 1;
    float angularDrag = 0.1f;
    float angularDragHelperMinimum = 0.1f, angularDragHelperMaximum = 1;
    float antiRollMinimum = 500;
    float gearShiftingThreshold = 0.8f;
    float gearShiftingDelayMinimum = 0.15f, gearShiftingDelayMaximum = 0.5f;
    float forwardExtremumSlip_F = 0.4f, forwardExtremumValue_F = 1, forwardAsymptoteSlip_F = 0.8f,
          forwardAsymptoteValue_F = 0.5f;
    float forwardExtremumSlip_R = 0.4f, forwardExtremumValue_R = 0.95f, forwardAsymptoteSlip_R = 0.75f,
          forwardAsymptoteValue_R = 0.5f;
    float sidewaysExtremumSlip_F = 0.4f, sidewaysExtremumValue_F = 1, sidewaysAsymptoteSlip_F = 0.5f,
          sidewaysAsymptoteValue_F = 0.75f;
    float sidewaysExtremumSlip_R = 0.4f, sidewaysExtremumValue_R = 1.05f, sidewaysAsymptoteSlip_R = 0.5f,
          sidewaysAsymptoteValue_R = 0.8f;
  };

  bool multithreading = true;
  int behaviorSelectedIndex = 0;
  bool overrideFPS = true, overrideFixedTimeStep = true;
  float fixedTimeStep = 0.02f;
  float maxAngularVelocity = 6;
  int maxFPS = 120;
  bool overrideBehavior = true;
  std::vector<BehaviorType> behaviorTypes;
  bool useFixedWheelColliders = true;
  bool autoReset = true;
  bool useTelemetry = false;
  bool useInputDebugger = false, useMPH = false;
  bool autoSaveLoadInputRebind = true;
  MobileController mobileController = MobileController::TouchScreen;
  bool mobileControllerEnabled = false;
  float gyroSensitivity = 2.5f;
  bool setLayers = true;
  std::string MotrelLayer = "Motrel_Vehicle";
  std::string MotrelWheelColliderLayer = "Motrel_WheelCollider";
  std::string MotrelDetachablePartLayer = "Motrel_DetachablePart";
  std::string MotrelPropLayer = "Motrel_Prop";
  bool useHeadLightsAsVertexLights = false;
  bool useBrakeLightsAsVertexLights = true, useReverseLightsAsVertexLights = true,
       useIndicatorLightsAsVertexLights = true, useOtherLightsAsVertexLights = true;

  // Templates (scene data).
  eng::Ref<eng::GameObject> headLights_Low, headLights_High, brakeLights, reverseLights,
      indicatorLights_L, indicatorLights_R, tailLights, lightBox;
  eng::Ref<eng::GameObject> MotrelMainCamera, MotrelHoodCamera, MotrelWheelCamera,
      MotrelCinematicCamera, MotrelFixedCamera, MotrelCanvas, MotrelTelemetry;
  eng::Ref<eng::GameObject> contactParticles, scratchParticles, wheelSparkleParticles, exhaustGas,
      skidmarksManager, wheelBlur;

  // Clips (scene data).
  eng::Ref<eng::AudioClip> engineStartClip, reversingClip, windClip, brakeClip, wheelDeflateClip,
      wheelInflateClip, wheelFlatClip, indicatorClip, bumpClip, NOSClip, turboClip, blowoutClip;
  std::vector<eng::Ref<eng::AudioClip>> gearClips, crashClips, exhaustFlameClips;
  // The engine's sound layers, each an on-throttle and an off-throttle loop.
  eng::Ref<eng::AudioClip> engineLowClipOn, engineLowClipOff, engineMedClipOn, engineMedClipOff, engineHighClipOn,
      engineHighClipOff, engineIdleClipOn, engineIdleClipOff;

  // Editor-only flags.
  bool foldGeneralSettings = false, foldBehaviorSettings = false, foldControllerSettings = false,
       foldUISettings = false, foldWheelPhysics = false, foldOptimization = false,
       foldTagsAndLayers = false, foldSoundSettings = false, resourcesSettings = false;

  // The asset "Motrel_Settings" from the resources, cached; null when missing or of another type.
  static Motrel_Settings* Instance();

  // The preset in use: behaviorTypes[behaviorSelectedIndex] while overrideBehavior is on;
  // null otherwise or when the index lies outside the table.
  const BehaviorType* SelectedBehaviorType() const;
};

class Motrel_GroundMaterials : public eng::Asset {
  ENG_ASSET(Motrel_GroundMaterials)
 public:
  struct GroundMaterialFrictions {
    eng::Ref<eng::PhysicMaterial> groundMaterial;
    float forwardStiffness = 1;
    float sidewaysStiffness = 1;
    float slip = 0.25f;  // slip above which the wheel skids
    float damp = 1;      // wheel damping rate
    float volume = 1;    // skid sound volume
    eng::Ref<eng::GameObject> groundParticles;
    eng::Ref<eng::AudioClip> groundSound;
    eng::Ref<eng::GameObject> skidmark;
  };
  struct SplatmapIndexes {
    int index = 0;  // into frictions
  };
  struct TerrainFrictions {
    eng::Ref<eng::PhysicMaterial> groundMaterial;
    std::vector<SplatmapIndexes> splatmapIndexes;  // entry k: terrain layer k
  };

  std::vector<GroundMaterialFrictions> frictions;
  std::vector<TerrainFrictions> terrainFrictions;

  static Motrel_GroundMaterials* Instance();
};

class Motrel_ChangableWheels : public eng::Asset {
  ENG_ASSET(Motrel_ChangableWheels)
 public:
  struct ChangableWheels {
    eng::Ref<eng::GameObject> wheel;
  };
  std::vector<ChangableWheels> wheels;

  static Motrel_ChangableWheels* Instance();
};

// The per-run copies, made on first use from the loaded assets and kept for the run.
struct Motrel_RuntimeSettings {
  static Motrel_Settings* MotrelSettingsInstance();
  static Motrel_GroundMaterials* MotrelGroundMaterialsInstance();
  static Motrel_ChangableWheels* MotrelChangableWheelsInstance();
  static void Clear();
};
