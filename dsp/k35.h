#pragma once

#include <climits>

#include "dsp/filter_steps.h"
#include "dsp/filter_tables.h"

// Korg 35 low-pass: two one-pole low-passes with a high-pass in the feedback path, in
// zero-delay-feedback form; positive feedback is amplified by 1.17, the only nonlinearity.
//
// Calling contract (audio thread): setSampleRate with the plug-in's tables and setCutoffMod with
// its per-sample cutoff buffer at every reset; update(base cutoff) once per control period;
// process(buffer, count, position) filters in place, reading cutoffMod[position + j] + base.
// The states are never reset: they carry from note to note.
class Korg35 {
public:
  void setSampleRate(const FilterTables& tables);
  void setCutoffMod(const int* buffer) { cutoffMod = buffer; }
  void setPeak(double value) { peak = value; }
  void update(int index);
  void process(double* buffer, int count, int position);

  // The filter's working copy for one chunk, for callers that fuse it into their own loop:
  // begin, tick(x, j) for j = 0..count-1, end. Requires isReady().
  struct Run {
    const FilterTables::Korg35Coef* coef;
    const int* mod;
    int base;
    double k;
    double g1, b2, b1, a0;
    double ga0, oneMinusG, twoGK, oneMinus2G;
    double z1, z2, z3;
    double d;
    int last;

    double tick(double x, int j);
  };
  bool isReady() const { return coef && cutoffMod; }
  Run begin(int position);
  void end(const Run& run);

  double getK() const { return K; }
  int getBase() const { return base; }

private:
  const FilterTables::Korg35Coef* coef = nullptr;
  int base = 0;
  double peak = 0.0;
  double alpha0 = 0.0, G = 1.0, beta2 = 1.0, beta1 = 1.0;
  double K = 0.01;
  const int* cutoffMod = nullptr;
  int lastIndex = INT_MIN; // forces the first coefficient computation
  double lastK = 0.0;
  double s1 = 0.0, s2 = 0.0, s3 = 0.0;
  double denormal = 1e-13;
};

inline double Korg35::Run::tick(double in, int j) {
  const int i = mod[j] + base;
  if (i != last) {
    last = i;
    const FilterTables::Korg35Coef& c = coef[i < 0 ? 0 : i > 17280 ? 17280 : i];
    g1 = c.G;
    b1 = c.beta1;
    FilterSteps::korg35Coefficients(k, g1, c.onePlusG, b2, a0, ga0, oneMinusG, twoGK, oneMinus2G);
  }
  return FilterSteps::korg35Tick(in, z1, z2, z3, d, g1, b2, b1, ga0, oneMinusG, twoGK, oneMinus2G);
}
