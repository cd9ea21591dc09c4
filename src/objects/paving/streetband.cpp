/*
 * Turns property text into integers and keeps a curb's width with its type: GetCurbWidth stores
 * the width in block 0, and SetCurbType reads it back from there.
 */
#include "objects/paving/streetband.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/proprecord.h"
#include "objects/paving/pavingprops.h"
#include "core/sceneobjectlist.h"
#include "objects/paving/sidewalk.h"

int32_t StreetBand::ParseInt(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (ok) return value;
  const float number = paving::ParsedFloat(text, 0.0f);
  // A number past the integer range (a damaged default list) is held at its
  // end instead of being converted out of range.
  if (!std::isfinite(number)) return 0;
  // Clamped as double because float cannot hold INT32_MAX exactly: it rounds up to 2147483648,
  // which no longer fits.
  return static_cast<int32_t>(std::clamp<double>(number, INT32_MIN, INT32_MAX));
}

void StreetBand::SetCurbType(int type, const BlobList* blocks, int& curbType, float& curbWidth) {
  curbType = type;
  uint32_t size = 0;
  const uint8_t* bytes = blocks ? blocks->Get(0, &size) : nullptr;
  float width = 0.0f;
  if (bytes && size >= sizeof(float)) {
    std::memcpy(&width, bytes, sizeof(float));
    // A stored width that is not finite leaves curbWidth unchanged; the default is for a missing
    // or short block.
    if (std::isfinite(width)) curbWidth = width;
  } else {
    curbWidth = GetDefaultCurbWidth(curbType);
  }
}

void StreetBand::GetCurbWidth(const float& curbWidth, BlobList* blocks) {
  if (blocks) blocks->Set(&curbWidth, sizeof(float), 0);
}
