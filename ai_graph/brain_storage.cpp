/*
 * Converts a behaviour graph between JSON and a Brain. Reading goes text to JSON document to
 * Brain: Reader copies the fields in while checking their kind and range, CheckParents tests the
 * finished id links, RestoreAttachments rebuilds what nodes carry, then the id counter is raised
 * and the graph's own fix-up runs. Those steps depend on their order, since each uses what the one
 * before established. A refused document yields nullptr and a message with file, JSON path and
 * reason. Writing mirrors the reading, key for key, and first runs the storage steps of nodes and
 * maps, so it needs a mutable Brain.
 */
#include "ai_graph/brain_storage.h"

#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace Ostrim::AI {

namespace {

using nlohmann::json;

// Thrown by Reader::Fail from any depth of the reading code and caught in ReadBrain, which turns
// it into the error text. It must not leave ReadBrain, whose callers expect nullptr and a message.
struct Refusal {
  // The path is written from the document root, as in "$.Actions.values[2].Parent"; the file name
  // is put in front of it only when the message is built.
  std::string path, reason;
};

// "Root/Child/Leaf": a root object of the loaded scenes, then children by name.
eng::GameObject* FindScenePath(const std::string& path) {
  const size_t slash = path.find('/');
  eng::GameObject* root = eng::GameObject::Find(path.substr(0, slash));
  // A name without a slash is the root itself. Returning here also keeps the next line from
  // computing npos + 1, which wraps to 0 and would look for the root's name among its own
  // children.
  if (!root || slash == std::string::npos) return root;
  eng::Transform* t = root->transform().Find(std::string_view(path).substr(slash + 1));
  return t ? &t->gameObject() : nullptr;
}

// The inverse of FindScenePath: it climbs from the object to its root and puts each parent's name
// in front, so a Leaf under Child under Root gives "Root/Child/Leaf".
std::string ScenePath(const eng::GameObject& go) {
  std::string path = go.name();
  for (const eng::Transform* t = go.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
  return path;
}

// Checked access to the JSON document. Methods test an element's kind before calling get, because
// the library reports a mismatch with its own exception type, which ReadBrain does not catch.
// Paths are passed down and extended at each level, so a failure names the exact element.
class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  [[noreturn]] void Fail(const std::string& path, const std::string& reason) const { throw Refusal{path, reason}; }

  // Treats a key holding null like a missing key, so optional parts written as null come back as
  // absent. The pointer refers into the document and is valid only while that document lives
  // unchanged.
  const json* Member(const json& obj, const char* key) const {
    auto it = obj.find(key);
    return it == obj.end() || it->is_null() ? nullptr : &*it;
  }
  void Object(const json& j, const std::string& path) const {
    if (!j.is_object()) Fail(path, "expected an object");
  }
  int32_t Int(const json& j, const std::string& path) const {
    if (!j.is_number_integer()) Fail(path, "expected an integer");
    // Taken as 64 bits so that the range test sees the value before it is narrowed: 2147483648 is
    // refused here instead of turning into a negative id.
    const auto v = j.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
      Fail(path, "integer out of range");
    return static_cast<int32_t>(v);
  }
  float Float(const json& j, const std::string& path) const {
    if (!j.is_number()) Fail(path, "expected a number");
    const double d = j.get<double>();
    // Compared while still a double, since converting a value beyond the float range would lose
    // it: 1e39 is refused, while 1e38 passes.
    if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) Fail(path, "number out of range");
    return static_cast<float>(d);
  }
  // Both bounds are inclusive and come from the caller as plain numbers. When an enum gains a
  // member, the upper bound at each of its call sites has to grow too, or documents using the new
  // member are refused.
  template <class E>
  E Enum(const json& j, const std::string& path, int lo, int hi) const {
    const int32_t v = Int(j, path);
    if (v < lo || v > hi) Fail(path, "value " + std::to_string(v) + " is not a member");
    return static_cast<E>(v);
  }
  // In the Get overloads a missing key leaves `out` untouched, so the default set by the record's
  // own declaration stays in force. The type of `out` selects the overload and with it the check
  // that is made.
  void Get(const json& o, const char* key, const std::string& path, int32_t& out) const {
    if (const json* j = Member(o, key)) out = Int(*j, path + "." + key);
  }
  void Get(const json& o, const char* key, const std::string& path, float& out) const {
    if (const json* j = Member(o, key)) out = Float(*j, path + "." + key);
  }
  void Get(const json& o, const char* key, const std::string& path, bool& out) const {
    if (const json* j = Member(o, key)) {
      if (!j->is_boolean()) Fail(path + "." + key, "expected true or false");
      out = j->get<bool>();
    }
  }
  void Get(const json& o, const char* key, const std::string& path, std::string& out) const {
    if (const json* j = Member(o, key)) {
      if (!j->is_string()) Fail(path + "." + key, "expected a string");
      out = j->get<std::string>();
    }
  }
  const json* Array(const json& o, const char* key, const std::string& path) const {
    const json* j = Member(o, key);
    if (j && !j->is_array()) Fail(path + "." + key, "expected an array");
    return j;
  }
  // Unlike Get, this empties the list even when the key is absent. One bad element refuses the
  // whole document rather than being skipped.
  void Ids(const json& o, const char* key, const std::string& path, std::vector<int32_t>& out) const {
    out.clear();
    if (const json* a = Array(o, key, path))
      for (size_t i = 0; i < a->size(); ++i) out.push_back(Int((*a)[i], Index(path + "." + key, i)));
  }
  static std::string Index(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

  // The length must match n exactly. Components past n stay 0, which lets the two-number editor
  // positions share this code with the three-number vectors.
  eng::Vec3 Vec(const json& j, const std::string& path, int n) const {
    if (!j.is_array() || static_cast<int>(j.size()) != n)
      Fail(path, "expected an array of " + std::to_string(n) + " numbers");
    eng::Vec3 v{0.0f};
    for (int i = 0; i < n; ++i) v[i] = Float(j[i], Index(path, i));
    return v;
  }

  // A well-formed reference that finds nothing is not an error: a scene path with no match gives
  // null, and the value then simply holds no object. Only a wrong shape or an unknown kind refuses
  // the document. Scene references are looked up at read time, so they resolve only if their scene
  // is already loaded.
  eng::Object* ObjectRef(const json& j, const std::string& path) const {
    if (!j.is_object() || j.size() != 1) Fail(path, "expected null or one of {\"clip\"|\"template\"|\"scene\": name}");
    // The member's key and value, read through an iterator that outlives them.
    const auto member = j.begin();
    const std::string kind = member.key();
    const json& name = member.value();
    if (!name.is_string()) Fail(path + "." + kind, "expected a name");
    const std::string n = name.get<std::string>();
    if (kind == "clip") return eng::Resources::Load<eng::AudioClip>(n);
    if (kind == "template") return eng::Resources::Load<eng::GameObject>(n);
    if (kind == "scene") return FindScenePath(n);
    Fail(path, "unknown object kind \"" + kind + "\"");
  }

  Value ReadValue(const json& j, const std::string& path, int depth) const {
    Object(j, path);
    // The outermost value has depth 1 and array elements are one deeper, so a value at exactly
    // kMaxValueDepth is still read while its elements are refused. This bounds the recursion,
    // whatever the document nests.
    if (depth > kMaxValueDepth) Fail(path, "value arrays nested deeper than " + std::to_string(kMaxValueDepth));
    Value v;
    if (const json* t = Member(j, "Type")) v.Type = Enum<ValueType>(*t, path + ".Type", 0, 13);
    Get(j, "ID", path, v.ID);
    if (const json* x = Member(j, "Vector")) v.Vector = Vec(*x, path + ".Vector", 3);
    if (const json* o = Member(j, "Object")) {
      eng::Object* obj = ObjectRef(*o, path + ".Object");
      // The cast chooses the setter by the object's real class. A null result fails both casts and
      // leaves the value without an object.
      if (auto* go = dynamic_cast<eng::GameObject*>(obj)) v.SetSceneObject(go);
      else if (auto* clip = dynamic_cast<eng::AudioClip*>(obj)) v.SetAudioClip(clip);
    }
    Get(j, "Text", path, v.Text);
    if (const json* a = Array(j, "Array", path)) {
      v.Array = std::make_shared<ValueArray>();
      for (size_t i = 0; i < a->size(); ++i) v.Array->push_back(ReadValue((*a)[i], Index(path + ".Array", i), depth + 1));
    }
    if (const json* t = Member(j, "SubType")) v.SubType = Enum<ValueType>(*t, path + ".SubType", 0, 13);
    if (v.Type == ValueType::Array) {
      // An array value must own a storage vector even if the document gave none; with the empty
      // one, the clamp below brings its count to 0.
      if (!v.Array) v.Array = std::make_shared<ValueArray>();
      // A count past the elements would make readers run off the storage.
      const int n = static_cast<int>(v.Array->size());
      // With three elements a stored count of 5 becomes 3, and a count of -1 becomes 0. A count
      // below the size is kept, so surplus elements may stay in storage unused.
      if (v.Count() > n) v.SetCount(n);
      if (v.Count() < 0) v.SetCount(0);
    }
    return v;
  }

  // Reads the part that all node kinds share. The underscore fields are only stored here, in
  // serialized form; RestoreAttachments later has each node rebuild its attachment from them.
  void ReadLayerNode(const json& j, const std::string& path, LayerNode& node) const {
    Object(j, path);
    Get(j, "Parent", path, node.Parent);
    if (const json* p = Member(j, "EditorPosition")) {
      const eng::Vec3 v = Vec(*p, path + ".EditorPosition", 2);
      node.EditorPosition = {v.x, v.y};
    }
    Get(j, "_type", path, node._type);
    if (const json* a = Array(j, "_fieldNames", path)) {
      // The list is created before its elements are read, so an empty JSON array gives a present
      // but empty list while null or a missing key gives none. The writer keeps the same
      // distinction, as do the other optional lists below.
      node._fieldNames.emplace();
      for (size_t i = 0; i < a->size(); ++i) {
        if (!(*a)[i].is_string()) Fail(Index(path + "._fieldNames", i), "expected a string");
        node._fieldNames->push_back((*a)[i].get<std::string>());
      }
    }
    if (const json* a = Array(j, "_serializedValues", path)) {
      node._serializedValues.emplace();
      for (size_t i = 0; i < a->size(); ++i)
        node._serializedValues->push_back(ReadValue((*a)[i], Index(path + "._serializedValues", i), 1));
    }
    if (const json* a = Array(j, "_serializedValueArray", path)) {
      node._serializedValueArray = std::make_shared<ValueArray>();
      for (size_t i = 0; i < a->size(); ++i)
        node._serializedValueArray->push_back(ReadValue((*a)[i], Index(path + "._serializedValueArray", i), 1));
    }
    // Shared by the variable and trigger references, which have different element types but the
    // same JSON form, a list of objects with an "ID". An element without an ID gets 0, which
    // stands for none.
    auto refs = [&](const char* key, auto& out) {
      if (const json* a = Array(j, key, path)) {
        out.emplace();
        for (size_t i = 0; i < a->size(); ++i) {
          const std::string p = Index(path + "." + key, i);
          Object((*a)[i], p);
          int32_t id = 0;
          Get((*a)[i], "ID", p, id);
          out->push_back({id});
        }
      }
    };
    refs("_serializedVariableReferences", node._serializedVariableReferences);
    refs("_serializedTriggerReferences", node._serializedTriggerReferences);
    if (const json* a = Array(j, "_serializedEvents", path)) {
      node._serializedEvents.emplace();
      for (size_t i = 0; i < a->size(); ++i)
        node._serializedEvents->push_back(Enum<AIEvent>((*a)[i], Index(path + "._serializedEvents", i), 0, 24));
    }
  }

  void ReadTriggered(const json& j, const std::string& path, TriggeredNode& node) const {
    ReadLayerNode(j, path, node);
    Ids(j, "Triggers", path, node.Triggers);
  }
  void ReadEntry(const json& j, const std::string& path, EntryNode& node) const {
    ReadTriggered(j, path, node);
    Get(j, "Init", path, node.Init);
  }
  void ReadAction(const json& j, const std::string& path, ActionNode& node) const {
    ReadTriggered(j, path, node);
    Get(j, "Name", path, node.Name);
    Get(j, "HasLimitedTime", path, node.HasLimitedTime);
    if (const json* t = Member(j, "TimeLimit")) node.TimeLimit = ReadValue(*t, path + ".TimeLimit", 1);
    Get(j, "TimeOutTrigger", path, node.TimeOutTrigger);
    Get(j, "SuccessTrigger", path, node.SuccessTrigger);
    Get(j, "FailureTrigger", path, node.FailureTrigger);
    Ids(j, "Extensions", path, node.Extensions);
    // The four inner nodes are stored inside the action and not in a map, so they have no id of
    // their own. Leaving one out of the document keeps its default state.
    if (const json* e = Member(j, "Entry")) ReadEntry(*e, path + ".Entry", node.Entry);
    if (const json* e = Member(j, "Any")) ReadTriggered(*e, path + ".Any", node.Any);
    if (const json* e = Member(j, "Exit")) ReadTriggered(*e, path + ".Exit", node.Exit);
    if (const json* e = Member(j, "Fail")) ReadTriggered(*e, path + ".Fail", node.Fail);
  }
  void ReadNodeTrigger(const json& j, const std::string& path, NodeTrigger& t) const {
    Object(j, path);
    Get(j, "Name", path, t.Name);
    Get(j, "Target", path, t.Target);
    Get(j, "Owner", path, t.Owner);
    if (const json* x = Member(j, "Type")) t.Type = Enum<NodeTriggerType>(*x, path + ".Type", 0, 3);
    Get(j, "ID", path, t.ID);
    if (const json* x = Member(j, "Event")) t.Event = Enum<AIEvent>(*x, path + ".Event", 0, 24);
    if (const json* x = Member(j, "Expression")) t.Expression = ReadValue(*x, path + ".Expression", 1);
    Get(j, "ExpressionValue", path, t.ExpressionValue);
    Ids(j, "Values", path, t.Values);
    Ids(j, "Saves", path, t.Saves);
  }
  void ReadVariable(const json& j, const std::string& path, Variable& v) const {
    Object(j, path);
    Get(j, "Name", path, v.Name);
    if (const json* x = Member(j, "Value")) v.Value = ReadValue(*x, path + ".Value", 1);
    if (const json* x = Member(j, "Class")) v.Class = Enum<VariableClass>(*x, path + ".Class", 0, 2);
    Get(j, "OwningNode", path, v.OwningNode);
    Get(j, "HasConnection", path, v.HasConnection);
  }
  // Appends to t.Values without clearing it, so it expects a fresh trigger, as ReadMap provides.
  void ReadTrigger(const json& j, const std::string& path, Ostrim::AI::Trigger& t) const {
    Object(j, path);
    Get(j, "Name", path, t.Name);
    if (const json* a = Array(j, "Values", path)) {
      for (size_t i = 0; i < a->size(); ++i) {
        const std::string p = Index(path + ".Values", i);
        Object((*a)[i], p);
        TriggerValue tv;
        Get((*a)[i], "Name", p, tv.Name);
        if (const json* x = Member((*a)[i], "Type")) tv.Type = Enum<ValueType>(*x, p + ".Type", 0, 13);
        t.Values.push_back(tv);
      }
    }
  }

  // Maps are stored as two parallel arrays, with keys[i] naming values[i]. Having neither array
  // leaves the map as it was, and having just one is refused, since ids and records could not be
  // paired.
  template <class Map, class Fn>
  void ReadMap(const json& doc, const char* key, Map& map, Fn readValue) const {
    const std::string path = std::string("$.") + key;
    const json* m = Member(doc, key);
    if (!m) return;
    Object(*m, path);
    const json* keys = Array(*m, "keys", path);
    const json* values = Array(*m, "values", path);
    if (!keys && !values) return;
    if (!keys || !values) Fail(path, "a map needs both \"keys\" and \"values\"");
    map.keys.clear();
    map.values.clear();
    for (size_t i = 0; i < keys->size(); ++i) map.keys.push_back(Int((*keys)[i], Index(path + ".keys", i)));
    for (size_t i = 0; i < values->size() && i < keys->size(); ++i) {
      // The record is created first and filled in place. The reference handed to readValue holds
      // because that callback does not touch this map's values, and another element is added only
      // after it returns.
      map.values.emplace_back();
      readValue((*values)[i], Index(path + ".values", i), map.values.back());
    }
    std::string why;
    // The map builds its lookup from the two arrays here, so Find and Order are of use only after
    // this call. If it rejects the arrays, its own explanation becomes the reason in the error.
    if (!map.OnAfterDeserialize(&why)) Fail(path, why);
  }

  std::string file_;
};

// Every Parent must name an action, and action parents must not loop.
void CheckParents(const Reader& r, const Brain& b) {
  auto check = [&](const char* map, const std::vector<int32_t>& order, auto parentOf) {
    for (size_t i = 0; i < order.size(); ++i) {
      const int32_t p = parentOf(order[i]);
      if (p != 0 && !b.GetAction(p))
        r.Fail(Reader::Index(std::string("$.") + map + ".values", i) + ".Parent",
               "names no action (" + std::to_string(p) + ")");
    }
  };
  check("Actions", b.Actions.Order(), [&](int32_t id) { return b.Actions.Find(id)->Parent; });
  check("Expressions", b.Expressions.Order(), [&](int32_t id) { return b.Expressions.Find(id)->Parent; });
  check("Extensions", b.Extensions.Order(), [&](int32_t id) { return b.Extensions.Find(id)->Parent; });
  check("Comments", b.Comments.Order(), [&](int32_t id) { return b.Comments.Find(id)->Parent; });
  // This pass relies on the first one: each nonzero Parent is now known to name an action, so the
  // result of Find can be dereferenced while climbing.
  const auto& order = b.Actions.Order();
  for (size_t i = 0; i < order.size(); ++i) {
    std::set<int32_t> seen;
    // Climbs until the top level. If 4 has parent 7 and 7 has parent 4, the walk goes 4, 7, 4 and
    // the second 4 cannot be inserted, so the document is refused. An action that is its own
    // parent fails on its second step. Without this, a climb that ends only at 0 would never
    // finish.
    for (int32_t id = order[i]; id != 0; id = b.Actions.Find(id)->Parent) {
      if (!seen.insert(id).second)
        r.Fail(Reader::Index("$.Actions.values", i) + ".Parent", "parents loop");
    }
  }
}

// Attachments are rebuilt before the fix-up, which reads the action classes.
void RestoreAttachments(Brain& b, const std::string& file) {
  // An attachment that cannot be rebuilt is only logged and does not refuse the graph: the node
  // keeps its id and links, so transitions that name it still find it. Layer nodes are logged with
  // id 0, having none.
  auto restore = [&](const char* map, LayerNode& node, int32_t id) {
    if (!node.OnAfterDeserialize())
      eng::Log::Warningf("{}: $.{} id {}: unknown class \"{}\", node loads without attachment", file, map, id, node._type);
  };
  for (Layer& l : b.Layers) {
    restore("Layers.Entry", l.Entry, 0);
    restore("Layers.Any", l.Any, 0);
  }
  for (int32_t id : b.Actions.Order()) {
    ActionNode& a = *b.Actions.Find(id);
    restore("Actions", a, id);
    // Each inner node was read with its own stored class and values, so it is restored separately;
    // the log names it by the id of the action that holds it.
    for (LayerNode* sub : {static_cast<LayerNode*>(&a.Entry), static_cast<LayerNode*>(&a.Any),
                           static_cast<LayerNode*>(&a.Exit), static_cast<LayerNode*>(&a.Fail)})
      restore("Actions", *sub, id);
  }
  for (int32_t id : b.Expressions.Order()) restore("Expressions", *b.Expressions.Find(id), id);
  for (int32_t id : b.Extensions.Order()) restore("Extensions", *b.Extensions.Find(id), id);
  for (int32_t id : b.Comments.Order()) restore("Comments", *b.Comments.Find(id), id);
}

// --- writing

json WriteValue(const Value& v) {
  json j;
  j["Type"] = static_cast<int>(v.Type);
  j["ID"] = v.ID;
  j["Vector"] = {v.Vector.x, v.Vector.y, v.Vector.z};
  if (eng::GameObject* go = v.SceneObject()) {
    // A template is named alone because it is loaded as a resource, while a placed object needs
    // its whole path to be found again among the loaded scenes.
    j["Object"] = go->isTemplate() ? json{{"template", go->name()}}
                                                                  : json{{"scene", ScenePath(*go)}};
  } else if (eng::AudioClip* clip = v.AudioClip()) {
    j["Object"] = {{"clip", clip->name()}};
  } else {
    j["Object"] = nullptr;
  }
  j["Text"] = v.Text;
  if (v.Array) {
    json a = json::array();
    for (const Value& e : *v.Array) a.push_back(WriteValue(e));
    j["Array"] = a;
  } else {
    j["Array"] = nullptr;
  }
  j["SubType"] = static_cast<int>(v.SubType);
  return j;
}

json WriteLayerNode(LayerNode& n) {
  // Must come before the fields are copied, since it gives the node the chance to bring its
  // serialized fields up to date with its attachment. It is also why the node writers take
  // non-const references.
  n.OnBeforeSerialize();
  json j;
  j["Parent"] = n.Parent;
  j["EditorPosition"] = {n.EditorPosition.x, n.EditorPosition.y};
  j["_type"] = n._type;
  j["_fieldNames"] = n._fieldNames ? json(*n._fieldNames) : json(nullptr);
  auto values = [](const auto& a) {
    if (!a) return json(nullptr);
    json out = json::array();
    for (const Value& v : *a) out.push_back(WriteValue(v));
    return out;
  };
  j["_serializedValues"] = values(n._serializedValues);
  j["_serializedValueArray"] = values(n._serializedValueArray);
  auto refs = [](const auto& a) {
    if (!a) return json(nullptr);
    json out = json::array();
    for (const auto& r : *a) out.push_back({{"ID", r.ID}});
    return out;
  };
  j["_serializedVariableReferences"] = refs(n._serializedVariableReferences);
  j["_serializedTriggerReferences"] = refs(n._serializedTriggerReferences);
  if (n._serializedEvents) {
    json e = json::array();
    for (AIEvent x : *n._serializedEvents) e.push_back(static_cast<int>(x));
    j["_serializedEvents"] = e;
  } else {
    j["_serializedEvents"] = nullptr;
  }
  return j;
}

json WriteTriggered(TriggeredNode& n) {
  json j = WriteLayerNode(n);
  j["Triggers"] = n.Triggers;
  return j;
}
json WriteEntry(EntryNode& n) {
  json j = WriteTriggered(n);
  j["Init"] = n.Init;
  return j;
}
json WriteAction(ActionNode& n) {
  json j = WriteTriggered(n);
  j["Name"] = n.Name;
  j["HasLimitedTime"] = n.HasLimitedTime;
  j["TimeLimit"] = WriteValue(n.TimeLimit);
  j["TimeOutTrigger"] = n.TimeOutTrigger;
  j["SuccessTrigger"] = n.SuccessTrigger;
  j["FailureTrigger"] = n.FailureTrigger;
  j["Extensions"] = n.Extensions;
  j["Entry"] = WriteEntry(n.Entry);
  j["Any"] = WriteTriggered(n.Any);
  j["Exit"] = WriteTriggered(n.Exit);
  j["Fail"] = WriteTriggered(n.Fail);
  return j;
}

// OnBeforeSerialize prepares the key list, and the values are then taken from the live entries
// through Find in that same order, which keeps keys[i] and values[i] paired.
template <class Map, class Fn>
json WriteMap(Map& map, Fn write) {
  map.OnBeforeSerialize();
  json values = json::array();
  for (size_t i = 0; i < map.keys.size(); ++i) values.push_back(write(*map.Find(map.keys[i])));
  return {{"keys", map.keys}, {"values", values}};
}

// One list drives both reading and writing, with the member name doubling as the JSON key. A
// switch added to Brain but not listed here is neither saved nor loaded. Renaming one changes its
// key, so a document with the former name loads with the default and no error.
#define BRAIN_SWITCHES(X)                                                                                   \
  X(TriggerInvestigation) X(CoverInvestigationTimer) X(UncoveredInvestigationTimer) X(CoverCheckRange)      \
  X(HandleReceivedHits) X(SetAttackerAsTarget) X(SearchIfUnknownEnemies) X(SetVisibleTargetIfNone)          \
  X(UnsetDeadTargets) X(SetVeryCloseTargets) X(SetCloseTargetThreshold) X(ReactToEnemySounds)               \
  X(HearSoundSetTargetIfCurrentInvisible) X(HearSoundSearchIfNoEnemies) X(TriggerTargetTooClose)            \
  X(TargetTooCloseThreshold) X(ReactToFriendTargets) X(SetFriendTargetIfNone)                              \
  X(SetNewFriendTargetIfOwnInvisible) X(UpdateFriendTargetIfSameAndVisible) X(TellFriendsAboutTarget)       \
  X(CommunicationDistance) X(CommunicateDelay) X(OnlyVisibleDeath) X(OnlyVisibleResurrection)               \
  X(OnlyVisibleSpawn) X(GenerateSpecificDeathEvents) X(GenerateSpecificResurrectionEvents)                 \
  X(GenerateSpecificSpawnEvents) X(StopOnDeath) X(ContinueOnResurrection) X(SearchIfFindDeathWithNoTarget)

}  // namespace

// On failure the half-filled graph is dropped and `error` is set; on success `error` is left as it
// was. A message reads like "a.json: $.Layers[0].Name: expected a string".
std::shared_ptr<Brain> ReadBrain(const json& doc, const std::string& file, std::string& error) {
  Reader r(file);
  auto brain = std::make_shared<Brain>();
  Brain& b = *brain;
  try {
    r.Object(doc, "$");
// The member's type picks the matching Get overload, so bool and float switches can share one
// list.
#define READ_SWITCH(name) r.Get(doc, #name, "$", b.name);
    BRAIN_SWITCHES(READ_SWITCH)
#undef READ_SWITCH
    if (const json* layers = r.Array(doc, "Layers", "$")) {
      for (size_t i = 0; i < layers->size(); ++i) {
        const std::string p = Reader::Index("$.Layers", i);
        const json& lj = (*layers)[i];
        r.Object(lj, p);
        Layer& l = b.Layers.emplace_back();
        r.Get(lj, "Name", p, l.Name);
        r.Get(lj, "IsFreezingLayersAbove", p, l.IsFreezingLayersAbove);
        r.Ids(lj, "Actions", p, l.Actions);
        r.Ids(lj, "Expressions", p, l.Expressions);
        r.Ids(lj, "GlobalSaves", p, l.GlobalSaves);
        r.Ids(lj, "Comments", p, l.Comments);
        if (const json* e = r.Member(lj, "Entry")) r.ReadEntry(*e, p + ".Entry", l.Entry);
        if (const json* e = r.Member(lj, "Any")) r.ReadTriggered(*e, p + ".Any", l.Any);
      }
    }
    r.ReadMap(doc, "Actions", b.Actions, [&](const json& j, const std::string& p, ActionNode& n) { r.ReadAction(j, p, n); });
    r.ReadMap(doc, "Variables", b.Variables, [&](const json& j, const std::string& p, Variable& v) { r.ReadVariable(j, p, v); });
    r.ReadMap(doc, "Expressions", b.Expressions,
              [&](const json& j, const std::string& p, ExpressionNode& n) { r.ReadLayerNode(j, p, n); });
    r.ReadMap(doc, "Extensions", b.Extensions, [&](const json& j, const std::string& p, ExtensionNode& n) {
      r.ReadLayerNode(j, p, n);
      r.Get(j, "Owner", p, n.Owner);
    });
    r.ReadMap(doc, "Comments", b.Comments, [&](const json& j, const std::string& p, CommentNode& n) {
      r.ReadLayerNode(j, p, n);
      r.Get(j, "Text", p, n.Text);
    });
    r.ReadMap(doc, "Triggers", b.Triggers,
              [&](const json& j, const std::string& p, Ostrim::AI::Trigger& t) { r.ReadTrigger(j, p, t); });
    r.ReadMap(doc, "NodeTriggers", b.NodeTriggers,
              [&](const json& j, const std::string& p, NodeTrigger& t) { r.ReadNodeTrigger(j, p, t); });
    r.Get(doc, "_id", "$", b._id);
    // Still inside the try block, because it reports broken links through Fail. The steps after
    // the block do not use Fail and work on a graph whose parents are known to be sound.
    CheckParents(r, b);
  } catch (const Refusal& f) {
    error = file + ": " + f.path + ": " + f.reason;
    return nullptr;
  }
  RestoreAttachments(b, file);
  // Ids given out by the fix-up must not collide with stored ones, whatever `_id` says.
  int32_t highest = 0;
  for (auto* order : {&b.Actions.Order(), &b.Variables.Order(), &b.Expressions.Order(), &b.Extensions.Order(),
                      &b.Comments.Order(), &b.Triggers.Order(), &b.NodeTriggers.Order()})
    for (int32_t id : *order) highest = std::max(highest, id);
  // With a stored _id of 4 and a highest id of 9 the counter becomes 9, and the next id given out
  // is 10. A stored 12 stays 12, so ids of removed records are not handed out again. This has to
  // precede the fix-up, which may take new ids.
  b._id = std::max(b._id, highest);
  b.OnAfterDeserialize();
  return brain;
}

std::shared_ptr<Brain> ReadBrainText(const std::string& text, const std::string& file, std::string& error) {
  // The last argument turns off parse exceptions, so malformed text comes back as a discarded
  // value that is tested below.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = file + ": $: not valid JSON";
    return nullptr;
  }
  return ReadBrain(doc, file, error);
}

std::shared_ptr<Brain> ReadBrainFile(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": $: cannot be read";
    return nullptr;
  }
  std::stringstream ss;
  // Takes the file in whole. An empty file leaves an empty text, which is then reported as invalid
  // JSON rather than as unreadable.
  ss << in.rdbuf();
  return ReadBrainText(ss.str(), path, error);
}

// Changes no links or switches itself, but the storage steps it triggers may update the serialized
// fields of nodes and the key lists of maps.
json WriteBrain(Brain& b) {
  b.OnBeforeSerialize();
  json doc;
#define WRITE_SWITCH(name) doc[#name] = b.name;
  BRAIN_SWITCHES(WRITE_SWITCH)
#undef WRITE_SWITCH
  json layers = json::array();
  // Layers are a plain array and their position is their index, so the order written here is the
  // order they get back on reading.
  for (Layer& l : b.Layers) {
    layers.push_back({{"Name", l.Name},
                      {"IsFreezingLayersAbove", l.IsFreezingLayersAbove},
                      {"Actions", l.Actions},
                      {"Expressions", l.Expressions},
                      {"GlobalSaves", l.GlobalSaves},
                      {"Comments", l.Comments},
                      {"Entry", WriteEntry(l.Entry)},
                      {"Any", WriteTriggered(l.Any)}});
  }
  doc["Layers"] = layers;
  doc["Actions"] = WriteMap(b.Actions, [](ActionNode& n) { return WriteAction(n); });
  doc["Variables"] = WriteMap(b.Variables, [](Variable& v) {
    return json{{"Name", v.Name},
                {"Value", WriteValue(v.Value)},
                {"Class", static_cast<int>(v.Class)},
                {"OwningNode", v.OwningNode},
                {"HasConnection", v.HasConnection}};
  });
  doc["Expressions"] = WriteMap(b.Expressions, [](ExpressionNode& n) { return WriteLayerNode(n); });
  doc["Extensions"] = WriteMap(b.Extensions, [](ExtensionNode& n) {
    json j = WriteLayerNode(n);
    j["Owner"] = n.Owner;
    return j;
  });
  doc["Comments"] = WriteMap(b.Comments, [](CommentNode& n) {
    json j = WriteLayerNode(n);
    j["Text"] = n.Text;
    return j;
  });
  doc["Triggers"] = WriteMap(b.Triggers, [](Ostrim::AI::Trigger& t) {
    json values = json::array();
    for (const TriggerValue& v : t.Values) values.push_back({{"Name", v.Name}, {"Type", static_cast<int>(v.Type)}});
    return json{{"Name", t.Name}, {"Values", values}};
  });
  doc["NodeTriggers"] = WriteMap(b.NodeTriggers, [](NodeTrigger& t) {
    return json{{"Name", t.Name},
                {"Target", t.Target},
                {"Owner", t.Owner},
                {"Type", static_cast<int>(t.Type)},
                {"ID", t.ID},
                {"Event", static_cast<int>(t.Event)},
                {"Expression", WriteValue(t.Expression)},
                {"ExpressionValue", t.ExpressionValue},
                {"Values", t.Values},
                {"Saves", t.Saves}};
  });
  // Saved although it could be derived from the highest id, because after a removal the counter
  // may be larger, and ids must not be reused.
  doc["_id"] = b._id;
  return doc;
}

}  // namespace Ostrim::AI
