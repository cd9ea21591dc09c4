#pragma once
// Dantrel's own TGA reader and writer.
//
// Read: 18-byte header, image type 2 (true-colour) or 10 (run-length
// encoded true-colour), 24 or 32 bits per pixel, no colour map, any
// descriptor origin. A 32-bit pixel whose alpha is below 50 becomes the key
// colour; every pixel comes out with alpha 0, and every key pixel as exactly
// KeyColor.
//
// Write: 32 bits, bottom row first, uncompressed. Opaque pixels get alpha
// 0xFF; key pixels get alpha 0 and the colour bled in from their opaque
// neighbours (four passes of BleedKeyColor), so that a texture filtered
// from the file shows no magenta fringe; key pixels out of the bleed's reach
// are written as 0.

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "piceditor/image/streams.h"

namespace platform {
enum class FileErrorCause;
}

namespace dantrel {

class Image;

class TgaFile : public FileStream {
 public:
  static constexpr int kHeaderSize = 18;
  // The widest and highest picture the 16-bit header fields can hold.
  static constexpr int kMaxSide = 65535;
  // Passes of BleedKeyColor before writing.
  static constexpr int kBleedPasses = 4;

  TgaFile() = default;
  using FileStream::Read;
  using FileStream::Write;

  // The target is recreated at the file's size and filled from the file.
  // False on any failure: a header it does not read, a size it may not
  // make or a file too short for the picture it announces (both refused
  // before anything is allocated, the target left as it was), a short read
  // or a run that crosses a row end; after a failure part-way the target
  // keeps the rows decoded so far.
  bool Read(const QString& path, Image* target);
  // Writes the picture (through a temporary file renamed over the target,
  // so that a failed write leaves an old file as it was). False, writing
  // nothing, for an empty picture or a side above kMaxSide.
  bool Write(const QString& path, const Image& source,
             platform::FileErrorCause* cause = nullptr);

  // One pixel of the file's bits per pixel from the open file into *pixel;
  // false on a short read.
  bool ReadPixel(uint32_t* pixel);
  // One row of `count` pixels of run-length packets; false on a short read
  // or a packet that would carry the row past its end.
  bool ReadRlePixels(uint32_t* row, int count);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitsPerPixel() const { return bitsPerPixel_; }

  // The pixel of the file's bytes (blue, green, red[, alpha]) as the reader
  // stores it.
  static uint32_t ConvertPixel(const uint8_t* bytes, int bitsPerPixel);
  // The whole file as written for the picture; empty for a picture it
  // cannot write.
  static QByteArray Encode(const Image& source);

 private:
  int width_ = 0;
  int height_ = 0;
  int bitsPerPixel_ = 0;
};

// One pass of colour bleeding into the key pixels of a picture (pixels,
// width, height, byte distance to the next row): a key pixel takes the
// average of its non-key neighbours among the eight around it (positions
// outside clamped to the edge, so a neighbour can count twice), with alpha
// 0xFF; a key pixel without one, and every other pixel, stays as it is.
// Every result is computed from the picture as it was before the pass.
// False, changing nothing, when memory runs out.
bool BleedKeyColor(uint32_t* pixels, int width, int height, int rowStep);

}  // namespace dantrel
