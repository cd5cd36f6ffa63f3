#pragma once
// Torque passed from one drivetrain part to the next.
//
// Motrel_Event_Output keeps two kinds of listeners: persistent ones, stored with the part and
// copied with a vehicle template (a component and the name of the one-argument operation to
// call on it, registered with ENG_OP), and run-time callbacks added by code, which a copy
// does not share.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

struct Motrel_Output {
  float NM = 0;  // newton-metres
};

// A part that takes the torque of the part before it through its "ReceiveOutput" operation. A
// persistent listener naming that operation on such a part is called directly, without the
// look-up of the operation by name on every call.
class IMotrel_OutputReceiver {
 public:
  virtual ~IMotrel_OutputReceiver() = default;
  virtual void ReceiveOutput(Motrel_Output o) = 0;
};

class Motrel_Event_Output {
 public:
  using Callback = std::function<void(Motrel_Output)>;

  // One cache line each (the handle and the operation's name fill it): a call reads both.
  struct alignas(64) Listener {
    eng::Ref<eng::Component> target;
    std::string operation = "ReceiveOutput";
  };
  std::vector<Listener> persistentListeners;

  void AddPersistentListener(eng::Component& target, std::string operation = "ReceiveOutput");
  // Run-time listener; answers an id for RemoveListener.
  int AddListener(Callback cb);
  void RemoveListener(int id);
  void RemoveAllListeners();
  int listenerCount() const;

  // Persistent listeners first (in order; gone targets are skipped), then run-time ones.
  void Invoke(Motrel_Output output);

 private:
  struct Runtime {
    int id = 0;
    Callback cb;
  };
  // Per listed position: the receiver interface of the target last seen there (null when it
  // has none), so the cast is not repeated on every call.
  struct KnownReceiver {
    uint64_t target = 0;
    IMotrel_OutputReceiver* receiver = nullptr;
  };
  IMotrel_OutputReceiver* Receiver(size_t index, eng::Component& target);
  // What every call reads comes first, beside the list: the run-time listeners, the flag of a
  // call under way and the first position's receiver (kept in place: a drivetrain output has
  // one listener), packed into the event's first 72 bytes.
  eng::Transient<std::vector<Runtime>> runtime_;
  eng::Transient<bool> invoking_;
  eng::Transient<int> nextId_;
  eng::Transient<KnownReceiver> firstReceiver_;
  // The other positions' receivers, by position in the list.
  eng::Transient<std::vector<KnownReceiver>> receivers_;
  eng::Transient<std::vector<Listener>> persistentCopy_;
};
