/*
 * Tests the tempo clock: note-value lengths and rounded periods at a tempo, tempo rounding,
 * placing cycles on the beat grid, rising-edge triggers, stopping on a negative position, jumps
 * back, batched advance against single ticks, reset and extreme transport values. transport builds
 * a running ITimeInfo, and syncedClock returns a clock already synchronized to it at a given rate.
 * One test also drives an MG tied to the clock.
 */
#include "dsp/clock.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dsp/mg.h"

namespace {

// The transport is always reported as running; only tempo and positions vary.
ITimeInfo transport(double tempo, double ppq, double samplePos = 0.0) {
  ITimeInfo t;
  t.tempo = tempo;
  t.ppqPos = ppq;
  t.samplePos = samplePos;
  t.transportIsRunning = true;
  return t;
}

Clock syncedClock(double rate, double tempo, double ppq) {
  Clock c;
  c.setSampleRate(rate);
  c.synchronize(transport(tempo, ppq));
  return c;
}

// length is the cycle in samples as a double; period is the integer the counters run on.
struct RateCase {
  int rate;
  double length;
  int period;
};

TEST(Clock, NoteValueLengthsAtTempo120) {
  // At 44100 Hz and 120 BPM a beat is 22050 samples, so rate 10 is one beat and rate 5 four; each
  // period is its length rounded to nearest, 5512.5 giving 5513 and 1378.125 giving 1378.
  const RateCase cases[] = {{1, 352800.0, 352800}, {5, 88200.0, 88200}, {10, 22050.0, 22050},
                            {12, 14700.0, 14700},  {15, 7350.0, 7350},  {16, 5512.5, 5513},
                            {20, 1378.125, 1378}};
  const Clock c = syncedClock(44100.0, 120.0, 0.0);
  for (const RateCase& rc : cases) {
    EXPECT_DOUBLE_EQ(c.getLength(rc.rate), rc.length) << "rate " << rc.rate;
    EXPECT_EQ(c.getPeriod(rc.rate), rc.period) << "rate " << rc.rate;
  }
}

TEST(Clock, TempoIsRoundedAndZeroTempoFallsBackToHalfSecondBeats) {
  // Tempos a hair off a whole value come out whole.
  EXPECT_DOUBLE_EQ(roundTempo(120.0004), 120.0);
  EXPECT_DOUBLE_EQ(roundTempo(99.9996), 100.0);
  // A tempo of 0 is expected to give 24000 samples per beat at 48 kHz, the same as 120 BPM.
  EXPECT_DOUBLE_EQ(syncedClock(48000.0, 0.0, 0.0).getSamplesPerBeat(), 24000.0);
  EXPECT_DOUBLE_EQ(syncedClock(48000.0, 120.0004, 0.0).getSamplesPerBeat(), 24000.0);
}

TEST(Clock, CycleStartsOnTheBeatGrid) {
  // Quarter note and a half past beat 1: the next quarter starts 0.5 beats (11025 samples) later.
  Clock c = syncedClock(44100.0, 120.0, 1.5);
  // 1.5 beats × 22050 = 33075 samples.
  EXPECT_DOUBLE_EQ(c.getPosition(), 33075.0);
  // The next quarter boundary is beat 2 (44100); the rate-5 cycle of four beats next starts at
  // beat 4 (88200).
  EXPECT_DOUBLE_EQ(c.getMarker(10), 44100.0);
  EXPECT_DOUBLE_EQ(c.getMarker(5), 88200.0);
  EXPECT_DOUBLE_EQ(c.getMarker(13), 33075.0); // exactly on an eighth: that cycle starts now
  int firstTrigger = -1;
  for (int i = 1; i <= 30000 && firstTrigger < 0; ++i) {
    c.tick();
    if (c.isTrigger(10)) firstTrigger = i;
  }
  // 11025 ticks bring the position from 33075 to 44100; the counter then holds the full quarter
  // period.
  EXPECT_EQ(firstTrigger, 11025);
  EXPECT_EQ(c.getCounter(10), 22050);
}

TEST(Clock, TriggersOncePerCycleOnTheRisingEdge) {
  Clock c = syncedClock(44100.0, 120.0, 0.0);
  int triggers = 0, last = -1, gaps = 0;
  for (int i = 1; i <= 44100; ++i) {
    c.tick();
    if (c.isTrigger(20)) {
      // With a length of 1378.125, the gap between triggers comes out at either 1378 or 1379
      // samples.
      if (last >= 0 && (i - last == 1378 || i - last == 1379)) ++gaps;
      last = i;
      ++triggers;
    }
    // Rate 0 never triggers.
    EXPECT_FALSE(c.isTrigger(0));
  }
  // Cycles start at ticks 1 + k·1378.125 up to tick 44100 itself: 33 in one second.
  EXPECT_EQ(triggers, 33);
  // Every one of the 32 gaps between the 33 triggers is 1378 or 1379.
  EXPECT_EQ(gaps, 32);
}

TEST(Clock, NegativeSamplePositionStopsTheClockAndASyncedGeneratorHolds) {
  Clock c = syncedClock(44100.0, 120.0, 0.0);
  for (int i = 0; i < 1000; ++i) c.tick();
  // The sample position wins over ppq when it is negative: the position becomes -256.
  c.synchronize(transport(120.0, 0.5, -256.0));
  EXPECT_DOUBLE_EQ(c.getPosition(), -256.0);
  MG mg(&c);
  mg.setSyncRate(16);
  mg.update(); // takes over the clock's phase
  mg.update();
  const int counter = c.getCounter(16);
  const double out = mg.getOutput();
  for (int i = 0; i < 5000; ++i) {
    c.tick();
    mg.update();
  }
  // While the position is negative, ticks move neither the position nor the counters, and the
  // synced generator holds its counter and output.
  EXPECT_DOUBLE_EQ(c.getPosition(), -256.0);
  EXPECT_EQ(c.getCounter(16), counter);
  EXPECT_EQ(mg.getCounter(), counter);
  EXPECT_DOUBLE_EQ(mg.getOutput(), out);
}

TEST(Clock, JumpBackRestartsEveryCycleAtTheNextTick) {
  Clock c = syncedClock(44100.0, 120.0, 3.3);
  for (int i = 0; i < 777; ++i) c.tick();
  // A backward jump is expected to put the position at 0 with every counter full and every marker
  // at 0, so each cycle restarts on the next tick.
  c.synchronize(transport(120.0, 1.0));
  EXPECT_DOUBLE_EQ(c.getPosition(), 0.0);
  // These loops start at rate 1, skipping rate 0, the one that never triggers.
  for (int r = 1; r < Clock::kNumRates; ++r) {
    EXPECT_EQ(c.getCounter(r), c.getPeriod(r));
    EXPECT_DOUBLE_EQ(c.getMarker(r), 0.0);
  }
  c.tick();
  for (int r = 1; r < Clock::kNumRates; ++r) {
    EXPECT_DOUBLE_EQ(c.getMarker(r), c.getLength(r)) << r;
    EXPECT_EQ(c.getCounter(r), c.getPeriod(r)) << r;
  }
}

TEST(Clock, SameHostPositionKeepsTheRunningMarkers) {
  Clock c = syncedClock(44100.0, 120.0, 2.0);
  for (int i = 0; i < 100; ++i) c.tick();
  const double marker = c.getMarker(7);
  // The host repeats the ppq of the first sync although the clock has ticked 100 samples since;
  // the markers must stay as they are.
  c.synchronize(transport(120.0, 2.0));
  EXPECT_DOUBLE_EQ(c.getMarker(7), marker);
}

// The engine advances the clock a control period at a time; counters and triggers read between
// the steps must be what single ticks give, from a position off the sample grid.
// From just past the start, positions cross many powers of two, where a tick rounds.
TEST(Clock, AdvancingManyTicksEqualsTickingOneByOne) {
  for (const double ppq : {3.3, 0.00005, 0.00013}) {
    Clock single = syncedClock(48000.0, 137.0, ppq);
    Clock batched = single;
    const int steps[] = {1, 47, 48, 5, 480, 1, 3000, 48};
    for (int round = 0; round < 40; ++round)
      for (int n : steps) {
        for (int i = 0; i < n; ++i) single.tick();
        batched.advance(n);
        // Exact equality: batched advance must match single ticks bit for bit, not just within
        // rounding.
        ASSERT_EQ(batched.getPosition(), single.getPosition()) << ppq;
        for (int r = 1; r < Clock::kNumRates; ++r) {
          ASSERT_EQ(batched.getCounter(r), single.getCounter(r)) << "rate " << r;
          ASSERT_EQ(batched.getMarker(r), single.getMarker(r)) << "rate " << r;
          ASSERT_EQ(batched.isTrigger(r), single.isTrigger(r)) << "rate " << r;
        }
      }
  }
}

TEST(Clock, ResetFillsEveryCounterAndRewinds) {
  Clock c = syncedClock(96000.0, 133.0, 7.25);
  c.reset();
  EXPECT_DOUBLE_EQ(c.getPosition(), 0.0);
  for (int r = 1; r < Clock::kNumRates; ++r) EXPECT_EQ(c.getCounter(r), c.getPeriod(r));
}

TEST(Clock, AbsurdTransportValuesNeitherOverflowNorPoison) {
  // At a tempo of 0.001, every period must still land in [0, kMaxPeriod].
  Clock c = syncedClock(192000.0, 0.001, 1.0);
  for (int r = 1; r < Clock::kNumRates; ++r) {
    EXPECT_GE(c.getPeriod(r), 0);
    EXPECT_LE(c.getPeriod(r), Clock::kMaxPeriod);
  }
  for (int i = 0; i < 100; ++i) c.tick();
  EXPECT_FALSE(c.isTrigger(-3));
  c.isTrigger(99); // clamped to the last rate

  // A NaN position stops the clock, as a negative one does, until a usable position is
  // synchronized.
  c.synchronize(transport(120.0, std::nan(""), 0.0));
  EXPECT_LT(c.getPosition(), 0.0); // stopped until a usable position arrives
  c.synchronize(transport(120.0, 4.0, 0.0));
  EXPECT_DOUBLE_EQ(c.getPosition(), 96000.0 * 4.0); // 0.5 s per beat at 192 kHz
}

} // namespace
