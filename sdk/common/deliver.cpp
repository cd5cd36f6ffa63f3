/*
 * Holds callbacks until their real time comes, then hands them to the main-thread queue:
 * DeliverAfter adds to the ServiceTimers engine system, whose FrameUpdate moves due items out and
 * posts them in due order.
 */
#include "sdk/common/deliver.h"

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/tasks.h"
#include "engine/core/time.h"

namespace sdk {
namespace {

class ServiceTimers : public eng::EngineSystem {
 public:
  void Add(double due, std::function<void()> fn) { items_.push_back({due, seq_++, std::move(fn)}); }
  void FrameUpdate(float) override {
    if (items_.empty()) return;
    const double now = eng::Time::realtimeSinceStartup();
    std::vector<Item> due;
    for (auto it = items_.begin(); it != items_.end();) {
      if (it->due <= now) {
        due.push_back(std::move(*it));
        it = items_.erase(it);
      } else {
        ++it;
      }
    }
    // Earliest due first, with seq breaking ties so that equal times keep the order they were
    // added in: due times 2.0, 1.5 and 1.5 post as the second, third, then first.
    std::sort(due.begin(), due.end(), [](const Item& a, const Item& b) {
      return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (auto& i : due) eng::MainThread::Post(std::move(i.fn));
  }

 private:
  struct Item {
    double due;
    uint64_t seq;
    std::function<void()> fn;
  };
  std::vector<Item> items_;
  uint64_t seq_ = 0;
};

}  // namespace

void DeliverAfter(double seconds, std::function<void()> fn) {
  if (seconds <= 0) {
    eng::MainThread::Post(std::move(fn));
    return;
  }
  eng::Engine::Get().GetSystem<ServiceTimers>().Add(eng::Time::realtimeSinceStartup() + seconds, std::move(fn));
}

}  // namespace sdk
