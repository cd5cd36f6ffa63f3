#pragma once
// A map kept in insertion order that storage holds as two parallel lists, `keys` and
// `values`. The save step copies the map into the lists; the load step rebuilds the map from
// them. Between the two the map is the live data; the lists are only what was stored.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace Ostrim {

template <class K, class V>
class SerializableDictionary {
 public:
  std::vector<K> keys;
  std::vector<V> values;

  // Iterates in insertion order (the stored order right after a load).
  const std::vector<K>& Order() const { return order_; }
  size_t size() const { return order_.size(); }
  bool empty() const { return order_.empty(); }
  bool Contains(const K& k) const { return map_.count(k) != 0; }

  // Stable pointers: entries never move while they are in the map.
  V* Find(const K& k) {
    auto it = map_.find(k);
    return it == map_.end() ? nullptr : &it->second;
  }
  const V* Find(const K& k) const {
    auto it = map_.find(k);
    return it == map_.end() ? nullptr : &it->second;
  }
  V& operator[](const K& k) {
    auto [it, added] = map_.try_emplace(k);
    if (added) order_.push_back(k);
    return it->second;
  }
  void Set(const K& k, V v) { (*this)[k] = std::move(v); }
  bool Remove(const K& k) {
    if (map_.erase(k) == 0) return false;
    order_.erase(std::find(order_.begin(), order_.end(), k));
    return true;
  }
  void Clear() {
    map_.clear();
    order_.clear();
  }

  void OnBeforeSerialize() {
    keys.clear();
    values.clear();
    for (const K& k : order_) {
      keys.push_back(k);
      values.push_back(map_.at(k));
    }
  }

  // A repeated key or a values list shorter than keys stops the load at that pair (the pairs
  // before it stay); a longer values list has its surplus ignored. False with a reason then.
  bool OnAfterDeserialize(std::string* error = nullptr) {
    Clear();
    for (size_t i = 0; i < keys.size(); ++i) {
      if (i >= values.size()) {
        if (error) *error = "values shorter than keys at pair " + std::to_string(i);
        return false;
      }
      if (Contains(keys[i])) {
        if (error) *error = "repeated key at pair " + std::to_string(i);
        return false;
      }
      (*this)[keys[i]] = values[i];
    }
    return true;
  }

 private:
  std::unordered_map<K, V> map_;
  std::vector<K> order_;
};

}  // namespace Ostrim
