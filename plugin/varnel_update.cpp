#include "plugin/varnel.h"

#include <algorithm>
#include <cmath>

namespace {
inline double valueOr0(const double* src) {
  return src ? *src : 0.0;
}
inline bool isSet(const bool* trigger) {
  return trigger && *trigger;
}
// A patch without a loop keeps every derived value within 4 (20 V: the S/H of the adder times
// the adder). A loop with a gain above 1 would run away to infinity and on to NaN; like an
// analogue rail, the derived values stop at four times that instead.
constexpr double kRail = 16.0;
inline double railed(double v) {
  return std::clamp(v, -kRail, kRail);
}
} // namespace

void Varnel::update(int count) {
  amPending = 0;
  applyManualTrigger();
  clock.tick();

  if (mg1FreqSrc) {
    const double v = std::clamp(0.5 * *mg1FreqSrc + mg1FreqNorm, 0.0, 1.0);
    mg1.setPeriod(static_cast<int>(engineRate / (1499.95 * std::pow(v, 6.0) + 0.05)));
  }
  mg1.update();
  mg1Value = mg1.getOutput();
  mg2.update();
  mg2Value = mg2.getOutput();

  const double shInput = shInputRandom ? MG::getNoise() : valueOr0(shInputSrc);
  sh.sample(shInput);

  triggers[kTrigMG1] = mg1.isTrigger();
  triggers[kTrigMG2] = mg2.isTrigger();
  triggers[kTrigSH] = sh.isTrigger();
  triggers[kTrigClk1] = clock.isTrigger(clock1Rate, 0);
  triggers[kTrigClk2] = clock.isTrigger(clock2Rate, 1);
  for (int t = 0; t < 2; ++t) {
    triggers[kTrigTrg1 + t] = trigState[t] && !trigPrevState[t];
    trigPrevState[t] = trigState[t];
  }

  if (!shTrigger)
    shValue = sh.getOutput();
  else if (*shTrigger)
    shValue = shInput;

  if (isSet(gegTrigger1) || isSet(gegTrigger2)) geg.start();

  // The output levels hold for the whole period.
  finalLeft = (1.0 - finalPan) * finalLevel;
  finalRight = finalPan * finalLevel;
  directLeft = (1.0 - directPan) * directLevel;
  directRight = directPan * directLevel;

  controlStep(0);
  if (controlIsPlain()) {
    plainControlSteps(count);
  } else {
    for (int j = 1; j < count; ++j) controlStep(j);
  }

  triggers[kTrigKbd] = triggers[kTrigSng] = triggers[kTrigMlt] = false;
}

void Varnel::computeModulation() {
  modValue = shValue + (mg1Value - shValue) * shMg1Mix;
  if (modMSrc) modValue = railed(modValue * std::max(*modMSrc, 0.0));
  vp1Value = vp1Src ? railed((vp1A - vp1B) * (*vp1Src + 1.0) * 0.5 + vp1B) : 0.0;
  const double* vp2Input = vp2OwnInput ? vp2Src : vp1Src;
  vp2Value = vp2Input ? railed((vp2A - vp2B) * (*vp2Input + 1.0) * 0.5 + vp2B) : 0.0;
  adderValue = railed(add1 * valueOr0(addSrc1) + add2 * valueOr0(addSrc2));
}

// Without these patched, no per-sample buffer of the period depends on a value that moves within
// it, and nothing reads the modulation values before the next period.
bool Varnel::controlIsPlain() const {
  return !fmModOn && !cutoffModOn && !vca2FromVp1 && !vca1Src && !modMSrc && !vp1Src && !vp2Src &&
         !addSrc1 && !addSrc2;
}

// Samples 1 .. count-1 of a plain period: the same values as controlStep, with what cannot change
// within the period written once.
void Varnel::plainControlSteps(int count) {
  const int rest = count - 1;
  if (rest <= 0) return;
  double* am = amModBuf.get() + 1;
  if (mg1.isSynced()) {
    // MG1 follows the clock's counters sample by sample.
    for (int j = 0; j < rest; ++j) {
      clock.tick();
      mg1.update();
      am[j] = mg1.getOutput();
    }
  } else {
    clock.advance(rest);
    // Only the output stage's AM reads MG1 sample by sample.
    if (amDepth > 0.0 || !mg1.isReplayable()) {
      mg1.run(am, rest);
    } else {
      mg1AfterStep0 = mg1;
      mg1.skip(rest);
      amPending = rest;
    }
  }
  mg1Value = mg1.getOutput();
  geg.run(rest);
  computeModulation();
  for (int32_t* buf : {sg1PitchBuf.get(), sg2PitchBuf.get(), cutoffCtlBuf.get()})
    std::fill(buf + 1, buf + count, buf[0]);
  std::fill(finalGainBuf.get() + 1, finalGainBuf.get() + count, finalGainBuf[0]);
}

// The period's MG1 values for the AM, filled from the saved copy when a plain period skipped them.
const double* Varnel::amBuffer() {
  if (amPending > 0) {
    MG replay = mg1AfterStep0;
    replay.run(amModBuf.get() + 1, amPending);
    amPending = 0;
  }
  return amModBuf.get();
}

// One sample of the control update: the sample-rate sources and the per-sample buffers.
void Varnel::controlStep(int j) {
  if (j > 0) {
    clock.tick();
    mg1.update();
    mg1Value = mg1.getOutput();
  }
  amModBuf[j] = mg1Value;
  geg.update();
  computeModulation();

  double k = 0.0, fm2 = 0.0;
  if (fmModOn) {
    k = fmShMg * modValue + fmTExt * valueOr0(fmTSrc);
    fm2 = fm2Ext * valueOr0(fm2Src);
    if (fmReverse) {
      k = -k;
      fm2 = -fm2;
    }
  }
  const double bend = pbRange * pitchBend;
  sg1PitchBuf[j] = static_cast<int32_t>(k + bend);
  sg2PitchBuf[j] = static_cast<int32_t>(fm2 + k + bend);

  const double cutoffMod =
      cutoffModOn ? cutoffMg1 * modValue + cutoffGeg * valueOr0(cutoffSrc) : 0.0;
  cutoffCtlBuf[j] = static_cast<int32_t>(cutoffMod * 10753.0);

  if (j == 0) {
    pwmMg.update();
    const double pwm = pwmDepth * pwmMg.getOutput();
    const double m1 = pwm1Src ? *pwm1Src : pwm;
    const double m2 = pwm2Src ? *pwm2Src : pwm;
    sg1.update(0.25 * m1 + 0.25, valueOr0(scl1Src));
    sg2.update(0.25 * m2 + 0.25, valueOr0(scl2Src));
    if (cutoffRampSteps > 0) {
      --cutoffRampSteps;
      cutoffValue += cutoffRampStep;
    }
    cutoffControl = static_cast<int>(cutoffValue * 17280.0);
    for (uint64_t m = activeVoices; m; m &= m - 1) {
      const int i = __builtin_ctzll(m);
      voices[i].update(cutoffControl);
      if (!voices[i].isActive()) activeVoices &= ~(uint64_t{1} << i);
    }
    if (resonatorsOn) {
      const double y = 0.5 * valueOr0(resCutoffSrc) * resMod + 0.5;
      for (Resonator& r : resonators) r.update(y * y);
    }
  }

  double a = vca1Src ? std::max(*vca1Src, 0.0) : vca1Level;
  if (vca2FromVp1) a = vp1Value > 0.0 ? a * vp1Value : 0.0;
  finalGainBuf[j] = a;
}
