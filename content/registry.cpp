#include "content/registry.h"

#include "content/demo_scene.h"

namespace content {

void RegisterAll() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterDemoScene();
}

}  // namespace content
