#pragma once
// The program's one random generator: a linear congruential generator with
// one process-wide 32-bit seed, 0 when the program starts. Every draw steps
// seed = seed * 214013 + 2531011 (mod 2^32) and takes the 15 bits
// r = (seed >> 16) & 0x7FFF. Generated geometry rebuilds from this exact
// sequence, so the formula must not change.
//
// Code that needs a repeatable sequence saves the seed (GetRandomSeed),
// sets its own (SetRandomSeed), draws, and writes the saved seed back.
// Not thread-safe: only the user-interface thread draws.

#include <cstdint>

uint32_t GetRandomSeed();
void SetRandomSeed(uint32_t seed);

// A uniform float in [a, b]: a + (b - a) * r / 32767, rounded to float once
// at the end; both ends can occur.
float Random(float a, float b);

// A uniform integer in [a, b] (b >= a): a + (r mod (b - a + 1)), the
// modulus taken on unsigned values.
int RandomInt(int a, int b);
