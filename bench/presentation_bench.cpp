// Presentation costs: animator evaluation, mesh vertex round trips, tween steps.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/mesh.h"
#include "engine/tween/tween.h"

namespace {

// A character-sized controller: 40 float parameters, a few states, a damped speed.
eng::RuntimeAnimatorController& CharacterController() {
  auto& c = eng::RuntimeAnimatorController::Create("Bench");
  for (int i = 0; i < 40; ++i) c.AddFloat("P" + std::to_string(i));
  c.AddTrigger("Jump");
  auto& idle = c.AddState("Idle");
  // Nothing in the benchmark sets the Jump trigger, so an animator in Idle keeps testing this
  // condition without leaving the state.
  idle.transitions.push_back({"Jump", {{eng::AnimatorConditionMode::If, "Jump", 0}}, false, 1, true, 0.1f});
  auto& jump = c.AddState("Jump", 0.5f, false);
  // With no conditions listed, the way back from Jump depends on the clip's progress alone.
  jump.transitions.push_back({"Idle", {}, true, 1, true, 0.1f});
  auto& walk = c.AddState("Walk");
  walk.speedParameter = "P0";
  walk.rootVelocity = eng::Vec3(0, 0, 2);
  return c;
}

void BM_Animators100(benchmark::State& st) {
  eng::Engine::Reset();
  auto& c = CharacterController();
  std::vector<eng::Animator*> all;
  // All 100 animators share one controller, while each receives its own parameter values.
  for (int i = 0; i < 100; ++i) {
    auto& a = eng::GameObject::Create("npc").AddComponent<eng::Animator>();
    a.SetRuntimeAnimatorController(&c);
    all.push_back(&a);
  }
  eng::Time::SetFixedDeltaTime(1000.0f);
  for (auto _ : st) {
    // Ten damped writes per animator make 1000 calls an iteration. They are timed together with
    // the frame, and so is building the name strings.
    for (auto* a : all)
      for (int p = 0; p < 10; ++p) a->SetFloat("P" + std::to_string(p), 1.0f, 0.1f, 1.0f / 60.0f);
    eng::Engine::Get().Frame(1.0f / 60.0f);
  }
  st.counters["ns_per_animator"] = benchmark::Counter(static_cast<double>(st.iterations()) * 100,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  eng::Engine::Reset();
}
BENCHMARK(BM_Animators100)->Unit(benchmark::kMicrosecond);

void BM_MeshVertexRoundTrip5000(benchmark::State& st) {
  eng::Engine::Reset();
  auto& m = eng::Mesh::Create("Body");
  std::vector<eng::Vec3> v(5000);
  // Lays the vertices out 50 to a row: vertex 1234 lands at x = 34, y = 24.
  for (size_t i = 0; i < v.size(); ++i) v[i] = eng::Vec3(float(i % 50), float(i / 50), 0.0f);
  m.SetVertices(v);
  // Kept outside the loop so that its memory can be reused from one round trip to the next.
  std::vector<eng::Vec3> buffer;
  for (auto _ : st) {
    m.GetVertices(buffer);
    // A small edit makes each upload differ from the last and moves the bounds.
    buffer[0].z += 0.001f;
    m.SetVertices(buffer);
    m.RecalculateBounds();
    benchmark::DoNotOptimize(m.bounds());
  }
  eng::Engine::Reset();
}
BENCHMARK(BM_MeshVertexRoundTrip5000)->Unit(benchmark::kMicrosecond);

void BM_Tweens1000(benchmark::State& st) {
  eng::Engine::Reset();
  std::vector<float> values(1000, 0.0f);
  // The lambdas hold references into values, so the vector must not be resized while the tweens
  // live. The huge duration and endless loops keep all 1000 running throughout.
  for (auto& x : values)
    eng::Tween::To([&x] { return x; }, [&x](float v) { x = v; }, 1.0f, 1e9f).SetLoops(-1);
  eng::Time::SetFixedDeltaTime(1000.0f);
  for (auto _ : st) eng::Engine::Get().Frame(1.0f / 60.0f);
  st.counters["ns_per_tween"] = benchmark::Counter(static_cast<double>(st.iterations()) * 1000,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Resets while values still exists, since the tweens' lambdas refer to its elements.
  eng::Engine::Reset();
}
BENCHMARK(BM_Tweens1000)->Unit(benchmark::kMicrosecond);

}  // namespace
