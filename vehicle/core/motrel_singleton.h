#pragma once
// A scene singleton found or created on first use: the first scene object carrying a T, or,
// when there is none, a new object named after the type carrying a new T. The look-up and the
// creation run under a class lock, so concurrent callers see one instance. The lock is
// recursive because creating the T runs its Awake, which may ask for the instance again.
#include <mutex>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "vehicle/core/motrel_component.h"

template <class T>
class Motrel_Singleton : public Motrel_GenericComponent {
 public:
  Motrel_Singleton() = default;
  Motrel_Singleton(const Motrel_Singleton&) = default;

  static T* Instance() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!*m_Instance || (*m_Instance)->destroyRequested()) {
      T* found = eng::FindObjectOfType<T>();
      if (!found) {
        eng::GameObject& go = eng::GameObject::Create(T::kTypeName);
        found = &go.AddComponent<T>();
      }
      *m_Instance = found;
    }
    return m_Instance->get();
  }

 protected:
  static inline eng::Static<eng::Ref<T>> m_Instance;
  static inline std::recursive_mutex m_Lock;
};
