// The TGA reader on arbitrary bytes: it either refuses them with a null
// picture or gives a picture of a size the header can hold; what it reads
// writes and reads back unchanged.
#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>

#include "render/picturefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QImage picture;
  if (!ReadTga(bytes, picture)) {
    if (!picture.isNull()) __builtin_trap();
    return 0;
  }
  if (picture.format() != QImage::Format_ARGB32 || picture.width() > kMaxPictureSide ||
      picture.height() > kMaxPictureSide)
    __builtin_trap();
  // Round trip of modest pictures only, to keep each run quick.
  if (int64_t{picture.width()} * picture.height() <= 4096) {
    QImage again;
    if (!ReadTga(WriteTga(picture, true), again) || again != picture) __builtin_trap();
  }
  return 0;
}
