#pragma once
// The static facade through which the game and the UI widgets drive the vehicle package.
// Calls naming a vehicle do nothing when the vehicle (or the part they act on) is missing.
#include "engine/core/math.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_gearbox.h"
#include "vehicle/core/parts/motrel_recorder.h"

class Motrel_CarController;

class Motrel {
 public:
  // A new vehicle from the template at the pose, activated; canControl = isControllable,
  // registered as the player vehicle when asked, engine started or killed.
  static Motrel_CarController* SpawnMotrel(const Motrel_CarController& vehicleTemplate,
                                           const eng::Vec3& position, const eng::Quat& rotation,
                                           bool registerAsPlayerVehicle, bool isControllable,
                                           bool isEngineRunning);

  static void RegisterPlayerVehicle(Motrel_CarController* vehicle);
  static void RegisterPlayerVehicle(Motrel_CarController* vehicle, bool isControllable);
  static void RegisterPlayerVehicle(Motrel_CarController* vehicle, bool isControllable, bool engineState);
  static void DeRegisterPlayerVehicle();

  static void SetControl(Motrel_CarController* vehicle, bool state);
  // Marks the vehicle as driven from outside (as an AI driver does): the player's controls
  // no longer reach it while set.
  static void SetExternalControl(Motrel_CarController* vehicle, bool state);
  static void SetEngine(Motrel_CarController* vehicle, bool state);
  static void SetMobileController(Motrel_Settings::MobileController type);
  static void SetAutomaticGear(Motrel_CarController* vehicle, Motrel_Gearbox::TransmissionType type);
  static void SetAutomaticGear(Motrel_CarController* vehicle, bool automatic);

  static void StartStopRecord(Motrel_CarController* vehicle);
  static void StartStopReplay(Motrel_CarController* vehicle);
  static void StartStopReplay(Motrel_CarController* vehicle, Motrel_Recorder::RecordedClip* record);
  static void StopRecordReplay(Motrel_CarController* vehicle);

  static void SetBehavior(int index);
  static void ChangeCamera();

  static void Transport(const eng::Vec3& position, const eng::Quat& rotation);
  static void Transport(Motrel_CarController* vehicle, const eng::Vec3& position, const eng::Quat& rotation);
  static void Transport(Motrel_CarController* vehicle, const eng::Vec3& position, const eng::Quat& rotation,
                        bool resetVelocity);

  static void CleanSkidmarks();
  static void CleanSkidmarks(int index);

  // Asks the vehicle's damage part to repair at its next update.
  static void Repair(Motrel_CarController* vehicle);
  static void Repair();  // the active player vehicle
};
