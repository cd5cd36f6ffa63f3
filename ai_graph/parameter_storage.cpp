// A node's attachment is stored as its class name and per-field arrays of parameter values,
// and rebuilt on load by class lookup, default construction and matching of field names, so
// that graphs stored before a class gained, lost or retyped a field still load.
#include "ai_graph/class_registry.h"
#include "ai_graph/nodes.h"

namespace Ostrim::AI {

namespace {
template <class T>
void Resize(std::optional<std::vector<T>>& a, size_t n) {
  if (!a || a->size() != n) a = std::vector<T>(n);
}
}  // namespace

void LayerNode::OnBeforeSerialize() {
  if (!attachment_) {
    _type.clear();
    _fieldNames.reset();
    _serializedValues.reset();
    _serializedVariableReferences.reset();
    return;
  }
  const ClassInfo* info = ClassRegistry::Of(*attachment_);
  _type = info ? info->Qualified : std::string();
  const size_t n = fields_.size();
  Resize(_fieldNames, n);
  Resize(_serializedValues, n);
  Resize(_serializedVariableReferences, n);
  Resize(_serializedTriggerReferences, n);
  Resize(_serializedEvents, n);
  _serializedValueArray.reset();
  for (size_t i = 0; i < n; ++i) {
    const Field& f = fields_[i];
    (*_fieldNames)[i] = f.Name;
    if (const Value* v = f.AsValue()) (*_serializedValues)[i] = *v;
    else if (auto* list = f.AsValueArray()) _serializedValueArray = *list;
    else if (auto* r = f.AsVariableReference()) (*_serializedVariableReferences)[i] = *r;
    else if (auto* t = f.AsTriggerReference()) (*_serializedTriggerReferences)[i] = *t;
    else if (auto* e = f.AsEvent()) (*_serializedEvents)[i] = *e;
  }
}

bool LayerNode::OnAfterDeserialize() {
  SetAttachment(nullptr);
  if (_type.empty()) return true;
  const ClassInfo* info = ClassRegistry::Find(_type);
  if (!info || !info->Make) return false;
  SetAttachment(info->Make());
  if (!_fieldNames) return true;
  for (const Field& f : fields_) {
    size_t j = 0;
    while (j < _fieldNames->size() && (*_fieldNames)[j] != f.Name) ++j;
    if (j == _fieldNames->size()) continue;  // the stored data lacks it: keep the default
    if (Value* v = f.AsValue()) {
      if (_serializedValues && j < _serializedValues->size()) *v = (*_serializedValues)[j];
    } else if (auto* list = f.AsValueArray()) {
      *list = _serializedValueArray;
    } else if (auto* r = f.AsVariableReference()) {
      if (_serializedVariableReferences && j < _serializedVariableReferences->size())
        *r = (*_serializedVariableReferences)[j];
    } else if (auto* t = f.AsTriggerReference()) {
      if (_serializedTriggerReferences && j < _serializedTriggerReferences->size())
        *t = (*_serializedTriggerReferences)[j];
    } else if (auto* e = f.AsEvent()) {
      if (_serializedEvents && j < _serializedEvents->size()) *e = (*_serializedEvents)[j];
    }
  }
  return true;
}

}  // namespace Ostrim::AI
