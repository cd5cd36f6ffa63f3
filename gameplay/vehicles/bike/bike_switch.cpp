/*
 * Hands the camera and the input over to the bike at a given list index; a bad index or an empty
 * slot returns before anything changes.
 */
#include "gameplay/vehicles/bike/bike_switch.h"

#include "engine/core/ops.h"
#include "gameplay/vehicles/bike/bike_camera.h"
#include "gameplay/vehicles/bike/bike_control.h"

ENG_OP(BikeSwitch, CurrentBikeActive);

void BikeSwitch::CurrentBikeActive(int index) {
  if (index < 0 || index >= static_cast<int>(Bikes.size())) return;
  eng::Transform* chosen = Bikes[static_cast<size_t>(index)].get();
  if (!chosen) return;
  BikeControl* control = chosen->GetComponent<BikeControl>();
  if (eng::GameObject* cam = MyCamera.get())
    if (BikeCamera* camera = cam->GetComponent<BikeCamera>()) {
      camera->target = chosen;
      camera->Switch = 0;
      // A chosen object without BikeControl is still followed, but the camera keeps its earlier
      // views and rider.
      if (control) {
        camera->cameraSwitchView = control->bikeSetting.cameraSwitchView;
        camera->BikerMan = control->bikeSetting.bikerMan;
      }
    }
  // Writes the flag on each listed bike, so the previous one loses its input in the same pass.
  for (size_t i = 0; i < Bikes.size(); ++i)
    if (eng::Transform* bike = Bikes[i].get())
      if (BikeControl* c = bike->GetComponent<BikeControl>()) c->activeControl = static_cast<int>(i) == index;
}
