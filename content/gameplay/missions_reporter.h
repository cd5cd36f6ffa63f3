#pragma once
// Prints what the missions of the gameplay scene do: one line per event (offers, calls, starts,
// prompts, the countdown turning red, the suspect, the arrest bar by quarters, the end panels
// with their amounts, cash) and a status line every second of real time.
#include <map>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

class ChaseAI;

class MissionsReporter : public eng::Component {
  ENG_COMPONENT(MissionsReporter)

  MissionsReporter() = default;
  MissionsReporter(const MissionsReporter&) = default;

  void Update() override;

 private:
  // Reports the rise of a watched flag; answers whether it rose.
  bool Rose(const std::string& key, bool now);
  void Status();

  std::map<std::string, bool> seen_;
  std::string prompt_, countdown_, getBack_;
  int barQuarter_ = 0;
  int cash_ = 0;
  bool cashKnown_ = false;
  double nextStatus_ = 1;
  eng::Ref<ChaseAI> runner_;
  bool runnerLooked_ = false;
};
