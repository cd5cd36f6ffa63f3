#pragma once
// The file form of a behaviour graph: one JSON document per brain in the stored layout
// (the reaction switches, `Layers`, the seven maps as `keys`/`values`, `_id`; nodes with their
// parameter storage). Objects inside values are null or {"clip"|"template"|"scene": name},
// resolved at load (a scene name by the path of an object in the loaded scenes).
//
// Reading validates every record: a wrong JSON type or out-of-range enumeration, a malformed
// map, a `Parent` that names no action or loops, or value arrays nested deeper than
// kMaxValueDepth refuse the whole file with one line "file: $.json.path: reason". A stored
// class the program lacks loads without attachment and warns. Reading then runs the load
// steps in order: node attachments, maps, and last the brain's result-trigger fix-up.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "ai_graph/brain.h"

namespace Ostrim::AI {

inline constexpr int kMaxValueDepth = 8;

// nullptr with `error` set on refusal.
std::shared_ptr<Brain> ReadBrain(const nlohmann::json& doc, const std::string& file, std::string& error);
std::shared_ptr<Brain> ReadBrainText(const std::string& text, const std::string& file, std::string& error);
std::shared_ptr<Brain> ReadBrainFile(const std::string& path, std::string& error);

// Runs every save step (nodes, maps) and writes the stored layout.
nlohmann::json WriteBrain(Brain& brain);

}  // namespace Ostrim::AI
