// Dantrel's picture reading on arbitrary files. The first byte picks the
// file's extension (.tga, .png, .bmp or .jpg, by its value modulo 4), the
// rest is the file. A read either fails, leaving a picture read by Qt's
// decoders as it was, or gives a picture of an allowed size whose pixels
// carry alpha 0 and whose key pixels are exactly the key colour; small
// pictures then write and read back unchanged as TGA and PNG.
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "piceditor/image/image.h"

namespace {

struct DantrelPictureWorld {
  std::unique_ptr<QCoreApplication> application;
  QTemporaryDir folder;
};

DantrelPictureWorld* world = nullptr;

// Qt's decoders are given big pictures in small files (compressed): such
// headers are valid but only make each run slow and large, so they are
// skipped. TGA headers are not: the reader refuses a picture its file
// cannot hold before it makes anything, and a file of the fuzzer's size
// holds no big picture.
constexpr int64_t kDantrelFuzzMaxPixels = int64_t(1) << 22;

bool AnnouncesBigPicture(const QByteArray& file) {
  QByteArray copy = file;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  return size.isValid() && int64_t(size.width()) * size.height() > kDantrelFuzzMaxPixels;
}

bool WellFormed(const dantrel::Image& picture) {
  if (picture.IsNull() || !dantrel::IsPictureSizeAllowed(picture.Width(), picture.Height()))
    return false;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const uint32_t pixel = picture.Pixel(x, y);
      if (pixel >> 24) return false;
      if (dantrel::IsKeyColor(pixel) && pixel != dantrel::KeyColor) return false;
    }
  }
  return true;
}

bool Same(const dantrel::Image& a, const dantrel::Image& b) {
  if (!a.SameSize(b)) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  world = new DantrelPictureWorld;
  world->application = std::make_unique<QCoreApplication>(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20) || !world || !world->folder.isValid()) return 0;
  static const char* const kExtensions[] = {".tga", ".png", ".bmp", ".jpg"};
  const int kind = data[0] % 4;
  const bool tga = kind == 0;
  const QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  if (!tga && AnnouncesBigPicture(file)) return 0;

  const QString path = world->folder.filePath(QStringLiteral("input") +
                                              QLatin1String(kExtensions[kind]));
  {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) return 0;
  }

  dantrel::Image picture;
  if (!picture.CreateBlank(1, 1)) return 0;
  picture.SetPixel(0, 0, 0x12345678u);
  if (!picture.LoadFile(path)) {
    // Qt's decoders leave the picture as it was; the TGA reader keeps the
    // rows it read in a picture of the header's size.
    const bool unchanged =
        picture.Width() == 1 && picture.Height() == 1 && picture.Pixel(0, 0) == 0x12345678u;
    if (!tga && !unchanged) __builtin_trap();
    return 0;
  }
  if (!WellFormed(picture)) __builtin_trap();

  // Round trips of modest pictures only, to keep each run quick.
  if (int64_t(picture.Width()) * picture.Height() <= 4096) {
    for (const char* name : {"again.tga", "again.png"}) {
      const QString again = world->folder.filePath(QLatin1String(name));
      dantrel::Image back;
      if (!picture.SaveFile(again) || !back.LoadFile(again) || !Same(back, picture))
        __builtin_trap();
    }
  }
  return 0;
}
