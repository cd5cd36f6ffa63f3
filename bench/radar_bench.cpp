// One physics step of the helicopter's radar: the downward camera taken over every registered
// object, a projection and a blip placed or hidden for each.
#include <benchmark/benchmark.h>

#include "aircraft_traffic/helicopter/radar_system.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"

namespace {

void BM_RadarStep(benchmark::State& state) {
  eng::Engine::Reset();
  eng::Random::InitState(7);
  eng::GameObject& canvas = eng::ui::CreateCanvas("HUD");
  eng::GameObject& face = eng::ui::CreateRect("Face", canvas.transform(), {0, 0}, {200, 200});
  auto& faceImage = face.AddComponent<eng::ui::Image>();
  eng::GameObject& root = eng::ui::CreateRect("Root", face.transform(), {50, 50}, {0, 0});
  eng::GameObject& blip = eng::GameObject::CreateTemplate("Blip");
  blip.AddComponent<eng::ui::RectTransform>();
  blip.AddComponent<eng::ui::Image>();
  eng::GameObject& player = eng::GameObject::Create("Player");
  eng::GameObject& cam = eng::GameObject::Create("RadarCamera");
  cam.AddComponent<eng::Camera>().SetFieldOfView(20);
  auto& radar = cam.AddComponentWith<Rotavel::RadarSystem>([&](Rotavel::RadarSystem& r) {
    r.PlayerTarget = &player.transform();
    r.RadarDistance = 400;
    r.Background = &faceImage;
    r.RadarPoint = &blip;
    r.Root = &root.transform();
  });
  // Targets spread over 300 m around the player: some within range, most not.
  for (int i = 0; i < state.range(0); ++i) {
    eng::GameObject& t = eng::GameObject::Create("Target");
    t.transform().SetPosition({eng::Random::Range(-300.0f, 300.0f), eng::Random::Range(0.0f, 30.0f),
                               eng::Random::Range(-300.0f, 300.0f)});
    radar.AddTarget(&t, Rotavel::RadarTargetType::Enemy);
  }
  float yaw = 0;
  for (auto _ : state) {
    player.transform().SetRotation(eng::FromEuler(0, yaw += 1, 0));
    radar.FixedUpdate();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  eng::Engine::Reset();
}
BENCHMARK(BM_RadarStep)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
