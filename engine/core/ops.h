#pragma once
// Operations reached by name: messages (SendMessage), delayed calls (Invoke) and the
// scene-data bindings (a button's click naming an operation). Each class registers the
// operations that are reached by name once, next to their definition:
//   ENG_OP(GameManager, ShowRateUs);
#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/routine.h"

namespace eng {

class Component;
namespace detail {
// Same result as dynamic_cast<T*>(c), remembered per type (component.h).
template <class T>
T* ComponentCast(Component* c);
}  // namespace detail

class Ops {
 public:
  using Thunk = std::function<bool(Component&, const std::any&)>;

  template <class T>
  static bool Register(std::string name, void (T::*m)()) {
    return Add(std::move(name), &AcceptsType<T>, [m](Component& c, const std::any&) {
      if (auto* t = detail::ComponentCast<T>(&c)) {
        (t->*m)();
        return true;
      }
      return false;
    });
  }
  template <class T, class A>
  static bool Register(std::string name, void (T::*m)(A)) {
    using V = std::remove_cvref_t<A>;
    return Add(std::move(name), &AcceptsType<T>, [m](Component& c, const std::any& arg) {
      auto* t = detail::ComponentCast<T>(&c);
      if (!t) return false;
      if (const V* v = std::any_cast<V>(&arg)) {
        (t->*m)(*v);
      } else {
        (t->*m)(ConvertArg<V>(arg));
      }
      return true;
    });
  }
  // An operation that is a routine: calling it by name starts the routine on the component.
  template <class T>
  static bool Register(std::string name, Routine (T::*m)()) {
    return Add(std::move(name), &AcceptsType<T>, [m](Component& c, const std::any&) {
      auto* t = detail::ComponentCast<T>(&c);
      if (!t) return false;
      StartOn(c, (t->*m)());
      return true;
    });
  }

  // Calls the named operation on c; false when c has no such operation.
  static bool Call(Component& c, std::string_view name, const std::any& arg = {});
  static bool Has(const Component& c, std::string_view name);

  using Accepts = bool (*)(const Component&);

 private:
  template <class T>
  static bool AcceptsType(const Component& c) {
    return detail::ComponentCast<const T>(const_cast<Component*>(&c)) != nullptr;
  }
  static bool Add(std::string name, Accepts accepts, Thunk t);
  static void StartOn(Component& c, Routine r);
  template <class V>
  static V ConvertArg(const std::any& a) {
    if constexpr (std::is_arithmetic_v<V>) {
      if (auto* i = std::any_cast<int>(&a)) return static_cast<V>(*i);
      if (auto* f = std::any_cast<float>(&a)) return static_cast<V>(*f);
      if (auto* d = std::any_cast<double>(&a)) return static_cast<V>(*d);
      if (auto* b = std::any_cast<bool>(&a)) return static_cast<V>(*b);
    }
    if constexpr (std::is_same_v<V, std::string>) {
      if (auto* s = std::any_cast<const char*>(&a)) return std::string(*s);
    }
    return V{};
  }
};

#define ENG_OP_CAT2(a, b) a##b
#define ENG_OP_CAT(a, b) ENG_OP_CAT2(a, b)
#define ENG_OP(Class, Method) \
  static const bool ENG_OP_CAT(eng_op_reg_, __LINE__) = ::eng::Ops::Register<Class>(#Method, &Class::Method)
// For overloaded methods: name the exact signature.
#define ENG_OP_SIG(Class, Method, Sig) \
  static const bool ENG_OP_CAT(eng_op_reg_, __LINE__) = \
      ::eng::Ops::Register<Class>(#Method, static_cast<Sig>(&Class::Method))

}  // namespace eng
