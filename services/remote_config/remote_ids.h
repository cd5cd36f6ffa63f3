#pragma once
// The remote-config key table: which local id of the value store is fed from which remote
// key, in which type, with which default. The rows are data of the build (content/).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

enum class RemoteValueType { Bool = 0, Int = 1, String = 2, Double = 3 };

struct RemoteConfigEntry {
  std::string id;           // local id, the name the store's getters read
  std::string firebaseKey;  // key on the remote service
  RemoteValueType type = RemoteValueType::Bool;
  bool defaultBool = false;
  int32_t defaultInt = 0;
  std::string defaultString;
  double defaultDouble = 0.0;
};

class RemoteIds : public eng::Asset {
  ENG_ASSET(RemoteIds)

  std::vector<RemoteConfigEntry> entries;

  // keyName when an entry has that id; otherwise a warning and the empty text.
  std::string GetId(std::string_view keyName) const;
};
