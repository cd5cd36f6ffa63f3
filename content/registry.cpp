#include "content/registry.h"

#include "content/ads_content.h"
#include "content/bootstrap_scene.h"
#include "content/demo_scene.h"
#include "content/vehicle/vehicle_content.h"

namespace content {

void RegisterAll() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterDemoScene();
  RegisterBootstrapScene();
  RegisterAdsContent();
  RegisterVehicleContent();
}

}  // namespace content
