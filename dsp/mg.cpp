#include "dsp/mg.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "dsp/clock.h"

namespace {
// Shared without ordering: generators only need a stream of values, not a particular one.
std::atomic<std::int32_t> randSeed{1};
// Calls fn with the periodic waveform's shape: phase x runs 1 .. -1 over the cycle.
template <typename Fn> void withShape(int waveForm, Fn fn) {
  switch (waveForm) {
  case MG::Triangle:
    // 1 + 2x below 0 and 1 - 2x above, bit for bit; without a branch the block loop vectorises.
    fn([](double x) { return 1.0 - 2.0 * std::fabs(x); });
    break;
  case MG::SawDown:
    fn([](double x) { return -x; });
    break;
  case MG::SawUp:
    fn([](double x) { return x; });
    break;
  default:
    fn([](double x) { return x < 0.0 ? 1.0 : -1.0; });
    break;
  }
}
} // namespace

double MG::getNoise() {
  const std::uint32_t next =
      static_cast<std::uint32_t>(randSeed.load(std::memory_order_relaxed)) * 16807u;
  const std::int32_t seed = static_cast<std::int32_t>(next);
  randSeed.store(seed, std::memory_order_relaxed);
  return seed * 4.6566129e-10;
}

void MG::seedNoise(std::int32_t seed) {
  randSeed.store(seed, std::memory_order_relaxed);
}

void MG::setPeriod(int steps) {
  steps = std::max(steps, 0);
  if (!synced) {
    counter = scaleCounter(counter, steps, period);
    period = steps;
  }
  basePeriod = steps;
}

void MG::setSyncRate(int rate) {
  syncRate = std::clamp(rate, 0, Clock::kNumRates - 1);
  synced = syncRate > 0 && clock != nullptr;
}

void MG::setWaveForm(double value) {
  const double w = std::floor(5.0 * value + 0.5);
  waveForm = w >= 5.0 ? WhiteNoise : (w > 0.0 ? static_cast<int>(w) : Triangle);
}

void MG::update() {
  if (counter >= period) counter = 0;
  const double x = period >= 2 ? 1.0 - 2.0 * counter / (period - 1) : 0.0;
  switch (waveForm) {
  case PinkNoise: {
    const double w = getNoise();
    pink0 = 0.99765 * pink0 + 0.099046 * w;
    pink1 = 0.963 * pink1 + 0.2965164 * w;
    pink2 = 0.57 * pink2 + 1.0526913 * w;
    output = (pink0 + pink1 + pink2 + 0.1848 * w) * 0.5;
    break;
  }
  case WhiteNoise:
    output = getNoise();
    break;
  default:
    withShape(waveForm, [this, x](auto shape) { output = shape(x); });
    break;
  }
  if (synced) {
    period = clock->getPeriod(syncRate);
    counter = clock->getCounter(syncRate);
  } else {
    counter = counter <= 0 ? period - 1 : counter - 1;
  }
}

void MG::run(double* out, int n) {
  if (synced || waveForm >= PinkNoise || n <= 0) {
    // The clock's counters and the shared noise move sample by sample.
    for (int j = 0; j < n; ++j) {
      update();
      out[j] = output;
    }
    return;
  }
  // Free-running and periodic: the counter sequence first, then the phases apart from it, so
  // that the divisions need not wait for one another.
  for (int j = 0; j < n; ++j) {
    if (counter >= period) counter = 0;
    out[j] = counter;
    counter = counter <= 0 ? period - 1 : counter - 1;
  }
  const double span = period - 1;
  const bool cycling = period >= 2;
  withShape(waveForm, [out, n, span, cycling](auto shape) {
    if (cycling)
      for (int j = 0; j < n; ++j) out[j] = shape(1.0 - 2.0 * out[j] / span);
    else
      std::fill(out, out + n, shape(0.0));
  });
  output = out[n - 1];
}

void MG::skip(int n) {
  if (!isReplayable() || period < 2 || counter < 0 || n <= 0) {
    for (int j = 0; j < n; ++j) update();
    return;
  }
  // The counter counts down modulo the period; only the last step's phase is read.
  if (counter >= period) counter = 0;
  const int last = ((counter - (n - 1)) % period + period) % period;
  const double x = 1.0 - 2.0 * last / (period - 1);
  withShape(waveForm, [this, x](auto shape) { output = shape(x); });
  counter = last <= 0 ? period - 1 : last - 1;
}

bool MG::isTrigger() {
  const bool high = 2 * std::int64_t(counter) >= period;
  const bool trigger = high && !wasHigh;
  wasHigh = high;
  return trigger;
}
