/*
 * Holds one process-wide map from stored class name to ClassInfo. The first lookup, removal or
 * listing goes through Get, which runs the Register_ function of each class in classes.def; those
 * functions write to the map through Raw. Later calls reuse the filled map.
 */
#include "ai_graph/class_registry.h"

#include <map>
#include <mutex>

namespace Ostrim::AI {

#define OSTRIM_AI_CLASS_ENTRY(Class) \
  namespace classes {                \
  void Register_##Class();           \
  }
#include "ai_graph/classes.def"
#undef OSTRIM_AI_CLASS_ENTRY

namespace {

struct Table {
  std::map<std::string, ClassInfo, std::less<>> byName;
};

Table& Raw() {
  static Table t;
  return t;
}

// The built-in classes register on first use of the table; tests add theirs on top.
Table& Get() {
  static std::once_flag once;
  std::call_once(once, [] {
#define OSTRIM_AI_CLASS_ENTRY(Class) classes::Register_##Class();
#include "ai_graph/classes.def"
#undef OSTRIM_AI_CLASS_ENTRY
  });
  return Raw();
}

}  // namespace

bool ClassRegistry::Register(ClassInfo info) {
  // Raw rather than Get: the built-in registrations run inside Get's call_once, and calling Get
  // here would enter it again before it has finished.
  Table& t = Raw();
  const std::string key = info.Qualified;
  t.byName[key] = std::move(info);
  return true;
}

void ClassRegistry::Unregister(std::string_view qualified) {
  Table& t = Get();
  auto it = t.byName.find(qualified);
  if (it != t.byName.end()) t.byName.erase(it);
}

const ClassInfo* ClassRegistry::Find(std::string_view qualified) {
  Table& t = Get();
  auto it = t.byName.find(qualified);
  return it == t.byName.end() ? nullptr : &it->second;
}

const ClassInfo* ClassRegistry::Of(const Behaviour& behaviour) { return Of(std::type_index(typeid(behaviour))); }

const ClassInfo* ClassRegistry::Of(std::type_index type) {
  for (auto& [name, info] : Get().byName)
    if (info.Type == type) return &info;
  return nullptr;
}

// The pointers aim into the map's own nodes, so each holds until its class is unregistered; the
// order is by stored name.
std::vector<const ClassInfo*> ClassRegistry::All() {
  std::vector<const ClassInfo*> all;
  for (auto& [name, info] : Get().byName) all.push_back(&info);
  return all;
}

}  // namespace Ostrim::AI
