#include "vehicle/core/motrel_output.h"

#include <algorithm>
#include <any>

#include "engine/core/ops.h"

namespace {
constexpr std::string_view kReceiveOutput = "ReceiveOutput";
}  // namespace

void Motrel_Event_Output::AddPersistentListener(eng::Component& target, std::string operation) {
  persistentListeners.push_back(Listener{eng::Ref<eng::Component>(&target), std::move(operation)});
}

int Motrel_Event_Output::AddListener(Callback cb) {
  int id = ++*nextId_;
  runtime_->push_back(Runtime{id, std::move(cb)});
  return id;
}

void Motrel_Event_Output::RemoveListener(int id) {
  std::erase_if(*runtime_, [id](const Runtime& r) { return r.id == id; });
}

void Motrel_Event_Output::RemoveAllListeners() { runtime_->clear(); }

int Motrel_Event_Output::listenerCount() const {
  int n = 0;
  for (const auto& l : persistentListeners) n += l.target ? 1 : 0;
  return n + static_cast<int>(runtime_->size());
}

IMotrel_OutputReceiver* Motrel_Event_Output::Receiver(size_t index, eng::Component& target) {
  // Keyed by the object's id, which no later object reuses (an address may be).
  KnownReceiver* slot = &*firstReceiver_;
  if (index > 0) {
    std::vector<KnownReceiver>& known = *receivers_;
    if (known.size() < index) known.resize(index);
    slot = &known[index - 1];
  }
  KnownReceiver& k = *slot;
  if (k.target != target.instanceId()) {
    k.target = target.instanceId();
    k.receiver = dynamic_cast<IMotrel_OutputReceiver*>(&target);
  }
  return k.receiver;
}

void Motrel_Event_Output::Invoke(Motrel_Output output) {
  // Listeners run from copies: a listener may change the lists while it runs. The outermost
  // call copies into storage kept between calls, so a step does not allocate; a nested call
  // (a listener invoking this output again) takes its own copy.
  const bool outermost = !*invoking_;
  *invoking_ = true;
  struct Done {
    bool& flag;
    bool outermost;
    ~Done() {
      if (outermost) flag = false;
    }
  } done{*invoking_, outermost};
  if (persistentListeners.size() == 1) {
    // A lone listener needs no copy of the list: nothing of it is read once the listener runs
    // (the operation's name is copied before a call by name).
    const Listener& l = persistentListeners.front();
    if (eng::Component* c = l.target.get()) {
      IMotrel_OutputReceiver* receiver = l.operation == kReceiveOutput ? Receiver(0, *c) : nullptr;
      if (receiver) {
        receiver->ReceiveOutput(output);
      } else {
        const std::string operation = l.operation;
        eng::Ops::Call(*c, operation, std::any(output));
      }
    }
  } else {
    std::vector<Listener> nested;
    std::vector<Listener>& persistent = outermost ? *persistentCopy_ : nested;
    persistent = persistentListeners;
    for (size_t i = 0; i < persistent.size(); ++i) {
      const Listener& l = persistent[i];
      eng::Component* c = l.target.get();
      if (!c) continue;
      if (l.operation == kReceiveOutput)
        if (IMotrel_OutputReceiver* receiver = Receiver(i, *c)) {
          receiver->ReceiveOutput(output);
          continue;
        }
      eng::Ops::Call(*c, l.operation, std::any(output));
    }
  }
  if (runtime_->empty()) return;
  auto runtime = *runtime_;
  for (auto& r : runtime)
    if (r.cb) r.cb(output);
}
