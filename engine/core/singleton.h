#pragma once
// A scene singleton found or created on first use: the first scene object carrying a T, or,
// when there is none, a new object named after the type carrying a new T. The look-up and the
// creation run under a class lock, so concurrent callers see one instance; the lock is
// recursive because creating the T runs its Awake, which may ask for the instance again. The
// kept handle empties when the object dies and resets with the engine.
//   class Manager : public eng::SceneSingleton<Manager> { ENG_COMPONENT(Manager) ... };
#include <mutex>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace eng {

template <class T, class Base = Component>
class SceneSingleton : public Base {
 public:
  SceneSingleton() = default;
  SceneSingleton(const SceneSingleton&) = default;

  static T* Instance() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!*m_Instance || (*m_Instance)->destroyRequested()) {
      T* found = FindObjectOfType<T>();
      if (!found) {
        GameObject& go = GameObject::Create(T::kTypeName);
        found = &go.AddComponent<T>();
      }
      *m_Instance = found;
    }
    return m_Instance->get();
  }

 protected:
  static inline Static<Ref<T>> m_Instance;
  static inline std::recursive_mutex m_Lock;
};

}  // namespace eng
