#pragma once
// A fixed yardstick for the benchmarks: a plain 64-voice sawtooth with a one-pole low-pass, so
// figures from a shared, noisy machine can be compared as ratios within one run.
#include <vector>

namespace vrender {

class ReferenceLoop {
public:
  static constexpr int kVoices = 64;
  static constexpr int kBlock = 512;
  ReferenceLoop();
  // One block of every voice; the block's last sample, for the caller to keep.
  double block();

private:
  std::vector<double> phase, increment, lowpass, out;
};

// Nanoseconds per voice-sample of the reference loop over about `seconds` of work.
double referenceNsPerVoiceSample(double seconds = 0.5);

// CPU time of the calling thread in nanoseconds: on a shared machine the time the benchmark's own
// work took, not the time other programs held the cores.
double threadCpuNs();

} // namespace vrender
