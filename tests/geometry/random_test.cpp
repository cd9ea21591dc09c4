// The program's linear congruential generator.
#include <gtest/gtest.h>

#include <limits>

#include "geometry/random.h"

namespace {

// Each test starts from the program's start-up seed and leaves the seed as
// it found it.
class RandomTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetRandomSeed();
    SetRandomSeed(0);
  }
  void TearDown() override { SetRandomSeed(saved_); }

 private:
  uint32_t saved_ = 0;
};

TEST_F(RandomTest, FirstValuesFromSeedZero) {
  // seed = seed * 214013 + 2531011 (mod 2^32), r = (seed >> 16) & 0x7FFF.
  struct Step {
    uint32_t seed;
    int r;
  };
  const Step steps[] = {
      {2531011u, 38}, {505908858u, 7719}, {3539360597u, 21238}, {159719620u, 2437}, {2727824503u, 8855},
  };
  // Random(0, 32767) returns r itself.
  for (const Step& s : steps) {
    EXPECT_EQ(Random(0.0f, 32767.0f), static_cast<float>(s.r));
    EXPECT_EQ(GetRandomSeed(), s.seed);
  }
  // RandomInt draws the same sequence.
  SetRandomSeed(0);
  for (const Step& s : steps) EXPECT_EQ(RandomInt(0, 32767), s.r);
  SetRandomSeed(0);
  EXPECT_EQ(RandomInt(10, 19), 10 + 38 % 10);
  EXPECT_EQ(RandomInt(-5, 5), -5 + 7719 % 11);
}

TEST_F(RandomTest, RandomScalesIntoTheRange) {
  EXPECT_FLOAT_EQ(Random(-1.0f, 1.0f), -1.0f + 2.0f * 38.0f / 32767.0f);
  SetRandomSeed(0);
  EXPECT_FLOAT_EQ(Random(10.0f, 20.0f), 10.0f + 10.0f * 38.0f / 32767.0f);
  // Reversed limits are allowed: b - a is negative.
  SetRandomSeed(0);
  EXPECT_FLOAT_EQ(Random(1.0f, 0.0f), 1.0f - 38.0f / 32767.0f);
}

TEST_F(RandomTest, BothEndsOccurExactly) {
  // Seeds whose next step gives r = 32767 and r = 0.
  SetRandomSeed(4028364353u);
  EXPECT_EQ(Random(0.1f, 0.7f), 0.7f);
  SetRandomSeed(2708534849u);
  EXPECT_EQ(Random(0.1f, 0.7f), 0.1f);
  SetRandomSeed(4028364353u);
  EXPECT_EQ(RandomInt(3, 32770), 32770);
}

TEST_F(RandomTest, SavedSeedRepeatsTheSequence) {
  Random(0, 1);
  Random(0, 1);
  const uint32_t mark = GetRandomSeed();
  float a = Random(-3, 3);
  int b = RandomInt(1, 100);
  SetRandomSeed(mark);
  EXPECT_EQ(Random(-3, 3), a);
  EXPECT_EQ(RandomInt(1, 100), b);
}

TEST_F(RandomTest, RandomIntEdges) {
  for (int i = 0; i < 20; ++i) EXPECT_EQ(RandomInt(5, 5), 5);
  // Every value of a small range comes up and none outside it.
  bool seen[4] = {};
  for (int i = 0; i < 200; ++i) {
    int v = RandomInt(-2, 1);
    ASSERT_GE(v, -2);
    ASSERT_LE(v, 1);
    seen[v + 2] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
  // The whole int range and an empty range (b = a - 1) do not divide by
  // zero; the step still advances the seed.
  const int lowest = std::numeric_limits<int>::min();
  SetRandomSeed(0);
  EXPECT_EQ(RandomInt(lowest, std::numeric_limits<int>::max()), lowest + 38);
  EXPECT_EQ(RandomInt(7, 6), 7 + 7719);
  EXPECT_EQ(GetRandomSeed(), 505908858u);
}

}  // namespace
