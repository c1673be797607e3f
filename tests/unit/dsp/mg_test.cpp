/*
 * Tests the modulation generator MG: waveform values over a cycle and at period one, choosing a
 * waveform from a normalized value, the top frequency, phase rescaling on a period change, long
 * periods, degenerate periods, following a Clock when synced, block run and skip against single
 * updates, and the shared noise source's determinism and spectrum. run is the single-update
 * reference, recording the output after each update. powerSpectrum and bandPower measure the noise
 * slopes with the render tool's FFT.
 */
#include "dsp/mg.h"
#include "tools/render/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/clock.h"

namespace {

std::vector<double> run(MG& mg, int steps) {
  std::vector<double> out;
  for (int i = 0; i < steps; ++i) {
    mg.update();
    out.push_back(mg.getOutput());
  }
  return out;
}

struct WaveCase {
  int waveForm;
  double periodOne;            // the x = 0 value
  std::vector<double> period5; // first six steps from construction
};

TEST(MG, WaveformsOverACycleAndAtPeriodOne) {
  const WaveCase cases[] = {
      {MG::Triangle, 1.0, {-1.0, -1.0, 0.0, 1.0, 0.0, -1.0}},
      {MG::SawDown, 0.0, {-1.0, 1.0, 0.5, 0.0, -0.5, -1.0}},
      {MG::SawUp, 0.0, {1.0, -1.0, -0.5, 0.0, 0.5, 1.0}},
      {MG::Square, -1.0, {-1.0, 1.0, 1.0, -1.0, -1.0, -1.0}},
  };
  Clock clock;
  for (const WaveCase& wc : cases) {
    MG one(&clock);
    // wave / 5.0 is the normalized value that selects index wave, given the rounding shown in the
    // next test.
    one.setWaveForm(wc.waveForm / 5.0);
    ASSERT_EQ(one.getWaveForm(), wc.waveForm);
    // With period 1 every update yields the waveform's x = 0 value.
    for (double v : run(one, 4)) EXPECT_DOUBLE_EQ(v, wc.periodOne) << wc.waveForm;

    MG five(&clock);
    five.setWaveForm(wc.waveForm / 5.0);
    five.setPeriod(5);
    const std::vector<double> out = run(five, 6);
    for (size_t i = 0; i < out.size(); ++i)
      EXPECT_DOUBLE_EQ(out[i], wc.period5[i]) << "wave " << wc.waveForm << " step " << i;
  }
}

TEST(MG, WaveFormSelectionRoundsAndClamps) {
  // The index is 5·x rounded half up and clamped to 0..5: 0.09 gives 0.45, so 0; 0.1 gives 0.5, so
  // 1; 0.7 gives 3.5, so 4; negatives and NaN give 0.
  const std::pair<double, int> cases[] = {{0.0, 0},  {0.09, 0},        {0.1, 1}, {0.5, 3},
                                          {0.69, 3}, {0.7, 4},         {1.0, 5}, {3.0, 5},
                                          {-2.0, 0}, {std::nan(""), 0}};
  MG mg(nullptr);
  for (const auto& c : cases) {
    mg.setWaveForm(c.first);
    EXPECT_EQ(mg.getWaveForm(), c.second) << c.first;
  }
}

TEST(MG, TopFrequencyIs29SamplesAtCdRateWithOneTriggerPerCycle) {
  MG mg(nullptr);
  // 44100 / 1500 = 29.4, truncated to 29, as update's MG1 formula truncates its period at the full
  // frequency setting.
  const int period = static_cast<int>(44100.0 / 1500.0);
  ASSERT_EQ(period, 29);
  mg.setPeriod(period);
  std::vector<int> triggerSteps;
  std::vector<double> out;
  for (int i = 0; i < 29 * 10; ++i) {
    mg.update();
    out.push_back(mg.getOutput());
    if (mg.isTrigger()) triggerSteps.push_back(i);
  }
  // At least 9 triggers in ten cycles; where the first falls is not asserted.
  ASSERT_GE(triggerSteps.size(), 9u);
  for (size_t i = 1; i < triggerSteps.size(); ++i)
    EXPECT_EQ(triggerSteps[i] - triggerSteps[i - 1], 29);
  for (size_t i = 29; i < out.size(); ++i) EXPECT_DOUBLE_EQ(out[i], out[i - 29]);
}

TEST(MG, PeriodChangeKeepsThePhaseInProportion) {
  MG mg(nullptr);
  mg.setPeriod(100);
  // The counter runs down from period − 1: the first update gives 99, so 51 updates give 49.
  for (int i = 0; i < 51; ++i) mg.update(); // counter 49 of 100
  ASSERT_EQ(mg.getCounter(), 49);
  mg.setPeriod(200);
  // 49 × 200 / 100 = 98: the phase keeps its fraction of the cycle.
  EXPECT_EQ(mg.getCounter(), 98);
  EXPECT_EQ(mg.getPeriod(), 200);
}

TEST(MG, LongPeriodsDoNotOverflowThePhaseScaling) {
  // 0.05 Hz at 192 kHz: 3.84 million samples; counter × period exceeds 32 bits.
  MG mg(nullptr);
  mg.setPeriod(3840000);
  mg.update(); // counter wraps to period - 1
  ASSERT_EQ(mg.getCounter(), 3839999);
  mg.setPeriod(3000000);
  // 3839999 × 3000000 is about 1.15e13, far beyond 32 bits; in 64 bits the quotient is
  // 2999999.21875, truncated to 2999999.
  EXPECT_EQ(mg.getCounter(), static_cast<int>(3839999LL * 3000000 / 3840000));
}

TEST(MG, PeriodZeroBeforeTheRateIsKnownIsHarmless) {
  MG mg(nullptr);
  mg.setPeriod(0); // "MG1 Freq" before the first reset
  for (double v : run(mg, 10)) EXPECT_TRUE(std::isfinite(v));
  mg.setPeriod(441); // from period 0: no division, the phase restarts
  EXPECT_EQ(mg.getCounter(), 0);
  EXPECT_EQ(mg.getPeriod(), 441);
  mg.setPeriod(-5);
  // A negative period is stored as 0.
  EXPECT_EQ(mg.getPeriod(), 0);
  for (double v : run(mg, 3)) EXPECT_TRUE(std::isfinite(v));
}

TEST(MG, SyncedFollowsTheClockAndPeriodOnlyRecordsTheBase) {
  Clock clock;
  clock.setSampleRate(48000.0);
  ITimeInfo t;
  t.tempo = 120.0;
  t.ppqPos = 0.0;
  clock.synchronize(t);
  MG mg(&clock);
  mg.setPeriod(1000);
  mg.setSyncRate(10); // quarter note: 24000 samples
  // While synced, setPeriod only records the base; the period follows the clock's quarter note,
  // 24000 samples at 120 BPM and 48 kHz.
  mg.setPeriod(480);
  EXPECT_EQ(mg.getBasePeriod(), 480);
  for (int i = 0; i < 5000; ++i) {
    clock.tick();
    mg.update();
    ASSERT_EQ(mg.getCounter(), clock.getCounter(10));
  }
  EXPECT_EQ(mg.getPeriod(), 24000);
  mg.setSyncRate(0);
  mg.setPeriod(mg.getBasePeriod()); // what the dispatch does when "MG1 Host" returns to off
  EXPECT_EQ(mg.getPeriod(), 480);
  EXPECT_FALSE(mg.isSynced());
  EXPECT_GE(mg.getCounter(), 0);
  // After leaving sync, the counter is kept within the restored 480-sample period.
  EXPECT_LT(mg.getCounter(), 480);
}

// The engine runs MG1 a control period at a time, or skips to its end when nothing reads the
// samples; that must be sample for sample (or at the end) what single updates give, for every
// waveform, through period changes and at the degenerate periods.
TEST(MG, RunningOrSkippingABlockEqualsUpdatingSampleBySample) {
  // 0 through 3 are the degenerate periods; 29 is the top frequency at 44.1 kHz.
  const int periods[] = {0, 1, 2, 3, 29, 441};
  const int blocks[] = {1, 7, 48};
  for (int wave = MG::Triangle; wave <= MG::WhiteNoise; ++wave)
    for (int period : periods)
      for (int block : blocks) {
        SCOPED_TRACE(testing::Message()
                     << "wave " << wave << " period " << period << " block " << block);
        MG single(nullptr), batched(nullptr), skipped(nullptr);
        for (MG* mg : {&single, &batched, &skipped}) {
          mg->setWaveForm(wave / 5.0);
          mg->setPeriod(period);
        }
        std::vector<double> out(block);
        for (int b = 0; b < 12; ++b) {
          if (b == 6) // halfway a new rate, as from "MG1 Freq" or its patched source
            for (MG* mg : {&single, &batched, &skipped}) mg->setPeriod(period * 3 + 5);
          // The noise source is shared and static, so each path is reseeded to draw the same noise
          // values.
          MG::seedNoise(77 + b);
          const std::vector<double> expected = run(single, block);
          MG::seedNoise(77 + b);
          batched.run(out.data(), block);
          for (int j = 0; j < block; ++j) ASSERT_EQ(out[j], expected[j]) << "block " << b;
          MG::seedNoise(77 + b);
          // skip writes no samples but must end on the same output and counter.
          skipped.skip(block);
          ASSERT_EQ(batched.getOutput(), single.getOutput());
          ASSERT_EQ(batched.getCounter(), single.getCounter());
          ASSERT_EQ(skipped.getOutput(), single.getOutput());
          ASSERT_EQ(skipped.getCounter(), single.getCounter());
        }
      }
}

// Power spectrum averaged over blocks.
std::vector<double> powerSpectrum(const std::vector<double>& x, int n) {
  std::vector<double> power(n / 2, 0.0);
  // Only whole blocks are used, and their powers are summed; the ratios compared below do not
  // depend on the block count.
  for (size_t start = 0; start + n <= x.size(); start += n) {
    std::vector<std::complex<double>> a(x.begin() + start, x.begin() + start + n);
    vrender::fft(a);
    for (int k = 0; k < n / 2; ++k) power[k] += std::norm(a[k]);
  }
  return power;
}

// Sums bins lo through hi − 1.
double bandPower(const std::vector<double>& p, int lo, int hi) {
  double s = 0.0;
  for (int k = lo; k < hi; ++k) s += p[k];
  return s;
}

TEST(MG, NoiseIsDeterministicBoundedAndPinkFallsThreeDbPerOctave) {
  MG::seedNoise(1);
  const double first = MG::getNoise();
  EXPECT_DOUBLE_EQ(first, 16807 * 4.6566129e-10);
  MG::seedNoise(1);
  EXPECT_DOUBLE_EQ(MG::getNoise(), first);

  MG white(nullptr), pink(nullptr);
  white.setWaveForm(1.0);
  // 1.0 selects index 5, white noise; 0.8 selects index 4, pink.
  pink.setWaveForm(0.8);
  const std::vector<double> w = run(white, 1 << 16), p = run(pink, 1 << 16);
  for (double v : w) ASSERT_LE(std::fabs(v), 1.0);
  const std::vector<double> pw = powerSpectrum(w, 1024), pp = powerSpectrum(p, 1024);
  // Equal-width octaves: white doubles per octave (+3 dB), pink stays level.
  const double whiteRatio = bandPower(pw, 128, 256) / bandPower(pw, 64, 128);
  const double pinkRatio = bandPower(pp, 128, 256) / bandPower(pp, 64, 128);
  EXPECT_NEAR(10.0 * std::log10(whiteRatio), 3.0, 0.5);
  // Pink gets a wider tolerance than white.
  EXPECT_NEAR(10.0 * std::log10(pinkRatio), 0.0, 0.7);
}

} // namespace
