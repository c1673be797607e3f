/*
 * Times a fixed 64-voice sawtooth loop on the calling thread's CPU clock. ReferenceLoop keeps each
 * voice's phase and filter state across calls, and referenceNsPerVoiceSample runs its blocks in
 * batches of 16 until the budget passes.
 */
#include "tools/render/bench_reference.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace vrender {

double threadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

ReferenceLoop::ReferenceLoop() : phase(kVoices), increment(kVoices), lowpass(kVoices), out(kBlock) {
  constexpr double kRate = 48000.0;
  // Voice 32 plays 440 Hz (increment 440/48000); each step of v is a semitone.
  for (int v = 0; v < kVoices; ++v) increment[v] = 440.0 * std::pow(2.0, (v - 32) / 12.0) / kRate;
}

double ReferenceLoop::block() {
  std::fill(out.begin(), out.end(), 0.0);
  for (int v = 0; v < kVoices; ++v) {
    double p = phase[v], y = lowpass[v];
    for (int j = 0; j < kBlock; ++j) {
      p += increment[v];
      // Wraps phase into [0,1), so 2p-1 is a sawtooth in [-1,1).
      p -= std::floor(p);
      y += 0.2 * (2.0 * p - 1.0 - y);
      out[j] += y;
    }
    phase[v] = p;
    lowpass[v] = y;
  }
  return out[kBlock - 1];
}

double referenceNsPerVoiceSample(double seconds) {
  ReferenceLoop loop;
  // The volatile store forces every block's result to be produced.
  volatile double sink = 0.0;
  long long samples = 0;
  const double t0 = threadCpuNs();
  double t1 = t0;
  do {
    for (int repeat = 0; repeat < 16; ++repeat) {
      sink = sink + loop.block();
      samples += static_cast<long long>(ReferenceLoop::kBlock) * ReferenceLoop::kVoices;
    }
    t1 = threadCpuNs();
  } while (t1 - t0 < seconds * 1e9);
  return (t1 - t0) / static_cast<double>(samples);
}

} // namespace vrender
