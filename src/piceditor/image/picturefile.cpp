// Reading and writing picture files: TGA by Dantrel's own reader and
// writer, every other format through Qt's decoders and encoders.
#include "piceditor/image/picturefile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include "piceditor/image/image.h"
#include "piceditor/image/streams.h"
#include "piceditor/image/tgafile.h"
#include "platform/fileio.h"

namespace dantrel {

namespace {

// Pixels less opaque than this read as transparent, as in the TGA reader.
constexpr uint32_t kPictureMinOpaqueAlpha = 50;

bool PictureHasExtension(const QString& path, const char* extension) {
  return FileExtensionOf(path).compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}

// The encoder Qt knows for the extension: PNG, JPEG, or BMP for any other.
const char* PictureEncoderFormat(const QString& path) {
  if (PictureHasExtension(path, ".png")) return "png";
  if (PictureHasExtension(path, ".jpg") || PictureHasExtension(path, ".jpeg")) return "jpeg";
  return "bmp";
}

// False for an uncompressed BMP whose file is too short for the pixels its
// header announces: refused before the decoder makes the picture. Any other
// file passes.
bool BmpFileCanHoldItsPixels(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return true;
  const QByteArray head = file.read(34);
  if (head.size() < 34 || !head.startsWith("BM")) return true;
  const auto* b = reinterpret_cast<const uint8_t*>(head.constData());
  auto le32 = [b](int at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
  };
  const uint32_t dataOffset = le32(10);
  const uint32_t infoSize = le32(14);
  if (infoSize < 40) return true;  // the old core header: left to the decoder
  const int64_t width = int32_t(le32(18));
  const int64_t height = int32_t(le32(22));
  const int bits = b[28] | b[29] << 8;
  const uint32_t compression = le32(30);
  // Only plain and bit-field rows have a size known from the header.
  if ((compression != 0 && compression != 3) || width <= 0 || bits <= 0 || bits > 32) return true;
  const int64_t stride = (width * bits + 31) / 32 * 4;
  const int64_t rows = height < 0 ? -height : height;
  const int64_t available = file.size() - int64_t(dataOffset);
  // Compared by division: stride times rows can pass 64 bits.
  if (rows == 0) return available >= 0;
  return available >= 0 && stride <= available / rows;
}

}  // namespace

const char* const PictureExtensions[kPictureExtensionCount] = {".bmp", ".tga", ".jpg", ".png"};

bool IsPictureFile(const QString& path) {
  if (path.isEmpty()) return false;
  for (const char* extension : PictureExtensions) {
    if (PictureHasExtension(path, extension)) return true;
  }
  return false;
}

const char* PictureSaveFormat(const QString& path) {
  return PictureHasExtension(path, ".tga") ? "tga" : PictureEncoderFormat(path);
}

bool Image::LoadFile(const QString& path) {
  if (PictureHasExtension(path, ".tga")) {
    TgaFile file;
    return file.Read(path, this);
  }
  const QString absolute = MakeAbsolutePath(path);
  if (absolute.isEmpty()) return false;
  if (!BmpFileCanHoldItsPixels(absolute)) return false;
  QImageReader reader(absolute);
  // The decoder refuses anything larger than the largest picture we make.
  reader.setAllocationLimit(int((kMaxPicturePixels * 4) >> 20));
  const QSize announced = reader.size();
  if (announced.isValid() && !IsPictureSizeAllowed(announced.width(), announced.height()))
    return false;
  QImage decoded;
  if (!reader.read(&decoded) || decoded.isNull()) return false;
  if (!IsPictureSizeAllowed(decoded.width(), decoded.height())) return false;
  // Unmultiplied colour with its alpha, one word a pixel, rows contiguous.
  decoded.convertTo(QImage::Format_ARGB32);
  if (decoded.format() != QImage::Format_ARGB32) return false;
  if (decoded.bytesPerLine() != qsizetype(decoded.width()) * 4) {
    decoded = decoded.copy();
    if (decoded.isNull() || decoded.bytesPerLine() != qsizetype(decoded.width()) * 4)
      return false;
  }
  // Transparency becomes key pixels; every pixel carries alpha 0.
  for (int y = 0; y < decoded.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(decoded.scanLine(y));
    for (int x = 0; x < decoded.width(); ++x) {
      uint32_t pixel = row[x];
      pixel = (pixel >> 24) < kPictureMinOpaqueAlpha ? KeyColor : (pixel & 0x00FFFFFFu);
      row[x] = IsKeyColor(pixel) ? KeyColor : pixel;
    }
  }
  if (!decoded.reinterpretAsFormat(QImage::Format_RGB32)) return false;
  image_ = std::move(decoded);
  return true;
}

bool Image::HasTransparentPixels() const {
  for (int y = 0; y < Height(); ++y) {
    const uint32_t* row = Row(y);
    for (int x = 0; x < Width(); ++x) {
      if (IsKeyColor(row[x])) return true;
    }
  }
  return false;
}

bool Image::SaveFile(const QString& path, platform::FileErrorCause* cause) const {
  if (PictureHasExtension(path, ".tga")) {
    TgaFile file;
    return file.Write(path, *this, cause);
  }
  if (cause) *cause = platform::FileErrorCause::kBadPath;
  const QString absolute = MakeAbsolutePath(path);
  if (absolute.isEmpty()) return false;
  // Anything that fails before the file is written is the program's own
  // failure (no memory, an encoder that refused), not the disk's.
  if (cause) *cause = platform::FileErrorCause::kWriteFailed;
  if (image_.isNull()) return false;
  const char* format = PictureEncoderFormat(path);
  QImage pixels;
  if (qstrcmp(format, "png") == 0) {
    // PNG keeps transparency: key pixels are written fully transparent,
    // every other pixel opaque.
    pixels = QImage(Width(), Height(), QImage::Format_ARGB32);
    if (pixels.isNull()) return false;
    for (int y = 0; y < Height(); ++y) {
      const uint32_t* row = Row(y);
      auto* out = reinterpret_cast<uint32_t*>(pixels.scanLine(y));
      for (int x = 0; x < Width(); ++x) {
        out[x] = IsKeyColor(row[x]) ? 0u : (row[x] | 0xFF000000u);
      }
    }
  } else {
    // 24-bit colour; key pixels as pure magenta.
    pixels = QImage(Width(), Height(), QImage::Format_RGB888);
    if (pixels.isNull()) return false;
    for (int y = 0; y < Height(); ++y) {
      const uint32_t* row = Row(y);
      uchar* out = pixels.scanLine(y);
      for (int x = 0; x < Width(); ++x, out += 3) {
        const uint32_t pixel = IsKeyColor(row[x]) ? 0x00FF00FFu : row[x];
        out[0] = uchar((pixel >> 16) & 0xFF);
        out[1] = uchar((pixel >> 8) & 0xFF);
        out[2] = uchar(pixel & 0xFF);
      }
    }
  }
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&buffer, format);
    if (!writer.write(pixels)) return false;
  }
  if (bytes.isEmpty()) return false;
  return platform::WriteFileAtomically(absolute, bytes, nullptr, cause);
}

}  // namespace dantrel
