/*
 * Keeps the current frame's values in file-local variables, written through FrameValuesWriter and
 * read through the free functions.
 */
#include "util/framevalues.h"

namespace {

uint32_t gFrameTimeMs = 0;
float gFrameStep = kInitialFrameStep;
float gElapsedTime = kInitialElapsedTime;
uint32_t gFrameCounter = 0;

}  // namespace

uint32_t GetFrameTimeMs() { return gFrameTimeMs; }
float GetFrameStep() { return gFrameStep; }
float GetElapsedTime() { return gElapsedTime; }
uint32_t GetFrameCounter() { return gFrameCounter; }

void FrameValuesWriter::SetFrameTime(uint32_t milliseconds) { gFrameTimeMs = milliseconds; }

void FrameValuesWriter::AdvanceFrame(float step) {
  gFrameStep = step;
  ++gFrameCounter;
  // The sum starts from kInitialElapsedTime, not zero: a first step of 0.05 gives about 0.15.
  gElapsedTime += step;
}

void FrameValuesWriter::Reset() {
  gFrameTimeMs = 0;
  gFrameStep = kInitialFrameStep;
  gElapsedTime = kInitialElapsedTime;
  gFrameCounter = 0;
}
