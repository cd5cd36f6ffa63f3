#pragma once
// The saved customisation of one vehicle: the chosen paint, parts and upgrade levels, and its
// handling set-up. Stored as one JSON text in the settings store (see ToJson / FromJson).
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"

// The handling set-up and two colours. The shift, clutch and driving-aid fields are carried
// and stored only; nothing applies them to the vehicle.
struct Motrel_CustomizationData {
  bool initialized = false;  // true once filled from a vehicle
  float suspensionDistanceFront = 0.2f, suspensionDistanceRear = 0.2f;
  float suspensionSpringForceFront = 55000, suspensionSpringForceRear = 55000;
  float suspensionDamperFront = 3500, suspensionDamperRear = 3500;
  float suspensionTargetFront = 0.5f, suspensionTargetRear = 0.5f;
  float cambersFront = 0, cambersRear = 0;
  float gearShiftingThreshold = 0.8f;
  float clutchThreshold = 0.1f;
  bool counterSteering = true, steeringLimiter = true;
  bool ABS = false, ESP = false, TCS = false, SH = false, NOS = false, revLimiter = false,
       automaticTransmission = false;
  eng::Color headlightColor{1, 1, 1, 1};
  eng::Color wheelSmokeColor{1, 1, 1, 1};

  Motrel_CustomizationData() = default;
  Motrel_CustomizationData(bool initialized, float suspensionDistanceFront, float suspensionDistanceRear,
                           float suspensionSpringForceFront, float suspensionSpringForceRear,
                           float suspensionDamperFront, float suspensionDamperRear, float suspensionTargetFront,
                           float suspensionTargetRear, float cambersFront, float cambersRear,
                           float gearShiftingThreshold, float clutchThreshold, bool counterSteering,
                           bool steeringLimiter, bool ABS, bool ESP, bool TCS, bool SH, bool NOS, bool revLimiter,
                           bool automaticTransmission, float headlightR, float headlightG, float headlightB,
                           float headlightA, float smokeR, float smokeG, float smokeB, float smokeA);
};

// The whole loadout. customizationData is shared by reference with the handling set-up
// manager; copying a loadout copies the record (a copy never aliases the original).
struct Motrel_CustomizationLoadout {
  eng::Color paint{1, 1, 1, 0};  // (1, 1, 1, 0): not painted
  int spoiler = -1;
  int siren = -1;
  int wheel = -1;  // -1: the vehicle's own wheels
  int engineLevel = 0, handlingLevel = 0, brakeLevel = 0, speedLevel = 0;
  int decalIndexFront = -1, decalIndexBack = -1, decalIndexLeft = -1, decalIndexRight = -1;
  int neonIndex = -1;
  std::shared_ptr<Motrel_CustomizationData> customizationData = std::make_shared<Motrel_CustomizationData>();

  Motrel_CustomizationLoadout() = default;
  Motrel_CustomizationLoadout(const Motrel_CustomizationLoadout& o);
  Motrel_CustomizationLoadout& operator=(const Motrel_CustomizationLoadout& o);

  // Members in field order; colours as {"r","g","b","a"}; customizationData nested.
  std::string ToJson() const;
  // Reads the same shape; a member that is missing, of the wrong type or a number the field
  // cannot hold (out of an int's range, past a float's) keeps its fresh value. Throws
  // std::invalid_argument when the text is not a JSON object.
  static Motrel_CustomizationLoadout FromJson(std::string_view text);
};

// The "not painted" marker and the colour comparison the managers use (squared distance
// below 1e-10 over the four channels).
inline constexpr eng::Color Motrel_NotPainted{1, 1, 1, 0};
bool Motrel_SameColor(const eng::Color& a, const eng::Color& b);
