#include "render/environment/lightmapsheet.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <new>

#include "render/devicetexture.h"
#include "render/renderservices.h"
#include "render/texture.h"

namespace {

constexpr int kSide = kLightmapSheetSide;
constexpr size_t kTexels = static_cast<size_t>(kSide) * kSide;
// Hole filling spreads written texels this many texels outwards.
constexpr int kFillPasses = 4;
// What an unreached texel becomes: no local light, full sun.
constexpr uint32_t kUnreached = 0xFF000000u;
// A uniform cell is the centre of a block of this side.
constexpr int kCellBlock = 5;

size_t Index(int x, int y) { return static_cast<size_t>(y) * kSide + static_cast<size_t>(x); }

// The rectangle limited to the sheet; empty sides give an empty loop.
SheetRect ClipToSheet(const SheetRect& rect) {
  return SheetRect(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, kSide),
                   std::min(rect.bottom, kSide));
}

// A written texel is never 0.
uint32_t Written(uint32_t colour) { return colour < 2 ? 1u : colour; }

// Rows handed out together when a plane is worked on in parallel.
constexpr int kBandRows = 32;

template <typename T>
T* AllocatePlane(bool zeroed) {
  void* plane = zeroed ? std::calloc(kTexels, sizeof(T)) : std::malloc(kTexels * sizeof(T));
  if (plane == nullptr) throw std::bad_alloc();
  return static_cast<T*>(plane);
}

// The four channels of a texel, each in 16 bits of its own, so that sums of
// up to 257 texels add channel by channel.
uint64_t SpreadChannels(uint32_t c) {
  return (uint64_t{c} & 0xFFu) | (uint64_t{(c >> 8) & 0xFFu} << 16) |
         (uint64_t{(c >> 16) & 0xFFu} << 32) | (uint64_t{c >> 24} << 48);
}

// Each channel of a sum of nine spread texels divided by 9 (rounded down).
uint32_t NinthOfSum(uint64_t sum) {
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    out |= static_cast<uint32_t>(((sum >> (16 * k)) & 0xFFFFu) / 9) << (8 * k);
  }
  return out;
}

// One pass of the hole filling over the rows top .. bottom - 1: a written
// texel of `from` stays, an unwritten one takes the colour of a written
// inner neighbour (inner: not on the sheet's edge). The passes used to
// spread every inner texel into its unwritten neighbours in row order, so
// that of several the last one in that order wins: below, right, left,
// above.
void FillHoles(const uint32_t* from, uint32_t* to, int top, int bottom) {
  const auto inner = [](int v) { return v >= 1 && v < kSide - 1; };
  for (int y = top; y < bottom; ++y) {
    const uint32_t* row = from + Index(0, y);
    uint32_t* out = to + Index(0, y);
    const bool rowInner = inner(y);
    const uint32_t* below = inner(y + 1) ? from + Index(0, y + 1) : nullptr;
    const uint32_t* above = inner(y - 1) ? from + Index(0, y - 1) : nullptr;
    for (int x = 0; x < kSide; ++x) {
      uint32_t c = row[x];
      if (c == 0 && inner(x) && below) c = below[x];
      if (c == 0 && rowInner && inner(x + 1)) c = row[x + 1];
      if (c == 0 && rowInner && inner(x - 1)) c = row[x - 1];
      if (c == 0 && inner(x) && above) c = above[x];
      out[x] = c;
    }
  }
}

}  // namespace

// ---- PackNode.

PackNode::PackNode(const SheetRect& rect) : rect_(rect) { UpdateFree(); }

PackNode::~PackNode() = default;

void PackNode::Reset(const SheetRect& rect) {
  first_.reset();
  second_.reset();
  rect_ = rect;
  used_ = false;
  UpdateFree();
}

bool PackNode::Insert(int width, int height, SheetRect* placed) {
  // A subtree none of whose free leaves is wide enough, or high enough, is
  // passed over at once.
  if (freeWidth_ < width || freeHeight_ < height) return false;
  if (HasChildren()) {
    const bool done =
        first_->Insert(width, height, placed) || second_->Insert(width, height, placed);
    UpdateFree();
    return done;
  }
  if (used_) return false;
  if (rect_.Width() == width && rect_.Height() == height) {
    used_ = true;
    UpdateFree();
    if (placed != nullptr) *placed = rect_;
    return true;
  }
  const int64_t dw = rect_.Width() - width;
  const int64_t dh = rect_.Height() - height;
  const SheetRect& r = rect_;
  if (dw > dh) {
    first_ = std::make_unique<PackNode>(SheetRect(r.left, r.top, r.left + width, r.bottom));
    second_ = std::make_unique<PackNode>(SheetRect(r.left + width, r.top, r.right, r.bottom));
  } else {
    first_ = std::make_unique<PackNode>(SheetRect(r.left, r.top, r.right, r.top + height));
    second_ = std::make_unique<PackNode>(SheetRect(r.left, r.top + height, r.right, r.bottom));
  }
  const bool done = first_->Insert(width, height, placed);
  UpdateFree();
  return done;
}

void PackNode::UpdateFree() {
  if (HasChildren()) {
    freeWidth_ = std::max(first_->freeWidth_, second_->freeWidth_);
    freeHeight_ = std::max(first_->freeHeight_, second_->freeHeight_);
  } else if (used_) {
    freeWidth_ = freeHeight_ = 0;
  } else {
    freeWidth_ = std::max<int64_t>(rect_.Width(), 0);
    freeHeight_ = std::max<int64_t>(rect_.Height(), 0);
  }
}

void PackNode::Release(const SheetRect& rect) {
  // Only the subtree whose rectangle holds the released one can hold it.
  if (rect.left < rect_.left || rect.top < rect_.top || rect.right > rect_.right ||
      rect.bottom > rect_.bottom) {
    return;
  }
  if (used_) {
    if (rect_ == rect) {
      used_ = false;
      UpdateFree();
    }
    return;
  }
  if (!HasChildren()) return;
  first_->Release(rect);
  second_->Release(rect);
  if (!first_->used_ && !first_->HasChildren() && !second_->used_ && !second_->HasChildren()) {
    first_.reset();
    second_.reset();
  }
  UpdateFree();
}

// ---- LightmapSheet.

LightmapSheet::LightmapSheet()
    : colours_(AllocatePlane<uint32_t>(true)), depths_(AllocatePlane<float>(false)) {}

LightmapSheet::~LightmapSheet() = default;

void LightmapSheet::ForRowBands(const std::function<void(int top, int bottom)>& band) const {
  constexpr size_t kBands = (kSide + kBandRows - 1) / kBandRows;
  const std::function<void(size_t)> body = [&](size_t i) {
    const int top = static_cast<int>(i) * kBandRows;
    band(top, std::min(top + kBandRows, kSide));
  };
  if (parallel_) {
    parallel_(kBands, body);
  } else {
    for (size_t i = 0; i < kBands; ++i) body(i);
  }
}

void LightmapSheet::Begin() {
  if (!clean_) {
    uint32_t* colours = colours_.get();
    ForRowBands([colours](int top, int bottom) {
      std::fill(colours + Index(0, top), colours + Index(0, bottom), 0u);
    });
    clean_ = true;
  }
  depthsComplete_ = false;
  cells_.clear();
  root_.Reset(SheetRect(0, 0, kSide, kSide));
  const QString name = QStringLiteral("lmap_sheet%1").arg(SheetCount());
  current_ = GetRenderServices()->GetBlankTexture(name, kSide, kSide, 1, kFormatA8R8G8B8);
  textures_.emplace_back(current_);
  UniformCell(kLightmapBlankColour);
}

void LightmapSheet::ReleaseTextures() {
  textures_.clear();
  current_ = nullptr;
}

float LightmapSheet::StoredDepth(size_t index) const {
  return depthsComplete_ || colours_[index] != 0 ? depths_[index] : kLightmapNoDepth;
}

uint32_t LightmapSheet::Texel(int x, int y) const {
  if (x < 0 || y < 0 || x >= kSide || y >= kSide) return 0;
  return colours_[Index(x, y)];
}

float LightmapSheet::Depth(int x, int y) const {
  if (x < 0 || y < 0 || x >= kSide || y >= kSide) return kLightmapNoDepth;
  return StoredDepth(Index(x, y));
}

void LightmapSheet::FillRect(const SheetRect& rect, uint32_t colour) {
  const SheetRect r = ClipToSheet(rect);
  if (r.left < r.right && r.top < r.bottom) clean_ = false;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      colours_[Index(x, y)] = colour;
      depths_[Index(x, y)] = kLightmapNoDepth;
    }
  }
}

uint32_t LightmapSheet::UniformColour(const SheetRect& rect) const {
  const SheetRect r = ClipToSheet(rect);
  uint32_t common = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const uint32_t c = colours_[Index(x, y)];
      if (c == 0) continue;
      if (common == 0) {
        common = c;
      } else if (c != common) {
        return 0;
      }
    }
  }
  return common == 0 ? kLightmapBlankColour : common;
}

SheetRect LightmapSheet::UniformCell(uint32_t colour) {
  for (const Cell& cell : cells_) {
    if (cell.colour == colour) return SheetRect(cell.x, cell.y, cell.x + 1, cell.y + 1);
  }
  // The block lands where a chart was just freed (or in a new sheet); when
  // even that fails its origin stays at the sheet's corner.
  SheetRect block(0, 0, kCellBlock, kCellBlock);
  root_.Insert(kCellBlock, kCellBlock, &block);
  const int x = block.left + kCellBlock / 2;
  const int y = block.top + kCellBlock / 2;
  cells_.push_back({colour, x, y});
  FillRect(SheetRect(x, y, x + 1, y + 1), colour);
  return SheetRect(x, y, x + 1, y + 1);
}

void LightmapSheet::WriteTexel(int x, int y, uint32_t colour, float depth) {
  if (x < 0 || y < 0 || x >= kSide || y >= kSide) return;
  const size_t i = Index(x, y);
  if (!(depth <= StoredDepth(i))) return;
  depths_[i] = depth;
  const uint32_t old = colours_[i];
  if (old != 0) {
    const uint32_t rgb = std::max(old & 0x00FFFFFFu, colour & 0x00FFFFFFu);
    colour = (colour & 0xFF000000u) | rgb;
  }
  colours_[i] = Written(colour);
  clean_ = false;
}

void LightmapSheet::Finish() {
  if (!scratch_) scratch_.reset(AllocatePlane<uint32_t>(false));
  clean_ = false;
  uint32_t* colours = colours_.get();
  uint32_t* scratch = scratch_.get();
  float* depths = depths_.get();

  // The colours of unwritten texels change below: their depth is set now.
  if (!depthsComplete_) {
    ForRowBands([colours, depths](int top, int bottom) {
      for (size_t i = Index(0, top); i < Index(0, bottom); ++i) {
        if (colours[i] == 0) depths[i] = kLightmapNoDepth;
      }
    });
    depthsComplete_ = true;
  }

  // Fill holes: each pass spreads the inner written texels, as the plane
  // stood at the start of the pass, into their unwritten neighbours. The
  // passes go back and forth between the planes and end in the colour
  // plane.
  static_assert(kFillPasses % 2 == 0);
  for (int pass = 0; pass < kFillPasses; ++pass) {
    const uint32_t* from = pass % 2 == 0 ? colours : scratch;
    uint32_t* to = pass % 2 == 0 ? scratch : colours;
    ForRowBands([from, to](int top, int bottom) { FillHoles(from, to, top, bottom); });
  }

  // Smooth: the 3 x 3 box average of every channel (rounded down), the
  // neighbours beyond the edge clamped to it, all from the unsmoothed plane
  // (texels still unwritten count as unreached). The sums go down the
  // columns first, then along the row.
  ForRowBands([colours, scratch](int top, int bottom) {
    const auto source = [colours](int x, int y) {
      const uint32_t c = colours[Index(x, y)];
      return SpreadChannels(c == 0 ? kUnreached : c);
    };
    std::vector<uint64_t> columns(kSide);
    for (int y = top; y < bottom; ++y) {
      const int up = std::max(y - 1, 0);
      const int down = std::min(y + 1, kSide - 1);
      for (int x = 0; x < kSide; ++x) columns[x] = source(x, up) + source(x, y) + source(x, down);
      uint32_t* out = scratch + Index(0, y);
      for (int x = 0; x < kSide; ++x) {
        const uint64_t sum = columns[std::max(x - 1, 0)] + columns[x] +
                             columns[std::min(x + 1, kSide - 1)];
        out[x] = NinthOfSum(sum);
      }
    }
  });
  std::swap(colours_, scratch_);

  if (current_ == nullptr) return;
  int pitch = 0;
  uint8_t* bits = current_->LockLevel(0, &pitch, 0);
  if (bits == nullptr) return;
  const size_t rowBytes = static_cast<size_t>(kSide) * sizeof(uint32_t);
  if (pitch >= static_cast<int>(rowBytes)) {
    const uint32_t* smoothed = colours_.get();
    ForRowBands([bits, pitch, smoothed](int top, int bottom) {
      for (int y = top; y < bottom; ++y) {
        std::memcpy(bits + static_cast<size_t>(y) * pitch, smoothed + Index(0, y), rowBytes);
      }
    });
  }
  current_->UnlockLevel(0);
}
