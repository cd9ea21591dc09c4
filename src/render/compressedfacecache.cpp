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

QString CompressedFaceEntry(const DeviceTexture& source, uint32_t format, int levels) {
  if (Folder().isEmpty() || source.IsCube() || !IsBlockCompressed(format)) return QString();
  return EntryPath(source, format, levels);
}

DeviceTexturePtr FindCompressedFace(const QString& entry, const DeviceTexture& source,
                                    uint32_t format, int levels) {
  if (entry.isEmpty()) return nullptr;
  // Only a plain file is read (a pipe at the name would hold the start up),
  // and only once its header has said how long it must be.
  if (!QFileInfo(entry).isFile()) return nullptr;
  QFile file(entry);
  if (!file.open(QIODevice::ReadOnly) || file.isSequential()) return nullptr;
  constexpr qsizetype kHeaderBytes = kHeaderWords * sizeof(uint32_t);
  const QByteArray header = file.read(kHeaderBytes);
  if (header.size() < kHeaderBytes || WordAt(header, 0) != kMagic ||
      WordAt(header, 4) != kVersion)
    return nullptr;
  const int width = static_cast<int>(WordAt(header, 8));
  const int height = static_cast<int>(WordAt(header, 12));
  if (width != source.Width(0) || height != source.Height(0) || WordAt(header, 16) != format)
    return nullptr;
  const uint32_t count = WordAt(header, 20);
  const uint32_t chain = static_cast<uint32_t>(FullMipChainLength(width, height));
  if (count != (levels == 0 ? chain : static_cast<uint32_t>(levels)) || count > chain)
    return nullptr;
  DeviceTexturePtr texture =
      DeviceTexture::Create(width, height, static_cast<int>(count), format, kPoolManaged);
  if (!texture) return nullptr;
  qint64 expected = kHeaderBytes;
  for (int level = 0; level < texture->LevelCount(); ++level)
    expected += static_cast<qint64>(sizeof(uint32_t) + texture->LevelByteSize(level));
  if (file.size() != expected) return nullptr;
  const QByteArray bytes = header + file.readAll();
  if (bytes.size() != expected) return nullptr;
  qsizetype offset = kHeaderBytes;
  for (int level = 0; level < texture->LevelCount(); ++level) {
    const size_t size = texture->LevelByteSize(level);
    if (WordAt(bytes, offset) != size) return nullptr;
    offset += sizeof(uint32_t);
    std::memcpy(texture->MutableBits(level), bytes.constData() + offset, size);
    offset += static_cast<qsizetype>(size);
  }
  return texture;
}

void StoreCompressedFace(const QString& entry, const DeviceTexture& compressed) {
  if (entry.isEmpty() || compressed.IsCube() || !IsBlockCompressed(compressed.Format())) return;
  // Once a folder: the entries of other builds are gone after its first
  // store.
  static QString swept;
  if (swept != Folder()) {
    RemoveOtherBuilds();
    swept = Folder();
  }
  if (!QDir().mkpath(BuildFolder())) return;
  // The folder is the cache's own: whatever else stands at the entry's name
  // (a pipe, say) goes, so that the entry can take its place.
  const QFileInfo standing(entry);
  if (standing.exists() && !standing.isFile() && !standing.isDir()) QFile::remove(entry);
  QByteArray bytes;
  AppendWord(bytes, kMagic);
  AppendWord(bytes, kVersion);
  AppendWord(bytes, static_cast<uint32_t>(compressed.Width(0)));
  AppendWord(bytes, static_cast<uint32_t>(compressed.Height(0)));
  AppendWord(bytes, compressed.Format());
  AppendWord(bytes, static_cast<uint32_t>(compressed.LevelCount()));
  for (int level = 0; level < compressed.LevelCount(); ++level) {
    const size_t size = compressed.LevelByteSize(level);
    AppendWord(bytes, static_cast<uint32_t>(size));
    bytes.append(reinterpret_cast<const char*>(compressed.Bits(level)),
                 static_cast<qsizetype>(size));
  }
  platform::WriteFileAtomically(entry, bytes);
}
