#include "engine/core/tasks.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/log.h"

namespace eng {
namespace {

struct Queue {
  std::mutex mu;
  std::vector<std::pair<uint64_t, std::function<void()>>> items;
  std::atomic<uint64_t> generation{1};
  std::thread::id mainId = std::this_thread::get_id();
};
Queue& Q() {
  static Queue q;
  return q;
}

class Pool {
 public:
  // spin: how long a worker that ran out of jobs keeps polling for the next one before it
  // sleeps. Waking a sleeping thread costs the caller a system call and often an interrupt
  // to another core (several microseconds, more under a hypervisor); frame work arrives in
  // bursts a few microseconds apart, so one worker stays awake briefly to take it. Zero for
  // work that waits on the outside world, where a wake is cheap beside the work.
  Pool(int n, std::chrono::microseconds spin) : spin_(spin) {
    for (int i = 0; i < n; ++i) threads_.emplace_back([this] { Loop(); });
  }
  ~Pool() {
    {
      std::lock_guard l(mu_);
      stop_ = true;
      stop_flag_.store(true, std::memory_order_relaxed);
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
  }
  std::shared_future<void> Push(std::function<void()> fn) {
    auto task = std::make_shared<std::packaged_task<void()>>(std::move(fn));
    std::shared_future<void> f = task->get_future().share();
    Enqueue([task] { (*task)(); });
    return f;
  }
  void Enqueue(std::function<void()> job) {
    bool wake;
    {
      std::lock_guard l(mu_);
      jobs_.push_back(std::move(job));
      queued_.store(jobs_.size(), std::memory_order_release);
      busyNow_.store(++busy_, std::memory_order_relaxed);
      // A spinning worker takes one job; a sleeper is woken for any other.
      wake = sleepers_ > 0 && (spinning_.load(std::memory_order_acquire) == 0 || jobs_.size() > 1);
    }
    if (wake) cv_.notify_one();
  }
  void WaitIdle() {
    std::unique_lock l(mu_);
    idle_.wait(l, [&] { return busy_ == 0; });
  }
  // Waits like WaitIdle, but runs jobs no worker has taken yet on the calling thread: the
  // caller would only sleep until a worker woke up for them. Work still running elsewhere is
  // polled for a while before sleeping: the frame waits on short jobs, and being woken costs
  // it more than the job's remaining microseconds.
  void HelpUntilIdle() {
    std::unique_lock l(mu_);
    for (;;) {
      while (!jobs_.empty()) {
        std::function<void()> job = Pop();
        l.unlock();
        Run(job);
        l.lock();
        Finished();
      }
      if (busy_ == 0) return;
      l.unlock();
      PollFor([&] {
        return busyNow_.load(std::memory_order_acquire) == 0 || queued_.load(std::memory_order_acquire) != 0;
      });
      l.lock();
      if (!jobs_.empty()) continue;
      idle_.wait(l, [&] { return busy_ == 0 || !jobs_.empty(); });
      if (busy_ == 0) return;
    }
  }
  int Count() const { return static_cast<int>(threads_.size()); }

 private:
  static void Run(std::function<void()>& job) {
    try {
      job();
    } catch (...) {
      // A Run job's packaged_task keeps its exception for the future; a launched job's is
      // dropped here. Nothing escapes a job.
    }
  }
  // Under mu_: a job has finished.
  void Finished() {
    busyNow_.store(--busy_, std::memory_order_release);
    if (busy_ == 0) idle_.notify_all();
  }
  // Under mu_, with a job queued.
  std::function<void()> Pop() {
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    queued_.store(jobs_.size(), std::memory_order_relaxed);
    return job;
  }
  // Polls for a job for up to spin_, as the only spinning worker.
  void SpinForWork() {
    int expected = 0;
    if (spin_.count() <= 0 || !spinning_.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
      return;
    PollFor([&] {
      return queued_.load(std::memory_order_acquire) != 0 || stop_flag_.load(std::memory_order_relaxed);
    });
    // Cleared before the locked check below: a Push after that check sees no spinner and wakes.
    spinning_.store(0, std::memory_order_release);
  }
  // Polls until done() or spin_ has passed (the clock read only now and then).
  template <class Done>
  void PollFor(Done done) const {
    const auto end = std::chrono::steady_clock::now() + spin_;
    for (int i = 0; !done(); ++i) {
      CpuRelax();
      if ((i & 63) == 63 && std::chrono::steady_clock::now() >= end) return;
    }
  }
  static void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
  }
  void Loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock l(mu_);
        for (;;) {
          if (!jobs_.empty()) break;
          if (stop_) return;
          // Woken for a job someone else took, or just finished one: poll a while first.
          l.unlock();
          SpinForWork();
          l.lock();
          if (!jobs_.empty() || stop_) continue;
          ++sleepers_;
          cv_.wait(l);
          --sleepers_;
        }
        job = Pop();
      }
      Run(job);
      {
        std::lock_guard l(mu_);
        Finished();
      }
    }
  }
  const std::chrono::microseconds spin_;
  std::mutex mu_;
  std::condition_variable cv_, idle_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  std::atomic<size_t> queued_{0};   // jobs_.size(), readable without the lock
  std::atomic<int> spinning_{0};    // 1 while a worker polls for work
  std::atomic<bool> stop_flag_{false};
  int sleepers_ = 0;                // workers waiting on cv_
  std::atomic<int> busyNow_{0};     // busy_, readable without the lock
  int busy_ = 0;
  bool stop_ = false;
};
int WorkThreads() {
  const int n = static_cast<int>(std::thread::hardware_concurrency());
  return n <= 2 ? 1 : (n > 4 ? 4 : n - 1);
}
// Work bounded by its own input (parsing, meshes, file reads).
Pool& P() {
  static Pool p(WorkThreads(), std::chrono::microseconds(100));
  return p;
}
// Work that waits on the outside world (network, child processes); never part of a frame.
Pool& O() {
  static Pool p(2, std::chrono::microseconds(0));
  return p;
}
std::atomic<bool> gLockstep{true};
}  // namespace

void MainThread::Post(std::function<void()> fn) {
  auto& q = Q();
  std::lock_guard l(q.mu);
  q.items.emplace_back(q.generation.load(), std::move(fn));
}
int MainThread::Drain() {
  auto& q = Q();
  std::vector<std::pair<uint64_t, std::function<void()>>> batch;
  {
    std::lock_guard l(q.mu);
    batch.swap(q.items);
  }
  const uint64_t gen = q.generation.load();
  int n = 0;
  for (auto& [g, fn] : batch) {
    if (g != gen) continue;
    fn();
    ++n;
  }
  return n;
}
uint64_t MainThread::generation() { return Q().generation.load(); }
void MainThread::PostFor(uint64_t gen, std::function<void()> fn) {
  auto& q = Q();
  std::lock_guard l(q.mu);
  q.items.emplace_back(gen, std::move(fn));
}
size_t MainThread::Pending() {
  std::lock_guard l(Q().mu);
  return Q().items.size();
}
void MainThread::Clear() {
  auto& q = Q();
  std::lock_guard l(q.mu);
  q.items.clear();
  q.generation.fetch_add(1);
}
bool MainThread::IsMainThread() { return std::this_thread::get_id() == Q().mainId; }
void MainThread::MarkMainThread() { Q().mainId = std::this_thread::get_id(); }

std::shared_future<void> Tasks::Run(std::function<void()> fn) { return P().Push(std::move(fn)); }
void Tasks::Launch(std::function<void()> fn) { P().Enqueue(std::move(fn)); }
std::shared_future<void> Tasks::RunOpenEnded(std::function<void()> fn) { return O().Push(std::move(fn)); }
int Tasks::WorkerCount() { return P().Count(); }
void Tasks::WaitIdle() {
  P().WaitIdle();
  O().WaitIdle();
}
void Tasks::WaitWork() { P().HelpUntilIdle(); }
void Tasks::SetLockstep(bool on) { gLockstep = on; }
bool Tasks::lockstep() { return gLockstep; }

}  // namespace eng
