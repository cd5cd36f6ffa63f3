#pragma once
// Record and replay of a vehicle, as far as the facade switches it; its own Part completes it.
#include "vehicle/core/motrel_component.h"

class Motrel_Recorder : public Motrel_Component {
 public:
  enum class RecorderMode { Neutral = 0, Play = 1, Record = 2 };
  struct RecordedClip;  // a named clip of samples

  RecorderMode mode = RecorderMode::Neutral;
  virtual void Record() = 0;                    // toggles recording
  virtual void Play() = 0;                      // toggles replay of the last recording
  virtual void Play(RecordedClip* clip) = 0;    // replays clip
  virtual void Stop() = 0;                      // ends recording or replay without saving
  void Reload() override { mode = RecorderMode::Neutral; }
};
