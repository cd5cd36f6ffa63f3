#pragma once
// A parked car the officer can inspect: up to three parking violations set in the scene, a
// trigger zone that offers the car-check button to the officer on foot, and the flag that a
// decision was taken (never cleared).
#include "engine/core/component.h"

enum class ViolationType { None = 0, CloseToSidewalk = 1, WrongDirection = 2, NoParkingZone = 3 };

class GeneralCarCheck : public eng::Component {
  ENG_COMPONENT(GeneralCarCheck)

  bool isCloseToSidewalk = false;
  bool isWrongDirection = false;
  bool isInNoParkingZone = false;
  bool isCheckedCompletely = false;

  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;

  bool IsValidParking() const { return !isCloseToSidewalk && !isWrongDirection && !isInNoParkingZone; }
  // Whether the car has the named violation; None asks whether it is parked validly.
  bool EvaluateViolation(ViolationType playerSelectedViolation) const;
};
