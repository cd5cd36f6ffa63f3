#pragma once
// A small scene that shows the frame loop, routines and delayed calls in the runner's log.
namespace content {
void RegisterDemoScene();  // scene "Demo"
}
