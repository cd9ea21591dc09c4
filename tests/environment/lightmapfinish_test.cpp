// Finishing a lightmap sheet with its rows shared out over threads: holes
// are filled and the plane smoothed exactly as when every written texel
// spreads into its unwritten neighbours in row order and every channel is
// then averaged over its 3 x 3 block, whichever threads finish which rows.
// And a new sheet's depth test sees none of the sheet before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "render/environment/lightmapsheet.h"
#include "render/texture.h"

namespace {

constexpr int kFinishSide = kLightmapSheetSide;

size_t FinishIndex(int x, int y) {
  return static_cast<size_t>(y) * kFinishSide + static_cast<size_t>(x);
}

// The finishing rule texel by texel, as a plain copy of the plane and a
// scan in row order: four passes spread the inner written texels (not on
// the sheet's edge) into their unwritten neighbours, later ones over
// earlier ones; unwritten texels become unreached (0xFF000000); then every
// channel is the 3 x 3 average, rounded down, clamped at the edges.
std::vector<uint32_t> FinishedByRule(std::vector<uint32_t> plane) {
  for (int pass = 0; pass < 4; ++pass) {
    const std::vector<uint32_t> before = plane;
    for (int y = 1; y < kFinishSide - 1; ++y) {
      for (int x = 1; x < kFinishSide - 1; ++x) {
        const uint32_t c = before[FinishIndex(x, y)];
        if (c == 0) continue;
        const size_t neighbours[4] = {FinishIndex(x - 1, y), FinishIndex(x + 1, y),
                                      FinishIndex(x, y - 1), FinishIndex(x, y + 1)};
        for (const size_t n : neighbours) {
          if (before[n] == 0) plane[n] = c;
        }
      }
    }
  }
  for (uint32_t& c : plane) {
    if (c == 0) c = 0xFF000000u;
  }
  std::vector<uint32_t> smoothed(plane.size());
  for (int y = 0; y < kFinishSide; ++y) {
    for (int x = 0; x < kFinishSide; ++x) {
      uint32_t out = 0;
      for (int k = 0; k < 4; ++k) {
        uint32_t sum = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int sx = std::clamp(x + dx, 0, kFinishSide - 1);
            const int sy = std::clamp(y + dy, 0, kFinishSide - 1);
            sum += (plane[FinishIndex(sx, sy)] >> (8 * k)) & 0xFFu;
          }
        }
        out |= (sum / 9) << (8 * k);
      }
      smoothed[FinishIndex(x, y)] = out;
    }
  }
  return smoothed;
}

// Runs the bodies on four threads, each taking every fourth one from the
// last down, so that rows finish out of order and side by side.
void OnFourThreads(size_t count, const std::function<void(size_t)>& body) {
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 4; ++t) {
    threads.emplace_back([&body, count, t] {
      for (size_t i = count; i-- > 0;) {
        if (i % 4 == t) body(i);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

// Texels where the spreading rules meet: lone texels two apart (their gap
// has written neighbours on two or four sides), texels on and next to each
// edge of the sheet, a white block (every channel's sum at its largest)
// beside unreached texels, and scattered texels of any colour.
void WriteFinishFixture(LightmapSheet& sheet) {
  uint32_t colour = 0x10203040u;
  const auto next = [&colour] { return colour = colour * 1664525u + 1013904223u; };
  for (int y = 100; y < 140; y += 2) {
    for (int x = 300; x < 340; x += 2) sheet.WriteTexel(x, y, next(), 1.0f);
  }
  for (int v : {0, 1, 2, kFinishSide - 3, kFinishSide - 2, kFinishSide - 1}) {
    sheet.WriteTexel(v, 500, next(), 1.0f);
    sheet.WriteTexel(500, v, next(), 1.0f);
    sheet.WriteTexel(v, v, next(), 1.0f);
    sheet.WriteTexel(kFinishSide - 1 - v, v, next(), 1.0f);
  }
  for (int y = 700; y < 720; ++y) {
    for (int x = 40; x < 60; ++x) sheet.WriteTexel(x, y, 0xFFFFFFFFu, 1.0f);
  }
  std::mt19937 random(7);
  std::uniform_int_distribution<int> place(0, kFinishSide - 1);
  for (int i = 0; i < 20000; ++i) sheet.WriteTexel(place(random), place(random), next(), 1.0f);
}

std::vector<uint32_t> SheetPlane(const LightmapSheet& sheet) {
  std::vector<uint32_t> plane(static_cast<size_t>(kFinishSide) * kFinishSide);
  for (int y = 0; y < kFinishSide; ++y) {
    for (int x = 0; x < kFinishSide; ++x) plane[FinishIndex(x, y)] = sheet.Texel(x, y);
  }
  return plane;
}

TEST(LightmapFinishTest, RowsSharedOverThreadsFinishAsTheTexelByTexelRule) {
  for (const bool threaded : {false, true}) {
    SCOPED_TRACE(threaded ? "on four threads" : "on the calling thread");
    LightmapSheet sheet;
    if (threaded) sheet.SetParallelFor(OnFourThreads);
    sheet.Begin();
    WriteFinishFixture(sheet);
    const std::vector<uint32_t> expected = FinishedByRule(SheetPlane(sheet));
    sheet.Finish();
    const std::vector<uint32_t> finished = SheetPlane(sheet);
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(finished[i], expected[i]) << "texel " << i % kFinishSide << ", " << i / kFinishSide;
    }
    // The texture holds the finished plane, every row of it.
    Texture* texture = sheet.CurrentTexture();
    ASSERT_NE(texture, nullptr);
    int pitch = 0;
    const uint8_t* bits = texture->LockLevel(1, &pitch, 0);
    ASSERT_NE(bits, nullptr);
    for (int y = 0; y < kFinishSide; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(bits + static_cast<size_t>(y) * pitch);
      ASSERT_TRUE(std::equal(row, row + kFinishSide, expected.begin() + FinishIndex(0, y)))
          << "row " << y;
    }
    texture->UnlockLevel(0);
  }
}

TEST(LightmapFinishTest, DepthsOfOneSheetDoNotReachTheNext) {
  LightmapSheet sheet;
  sheet.SetParallelFor(OnFourThreads);
  sheet.Begin();
  sheet.WriteTexel(40, 40, 0xFF112233u, 2.0f);
  sheet.FillRect(SheetRect(60, 60, 62, 61), 0xFF445566u);
  EXPECT_EQ(sheet.Depth(40, 40), 2.0f);
  EXPECT_EQ(sheet.Depth(41, 40), kLightmapNoDepth);
  EXPECT_EQ(sheet.Depth(60, 60), kLightmapNoDepth);
  sheet.Finish();
  // Finishing fills and smooths colours, not depths.
  EXPECT_NE(sheet.Texel(41, 40), 0u);
  EXPECT_EQ(sheet.Depth(40, 40), 2.0f);
  EXPECT_EQ(sheet.Depth(41, 40), kLightmapNoDepth);
  EXPECT_EQ(sheet.Depth(500, 500), kLightmapNoDepth);

  sheet.Begin();
  EXPECT_EQ(sheet.Texel(40, 40), 0u);
  EXPECT_EQ(sheet.Texel(41, 40), 0u);
  EXPECT_EQ(sheet.Depth(40, 40), kLightmapNoDepth);
  // Farther than what the last sheet held there: the new sheet keeps it,
  // with its own colour (not the larger of the last sheet's and its own).
  sheet.WriteTexel(40, 40, 0x80000005u, 3.0f);
  EXPECT_EQ(sheet.Texel(40, 40), 0x80000005u);
  EXPECT_EQ(sheet.Depth(40, 40), 3.0f);
  sheet.WriteTexel(41, 40, 0x40000007u, 9.0f);
  EXPECT_EQ(sheet.Texel(41, 40), 0x40000007u);
  EXPECT_EQ(sheet.Depth(41, 40), 9.0f);
}

}  // namespace
