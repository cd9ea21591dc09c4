#include "render/compressedfacecache.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cstring>

#include "platform/fileio.h"
#include "render/renderstates.h"

namespace {

// The entry's header: magic, version, width, height, format, level count,
// then each level's byte count and bytes.
constexpr uint32_t kMagic = 0x43464348u;  // "HCFC"
constexpr uint32_t kVersion = 1;
constexpr int kHeaderWords = 6;

QString& Folder() {
  static QString folder;
  return folder;
}

// The program that compresses: a new build may compress differently, so
// each build keeps its entries in a folder of its own, named for the
// program file's size and time.
const QString& BuildFolderName() {
  static const QString name = [] {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QByteArray stamp = QByteArray::number(program.size()) + ':' +
                             QByteArray::number(program.lastModified().toMSecsSinceEpoch());
    return QString::fromLatin1(
        QCryptographicHash::hash(stamp, QCryptographicHash::Sha1).toHex().left(16));
  }();
  return name;
}

QString BuildFolder() { return Folder() + QLatin1Char('/') + BuildFolderName(); }

// The entries of other builds are of no more use to this one.
void RemoveOtherBuilds() {
  const QDir folder(Folder());
  const QStringList builds = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& build : builds) {
    if (build != BuildFolderName()) QDir(folder.filePath(build)).removeRecursively();
  }
}

// Two 64-bit hashes of differing seeds over the parameters and every
// level's texels: a 128-bit name, found in a fraction of a millisecond
// (a cryptographic hash took a few milliseconds a face).
QString EntryPath(const DeviceTexture& source, uint32_t format, int levels) {
  const uint32_t parameters[] = {static_cast<uint32_t>(source.Width(0)),
                                 static_cast<uint32_t>(source.Height(0)),
                                 source.Format(),
                                 static_cast<uint32_t>(source.LevelCount()),
                                 format,
                                 static_cast<uint32_t>(levels)};
  size_t first = qHashBits(parameters, sizeof parameters, 0x9E3779B9u);
  size_t second = qHashBits(parameters, sizeof parameters, 0x85EBCA6Bu);
  for (int level = 0; level < source.LevelCount(); ++level) {
    const size_t size = source.LevelByteSize(level);
    first = qHashBits(source.Bits(level), size, first | 1u);
    second = qHashBits(source.Bits(level), size, second | 1u);
  }
  return BuildFolder() + QLatin1Char('/') +
         QStringLiteral("%1%2.face")
             .arg(static_cast<qulonglong>(first), 16, 16, QLatin1Char('0'))
             .arg(static_cast<qulonglong>(second), 16, 16, QLatin1Char('0'));
}

uint32_t WordAt(const QByteArray& bytes, qsizetype offset) {
  uint32_t word = 0;
  std::memcpy(&word, bytes.constData() + offset, sizeof word);
  return word;
}

void AppendWord(QByteArray& bytes, uint32_t word) {
  bytes.append(reinterpret_cast<const char*>(&word), sizeof word);
}

}  // namespace

QString SetCompressedFaceCacheFolder(const QString& folder) {
  QString previous = Folder();
  Folder() = folder;
  return previous;
}

QString CompressedFaceCacheFolder() { return Folder(); }

bool IsCachedFacePicture(const QString& name) {
  return name.startsWith(QLatin1String("data\\skybox\\"), Qt::CaseInsensitive) ||
         name.startsWith(QLatin1String("data/skybox/"), Qt::CaseInsensitive);
}

DeviceTexturePtr FindCompressedFace(const DeviceTexture& source, uint32_t format, int levels) {
  if (Folder().isEmpty() || source.IsCube() || !IsBlockCompressed(format)) return nullptr;
  QFile file(EntryPath(source, format, levels));
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  const QByteArray bytes = file.readAll();
  constexpr qsizetype kHeaderBytes = kHeaderWords * sizeof(uint32_t);
  if (bytes.size() < kHeaderBytes || WordAt(bytes, 0) != kMagic || WordAt(bytes, 4) != kVersion)
    return nullptr;
  const int width = static_cast<int>(WordAt(bytes, 8));
  const int height = static_cast<int>(WordAt(bytes, 12));
  if (width != source.Width(0) || height != source.Height(0) || WordAt(bytes, 16) != format)
    return nullptr;
  const uint32_t count = WordAt(bytes, 20);
  if (count == 0 || count > static_cast<uint32_t>(FullMipChainLength(width, height)) ||
      (levels != 0 && count != static_cast<uint32_t>(levels)))
    return nullptr;
  DeviceTexturePtr texture =
      DeviceTexture::Create(width, height, static_cast<int>(count), format, kPoolManaged);
  if (!texture) return nullptr;
  qsizetype offset = kHeaderBytes;
  for (int level = 0; level < texture->LevelCount(); ++level) {
    const size_t size = texture->LevelByteSize(level);
    if (bytes.size() - offset < static_cast<qsizetype>(sizeof(uint32_t))) return nullptr;
    if (WordAt(bytes, offset) != size) return nullptr;
    offset += sizeof(uint32_t);
    if (bytes.size() - offset < static_cast<qsizetype>(size)) return nullptr;
    std::memcpy(texture->MutableBits(level), bytes.constData() + offset, size);
    offset += static_cast<qsizetype>(size);
  }
  if (offset != bytes.size()) return nullptr;
  return texture;
}

void StoreCompressedFace(const DeviceTexture& source, uint32_t format, int levels,
                         const DeviceTexture& compressed) {
  if (Folder().isEmpty() || source.IsCube() || compressed.IsCube() ||
      compressed.Format() != format || !IsBlockCompressed(format))
    return;
  RemoveOtherBuilds();
  if (!QDir().mkpath(BuildFolder())) return;
  QByteArray bytes;
  AppendWord(bytes, kMagic);
  AppendWord(bytes, kVersion);
  AppendWord(bytes, static_cast<uint32_t>(compressed.Width(0)));
  AppendWord(bytes, static_cast<uint32_t>(compressed.Height(0)));
  AppendWord(bytes, format);
  AppendWord(bytes, static_cast<uint32_t>(compressed.LevelCount()));
  for (int level = 0; level < compressed.LevelCount(); ++level) {
    const size_t size = compressed.LevelByteSize(level);
    AppendWord(bytes, static_cast<uint32_t>(size));
    bytes.append(reinterpret_cast<const char*>(compressed.Bits(level)),
                 static_cast<qsizetype>(size));
  }
  platform::WriteFileAtomically(EntryPath(source, format, levels), bytes);
}
