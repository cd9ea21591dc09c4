/*
 * Reads one steady clock in microseconds and cuts its millisecond count to 32 bits.
 */
#include "platform/clock.h"

#include <chrono>

namespace platform {

int64_t MonotonicUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

uint32_t MonotonicMs() { return static_cast<uint32_t>(MonotonicUs() / 1000); }

}  // namespace platform
