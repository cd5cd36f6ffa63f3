#pragma once
// Widget events (a button's click, a slider's change, ...): listeners added in code plus
// calls bound by name in scene data.
//
// A bound call names a target component and one of its operations (registered with ENG_OP,
// see engine/core/ops.h), optionally with a fixed argument. Without a fixed argument the
// event's own value (the slider's new value, the toggle's state, ...) is passed when the
// event has one. Code listeners are run-time state: a copy of the widget (a template
// instance) starts without them; bound calls are configuration and are copied, their
// targets following the copy as every handle does.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"

namespace eng::ui {

struct PersistentCall {
  Ref<Component> target;
  std::string operation;
  // Fixed argument (int, float, bool, std::string, ...). Empty: the event's value, if any.
  std::any argument;
  // A fixed object argument (a widget, an asset): passed as a pointer of the type given to
  // WithObject, read when the call runs so a destroyed object passes nullptr.
  Ref<Object> objectArgument;
  std::any (*objectCast)(Object*) = nullptr;

  PersistentCall() = default;
  PersistentCall(Component* t, std::string op, std::any arg = {})
      : target(t), operation(std::move(op)), argument(std::move(arg)) {}
  template <class T>
  static PersistentCall WithObject(Component* t, std::string op, T* obj) {
    PersistentCall c(t, std::move(op));
    c.objectArgument = obj;
    c.objectCast = [](Object* o) { return std::any(dynamic_cast<T*>(o)); };
    return c;
  }
};

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;
  using Id = uint64_t;

  UiEvent() = default;
  // A copy (a template instance) gets the bound calls only; a move (a list of events
  // growing) keeps the listeners too.
  UiEvent(const UiEvent& o) : persistentCalls(o.persistentCalls) {}
  UiEvent& operator=(const UiEvent& o) {
    persistentCalls = o.persistentCalls;
    return *this;
  }
  UiEvent(UiEvent&& o) noexcept : persistentCalls(std::move(o.persistentCalls)) {
    listeners_.value = std::move(o.listeners_.value);
  }
  UiEvent& operator=(UiEvent&& o) noexcept {
    persistentCalls = std::move(o.persistentCalls);
    listeners_.value = std::move(o.listeners_.value);
    return *this;
  }

  Id AddListener(Listener fn) {
    auto& l = *listeners_;
    l.items.push_back({++l.nextId, std::move(fn), true});
    return l.nextId;
  }
  void RemoveListener(Id id) {
    for (auto& e : listeners_->items)
      if (e.id == id) e.alive = false;
    Compact();
  }
  // Removes the listeners added in code; bound calls from scene data stay, as in the
  // toolkits the game was designed against.
  void RemoveAllListeners() {
    for (auto& e : listeners_->items) e.alive = false;
    Compact();
  }
  int listenerCount() const {
    int n = 0;
    for (auto& e : listeners_->items) n += e.alive ? 1 : 0;
    return n;
  }
  int persistentCallCount() const { return static_cast<int>(persistentCalls.size()); }
  void AddPersistentCall(PersistentCall c) { persistentCalls.push_back(std::move(c)); }

  // Bound calls first (in order), then code listeners (in order of adding). Listeners
  // removed meanwhile are not called; listeners added meanwhile wait for the next invoke.
  void Invoke(Args... args) {
    for (size_t i = 0; i < persistentCalls.size(); ++i) RunCall(persistentCalls[i], args...);
    auto& l = *listeners_;
    ++l.raising;
    size_t n = l.items.size();
    for (size_t i = 0; i < n && i < l.items.size(); ++i) {
      if (!l.items[i].alive) continue;
      Listener fn = l.items[i].fn;  // the list may grow while fn runs
      fn(args...);
    }
    --l.raising;
    Compact();
  }

  std::vector<PersistentCall> persistentCalls;

 private:
  struct Entry {
    Id id;
    Listener fn;
    bool alive;
  };
  struct List {
    std::vector<Entry> items;
    Id nextId = 0;
    int raising = 0;
  };
  void Compact() {
    auto& l = *listeners_;
    if (l.raising > 0) return;
    std::erase_if(l.items, [](const Entry& e) { return !e.alive; });
  }
  static void RunCall(const PersistentCall& c, Args... args) {
    Component* t = c.target.get();
    if (!t || c.operation.empty()) return;
    std::any arg;
    if (c.argument.has_value()) {
      arg = c.argument;
    } else if (c.objectCast) {
      arg = c.objectCast(c.objectArgument.get());
    } else if constexpr (sizeof...(Args) == 1) {
      arg = std::any(std::decay_t<Args>(args)...);
    }
    if (!Ops::Call(*t, c.operation, arg))
      Log::Warningf("UI event: {} on '{}' has no operation '{}'", t->TypeName(), t->gameObject().name(),
                    c.operation);
  }
  Transient<List> listeners_;
};

using UiAction = UiEvent<>;

}  // namespace eng::ui
