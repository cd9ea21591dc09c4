#include "render/environment/lightmapsheet.h"

#include <QString>
#include <algorithm>
#include <cstring>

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
    : colours_(kTexels, 0u), depths_(kTexels, kLightmapNoDepth), scratch_(kTexels, 0u) {}

LightmapSheet::~LightmapSheet() = default;

void LightmapSheet::Begin() {
  std::fill(colours_.begin(), colours_.end(), 0u);
  std::fill(depths_.begin(), depths_.end(), kLightmapNoDepth);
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

uint32_t LightmapSheet::Texel(int x, int y) const {
  if (x < 0 || y < 0 || x >= kSide || y >= kSide) return 0;
  return colours_[Index(x, y)];
}

float LightmapSheet::Depth(int x, int y) const {
  if (x < 0 || y < 0 || x >= kSide || y >= kSide) return kLightmapNoDepth;
  return depths_[Index(x, y)];
}

void LightmapSheet::FillRect(const SheetRect& rect, uint32_t colour) {
  const SheetRect r = ClipToSheet(rect);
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
  if (!(depth <= depths_[i])) return;
  depths_[i] = depth;
  const uint32_t old = colours_[i];
  if (old != 0) {
    const uint32_t rgb = std::max(old & 0x00FFFFFFu, colour & 0x00FFFFFFu);
    colour = (colour & 0xFF000000u) | rgb;
  }
  colours_[i] = Written(colour);
}

void LightmapSheet::Finish() {
  // Fill holes: each pass spreads the inner written texels, as the plane
  // stood at the start of the pass, into their unwritten neighbours.
  for (int pass = 0; pass < kFillPasses; ++pass) {
    std::copy(colours_.begin(), colours_.end(), scratch_.begin());
    for (int y = 1; y < kSide - 1; ++y) {
      for (int x = 1; x < kSide - 1; ++x) {
        const uint32_t c = scratch_[Index(x, y)];
        if (c == 0) continue;
        const size_t neighbours[4] = {Index(x - 1, y), Index(x + 1, y), Index(x, y - 1),
                                      Index(x, y + 1)};
        for (size_t n : neighbours) {
          if (scratch_[n] == 0) colours_[n] = c;
        }
      }
    }
  }
  for (uint32_t& c : colours_) {
    if (c == 0) c = kUnreached;
  }

  // Smooth: the 3 x 3 box average of every channel (rounded down), the
  // neighbours beyond the edge clamped to it, all from the unsmoothed plane.
  std::copy(colours_.begin(), colours_.end(), scratch_.begin());
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int dy = -1; dy <= 1; ++dy) {
        const int sy = std::clamp(y + dy, 0, kSide - 1);
        for (int dx = -1; dx <= 1; ++dx) {
          const int sx = std::clamp(x + dx, 0, kSide - 1);
          const uint32_t c = scratch_[Index(sx, sy)];
          for (int k = 0; k < 4; ++k) sum[k] += (c >> (8 * k)) & 0xFFu;
        }
      }
      uint32_t out = 0;
      for (int k = 0; k < 4; ++k) out |= (sum[k] / 9) << (8 * k);
      colours_[Index(x, y)] = out;
    }
  }

  if (current_ == nullptr) return;
  int pitch = 0;
  uint8_t* bits = current_->LockLevel(0, &pitch, 0);
  if (bits == nullptr) return;
  const size_t rowBytes = static_cast<size_t>(kSide) * sizeof(uint32_t);
  if (pitch >= static_cast<int>(rowBytes)) {
    for (int y = 0; y < kSide; ++y) {
      std::memcpy(bits + static_cast<size_t>(y) * pitch, &colours_[Index(0, y)], rowBytes);
    }
  }
  current_->UnlockLevel(0);
}
