#include "content/registry.h"

#include "content/bootstrap_scene.h"
#include "content/demo_scene.h"

namespace content {

void RegisterAll() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterDemoScene();
  RegisterBootstrapScene();
}

}  // namespace content
