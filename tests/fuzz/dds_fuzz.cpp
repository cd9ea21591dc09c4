// The DDS reader on arbitrary bytes; a picture that reads is written again
// in every format and read back.
#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>

#include "render/ddsfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QImage picture;
  if (!ReadDds(bytes, picture)) return 0;
  if (picture.isNull() || picture.format() != QImage::Format_ARGB32) __builtin_trap();
  if (qint64{picture.width()} * picture.height() > 65536) return 0;
  for (DdsFormat format : {DdsFormat::kUncompressed32, DdsFormat::kDxt1, DdsFormat::kDxt5}) {
    QImage back;
    if (!ReadDds(WriteDds(picture, format), back) || back.size() != picture.size())
      __builtin_trap();
  }
  return 0;
}
