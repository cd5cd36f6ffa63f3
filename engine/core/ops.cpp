/*
 * Keeps one process-wide table from operation name to registered entries. Add appends to it, while
 * Call and Has use the first entry whose type test accepts the component.
 */
#include "engine/core/ops.h"

#include <map>
#include <vector>

#include "engine/core/component.h"

namespace eng {
namespace {
struct Entry {
  Ops::Accepts accepts;
  Ops::Thunk call;
};
// A function-local static, so registrations made by other files' static initialisers find the map
// already built.
std::map<std::string, std::vector<Entry>, std::less<>>& Table() {
  static std::map<std::string, std::vector<Entry>, std::less<>> t;
  return t;
}
}  // namespace

bool Ops::Add(std::string name, Accepts accepts, Thunk t) {
  Table()[std::move(name)].push_back(Entry{accepts, std::move(t)});
  return true;
}

bool Ops::Call(Component& c, std::string_view name, const std::any& arg) {
  auto it = Table().find(name);
  if (it == Table().end()) return false;
  // Registration order decides: if a base and a derived class both registered the name, the
  // earlier entry wins.
  for (auto& e : it->second)
    if (e.accepts(c)) return e.call(c, arg);
  return false;
}

bool Ops::Has(const Component& c, std::string_view name) {
  auto it = Table().find(name);
  if (it == Table().end()) return false;
  for (auto& e : it->second)
    if (e.accepts(c)) return true;
  return false;
}

void Ops::StartOn(Component& c, Routine r) { c.StartRoutine(std::move(r)); }

}  // namespace eng
