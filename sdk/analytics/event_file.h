#pragma once
// The analytics stand-ins record what they are sent as JSON lines, one file per service, in
// the analytics directory (the app's data directory unless set). Lines are appended at once
// (a line is small; a crash loses nothing acknowledged) and can be read back parsed.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sdk::analytics {

using Line = nlohmann::ordered_json;

// Directory of the analytics files; empty restores the default (the app's data directory).
void SetDirectory(std::string dir);
std::string Directory();

class EventFile {
 public:
  explicit EventFile(std::string fileName) : fileName_(std::move(fileName)) {}
  std::string path() const;
  // Adds "utcMs" and "realtime" to the line and appends it. A write failure logs a line.
  void Append(Line line) const;
  // Every line in the file; a line that does not parse is skipped with a log line.
  std::vector<Line> ReadAll() const;

 private:
  std::string fileName_;
};

}  // namespace sdk::analytics
