#pragma once
// Selecting pixels by colour similarity, for the Fill and Magic Wand tools
// and the Replace Color dialog: every pixel of the picture within a
// tolerance of a reference colour, or only those connected to a point.
// The fill colour is written into a destination picture (the picture itself
// for a fill, a mask for the wand) at every selected position.
//
// A source pixel matches when each of its red, green and blue differs from
// the reference's by at most the tolerance (alpha ignored). A position is
// written only where the mask (when given) is non-zero and, with
// protectKey, where the source pixel is not a key pixel. The written pixel
// is the fill colour in pixel order with alpha 0.

#include <cstdint>
#include <vector>

namespace dantrel {

class Image;

class ColorFill {
 public:
  ColorFill() = default;
  ColorFill(const ColorFill&) = delete;
  ColorFill& operator=(const ColorFill&) = delete;

  // Writes every position whose source pixel matches the reference (pixel
  // order). Nothing when a picture is null or the destination or the mask
  // differs from the source in size.
  void FillMatching(const Image* source, Image* destination, uint32_t fillColorRef,
                    uint32_t tolerance, uint32_t reference, const Image* mask, bool protectKey);
  // The same with the source pixel at (x, y) as the reference; nothing when
  // the point lies outside the source. The point's own mask pixel is not
  // consulted.
  void FillMatchingAt(const Image* source, Image* destination, uint32_t fillColorRef,
                      uint32_t tolerance, int x, int y, const Image* mask, bool protectKey);
  // Writes the matching pixels connected (through left, right, up and down
  // neighbours) to the seed, the reference being the seed's own pixel.
  // Pixels outside the mask and protected key pixels are passed through but
  // not written, so the fill reaches matching areas beyond them. Nothing
  // when a picture is null, the destination or the mask differs from the
  // source in size, the seed lies outside, or the mask is zero at the seed.
  // The source may be the destination. True when the fill is complete (or
  // had nothing to do); false when memory ran out, leaving it partial.
  bool FloodFill(const Image* source, Image* destination, uint32_t fillColorRef,
                 uint32_t tolerance, int x, int y, const Image* mask, bool protectKey);
  // Frees the map of visited pixels kept since the last flood fill.
  void Release();

 private:
  // Sets the reference and the channel ranges it accepts.
  void SetReference(uint32_t reference);
  bool Matches(uint32_t pixel) const;
  bool MayWrite(int offset) const;
  // Writes columns [left, right] of the row at rowOffset where allowed.
  void WriteSpan(int rowOffset, int left, int right);

  int width_ = 0;
  int height_ = 0;
  int rowStep_ = 0;  // in pixels
  uint32_t tolerance_ = 0;
  uint32_t reference_ = 0;
  // Per channel (red, green, blue): the lowest accepted value and the width
  // of the accepted range.
  uint32_t low_[3] = {};
  uint32_t span_[3] = {};
  uint32_t fillColour_ = 0;
  const uint32_t* source_ = nullptr;
  uint32_t* destination_ = nullptr;
  const uint32_t* mask_ = nullptr;
  bool protectKey_ = false;
  // 1 once a pixel has been taken by the flood fill; width x height bytes.
  std::vector<uint8_t> visited_;
};

}  // namespace dantrel
