#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "util/timer.h"

namespace {

constexpr int64_t kUs = 1000000;  // counter ticks per second in these cases

TEST(TimeMsFromCounter, FollowsTheCounterAndNeverRunsBackwards) {
  struct Step {
    int64_t counter;    // reading, relative to start 1000
    uint32_t expected;  // result
  };
  const Step steps[] = {
      {0, 0},       // at start
      {2500, 2},    // 2.5 ms: remainder dropped
      {2999, 2},    // same millisecond again
      {10000, 10},
      {9000, 10},   // an earlier reading keeps the previous result
      {10000, 10},
      {1234567000, 1234567},
  };
  uint32_t previous = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.counter);
    EXPECT_EQ(TimeMsFromCounter(1000 + s.counter, 1000, kUs, &previous), s.expected);
    EXPECT_EQ(previous, s.expected);
  }
}

TEST(TimeMsFromCounter, ZeroPreviousAcceptsAnyValue) {
  uint32_t previous = 0;
  EXPECT_EQ(TimeMsFromCounter(-5000, 0, kUs, &previous), static_cast<uint32_t>(-5));
}

TEST(TimeMsFromCounter, KeepsRunningAcrossThe32BitWrap) {
  // 2^32 ms after start the 32-bit value starts again from 0; the clock
  // carries on instead of freezing at its last value.
  const int64_t wrapMs = int64_t{1} << 32;
  uint32_t previous = 0;
  EXPECT_EQ(TimeMsFromCounter((wrapMs - 10) * 1000, 0, kUs, &previous), 0xFFFFFFF6u);
  EXPECT_EQ(TimeMsFromCounter((wrapMs + 5) * 1000, 0, kUs, &previous), 5u);
  EXPECT_EQ(TimeMsFromCounter((wrapMs + 3) * 1000, 0, kUs, &previous), 5u);
}

TEST(GetTimeMs, StartsNearZeroAndAdvances) {
  InitPerformanceCounter();
  const uint32_t first = GetTimeMs();
  EXPECT_LT(first, 1000u);
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
  const uint32_t second = GetTimeMs();
  EXPECT_GE(second - first, 15u);
  EXPECT_GE(GetTimeMs(), second);
}

TEST(ResetFpuControl, MasksAllFloatingPointExceptions) {
  feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
#if defined(__x86_64__) || defined(__i386__)
  _mm_setcsr(_mm_getcsr() & ~0x0100u);  // unmask the denormal exception
#endif
  ResetFpuControl();
  EXPECT_EQ(fegetexcept(), 0);
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_EQ(_mm_getcsr() & _MM_MASK_MASK, _MM_MASK_MASK);
  uint16_t control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  EXPECT_EQ(control & 0x3F, 0x3F);
#endif
  // With everything masked a division by zero gives infinity, no trap.
  volatile double zero = 0.0;
  EXPECT_TRUE(std::isinf(1.0 / zero));
}

}  // namespace
