/*
 * Appends JSON lines to a file and reads them back parsed. Both directions go through path(),
 * which looks up the shared directory anew, so SetDirectory also redirects EventFile objects that
 * already exist.
 */
#include "sdk/analytics/event_file.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/device/application.h"

namespace sdk::analytics {
namespace {
std::string& Dir() {
  static std::string* d = [] {
    auto* s = new std::string();
    eng::detail::RegisterStaticReset(s, [s] { s->clear(); });
    return s;
  }();
  return *d;
}
}  // namespace

void SetDirectory(std::string dir) { Dir() = std::move(dir); }
std::string Directory() { return Dir().empty() ? eng::Application::persistentDataPath() : Dir(); }

std::string EventFile::path() const { return (std::filesystem::path(Directory()) / fileName_).string(); }

void EventFile::Append(Line line) const {
  line["utcMs"] = std::chrono::duration_cast<std::chrono::milliseconds>(eng::Clock::UtcNow().time_since_epoch()).count();
  line["realtime"] = eng::Time::realtimeSinceStartup();
  const std::string p = path();
  std::error_code ec;
  // ec only keeps this from throwing; a directory that could not be made shows up as a failed
  // write below.
  std::filesystem::create_directories(std::filesystem::path(p).parent_path(), ec);
  std::ofstream out(p, std::ios::app);
  out << line.dump() << '\n';
  // Flushed before the check, since buffered text may not meet its error until it reaches the
  // file.
  out.flush();
  if (!out) eng::Log::Warningf("[Analytics] could not write to {}", p);
}

std::vector<Line> EventFile::ReadAll() const {
  std::vector<Line> lines;
  // A missing file just gives no lines.
  std::ifstream in(path());
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty()) continue;
    auto j = Line::parse(text, nullptr, false);
    if (j.is_discarded()) {
      eng::Log::Warningf("[Analytics] skipping an unreadable line in {}", path());
      continue;
    }
    lines.push_back(std::move(j));
  }
  return lines;
}

}  // namespace sdk::analytics
