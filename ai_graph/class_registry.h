#pragma once
// The closed table of behaviour classes a graph asset may name: the stored class name
// ("Ostrim.AI.<Class>") → a factory of a default instance, plus the marks the class carries
// (its result triggers and their parameters, whether it finishes in one step, its folder).
//
// A class registers itself beside its definition, in its own .cpp, at file scope:
//
//   OSTRIM_AI_CLASS(Wait, Action) {
//     return Marks().Success("Done");
//   }
//
// and names itself once in ai_graph/classes.def (OSTRIM_AI_CLASS_ENTRY(Wait)), which keeps its
// file linked into every program that loads graphs. Tests may Register classes directly.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "ai_graph/behaviour.h"
#include "ai_graph/value.h"

namespace Ostrim::AI {

enum class BehaviourKind { Action, Expression, Extension };

// A value that an action reports with a result, in report order.
struct ResultParameter {
  std::string Name;
  ValueType Type = ValueType::Unknown;
  bool IsArray = false;
};

struct ClassInfo {
  std::string Name;       // the class name, e.g. "Wait"
  std::string Qualified;  // the stored name, "Ostrim.AI." + Name
  BehaviourKind Kind = BehaviourKind::Action;
  std::function<std::shared_ptr<Behaviour>()> Make;
  std::type_index Type = typeid(void);
  // Result triggers: none when unset; a set but empty name counts as none too.
  std::optional<std::string> Success;
  std::vector<ResultParameter> SuccessParameters;
  std::optional<std::string> Failure;
  std::vector<ResultParameter> FailureParameters;
  bool Immediate = false;
  std::string Folder;
  // Actions only: the extension kinds a node admits, in the order marked.
  std::vector<AllowEntry> Allows;
};

// Fluent marks of one class, returned by the body of OSTRIM_AI_CLASS.
class Marks {
 public:
  Marks& Success(std::string name, std::vector<ResultParameter> parameters = {}) {
    info_.Success = std::move(name);
    info_.SuccessParameters = std::move(parameters);
    return *this;
  }
  Marks& Failure(std::string name, std::vector<ResultParameter> parameters = {}) {
    info_.Failure = std::move(name);
    info_.FailureParameters = std::move(parameters);
    return *this;
  }
  Marks& Immediate(bool immediate = true) {
    info_.Immediate = immediate;
    return *this;
  }
  Marks& Folder(std::string folder) {
    info_.Folder = std::move(folder);
    return *this;
  }
  // Actions only: which extensions a node of the class admits.
  Marks& AllowMove(bool allow = true) { return Allow(AllowMark::Move, allow); }
  Marks& AllowAim(bool allow = true) { return Allow(AllowMark::Aim, allow); }
  Marks& AllowFire(bool allow = true) { return Allow(AllowMark::Fire, allow); }
  Marks& AllowAimAndFire(bool allow = true) { return Allow(AllowMark::AimAndFire, allow); }
  Marks& AllowCrouch(bool allow = true) { return Allow(AllowMark::Crouch, allow); }
  Marks& Allow(AllowMark mark, bool allow) {
    info_.Allows.push_back({mark, allow});
    return *this;
  }
  ClassInfo& info() { return info_; }

 private:
  ClassInfo info_;
};

class ClassRegistry {
 public:
  // Adds or replaces the class of that name; answers true.
  static bool Register(ClassInfo info);
  template <class T>
  static bool Register(const std::string& name, BehaviourKind kind, Marks marks) {
    ClassInfo& info = marks.info();
    info.Name = name;
    info.Qualified = "Ostrim.AI." + name;
    info.Kind = kind;
    info.Type = typeid(T);
    info.Make = [allows = info.Allows] {
      auto made = std::make_shared<T>();
      if constexpr (std::is_base_of_v<BaseAction, T>) made->ReadAllowMarks(allows);
      return made;
    };
    return Register(info);
  }
  static void Unregister(std::string_view qualified);

  // By stored name; nullptr for an unknown class.
  static const ClassInfo* Find(std::string_view qualified);
  // The class of an instance; nullptr when its class is not registered.
  static const ClassInfo* Of(const Behaviour& behaviour);
  static std::vector<const ClassInfo*> All();
};

}  // namespace Ostrim::AI

// Used at file scope (outside any namespace), after the class is declared.
#define OSTRIM_AI_CLASS(Class, Kind)                                                            \
  namespace Ostrim::AI::classes {                                                               \
  static Marks Marks_##Class();                                                                 \
  void Register_##Class() { ClassRegistry::Register<Class>(#Class, BehaviourKind::Kind, Marks_##Class()); } \
  }                                                                                             \
  ::Ostrim::AI::Marks Ostrim::AI::classes::Marks_##Class()
