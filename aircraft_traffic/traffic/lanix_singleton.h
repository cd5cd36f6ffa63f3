#pragma once
// A scene singleton found or created on first use: the first scene object carrying a T, or,
// when there is none, a new object named after the type carrying a new T. The look-up and the
// creation run under a class lock; it is recursive because creating the T runs its Awake,
// which may ask for the instance again. The kept reference resets with the engine.
#include <mutex>

#include "engine/core/component.h"
#include "engine/core/event.h"

template <class T>
class Lanix_Singleton : public eng::Component {
 public:
  Lanix_Singleton() = default;
  Lanix_Singleton(const Lanix_Singleton&) = default;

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
