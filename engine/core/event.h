#pragma once
// Multicast events (the static events of the game's packages). Raising is safe when a handler
// adds or removes handlers meanwhile: removed ones are not called again, added ones wait for
// the next raise. Static events clear themselves on an engine reset.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

namespace detail {
void RegisterStaticReset(void* key, std::function<void()> fn);
void UnregisterStaticReset(void* key);
}  // namespace detail

// Runs every registered reset (engine reset calls this).
void ResetProcessStatics();

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = uint64_t;

  Event() {
    detail::RegisterStaticReset(this, [this] { Clear(); });
  }
  ~Event() { detail::UnregisterStaticReset(this); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Free handler; remove with the id.
  Id Add(Handler h) { return AddKeyed(nullptr, nullptr, std::move(h)); }
  // Member handler keyed by (object, method), so the same pair can be removed by value,
  // and adding it twice registers it twice (as multicast delegates do).
  template <class T>
  Id Add(T* obj, void (T::*m)(Args...)) {
    return AddKeyed(obj, MethodKey(m), [obj, m](Args... a) { (obj->*m)(a...); });
  }
  template <class T>
  void Remove(T* obj, void (T::*m)(Args...)) {
    const void* mk = MethodKey(m);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if ((*it)->alive && (*it)->obj == obj && (*it)->method == mk) {
        (*it)->alive = false;
        break;
      }
    }
    Compact();
  }
  void Remove(Id id) {
    for (auto& e : entries_)
      if (e->alive && e->id == id) e->alive = false;
    Compact();
  }
  // Drops every handler bound to obj (used when an object goes away).
  void RemoveAll(const void* obj) {
    for (auto& e : entries_)
      if (e->alive && e->obj == obj) e->alive = false;
    Compact();
  }
  void Clear() {
    for (auto& e : entries_) e->alive = false;
    Compact();
  }

  void Invoke(Args... args) {
    ++raising_;
    auto snapshot = entries_;
    for (auto& e : snapshot)
      if (e->alive) e->fn(args...);
    --raising_;
    Compact();
  }
  void operator()(Args... args) { Invoke(args...); }

  size_t Count() const {
    size_t n = 0;
    for (auto& e : entries_) n += e->alive ? 1 : 0;
    return n;
  }
  bool empty() const { return Count() == 0; }

 private:
  struct Entry {
    Id id;
    const void* obj;
    const void* method;
    Handler fn;
    bool alive = true;
  };
  template <class M>
  static const void* MethodKey(M m) {
    // One static per distinct method pointer value would need a map; hashing the bytes is enough.
    static_assert(sizeof(M) <= 2 * sizeof(void*));
    uintptr_t words[2] = {0, 0};
    std::memcpy(words, &m, sizeof(M));
    return reinterpret_cast<const void*>(words[0] ^ (words[1] * 0x9E3779B97F4A7C15ull));
  }
  Id AddKeyed(const void* obj, const void* method, Handler h) {
    auto e = std::make_shared<Entry>(Entry{++nextId_, obj, method, std::move(h)});
    entries_.push_back(e);
    return e->id;
  }
  void Compact() {
    if (raising_ > 0) return;
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return !e->alive; });
  }
  std::vector<std::shared_ptr<Entry>> entries_;
  Id nextId_ = 0;
  int raising_ = 0;
};

// A process-wide value that returns to its initial value on an engine reset.
template <class T>
class Static {
 public:
  explicit Static(T init = T{}) : init_(init), value_(init) {
    detail::RegisterStaticReset(this, [this] { value_ = init_; });
  }
  ~Static() { detail::UnregisterStaticReset(this); }
  Static(const Static&) = delete;
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  operator T&() { return value_; }
  Static& operator=(const T& v) {
    value_ = v;
    return *this;
  }
  T& get() { return value_; }

 private:
  T init_;
  T value_;
};

}  // namespace eng
