// Patches a musician could dial in by turning every knob at random, including selectors that feed
// a source back into itself: whatever the mix, the output stays finite and bounded. Under the
// sanitizer build this also walks the engine through integer and index arithmetic at odd values.
#include "tests/unit/plugin/engine_fixture.h"

#include <gtest/gtest.h>

#include <random>

using namespace enginetest;

TEST(RandomPatches, EveryMixStaysFiniteAndBounded) {
  constexpr int kPatches = 100;
  constexpr int kBlock = 64;
  std::mt19937 random(7);
  Engine e(48000, kBlock);
  for (int patch = 0; patch < kPatches; ++patch) {
    for (int i = 0; i < kNumParams; ++i) {
      if (i == kFinal) continue; // the level is a matter of its own
      e->GetParam(i)->SetFromNormalized((random() % 1001) / 1000.0);
      e->OnParamChange(i);
    }
    double peak = 0.0;
    for (int b = 0; b < 150; ++b) { // 0.2 s
      if (b % 10 == 0) e.send(noteOn(36 + static_cast<int>(random() % 48), 1 + random() % 127));
      if (b % 10 == 5) e.send(noteOff(36 + static_cast<int>(random() % 48)));
      if (b % 7 == 0) e.send(pitchBend(static_cast<int>(random() % 0x4000)));
      if (b % 11 == 0) e.send(controller(1, static_cast<int>(random() % 128)));
      e.block(kBlock);
      for (int j = 0; j < kBlock; ++j) {
        ASSERT_TRUE(std::isfinite(e.left[j]) && std::isfinite(e.right[j]))
            << "patch " << patch << " block " << b;
        peak = std::max({peak, std::fabs(e.left[j]), std::fabs(e.right[j])});
      }
    }
    EXPECT_LT(peak, 1e3) << "patch " << patch;
  }
}
