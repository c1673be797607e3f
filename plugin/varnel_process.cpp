/*
 * Renders the output a host block at a time, cutting each block into chunks that never cross a
 * control-period boundary. ProcessBlock first aligns the tempo clock with the host transport. When
 * the previous period is used up, it handles MIDI and runs update for a whole period, then hands
 * renderChunk the chunk's offset into that period. renderChunk sums the sounding voices into a
 * mix, passes it through resonators, enabled EQ bands, AM and ensemble onto a bus, and writes the
 * bus times the per-sample gain plus the direct mix. periodRemaining carries a partly used period
 * into the next block.
 */
#include "plugin/varnel.h"

#include <algorithm>

void Varnel::synchronizeClock() {
  const ITimeInfo& transport = GetTimeInfo();
  // The first call synchronizes unconditionally and skips the start/stop edge check.
  if (!clockStarted) {
    clockStarted = true;
    clock.synchronize(transport);
    return;
  }
  if (transport.transportIsRunning != transportWasRunning) {
    transportWasRunning = transport.transportIsRunning;
    // Only a stopped-to-running edge rewinds the clock; a running-to-stopped edge just records the
    // new state.
    if (transportWasRunning) clock.reset();
  }
  if (transport.transportIsRunning)
    clock.synchronize(transport);
  else
    clock.calculateMarkers();
}

void Varnel::ProcessBlock(double** /*inputs*/, double** outputs, int nFrames) {
  double* left = outputs[0];
  double* right = NOutChannels() > 1 ? outputs[1] : nullptr;
  // Until the buffers exist the whole block is zeroed and the clock is left untouched.
  if (!voiceMixBuf) { // not reset yet
    std::fill(left, left + nFrames, 0.0);
    if (right) std::fill(right, right + nFrames, 0.0);
    return;
  }

  synchronizeClock();
  const int n = controlPeriod;
  int framesLeft = nFrames;
  while (framesLeft > 0) {
    int pos = 0;
    int chunk = 0;
    // Example at 44 samples a period: a 20-frame block opens a period and leaves periodRemaining
    // 24; a following 10-frame block takes pos 20, chunk 10 and leaves 14.
    if (periodRemaining <= 0) {
      handleMidiEvents();
      update(n);
      if (framesLeft < n) {
        chunk = framesLeft;
        periodRemaining = n - chunk;
      } else {
        chunk = n;
      }
    } else {
      // pos indexes the per-sample control buffers that the period's update filled.
      pos = n - periodRemaining;
      if (periodRemaining < framesLeft) {
        chunk = periodRemaining;
        periodRemaining = 0;
      } else {
        chunk = framesLeft;
        periodRemaining -= chunk;
      }
    }
    renderChunk(left, right, pos, chunk);
    left += chunk;
    if (right) right += chunk;
    framesLeft -= chunk;
  }
}

void Varnel::renderChunk(double* left, double* right, int pos, int chunk) {
  double* mix = voiceMixBuf.get();
  double* bus = sectionBuf.get();
  std::fill(mix, mix + chunk, 0.0);
  Voice* sounding[kNumVoices];
  int n = 0;
  // Clears the lowest set bit each pass, so voices are gathered in index order.
  for (uint64_t m = activeVoices; m; m &= m - 1) sounding[n++] = &voices[__builtin_ctzll(m)];
  VoiceLanes::process(voicePath, sounding, n, mix, chunk, pos);
  sg1.next(chunk);
  sg2.next(chunk);

  if (resonatorsOn) {
    std::fill(bus, bus + chunk, 0.0);
    Resonator::processBank(resonators, kNumResonators, mix, bus, chunk);
  } else {
    std::copy(mix, mix + chunk, bus);
  }
  PeakEQ* bands[kNumEqBands];
  int nBands = 0;
  for (int b = 0; b < kNumEqBands; ++b)
    if (eqBandOn[b]) bands[nBands++] = &eq[b];
  if (nBands > 0) PeakEQ::processSeries(bands, nBands, bus, chunk);
  if (amDepth > 0.0) {
    // amBuffer may first fill MG1 values that a plain period deferred.
    const double* am = amBuffer() + pos;
    for (int j = 0; j < chunk; ++j) bus[j] *= 1.0 + amDepth * (am[j] - 1.0);
  }
  if (ensembleOn) {
    // Once per control period, so the chorus runs at the same speed whatever the host's blocks.
    if (pos == 0) ensemble.update();
    ensemble.process(bus, chunk);
  }

  const double* gain = finalGainBuf.get() + pos;
  if (right) {
    for (int j = 0; j < chunk; ++j) {
      const double g = bus[j] * gain[j];
      // The direct path adds the dry voice mix, bypassing resonators, EQ, AM, ensemble and the
      // gain buffer.
      left[j] = finalLeft * g + directLeft * mix[j];
      right[j] = finalRight * g + directRight * mix[j];
    }
  } else {
    // Mono: the average of both sides, so that a centred pan keeps the stereo level.
    const double finalGain = 0.5 * (finalLeft + finalRight);
    const double directGain = 0.5 * (directLeft + directRight);
    for (int j = 0; j < chunk; ++j) left[j] = finalGain * bus[j] * gain[j] + directGain * mix[j];
  }
}
