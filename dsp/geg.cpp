/*
 * Steps one general envelope per sample: start() enters the delay, whose own ramp hands over to
 * the attack on reaching 1, and the attack at 0.999 either releases at once or holds at 1 in the
 * release state until stop(). update() makes every transition and writes the outputs; the setters
 * retune only the running stage.
 */
#include "dsp/geg.h"

#include <algorithm>

void GEG::setSampleRate(double sampleRate) {
  // Rates below 1 keep the previous factor, yet the envelope is still reset to idle.
  if (sampleRate >= 1.0) rateFactor = kLn10 / sampleRate;
  state = kIdle;
  outNeg = 1.0;
  outPosShifted = -1.0;
  outPos = 0.0;
  target = previous = coef = value = 0.0;
  delayTarget = delayPrevious = delayCoef = delayValue = 0.0;
}

void GEG::start() {
  state = kDelay;
  delayValue = 0.0;
  delayTarget = kAttackTarget;
  delayCoef = envelopeCoef(delay, rateFactor);
}

void GEG::stop() {
  state = kRelease;
  target = kReleaseTarget;
  coef = envelopeCoef(release, rateFactor);
}

void GEG::update() {
  if (state <= kIdle) {
    outNeg = 1.0;
    outPosShifted = -1.0;
    outPos = 0.0;
    return;
  }
  // The main value keeps moving in every state, also during the delay.
  previous = value;
  value += (target - value) * coef;
  if (state == kDelay) {
    // The delay starts from whatever level is left, so the main value is held at 0 or above while
    // it keeps moving.
    if (value < 0.0) value = 0.0;
    delayPrevious = delayValue;
    delayValue += (delayTarget - delayValue) * delayCoef;
    if (delayValue >= 1.0) {
      state = kAttack;
      coef = envelopeCoef(attack, rateFactor);
      target = 1.0;
    }
  }
  // A stage change takes effect within the same step.
  if (state == kAttack) {
    if (value >= 0.999) {
      if (autoRelease) {
        state = kRelease;
        target = kReleaseTarget;
        coef = envelopeCoef(release, rateFactor);
      } else {
        // Hold at full level until stop.
        value = 1.0;
        // The hold is the release state aimed at 1, so stop() only has to swap the target and
        // coefficient to start the decay.
        state = kRelease;
        coef = envelopeCoef(release, rateFactor);
        target = 1.0;
      }
    }
  }
  if (state == kRelease && value <= 0.0) {
    value = 0.0;
    state = kIdle;
  }
  outNeg = 1.0 - value;
  outPosShifted = value - 1.0;
  outPos = value;
}

void GEG::run(int n) {
  // At rest every update writes the same outputs.
  if (state <= kIdle) n = std::min(n, 1);
  for (int j = 0; j < n; ++j) update();
}

void GEG::setDelay(double x) {
  delay = x;
  if (state == kDelay) delayCoef = envelopeCoef(x, rateFactor);
}

void GEG::setAttack(double x) {
  attack = x;
  if (state == kAttack) coef = envelopeCoef(x, rateFactor);
}

void GEG::setRelease(double x) {
  release = x;
  if (state == kRelease) coef = envelopeCoef(x, rateFactor);
}
