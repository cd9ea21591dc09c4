// Selecting pixels by colour: every matching pixel, or the matching pixels
// connected to a seed, written through a mask and around key pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "piceditor/image/colorfill.h"
#include "piceditor/image/image.h"
#include "piceditor/pictures.h"

namespace {

using dantrel::ColorFill;
using dantrel::Image;

constexpr uint32_t kDark = 0x00101010u;
constexpr uint32_t kNearDark = 0x0014100Cu;  // 4 off dark in red and blue
constexpr uint32_t kLight = 0x00F0F0F0u;
constexpr uint32_t kFillRef = 0x00332211u;    // as the interface passes it
constexpr uint32_t kFillPixel = 0x00112233u;  // the same in pixel order

// A picture drawn with characters: '.' dark, 'n' near dark, '#' light,
// 'k' the key colour, 'a' dark with an alpha byte.
std::unique_ptr<Image> Drawn(const std::vector<std::string>& rows) {
  auto picture = dantreltest::UniformPicture(static_cast<int>(rows[0].size()),
                                             static_cast<int>(rows.size()), 0);
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) {
      uint32_t pixel = kDark;
      switch (rows[y][x]) {
        case 'n': pixel = kNearDark; break;
        case '#': pixel = kLight; break;
        case 'k': pixel = dantrel::KeyColor; break;
        case 'a': pixel = 0x7F000000u | kDark; break;
        default: break;
      }
      picture->SetPixel(static_cast<int>(x), static_cast<int>(y), pixel);
    }
  return picture;
}

// A mask with 'x' selected.
std::unique_ptr<Image> MaskOf(const std::vector<std::string>& rows) {
  auto mask = dantreltest::UniformPicture(static_cast<int>(rows[0].size()),
                                          static_cast<int>(rows.size()), 0);
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == 'x') mask->SetPixel(static_cast<int>(x), static_cast<int>(y), 0x00FFFFFFu);
  return mask;
}

// The written positions of a destination that started all zero, as 'F'.
std::vector<std::string> Written(const Image& destination) {
  std::vector<std::string> rows;
  for (int y = 0; y < destination.Height(); ++y) {
    std::string row;
    for (int x = 0; x < destination.Width(); ++x) {
      const uint32_t pixel = destination.Pixel(x, y);
      row += pixel == kFillPixel ? 'F' : pixel == 0 ? '-' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(DantrelColorFill, FillMatchingTakesEveryPixelWithinTheTolerance) {
  const std::vector<std::string> picture = {
      ".n#.",
      "k.a#",
  };
  struct Case {
    uint32_t tolerance;
    bool protectKey;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {0, false, {"F--F", "-FF-"}},  // alpha does not count
      {3, false, {"F--F", "-FF-"}},
      {4, false, {"FF-F", "-FF-"}},
      {255, false, {"FFFF", "FFFF"}},
      {255, true, {"FFFF", "-FFF"}},  // the key pixel is kept
  };
  for (const Case& c : cases) {
    auto source = Drawn(picture);
    auto destination = dantreltest::UniformPicture(4, 2, 0);
    ColorFill fill;
    fill.FillMatching(source.get(), destination.get(), kFillRef, c.tolerance, kDark, nullptr,
                      c.protectKey);
    EXPECT_EQ(Written(*destination), c.written) << "tolerance " << c.tolerance;
  }
}

TEST(DantrelColorFill, FillMatchingAtTakesTheReferenceFromThePoint) {
  auto source = Drawn({".#.#", "#..#"});
  auto mask = MaskOf({"xx--", "xxxx"});
  struct Case {
    int x, y;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {3, 0, {"-F--", "F--F"}},  // light; the point's own mask pixel is not asked
      {0, 0, {"F---", "-FF-"}},
      {-1, 0, {"----", "----"}},
      {4, 0, {"----", "----"}},
      {0, 2, {"----", "----"}},
  };
  for (const Case& c : cases) {
    auto destination = dantreltest::UniformPicture(4, 2, 0);
    ColorFill fill;
    fill.FillMatchingAt(source.get(), destination.get(), kFillRef, 0, c.x, c.y, mask.get(),
                        false);
    EXPECT_EQ(Written(*destination), c.written) << c.x << "," << c.y;
  }
}

TEST(DantrelColorFill, PicturesOfAnotherSizeAreLeftAlone) {
  auto source = Drawn({"....", "...."});
  auto wide = dantreltest::UniformPicture(5, 2, 0);
  auto tall = dantreltest::UniformPicture(4, 3, 0);
  auto fits = dantreltest::UniformPicture(4, 2, 0);
  auto wideMask = MaskOf({"xxxxx", "xxxxx"});
  ColorFill fill;
  for (Image* destination : {wide.get(), tall.get()}) {
    fill.FillMatching(source.get(), destination, kFillRef, 255, kDark, nullptr, false);
    EXPECT_TRUE(fill.FloodFill(source.get(), destination, kFillRef, 255, 0, 0, nullptr, false));
    for (int y = 0; y < destination->Height(); ++y)
      for (int x = 0; x < destination->Width(); ++x) EXPECT_EQ(destination->Pixel(x, y), 0u);
  }
  fill.FillMatching(source.get(), fits.get(), kFillRef, 255, kDark, wideMask.get(), false);
  EXPECT_TRUE(fill.FloodFill(source.get(), fits.get(), kFillRef, 255, 0, 0, wideMask.get(), false));
  EXPECT_EQ(Written(*fits), (std::vector<std::string>{"----", "----"}));
  fill.FillMatching(nullptr, fits.get(), kFillRef, 255, kDark, nullptr, false);
  fill.FillMatching(source.get(), nullptr, kFillRef, 255, kDark, nullptr, false);
  EXPECT_TRUE(fill.FloodFill(nullptr, fits.get(), kFillRef, 255, 0, 0, nullptr, false));
  EXPECT_EQ(Written(*fits), (std::vector<std::string>{"----", "----"}));
}

TEST(DantrelColorFill, FloodFillTakesTheConnectedMatchingArea) {
  struct Case {
    const char* name;
    std::vector<std::string> picture;
    int x, y;
    uint32_t tolerance;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {"enclosed area",
       {"......",
        ".###..",
        ".#..#.",
        ".###..",
        "......"},
       2, 2, 0,
       {"------",
        "------",
        "--FF--",
        "------",
        "------"}},
      {"outside reaches round the shape",
       {"......",
        ".###..",
        ".#..#.",
        ".###..",
        "......"},
       0, 0, 0,
       {"FFFFFF",
        "F---FF",
        "F----F",
        "F---FF",
        "FFFFFF"}},
      {"no diagonal steps",
       {".#..",
        "#.#.",
        ".#.."},
       1, 1, 0,
       {"----",
        "-F--",
        "----"}},
      {"everything at tolerance 255",
       {".#k",
        "#n."},
       0, 0, 255,
       {"FFF",
        "FFF"}},
      {"near colours within the tolerance",
       {"..n#n",
        "#n#.."},
       0, 0, 4,
       {"FFF--",
        "-F---"}},
      {"one-pixel-wide line",
       {"#.##",
        "#.##",
        "#.##",
        "#.##"},
       1, 3, 0,
       {"-F--",
        "-F--",
        "-F--",
        "-F--"}},
      {"spiral that turns up, left and down again",
       {".......",
        ".#####.",
        ".#...#.",
        ".#.#.#.",
        ".#.###.",
        ".#.....",
        ".######"},
       2, 2, 0,
       {"FFFFFFF",
        "F-----F",
        "F-FFF-F",
        "F-F-F-F",
        "F-F---F",
        "F-FFFFF",
        "F------"}},
  };
  for (const Case& c : cases) {
    auto source = Drawn(c.picture);
    auto destination = dantreltest::UniformPicture(source->Width(), source->Height(), 0);
    ColorFill fill;
    EXPECT_TRUE(fill.FloodFill(source.get(), destination.get(), kFillRef, c.tolerance, c.x, c.y,
                               nullptr, false))
        << c.name;
    EXPECT_EQ(Written(*destination), c.written) << c.name;
    fill.Release();
  }
}

// The fill tool fills the picture in place, also with a colour that still
// matches what it replaces; visited pixels are never taken again.
TEST(DantrelColorFill, FloodFillInPlaceEndsAlsoWithAMatchingColour) {
  struct Case {
    uint32_t fillRef;
    uint32_t tolerance;
  };
  const Case cases[] = {{0x00101010u, 0}, {0x00121110u, 8}, {kFillRef, 0}};
  for (const Case& c : cases) {
    // The dark corner at the top left is cut off by the light pixels.
    auto picture = Drawn({".#...",
                          "#....",
                          "...#.",
                          "....."});
    auto expected = picture->Clone();
    const uint32_t fillPixel = dantrel::ColorRefToPixel(c.fillRef);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x)
        if (picture->Pixel(x, y) == kDark && (x || y)) expected->SetPixel(x, y, fillPixel);
    ColorFill fill;
    EXPECT_TRUE(
        fill.FloodFill(picture.get(), picture.get(), c.fillRef, c.tolerance, 4, 0, nullptr, false));
    EXPECT_TRUE(dantreltest::SamePixels(*picture, *expected)) << std::hex << c.fillRef;
  }
}

TEST(DantrelColorFill, FloodFillWritesOnlyInsideTheMaskButPassesThroughIt) {
  // The left half is selected. The top row is connected to the seed
  // (bottom left) only through the gap in the wall in the right half.
  const std::vector<std::string> picture = {
      "........",
      "######..",
      "........",
  };
  const std::vector<std::string> leftHalf = {"xxxx----", "xxxx----", "xxxx----"};
  auto source = Drawn(picture);
  auto mask = MaskOf(leftHalf);
  struct Case {
    int x, y;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {0, 2, {"FFFF----", "--------", "FFFF----"}},
      {6, 1, {"--------", "--------", "--------"}},  // the seed lies outside the mask
  };
  for (const Case& c : cases) {
    auto destination = dantreltest::UniformPicture(8, 3, 0);
    ColorFill fill;
    EXPECT_TRUE(fill.FloodFill(source.get(), destination.get(), kFillRef, 0, c.x, c.y, mask.get(),
                               false));
    EXPECT_EQ(Written(*destination), c.written) << c.x << "," << c.y;
  }
}

TEST(DantrelColorFill, FloodFillPassesProtectedKeyPixels) {
  // Everything matches at tolerance 255; the key pixels are walked through
  // but kept, and the fill reaches the pixel behind the key column.
  auto picture = Drawn({"..k.",
                        "..k.",
                        "..k."});
  ColorFill fill;
  EXPECT_TRUE(fill.FloodFill(picture.get(), picture.get(), kFillRef, 255, 0, 1, nullptr, true));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(picture->Pixel(x, y), x == 2 ? dantrel::KeyColor : kFillPixel) << x << "," << y;
}

TEST(DantrelColorFill, FloodFillOutsideThePictureDoesNothing) {
  auto source = Drawn({"...", "..."});
  for (auto [x, y] : {std::pair{-1, 0}, std::pair{3, 0}, std::pair{0, -1}, std::pair{0, 2}}) {
    auto destination = dantreltest::UniformPicture(3, 2, 0);
    ColorFill fill;
    EXPECT_TRUE(fill.FloodFill(source.get(), destination.get(), kFillRef, 255, x, y, nullptr,
                               false));
    EXPECT_EQ(Written(*destination), (std::vector<std::string>{"---", "---"})) << x << "," << y;
  }
}

// A fill of more pixels than a fixed cap on waiting positions would allow
// (ten million) still covers the whole area.
TEST(DantrelColorFill, LargeFloodFillIsComplete) {
  const int w = 4096, h = 2600;
  Image picture;
  ASSERT_TRUE(picture.CreateBlank(w, h));  // every pixel 0
  ColorFill fill;
  ASSERT_TRUE(fill.FloodFill(&picture, &picture, kFillRef, 0, w / 2, h / 2, nullptr, false));
  int missed = 0;
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = picture.Row(y);
    for (int x = 0; x < w; ++x) missed += row[x] != kFillPixel;
  }
  EXPECT_EQ(missed, 0);
  fill.Release();
}

}  // namespace
