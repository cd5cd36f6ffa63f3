// Kept apart from the handlers: only the runner links the autoplay registry.
#include "app/autoplay.h"
#include "content/autoplay/vehicle_autoplay.h"

namespace content {

void RegisterVehicleAutoplayActions() {
  for (auto& [kind, handler] : VehicleAutoplayActions()) patrol::Autoplay::RegisterAction(kind, handler);
}

}  // namespace content
