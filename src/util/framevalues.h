#pragma once
// The values of the current frame, shared by the whole process: the time of
// the frame loop's pass (milliseconds of the program's clock, also the
// last-use stamp of resources and fonts), the frame step (the simulated
// seconds of this frame), the elapsed time (the sum of all frame steps, the
// clock of animations and effects) and the frame counter (one more for every
// frame that runs).
//
// Only the frame loop writes them (FrameValuesWriter); everything else reads.
// They are plain values of the user-interface thread, without locking.

#include <cstdint>

// The initial values, before the first pass.
inline constexpr float kInitialFrameStep = 0.1f;
inline constexpr float kInitialElapsedTime = 0.1f;

uint32_t GetFrameTimeMs();
float GetFrameStep();
float GetElapsedTime();
uint32_t GetFrameCounter();

// The frame loop's writing side (and tests that set up a frame).
struct FrameValuesWriter {
  // The time of the pass, taken once per pass.
  static void SetFrameTime(uint32_t milliseconds);
  // A frame runs: the counter goes up by one, the step becomes `step` and
  // the elapsed time grows by it.
  static void AdvanceFrame(float step);
  // Back to the values before the first pass.
  static void Reset();
};
