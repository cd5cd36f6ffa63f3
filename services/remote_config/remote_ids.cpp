/*
 * Confirms that a local id exists in the table by scanning its rows in order.
 */
#include "services/remote_config/remote_ids.h"

#include "engine/core/log.h"

std::string RemoteIds::GetId(std::string_view keyName) const {
  for (const auto& e : entries)
    if (e.id == keyName) return std::string(keyName);
  eng::Log::Warningf("RemoteIds: '{}' not found in entries list!", keyName);
  return {};
}
