#pragma once
// Base of everything that can be referenced across frames (scene objects, components, assets),
// and the weak handle Ref<T> that reads empty once its target is destroyed.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace eng {

class Object;

// Shared by an object and every handle to it; cleared when the object dies.
struct ObjectToken {
  Object* target = nullptr;
};

class RefBase;

// Active while a tree is being copied: handles copied meanwhile are noted, and once the copy
// is complete those pointing into the source tree are moved to the matching copies.
struct CloneContext {
  std::unordered_map<const Object*, Object*> map;
  std::vector<RefBase*> copiedRefs;
  static CloneContext* current;
  void Remap();
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object& o);
  Object& operator=(const Object& o);

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  uint64_t instanceId() const { return id_; }
  // True once destruction has been requested (it completes at the end of the frame).
  bool destroyRequested() const { return destroyRequested_; }

  const std::shared_ptr<ObjectToken>& token() const { return token_; }

 protected:
  std::string name_;
  bool destroyRequested_ = false;
  friend class Engine;
  friend class GameObject;

 private:
  std::shared_ptr<ObjectToken> token_;
  uint64_t id_;
};

// Bumped whenever an object dies. A handle that has looked its target up keeps the answer
// together with this count; while the count has not moved, no object has died, so the answer
// still holds and the handle need not read the shared token (a separate allocation, usually a
// cache miss of its own).
inline std::atomic<uint64_t> g_objectDeaths{1};

class RefBase {
 public:
  RefBase() = default;
  explicit RefBase(const Object* o) { Set(o); }
  // A copy shares the token, so it may share the answer too.
  RefBase(const RefBase& o)
      : token_(o.token_),
        seen_(o.seen_.load(std::memory_order_relaxed)),
        seenAt_(o.seenAt_.load(std::memory_order_relaxed)) {
    NoteCopy();
  }
  RefBase& operator=(const RefBase& o) {
    token_ = o.token_;
    Adopt(o);
    return *this;
  }
  RefBase(RefBase&& o) noexcept : token_(std::move(o.token_)) {
    Adopt(o);
    o.Forget();
  }
  RefBase& operator=(RefBase&& o) noexcept {
    if (this == &o) return *this;
    token_ = std::move(o.token_);
    Adopt(o);
    o.Forget();
    return *this;
  }

  [[gnu::always_inline]] Object* object() const {
    if (seenAt_.load(std::memory_order_acquire) == g_objectDeaths.load(std::memory_order_acquire)) [[likely]]
      return seen_.load(std::memory_order_relaxed);
    return Look();
  }
  explicit operator bool() const { return object() != nullptr; }
  // True while the handle was never pointed at an object or was emptied (a reset, a null, a
  // move away): it then reads empty. This reads only the handle's first half, not the kept
  // answer in its second, so a handle that is usually unset may lie across a line its owner
  // reads anyway.
  bool unset() const { return !token_; }
  void Reset() {
    token_.reset();
    Forget();
  }
  void Set(const Object* o) {
    token_ = o ? o->token() : nullptr;
    Forget();
  }

 private:
  void NoteCopy() {
    if (CloneContext::current && token_) CloneContext::current->copiedRefs.push_back(this);
  }
  void Forget() { seenAt_.store(0, std::memory_order_relaxed); }
  void Adopt(const RefBase& o) {
    seen_.store(o.seen_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    seenAt_.store(o.seenAt_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  }
  Object* Look() const;
  std::shared_ptr<ObjectToken> token_;
  // The last answer of object() and the death count it was read at (0: none yet).
  mutable std::atomic<Object*> seen_{nullptr};
  mutable std::atomic<uint64_t> seenAt_{0};
};

// Weak handle. T must derive from Object. Reads empty (nullptr) once the target is destroyed.
template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* p) : RefBase(AsObject(p)) {}
  Ref(const T& p) : RefBase(AsObject(&p)) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
  Ref(const Ref<U>& o) : RefBase(static_cast<const RefBase&>(o)) {}

  T* get() const { return static_cast<T*>(object()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  operator T*() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  Ref& operator=(const T* p) {
    Set(AsObject(p));
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  static const Object* AsObject(const T* p) {
    static_assert(std::is_base_of_v<Object, T>, "Ref<T> needs T derived from eng::Object");
    return static_cast<const Object*>(p);
  }
};

// Wraps a field that a copy of its owner must not share (engine handles, caches): a copy
// gets a default value. Use for run-time state inside components that templates copy.
template <class T>
struct Transient {
  T value{};
  Transient() = default;
  Transient(const Transient&) : value{} {}
  Transient& operator=(const Transient&) { return *this; }
  T& operator*() { return value; }
  const T& operator*() const { return value; }
  T* operator->() { return &value; }
  const T* operator->() const { return &value; }
};

}  // namespace eng
