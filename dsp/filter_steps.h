#pragma once
// One sample of each voice filter, and the coefficients it derives when the cutoff moves, written
// once for a plain double and for SIMD lanes of doubles alike: the same operations in the same
// order, so every lane gives the one-voice result bit for bit. Internal linkage, because the lane
// kernel is built once per instruction set and no build may stand in for another.

namespace FilterSteps {

// Positive feedback is amplified by 1.17. For one voice the feedback is smooth and its sign well
// predicted, so a branch keeps a single multiplication in the loop's chain; lanes select.
static inline double boostPositive(double s) {
  if (s > 0.0) s *= 1.17;
  return s;
}
template <class T> static inline T boostPositive(T s) {
  return s > 0.0 ? s * 1.17 : s;
}

// The fed-back signal of the ladder is limited to +-1.
static inline double limitUnit(double y) {
  return y < -1.0 ? -1.0 : y > 1.0 ? 1.0 : y;
}
template <class T> static inline T limitUnit(T y) {
  const T minus1 = T{} - 1.0, plus1 = T{} + 1.0;
  return y < -1.0 ? minus1 : y > 1.0 ? plus1 : y;
}

// Korg 35 coefficients from the table's G, beta1 and 1 + G at feedback k.
template <class T>
static inline void korg35Coefficients(const T& k, const T& g1, const T& onePlusG, T& b2, T& a0,
                                      T& ga0, T& oneMinusG, T& twoGK, T& oneMinus2G) {
  b2 = (k - k * g1) / onePlusG;
  a0 = 1.0 / (1.0 - k * g1 + k * g1 * g1);
  ga0 = g1 * a0;
  oneMinusG = 1.0 - g1;
  twoGK = 2.0 * g1 * k;
  oneMinus2G = 1.0 - 2.0 * g1;
}

// One Korg 35 sample: u = (y1 + s) a0, y2 = z2 + (u - z2) G, z2 += 2 (u - z2) G,
// z3 += 2 (k y2 - z3) G, with the products gathered so that the feedback loop is a short chain.
// An offset d of alternating sign keeps the states out of the denormal range.
template <class T>
static inline T korg35Tick(T in, T& z1, T& z2, T& z3, T& d, const T& g1, const T& b2, const T& b1,
                           const T& ga0, const T& oneMinusG, const T& twoGK, const T& oneMinus2G) {
  const T x = in - d;
  z1 -= d;
  z2 -= d;
  z3 -= d;
  d = -d;
  const T h1 = (x - z1) * g1;
  const T y1 = z1 + h1;
  z1 = y1 + h1;
  const T s = boostPositive(b2 * z2 + b1 * z3);
  const T y2 = ga0 * s + (ga0 * y1 + oneMinusG * z2);
  z2 = 2.0 * y2 - z2;
  z3 = twoGK * y2 + oneMinus2G * z3;
  return y2;
}

// Ladder coefficients from the table's G and G^4 at feedback fb.
template <class T>
static inline void ladderCoefficients(const T& fb, const T& g, const T& g4, T& g2, T& g3, T& inv) {
  g2 = g * g;
  g3 = g2 * g;
  inv = 1.0 / (1.0 + fb * g4);
}

// One ladder sample, before the gain compensation. The four stages are expanded in powers of g,
// so every stage output is one step from u and the loop's sum is a balanced tree: the same filter
// with a much shorter dependency chain. The offset d as for the Korg 35.
template <class T>
static inline T ladderTick(T in, T& z1, T& z2, T& z3, T& z4, T& d, const T& fb, const T& g,
                           const T& b, const T& g2, const T& g3, const T& g4, const T& inv) {
  const T x = in - d;
  z1 -= d;
  z2 -= d;
  z3 -= d;
  z4 -= d;
  d = -d;
  const T s = (g3 * z1 + g2 * z2) + (g * z3 + z4);
  const T y = (g4 * x + s) * inv;
  const T u = x - fb * limitUnit(y);
  const T y1 = g * u + z1;
  const T y2 = g2 * u + (g * z1 + z2);
  const T y3 = g3 * u + ((g2 * z1 + g * z2) + z3);
  const T y4 = g4 * u + s;
  z1 = g * u - b * y1;
  z2 = g * y1 - b * y2;
  z3 = g * y2 - b * y3;
  z4 = g * y3 - b * y4;
  return y;
}

} // namespace FilterSteps
