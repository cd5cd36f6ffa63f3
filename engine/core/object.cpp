#include "engine/core/object.h"

#include <atomic>

namespace eng {

CloneContext* CloneContext::current = nullptr;

namespace {
std::atomic<uint64_t> g_nextId{1};
}

Object::Object() : token_(std::make_shared<ObjectToken>()), id_(g_nextId++) { token_->target = this; }
Object::~Object() {
  if (token_) token_->target = nullptr;
  g_objectDeaths.fetch_add(1, std::memory_order_acq_rel);
}
// A copy is a new object: it has its own identity and handles.
Object::Object(const Object& o) : name_(o.name_), token_(std::make_shared<ObjectToken>()), id_(g_nextId++) {
  token_->target = this;
}
Object& Object::operator=(const Object& o) {
  name_ = o.name_;
  return *this;
}

Object* RefBase::Look() const {
  const uint64_t deaths = g_objectDeaths.load(std::memory_order_acquire);
  Object* o = token_ ? token_->target : nullptr;
  // The target first, then the count it holds for, so a reader that sees the count also sees
  // the target.
  seen_.store(o, std::memory_order_relaxed);
  seenAt_.store(deaths, std::memory_order_release);
  return o;
}

void CloneContext::Remap() {
  for (RefBase* r : copiedRefs) {
    auto it = map.find(r->object());
    if (it != map.end()) r->Set(it->second);
  }
  copiedRefs.clear();
}

}  // namespace eng
