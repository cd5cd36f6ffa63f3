#pragma once
// The vehicle HUD. Late each frame it shows the active player vehicle's speed ("F0", km/h or
// mph), rpm, gear ("N", "R" or the gear number), the assist and light indicators, the NOS and
// fuel bars, the rpm gauge, the recorder's state and the gear buttons that suit the gearbox.
// Enabled, it announces itself to the scene manager and toggles its settings panel on the
// input manager's options event.
#include <array>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/ui/widgets.h"
#include "vehicle/core/motrel_component.h"

class Motrel_CarController;

class Motrel_UIManager : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UIManager)
 public:
  // The rpm gauge: a needle turned about one axis and a fill bar coloured by its fill.
  struct SpeedOMeter {
    enum class TurnAxis { X = 0, Y = 1, Z = 2 };
    eng::Ref<eng::Transform> needle;
    TurnAxis turnAxis = TurnAxis::Z;
    float multiplierRotation = -0.0245f;  // degrees per rpm
    float defRotation = -1;               // captured on the first Operate
    float currentRotation = 0;
    float input = 0;
    eng::Ref<eng::ui::Image> fillBar;
    float amount = 0;
    std::array<eng::Color, 3> _colors{eng::Color{0, 1, 0, 1}, eng::Color{1, 0.92f, 0.016f, 1}, eng::Color{1, 0, 0, 1}};

    void Operate(float rpm);
  };

  Motrel_UIManager() = default;
  Motrel_UIManager(const Motrel_UIManager&) = default;

  static eng::Static<eng::Ref<Motrel_UIManager>> instance;
  // The stored instance, else the first HUD manager in the scene (stored).
  static Motrel_UIManager* Instance();

  eng::Transient<eng::Ref<Motrel_CarController>> carController;
  eng::Ref<eng::GameObject> dashboard, mobileControllers, customization, settings, rebindInputs, spawnVehicles,
      spawnPrototypeVehicles;
  eng::Ref<eng::GameObject> dnrp, gearUp, gearDown;
  SpeedOMeter speedometer;
  eng::Ref<eng::ui::Image> left, right, headlights, ESP, ABS, TCS;
  eng::Ref<eng::ui::Image> NOS, gas;
  eng::Ref<eng::ui::Text> speedText, speedUnitText, RPMText, gearText;
  eng::Ref<eng::GameObject> recording, replaying;
  eng::Ref<eng::ui::Button> rebindInputsButton;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void OnOptions();
};
