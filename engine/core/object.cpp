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

void CloneContext::Remap() {
  for (RefBase* r : copiedRefs) {
    auto it = map.find(r->object());
    if (it != map.end()) r->Set(it->second);
  }
  copiedRefs.clear();
}

}  // namespace eng
