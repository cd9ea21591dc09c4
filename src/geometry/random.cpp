#include "geometry/random.h"

namespace {

uint32_t g_seed = 0;

// One step of the generator; returns its 15 bits.
uint32_t NextRandomBits() {
  g_seed = g_seed * 214013u + 2531011u;
  return (g_seed >> 16) & 0x7FFFu;
}

}  // namespace

uint32_t GetRandomSeed() { return g_seed; }

void SetRandomSeed(uint32_t seed) { g_seed = seed; }

float Random(float a, float b) {
  uint32_t r = NextRandomBits();
  // Worked in extended precision and rounded to float once, so r = 0 gives
  // exactly a and r = 32767 exactly b.
  long double la = a;
  long double lb = b;
  return static_cast<float>(la + (lb - la) * static_cast<long double>(r) / 32767.0L);
}

int RandomInt(int a, int b) {
  uint32_t r = NextRandomBits();
  uint32_t span = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
  // b = a - 1 (and the full 32-bit range) gives a span of 0: no modulus by
  // zero, r itself is used.
  uint32_t offset = span == 0 ? r : r % span;
  return static_cast<int>(static_cast<uint32_t>(a) + offset);
}
