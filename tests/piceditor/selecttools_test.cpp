// The selection tools: shapes painted into the mask (pixels checked by
// hand) and the tools driven by synthetic input through the canvas logic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "piceditor/image/image.h"
#include "piceditor/pictures.h"
#include "piceditor/tools/maskpainter.h"

namespace {

constexpr uint32_t kSel = 0x00FFFFFFu;

// The mask as rows of '#' (selected) and '.' (not), one row a line.
std::string MaskRows(const dantrel::Image& mask) {
  std::string text;
  for (int y = 0; y < mask.Height(); ++y) {
    for (int x = 0; x < mask.Width(); ++x) {
      const uint32_t p = mask.Pixel(x, y);
      text += p == kSel ? '#' : p == 0 ? '.' : '?';
    }
    text += '\n';
  }
  return text;
}

TEST(DantrelMaskPainter, ShapesByHand) {
  struct Case {
    const char* name;
    int w, h;
    void (*paint)(dantrel::MaskPainter&);
    const char* expected;
  };
  const Case cases[] = {
      {"rectangle, right and bottom exclusive", 6, 4,
       [](dantrel::MaskPainter& p) { p.Rect({1, 1, 4, 3}); },
       "......\n.###..\n.###..\n......\n"},
      {"rectangle given corner to corner backwards", 6, 4,
       [](dantrel::MaskPainter& p) { p.Rect({4, 3, 1, 1}); },
       "......\n.###..\n.###..\n......\n"},
      {"rectangle cut at the edges", 4, 3,
       [](dantrel::MaskPainter& p) { p.Rect({-5, 2, 2, 9}); },
       "....\n....\n##..\n"},
      {"one pixel", 3, 3, [](dantrel::MaskPainter& p) { p.Pixel({1, 2}); }, "...\n...\n.#.\n"},
      {"circle in 5 x 5", 5, 5, [](dantrel::MaskPainter& p) { p.Ellipse({0, 0, 5, 5}); },
       ".###.\n#####\n#####\n#####\n.###.\n"},
      {"ellipse 1 pixel high", 5, 3, [](dantrel::MaskPainter& p) { p.Ellipse({1, 1, 4, 2}); },
       ".....\n.###.\n.....\n"},
      {"flat ellipse paints nothing", 3, 3,
       [](dantrel::MaskPainter& p) { p.Ellipse({0, 1, 3, 1}); }, "...\n...\n...\n"},
      {"right triangle", 4, 4,
       [](dantrel::MaskPainter& p) { p.Polygon({{0, 0}, {4, 0}, {0, 4}}); },
       "###.\n##..\n#...\n....\n"},
      {"polygon square equals the rectangle", 5, 4,
       [](dantrel::MaskPainter& p) { p.Polygon({{1, 1}, {4, 1}, {4, 3}, {1, 3}}); },
       ".....\n.###.\n.###.\n.....\n"},
      // A figure eight: the two lobes wind in opposite directions.
      {"figure eight", 8, 2,
       [](dantrel::MaskPainter& p) { p.Polygon({{0, 0}, {8, 2}, {8, 0}, {0, 2}}); },
       "##....##\n##....##\n"},
      // A square traced twice winds twice: still inside by the winding rule.
      {"square traced twice", 4, 4,
       [](dantrel::MaskPainter& p) {
         p.Polygon({{1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}, {3, 1}, {3, 3}, {1, 3}});
       },
       "....\n.##.\n.##.\n....\n"},
      {"two points paint nothing", 3, 3,
       [](dantrel::MaskPainter& p) { p.Polygon({{0, 0}, {3, 3}}); }, "...\n...\n...\n"},
  };
  for (const Case& c : cases) {
    auto mask = dantreltest::UniformPicture(c.w, c.h, 0);
    dantrel::MaskPainter painter(mask.get(), kSel);
    c.paint(painter);
    EXPECT_EQ(MaskRows(*mask), c.expected) << c.name;
  }
}

TEST(DantrelMaskPainter, ZeroDeselects) {
  auto mask = dantreltest::UniformPicture(4, 2, kSel);
  dantrel::MaskPainter painter(mask.get(), 0);
  painter.Rect({1, 0, 3, 2});
  EXPECT_EQ(MaskRows(*mask), "#..#\n#..#\n");
}

}  // namespace
