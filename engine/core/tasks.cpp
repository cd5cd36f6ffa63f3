#include "engine/core/tasks.h"

#include <atomic>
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
  explicit Pool(int n) {
    for (int i = 0; i < n; ++i) threads_.emplace_back([this] { Loop(); });
  }
  ~Pool() {
    {
      std::lock_guard l(mu_);
      stop_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
  }
  std::shared_future<void> Push(std::function<void()> fn) {
    auto task = std::make_shared<std::packaged_task<void()>>(std::move(fn));
    std::shared_future<void> f = task->get_future().share();
    {
      std::lock_guard l(mu_);
      jobs_.push_back([task] { (*task)(); });
      ++busy_;
    }
    cv_.notify_one();
    return f;
  }
  void WaitIdle() {
    std::unique_lock l(mu_);
    idle_.wait(l, [&] { return busy_ == 0; });
  }
  // Waits like WaitIdle, but runs jobs no worker has taken yet on the calling thread: the
  // caller would only sleep until a worker woke up for them.
  void HelpUntilIdle() {
    std::unique_lock l(mu_);
    while (!jobs_.empty()) {
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      l.unlock();
      Run(job);
      l.lock();
      if (--busy_ == 0) idle_.notify_all();
    }
    idle_.wait(l, [&] { return busy_ == 0; });
  }
  int Count() const { return static_cast<int>(threads_.size()); }

 private:
  static void Run(std::function<void()>& job) {
    try {
      job();
    } catch (...) {
      // packaged_task stores exceptions in the future; nothing escapes a job.
    }
  }
  void Loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock l(mu_);
        cv_.wait(l, [&] { return stop_ || !jobs_.empty(); });
        if (stop_ && jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      Run(job);
      {
        std::lock_guard l(mu_);
        if (--busy_ == 0) idle_.notify_all();
      }
    }
  }
  std::mutex mu_;
  std::condition_variable cv_, idle_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  int busy_ = 0;
  bool stop_ = false;
};
int WorkThreads() {
  const int n = static_cast<int>(std::thread::hardware_concurrency());
  return n <= 2 ? 1 : (n > 4 ? 4 : n - 1);
}
// Work bounded by its own input (parsing, meshes, file reads).
Pool& P() {
  static Pool p(WorkThreads());
  return p;
}
// Work that waits on the outside world (network, child processes); never part of a frame.
Pool& O() {
  static Pool p(2);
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
