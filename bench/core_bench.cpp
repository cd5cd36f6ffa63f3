// Engine core costs: frame dispatch, routine resumes, delayed calls.
#include <benchmark/benchmark.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"

namespace {

// Times three per-frame costs on one small component: Update dispatch, coroutine resumes and
// delayed calls made by name. Each benchmark resets the engine, builds its objects and then times
// frames. It resets again at the end, because the engine is global and its objects would otherwise
// weigh on the next run.
class Ticker : public eng::Component {
  ENG_COMPONENT(Ticker)
  int ticks = 0;
  void Update() override { ++ticks; }
  void Noop() {}
  eng::Routine Loop() {
    // The loop has no exit, so one started routine supplies a resume in every timed frame.
    for (;;) co_await eng::NextFrame();
  }
};
ENG_OP(Ticker, Noop);

void BM_FrameDispatch10k(benchmark::State& st) {
  eng::Engine::Reset();
  for (int i = 0; i < 10000; ++i) eng::GameObject::Create("t").AddComponent<Ticker>();
  eng::Time::SetFixedDeltaTime(1000.0f);  // no physics steps: measure the frame update alone
  eng::Engine::Get().Frame(0.0f);
  for (auto _ : st) eng::Engine::Get().Frame(0.0f);
  // Rate plus invert gives elapsed time over the count: 100 iterations at 10,000 components divide
  // it by 1,000,000. The result is in seconds, which the console prints with a prefix such as n.
  st.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(st.iterations()) * 10000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  eng::Engine::Reset();
}
BENCHMARK(BM_FrameDispatch10k)->Unit(benchmark::kMicrosecond);

void BM_RoutineResume(benchmark::State& st) {
  eng::Engine::Reset();
  const int n = 1000;
  for (int i = 0; i < n; ++i) {
    auto& t = eng::GameObject::Create("t").AddComponent<Ticker>();
    t.SetEnabled(false);  // isolate routine cost from Update
    t.StartRoutine(t.Loop());
  }
  eng::Time::SetFixedDeltaTime(1000.0f);
  for (auto _ : st) eng::Engine::Get().Frame(0.0f);
  st.counters["ns_per_resume"] =
      benchmark::Counter(static_cast<double>(st.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  eng::Engine::Reset();
}
BENCHMARK(BM_RoutineResume)->Unit(benchmark::kMicrosecond);

void BM_DelayedCallScheduleAndFire(benchmark::State& st) {
  eng::Engine::Reset();
  auto& t = eng::GameObject::Create("t").AddComponent<Ticker>();
  eng::Time::SetFixedDeltaTime(1000.0f);
  const int n = 1000;
  for (auto _ : st) {
    // With zero delay the batch is due by the next frame, so calls do not pile up across
    // iterations.
    for (int i = 0; i < n; ++i) t.Invoke("Noop", 0.0f);
    eng::Engine::Get().Frame(0.01f);
  }
  st.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(st.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  eng::Engine::Reset();
}
BENCHMARK(BM_DelayedCallScheduleAndFire)->Unit(benchmark::kMicrosecond);

}  // namespace
