#pragma once
// The run-encoded difference between two pictures of one geometry, and the
// brush stamps of the painting tools.
//
// An undo command of the picture or of the selection mask keeps two
// records: one that turns the old picture into the new one (do and redo)
// and one that turns the new picture back (undo). A record holds only the
// runs of pixels that changed, so its cost follows the changed area.
//
// Encoding of the words: runs [n, offset, pixel 1 ... pixel n], n >= 1 the
// number of pixels and offset = row * rowStep + column of the run's first
// pixel (in pixels along the picture's memory layout), then -1 after the
// last run. A record built from two equal pictures holds only the -1.
// A run closes only in front of at least 8 unchanged pixels: a shorter gap
// costs less inside a run than the two words of a new run.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace dantrel {

class Image;

class PixelDiff {
 public:
  PixelDiff() = default;

  // Builds the record that turns `from` into `to`. A null picture, or `to`
  // of another width, height or row step than `from`, leaves the record
  // empty (no words). False only when memory ran out: the record is then
  // empty too.
  bool Build(const Image* from, const Image* to);
  // Copies every run into the target when its width, height and row step
  // are the recorded ones; otherwise nothing. Pixels outside the runs stay.
  void Apply(Image* target) const;
  // True when the record changes nothing (fewer than two words).
  bool IsEmpty() const { return words_.size() < 2; }
  // Frees the words: the record becomes a fresh one.
  void Release();

  // Words held, the closing -1 included; 0 for a fresh or refused record.
  int Count() const { return static_cast<int>(words_.size()); }
  const int32_t* Words() const { return words_.data(); }
  // Bytes the record keeps in memory (its words), for the undo history's
  // accounting.
  size_t ByteSize() const { return words_.size() * sizeof(int32_t); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Row step of the recorded pictures, in pixels.
  int RowStep() const { return rowStep_; }

 private:
  std::vector<int32_t> words_;
  int width_ = 0;
  int height_ = 0;
  int rowStep_ = 0;
};

// A square brush stamp of size + margin pixels: every pixel holds the
// colour (an interface colour, 0x00BBGGRR, stored in pixel order) and its
// alpha byte the brush's coverage: a disc of diameter `size` around the
// stamp's centre, full inside (1 - softness / 100) of the radius and falling
// linearly to 0 at the radius; full coverage is opacity percent (clamped to
// 0..100) of 255. A size of 1 or less covers only the centre pixel. Null
// when the stamp's size is not a picture size or memory runs out.
std::unique_ptr<Image> MakeBrushStamp(int size, int softness, uint32_t colorRef, int opacity,
                                      int margin);

}  // namespace dantrel
