// The own texture format reader on arbitrary bytes: it either refuses them
// with a null picture or gives a picture of the header's size. The alpha
// decoder also runs over the bytes directly against a small picture.
#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/picturefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

  // Headers asking for big pictures are valid but only make each run slow
  // (the colour picture is scaled to that size): skip them.
  if (size >= 24) {
    uint32_t width = 0, height = 0;
    std::memcpy(&width, data + 16, 4);
    std::memcpy(&height, data + 20, 4);
    if (uint64_t{width} * height > (1u << 20)) return 0;
  }
  QImage picture;
  if (ReadOwnTextureFile(bytes, picture)) {
    uint32_t width = 0, height = 0;
    std::memcpy(&width, data + 16, 4);
    std::memcpy(&height, data + 20, 4);
    if (picture.format() != QImage::Format_ARGB32 || picture.width() != int(width) ||
        picture.height() != int(height))
      __builtin_trap();
  } else if (!picture.isNull()) {
    __builtin_trap();
  }

  QImage small(13, 3, QImage::Format_ARGB32);
  small.fill(0);
  (void)DecodeOwnTextureAlpha(bytes, small);
  return 0;
}
