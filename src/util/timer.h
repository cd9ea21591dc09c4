#pragma once
// The program's millisecond clock and the floating-point control setting.

#include <cstdint>

// Notes the clock's starting point (and starts the clock afresh). Called once
// by the application at start.
void InitPerformanceCounter();

// Milliseconds since InitPerformanceCounter, cut to 32 bits. The clock never
// runs backwards: a reading that would be earlier than the previous result
// gives the previous result again. Before InitPerformanceCounter it gives the
// system's monotonic milliseconds unchanged.
uint32_t GetTimeMs();

// The rule GetTimeMs applies to one counter reading: (counter - start) * 1000
// / frequency, cut to 32 bits, or *previous when that is not 0 and the new
// value is not later than it (compared modulo 2^32, so the clock keeps going
// after the 32-bit value wraps). The result is stored into *previous.
uint32_t TimeMsFromCounter(int64_t counter, int64_t start, int64_t frequency, uint32_t* previous);

// Masks all floating-point exceptions (invalid operation, denormal operand,
// divide by zero, overflow, underflow, inexact) so that none of them traps.
void ResetFpuControl();
