#pragma once
#include <cstdint>

namespace platform {

// Milliseconds of a monotonic clock (never goes back, unaffected by changes
// of the wall clock). Wraps after about 49 days, like the 32-bit timers the
// frame timing is written for.
uint32_t MonotonicMs();

// The same clock in microseconds, for measurements.
int64_t MonotonicUs();

}  // namespace platform
