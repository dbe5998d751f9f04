/*
 * Runs one sixtieth-second engine frame and expects a count of one.
 */
#include <gtest/gtest.h>

#include "platform/runtime.h"

TEST(Smoke, EngineRunsAFrame) {
  nb::Engine engine;
  engine.frame(nb::kTicksPerSecond / 60);
  EXPECT_EQ(engine.frame_count(), 1u);
}
