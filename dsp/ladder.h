#pragma once

#include <climits>

#include "dsp/filter_steps.h"
#include "dsp/filter_tables.h"

// Four-pole ladder low-pass: four identical bilinear one-pole stages (without pre-warping) with
// the feedback loop solved in closed form; the fed-back signal is limited to +-1.
//
// Calling contract as for Korg35: setSampleRate(tables) and setCutoffMod at every reset,
// update(base cutoff) once per control period, process(buffer, count, position) in place.
// The states start at (0, 1, 0, -1) and are never reset.
class Ladder {
public:
  void setSampleRate(const FilterTables& tables);
  void setCutoffMod(const int* buffer) { cutoffMod = buffer; }
  void setPeak(double value) { peak = value; }
  void update(int index);
  void process(double* buffer, int count, int position);

  // The filter's working copy for one chunk, for callers that fuse it into their own loop:
  // begin, tick(x, j) for j = 0..count-1, end. Requires isReady().
  struct Run {
    const FilterTables::LadderCoef* coef;
    const int* mod;
    int base;
    double fb, comp;
    double g, b, g4, inv;
    double g2, g3;
    double z1, z2, z3, z4;
    double d;
    int last;

    double tick(double x, int j);
  };
  bool isReady() const { return coef && cutoffMod; }
  Run begin(int position);
  void end(const Run& run);

  double getFeedback() const { return k; }
  double getGainComp() const { return gainComp; }
  int getBase() const { return base; }

private:
  const FilterTables::LadderCoef* coef = nullptr;
  int base = 0;
  double peak = 0.0;
  double G = 0.0, b = 0.0, G4 = 0.0;
  double k = 0.0;
  double inv = 1.0;
  double gainComp = 1.0;
  const int* cutoffMod = nullptr;
  int lastIndex = INT_MIN; // forces the first coefficient computation
  double lastK = 0.0;
  double s1 = 0.0, s2 = 1.0, s3 = 0.0, s4 = -1.0;
  double denormal = 1e-13;
};

inline double Ladder::Run::tick(double in, int j) {
  const int i = mod[j] + base;
  if (i != last) {
    last = i;
    const FilterTables::LadderCoef& c = coef[i < 0 ? 0 : i > 17280 ? 17280 : i];
    g = c.G;
    b = c.b;
    g4 = c.G4;
    FilterSteps::ladderCoefficients(fb, g, g4, g2, g3, inv);
  }
  return FilterSteps::ladderTick(in, z1, z2, z3, z4, d, fb, g, b, g2, g3, g4, inv) * comp;
}
