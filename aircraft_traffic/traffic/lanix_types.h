#pragma once
// Shared records of the traffic package: vehicle types and the output event that traffic
// components raise for listeners set in their templates.
#include <functional>
#include <utility>
#include <vector>

// The kinds of traffic car; each lane says which of them may drive on it.
enum class VehicleType { Light = 0, Medium = 1, Heavy = 2, Sedan = 3, Taxi = 4, Bus = 5, Exotic = 6, Van = 7, Police = 8 };

// Carries nothing; listeners only learn that the event happened.
struct Lanix_Output {};

// A per-component event whose listeners belong to the component's configuration, so a copy of
// the component (a template instantiated) keeps them.
class Lanix_Event_Output {
 public:
  using Listener = std::function<void(const Lanix_Output&)>;
  void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }
  void Invoke(const Lanix_Output& o) const {
    auto copy = listeners_;  // a listener may change the list
    for (auto& l : copy)
      if (l) l(o);
  }

 private:
  std::vector<Listener> listeners_;
};
