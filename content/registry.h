#pragma once
// The scene data the game is given: scenes, templates, settings assets, project settings.
namespace content {
// Layers, scenes, resources: everything the runner and tests need. Idempotent.
void RegisterAll();
}  // namespace content
