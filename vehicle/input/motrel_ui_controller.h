#pragma once
// One on-screen hold button (throttle, brake, steer left or right, handbrake or NOS). Its value
// rises at `sensitivity` per second while held and falls at `gravity` per second when released.
//
// The NOS button has a number of charges: a press fires NOS until the HUD's NOS bar runs dry
// (pointer up is ignored), the first frame of each served press on a non-empty bar costs one
// charge, and a press after the last charge offers a rewarded video that restores them. A
// press on an empty bar costs nothing. A boost from a road trigger holds the value up for
// `triggerNosDuration` seconds without touching the charges.
#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/pointer.h"
#include "vehicle/core/motrel_component.h"

namespace eng::ui {
class Button;
class Text;
}  // namespace eng::ui
class Motrel_UIManager;

class Motrel_UIController : public Motrel_UIComponent,
                            public eng::ui::IPointerDownHandler,
                            public eng::ui::IPointerUpHandler {
  ENG_COMPONENT(Motrel_UIController)
 public:
  static constexpr float MIN_NOS_FILL_AMOUNT = 0.04f;

  Motrel_UIController() = default;
  Motrel_UIController(const Motrel_UIController&) = default;

  eng::Ref<eng::ui::Button> button;  // on the same object, taken at creation; may be missing
  float input = 0;                   // 0..1
  float sensitivity = 5;             // rise per second while held
  float gravity = 5;                 // fall per second when released
  bool isPressing = false;
  bool isNos = false;
  eng::Ref<Motrel_UIManager> nosFiller;  // the HUD whose NOS bar shows the reserve
  int count = 0;                         // charges left; the scene value is the default
  eng::Ref<eng::ui::Text> Counter;       // the charges, or "AD"
  bool NosCheck = false;                 // a NOS press is being served
  bool countDecreased = true;            // the next served press costs a charge
  int defaultNosCount = 0;
  bool triggerNosActive = false;
  float triggerNosDuration = 2.5f;
  eng::Transient<eng::RoutineHandle> triggerNosRoutine;

  void OnPointerDown(eng::ui::PointerEventData& e) override;
  void OnPointerUp(eng::ui::PointerEventData& e) override;

  void AddNosAtMissionStart();
  void ActivateNOSFromTrigger();
  void DeactivateNOS();
  void ShowAd();
  void NosRewardDone();

  // Before the mobile inputs combine the values, which is before the input manager reads them.
  int ExecutionOrder() const override { return -100; }
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  eng::Routine TriggerNos();
  float NosFill() const;
  void ShowCount(const std::string& text);
};
