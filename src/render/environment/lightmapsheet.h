#pragma once
// The lightmap sheet: one 1024 x 1024 lightmap texture being filled in main
// memory while a lightmap build runs. Lightmapped meshes place their charts
// in it through a rectangle packer (PackNode), the rasterizer writes the lit
// texels (chartraster.h), charts of one colour collapse to a shared texel,
// and a full sheet is finished (holes filled, smoothed) and copied into its
// texture before the next one begins.
//
// The colour plane holds 32-bit ARGB texels, row 0 first; 0 means "not
// written" and a written texel is never 0. The depth plane holds, per texel,
// the depth along the sunlight of the surface that wrote it (kNoDepth when
// nothing did).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "core/resource.h"

class Texture;

inline constexpr int kLightmapSheetSide = 1024;
// The depth of a texel that nothing wrote.
inline constexpr float kLightmapNoDepth = 9999999.0f;
// The colour of the cell every sheet reserves first, standing for charts
// that wrote nothing.
inline constexpr uint32_t kLightmapBlankColour = 1;
// The most sheets a build makes before charts share texels.
inline constexpr int kLightmapMaxSheets = 16;

// A rectangle of texels; right and bottom exclusive. A fresh one is empty.
struct SheetRect {
  int left = 2147483647;
  int top = 2147483647;
  int right = -2147483647;
  int bottom = -2147483647;

  constexpr SheetRect() = default;
  constexpr SheetRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  constexpr bool operator==(const SheetRect& other) const = default;
  // Negative for the empty rectangle; computed in 64 bits so that the empty
  // rectangle's sides do not overflow.
  constexpr int64_t Width() const { return int64_t{right} - left; }
  constexpr int64_t Height() const { return int64_t{bottom} - top; }
};

// A node of the two-way split packing tree: a leaf (free or used) or a node
// with exactly two children that split its rectangle.
class PackNode {
 public:
  explicit PackNode(const SheetRect& rect = SheetRect());
  ~PackNode();
  PackNode(const PackNode&) = delete;
  PackNode& operator=(const PackNode&) = delete;

  // Finds room for a width x height rectangle; true with its place in
  // *placed. Leaves are split along the side with more room to spare
  // (the height on a tie); the first child is tried before the second.
  bool Insert(int width, int height, SheetRect* placed);
  // Frees the used node whose rectangle is the given one, and merges free
  // sibling leaves back into their parent.
  void Release(const SheetRect& rect);

  // Back to one free leaf over the rectangle.
  void Reset(const SheetRect& rect);

  const SheetRect& Rect() const { return rect_; }
  bool IsUsed() const { return used_; }
  bool HasChildren() const { return first_ != nullptr; }
  const PackNode* First() const { return first_.get(); }
  const PackNode* Second() const { return second_.get(); }

 private:
  std::unique_ptr<PackNode> first_;
  std::unique_ptr<PackNode> second_;
  SheetRect rect_;
  bool used_ = false;
  // The largest width and the largest height of the free leaves below (0
  // when there is none), so that a search passes over subtrees that cannot
  // hold the rectangle.
  int64_t freeWidth_ = 0;
  int64_t freeHeight_ = 0;

  void UpdateFree();
};

class LightmapSheet {
 public:
  // Runs body(0) .. body(count - 1), in any order and perhaps on several
  // threads, and returns once all have run.
  using ParallelFor =
      std::function<void(size_t count, const std::function<void(size_t)>& body)>;

  // Allocates the planes once; no sheet is begun yet.
  LightmapSheet();
  ~LightmapSheet();
  LightmapSheet(const LightmapSheet&) = delete;
  LightmapSheet& operator=(const LightmapSheet&) = delete;

  // How Begin and Finish share out their rows (empty: all on the calling
  // thread). The result is the same either way.
  void SetParallelFor(ParallelFor run) { parallel_ = std::move(run); }

  // Starts a new sheet: planes cleared, one free packing node over the
  // sheet, no uniform cells; fetches the blank texture "lmap_sheet%d"
  // (numbered by the sheets made so far) from the render services, keeps
  // it, and reserves the blank colour's cell (texel (2, 2)).
  void Begin();
  // Fills holes, smooths and copies the sheet into its texture.
  void Finish();

  // Colour plane := colour and depth plane := no depth over the rectangle
  // (limited to the sheet).
  void FillRect(const SheetRect& rect, uint32_t colour);
  // 0 when two written texels of the rectangle differ, their common colour
  // when all agree, the blank colour when nothing in it was written.
  uint32_t UniformColour(const SheetRect& rect) const;
  // The one texel that stands for every chart of the colour: found, or
  // made in a new 5 x 5 block of the packer.
  SheetRect UniformCell(uint32_t colour);

  // Writes one lit texel: kept only when its depth is not behind the
  // stored one; over a written texel the alpha is the new one and the
  // colour the larger of the two 24-bit colours.
  void WriteTexel(int x, int y, uint32_t colour, float depth);

  PackNode& Root() { return root_; }
  const PackNode& Root() const { return root_; }
  // True when the packer has not placed anything in the sheet.
  bool IsEmpty() const { return !root_.HasChildren() && !root_.IsUsed(); }

  uint32_t Texel(int x, int y) const;
  float Depth(int x, int y) const;

  // The texture of the current sheet (null when the render services keep
  // no textures), and every sheet texture made so far, in order.
  Texture* CurrentTexture() const { return current_; }
  int SheetCount() const { return static_cast<int>(textures_.size()); }
  const std::vector<ResRef<Texture>>& Textures() const { return textures_; }
  // Lets go of the sheet textures (the meshes keep their own references).
  void ReleaseTextures();

 private:
  struct Cell {
    uint32_t colour;
    int x;
    int y;
  };

  struct FreeTexels {
    void operator()(void* texels) const { std::free(texels); }
  };
  template <typename T>
  using Texels = std::unique_ptr<T[], FreeTexels>;

  // The depth the texel was written with (the no-depth value for texels
  // never written).
  float StoredDepth(size_t index) const;
  // Runs band(top, bottom) over bands of rows that together cover the
  // sheet.
  void ForRowBands(const std::function<void(int top, int bottom)>& band) const;

  // The colour plane starts zeroed by the allocator (its pages are only
  // touched as texels are written); `clean_` while it is all zero.
  Texels<uint32_t> colours_;
  // Only read where the colour plane holds a texel, until Finish sets
  // every unwritten texel's depth (`depthsComplete_`): a new sheet need
  // not clear it.
  Texels<float> depths_;
  // Made by the first Finish.
  Texels<uint32_t> scratch_;
  bool clean_ = true;
  bool depthsComplete_ = false;
  ParallelFor parallel_;
  PackNode root_;
  std::vector<Cell> cells_;
  Texture* current_ = nullptr;
  std::vector<ResRef<Texture>> textures_;
};
