#pragma once
// The members of a system's per-frame pass that may have work, kept in the order they joined.
//
// A system that steps its members each frame (particle systems, audio sources) would otherwise
// read every member, most of them idle, and with many objects each read is a cache miss. Here a
// member that may have work is "awake": it sits in one compact array of pointers (its join
// stamp in a parallel one), and the pass visits only those. A member wakes itself whenever its own state may give it work
// (Wake), and the pass drops it once its step says it has none left. Members join while they
// are enabled in an active object and leave on disable or destroy.
//
// Order: the pass visits awake members by join stamp, which is the order in which a list of
// every joined member would hold them (joining again after leaving puts a member last).
//
// The member keeps its WakeSlot (as a Transient, so a copy of it starts unlisted); the list
// holds plain pointers, so the owner must call Leave before the member dies.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace eng {

struct WakeSlot {
  uint64_t stamp = 0;  // join stamp; 0 while not joined
  bool awake = false;
};

template <class T>
class WakeList {
 public:
  bool joined(const WakeSlot& s) const { return s.stamp != 0; }
  size_t awakeCount() const { return awake_.size() + pending_.size(); }

  // Joins (a member already joined keeps its place); wakes it when it has work now.
  void Join(T& item, WakeSlot& slot, bool hasWork) {
    if (slot.stamp == 0) slot.stamp = ++lastStamp_;
    if (hasWork) Wake(item, slot);
  }

  void Leave(T& item, WakeSlot& slot) {
    if (slot.awake) {
      if (running_) {
        // The running pass skips it and compacts the array itself.
        for (T*& e : awake_)
          if (e == &item) e = nullptr;
      } else {
        for (size_t i = awake_.size(); i-- > 0;)
          if (awake_[i] == &item) {
            awake_.erase(awake_.begin() + static_cast<std::ptrdiff_t>(i));
            stamps_.erase(stamps_.begin() + static_cast<std::ptrdiff_t>(i));
          }
      }
      std::erase_if(pending_, [&](const Entry& e) { return e.item == &item; });
    }
    slot.awake = false;
    slot.stamp = 0;
  }

  // The member's state may give it work: it is visited from the next pass on (no-op while not
  // joined; Join then looks again).
  void Wake(T& item, WakeSlot& slot) {
    if (slot.stamp == 0 || slot.awake) return;
    slot.awake = true;
    if (running_) {
      pending_.push_back({slot.stamp, &item});
      return;
    }
    Insert({slot.stamp, &item});
  }

  // Visits the awake members in join order; step(T&) answers whether the member still has
  // work. slotOf(T&) gives the member's slot; lineOf(T&) the address of the cache line a step
  // reads first (taken without reading the member), fetched a few members ahead.
  template <class Step, class SlotOf, class LineOf>
  void Run(Step&& step, SlotOf&& slotOf, LineOf&& lineOf) {
    running_ = true;
    size_t keep = 0;
    const size_t n = awake_.size();
    for (size_t i = 0; i < n; ++i) {
      // The member a few places on is read soon: start fetching it now.
      if (i + kAhead < n)
        if (T* ahead = awake_[i + kAhead]) __builtin_prefetch(lineOf(*ahead));
      T* item = awake_[i];
      if (!item) continue;
      const bool more = step(*item);
      if (!awake_[i]) continue;  // it left during its own step
      if (more) {
        // Stamps move only behind a dropped member, so a pass with no drops reads none.
        if (keep != i) {
          awake_[keep] = item;
          stamps_[keep] = stamps_[i];
        }
        ++keep;
      } else {
        slotOf(*item).awake = false;
      }
    }
    awake_.resize(keep);
    stamps_.resize(keep);
    running_ = false;
    for (const Entry& e : pending_) Insert(e);
    pending_.clear();
  }

 private:
  struct Entry {
    uint64_t stamp;
    T* item;
  };
  static constexpr size_t kAhead = 4;
  void Insert(const Entry& e) {
    const auto at = std::upper_bound(stamps_.begin(), stamps_.end(), e.stamp) - stamps_.begin();
    stamps_.insert(stamps_.begin() + at, e.stamp);
    awake_.insert(awake_.begin() + at, e.item);
  }
  // The awake members by join stamp, and their stamps apart: a pass reads only the members,
  // 8 bytes each; the stamps are read to place a woken member and to close gaps.
  std::vector<T*> awake_;
  std::vector<uint64_t> stamps_;
  std::vector<Entry> pending_;  // woken while a pass runs
  uint64_t lastStamp_ = 0;
  bool running_ = false;
};

}  // namespace eng
