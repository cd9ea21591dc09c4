#include "util/timer.h"

#include <cfenv>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "platform/clock.h"

namespace {

// Process-wide clock state; used on the user-interface thread only.
struct ClockState {
  bool hasCounter = false;
  int64_t frequency = 0;  // counter ticks per second
  int64_t start = 0;      // counter value at start
  uint32_t previous = 0;  // last result of GetTimeMs
};

ClockState& Clock() {
  static ClockState state;
  return state;
}

// The counter is the monotonic clock in microseconds.
constexpr int64_t kCounterFrequency = 1000000;

}  // namespace

void InitPerformanceCounter() {
  ClockState& c = Clock();
  c.frequency = kCounterFrequency;
  c.hasCounter = true;
  c.start = platform::MonotonicUs();
  c.previous = 0;  // a new start begins a new clock
}

uint32_t TimeMsFromCounter(int64_t counter, int64_t start, int64_t frequency, uint32_t* previous) {
  uint32_t value = static_cast<uint32_t>((counter - start) * 1000 / frequency);
  // Serial-number comparison: a value up to 2^31 ms behind the previous one
  // counts as earlier; the wrap of the 32-bit value counts as later.
  if (*previous != 0 && static_cast<int32_t>(value - *previous) <= 0) return *previous;
  *previous = value;
  return value;
}

uint32_t GetTimeMs() {
  ClockState& c = Clock();
  if (!c.hasCounter) return platform::MonotonicMs();
  return TimeMsFromCounter(platform::MonotonicUs(), c.start, c.frequency, &c.previous);
}

void ResetFpuControl() {
  fedisableexcept(FE_ALL_EXCEPT);
#if defined(__x86_64__) || defined(__i386__)
  // FE_ALL_EXCEPT leaves out the denormal-operand exception of x86; mask it
  // too, in the SSE unit and in the x87 unit.
  _mm_setcsr(_mm_getcsr() | _MM_MASK_MASK);
  uint16_t control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  control |= 0x3F;
  __asm__ volatile("fldcw %0" : : "m"(control));
#endif
}
