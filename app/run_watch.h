#pragma once
// Watches a long headless run: once a second of game time it can check that no transform,
// rigidbody speed, car speed or health in the loaded scenes is NaN or infinite (the first bad
// value ends the run), and it can print the process's resident memory at the start, after
// the first game hour and at the end, so a soak shows whether memory keeps growing.
#include <optional>
#include <string>

namespace patrol {

struct MemoryUse {
  long residentKb = 0;  // now
  long peakKb = 0;      // the most resident so far
};
// Read from /proc; zeros where it is not there.
MemoryUse ReadMemoryUse();

// The first value in the loaded scenes that is NaN or infinite, as
// "object 'Name' (Component): what = value"; nothing when every one is finite.
std::optional<std::string> FirstNonFinite();

class RunWatch {
 public:
  RunWatch(bool checkFinite, bool reportMemory) : checkFinite_(checkFinite), reportMemory_(reportMemory) {}
  // Call once before the first frame.
  void Start();
  // Call after each frame with the game time; false once a bad value was found (said in one
  // error line and kept in failure()).
  bool AfterFrame(double gameTime);
  // Call once after the last frame.
  void End(double gameTime);
  const std::string& failure() const { return failure_; }

 private:
  void PrintMemory(const char* when, double gameTime) const;
  bool checkFinite_, reportMemory_;
  double nextCheck_ = 1.0;
  bool hourReported_ = false;
  long checks_ = 0;
  std::string failure_;
};

}  // namespace patrol
