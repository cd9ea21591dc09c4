/*
 * Packs a design's own files behind its text when an archive is saved, and extracts them again
 * when it is opened. On saving, file data is first gathered in a temporary file, each piece
 * recorded as an entry with its start and length. Only when the last entry is known can the table
 * be sized, so the index is written after the gathering and the data is copied behind it. The
 * entry list and the temporary file's position must therefore stay in step. On opening, old
 * extracted packs are purged first, then the pack is copied beside its final place and renamed
 * into it.
 */
#include "core/customdata.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#include "core/datapack.h"
#include "core/filemgr.h"
#include "core/persist.h"
#include "platform/cformat.h"
#include "platform/fileio.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

// Scene custom-data files older than this (seconds) are deleted.
constexpr qint64 kCustomDataMaxAge = 864000;

// Offsets and sizes of the collected data are signed 32-bit.
constexpr uint32_t kMaxCollectedBytes = 0x7FFFFFFFu;

// The reasons of a failed archive (the end of a sentence).
constexpr int kIdModelNotWritten = 9997;  // "the model %s could not be written."
constexpr int kIdCustomDataTooLarge = 9998;  // "the copies together are larger than 2 GB."

// The function-local static is built on first use, so a writer can be registered from any start-up
// code without depending on initialisation order. All CustomDataWriter objects share it.
CustomDataModelWriter& ModelWriter() {
  static CustomDataModelWriter writer;
  return writer;
}

// The returned array lives until the end of the full expression, which is what lets callers pass
// its constData() straight to AppLog.
QByteArray Utf8(const QString& text) { return text.toUtf8(); }

// Stores the low byte first whatever the machine's own byte order: 300 (0x12C) becomes 2C 01 00
// 00.
void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

// The swap hands back the previous writer, so a caller can restore it later. Passing an empty
// function returns AddModel to copying the model file's bytes.
CustomDataModelWriter SetCustomDataModelWriter(CustomDataModelWriter writer) {
  std::swap(ModelWriter(), writer);
  return writer;
}

// Checks the fixed start and end, then requires what lies between to be digits. For "Custom
// Data/scene/custom12.dat" the length is 30, the prefix 24 and the suffix 4, leaving the two
// characters "12". Since only digits may follow the prefix, no further separator or ".." can slip
// into the path.
bool IsSceneCustomDataFileName(const QString& path) {
  static const QLatin1String kPrefix("Custom Data\\scene\\custom");
  static const QLatin1String kSuffix(".dat");
  QString p = path;
  p.replace(QLatin1Char('/'), QLatin1Char('\\'));
  if (!p.startsWith(kPrefix, Qt::CaseInsensitive) || !p.endsWith(kSuffix, Qt::CaseInsensitive))
    return false;
  const QStringView digits =
      QStringView(p).mid(kPrefix.size(), p.size() - kPrefix.size() - kSuffix.size());
  // The explicit range admits ASCII digits only; QChar::isDigit would also accept digits of other
  // scripts.
  return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
  });
}

// ---- CustomDataWriter

CustomDataWriter::CustomDataWriter() = default;

CustomDataWriter::~CustomDataWriter() {
  if (temp_.IsOpen()) {
    temp_.Close();
    QFile::remove(tempPath_);
  }
}

// The limit applies to the encoded bytes, mark and terminator included, not to the characters.
// Both Add methods turn a false here into a true of their own, so one overlong name drops that
// file and not the archive.
bool CustomDataWriter::StorableName(const QString& storedName) {
  if (EncodeStoredName(storedName).size() <= static_cast<qsizetype>(kMaxStoredNameBytes))
    return true;
  AppLog("Custom data file name too long, left out of the archive: '%s'",
         Utf8(storedName).constData());
  return false;
}

bool CustomDataWriter::Fail(const QString& reason) {
  // The first reason is the cause; later ones are usually its consequences, so they go to the log
  // only.
  if (errorText_.isEmpty()) errorText_ = reason;
  AppLog("The custom data was not written: %s", Utf8(reason).constData());
  return false;
}

// Called after work on the temporary file to tell a failure of that file, which ends the archive,
// from a failure of the source, which may only drop one file.
bool CustomDataWriter::TempFileOk() {
  if (temp_.LastError() == 0) return true;
  return Fail(platform::FileErrorMessage(platform::CauseOfWriteError(temp_.LastError()),
                                         tempPath_));
}

bool CustomDataWriter::Write(PersistStream& persist) {
  errorText_.clear();
  const PersistStream::EmbeddedFileMap& files = persist.EmbeddedFiles();
  if (files.empty()) return true;
  tempPath_ = MakeTempFileName(QStringLiteral(".tmp"));
  if (!temp_.Open(tempPath_, kOpenCreateReadWrite, kTextBinary)) {
    // When the open failed without leaving an error code, TempFileOk passes, and a general reason
    // is set so that ErrorText is not empty after a false.
    if (TempFileOk()) {
      Fail(platform::FileErrorMessage(platform::FileErrorCause::kWriteFailed, tempPath_));
    }
    return false;
  }
  // The map is walked twice to put models ahead of the other files. The type is taken from the
  // source path, not from the stored name.
  for (const auto& [key, paths] : files) {
    if (GetFileType(paths.first) != kFileModel) continue;
    if (!AddModel(paths.first, paths.second, persist)) return false;
  }
  for (const auto& [key, paths] : files) {
    if (GetFileType(paths.first) == kFileModel) continue;
    if (!AddFile(paths.first, paths.second)) return false;
  }
  // Reached even if each file was left out; the pack then has a table of zero entries.
  return WriteIndex(persist);
}

bool CustomDataWriter::AddModel(const QString& sourcePath, const QString& storedName,
                                PersistStream& /*persist*/) {
  const CustomDataModelWriter& writer = ModelWriter();
  if (!writer) return AddFile(sourcePath, storedName);
  if (!StorableName(storedName)) return true;
  const uint32_t start = temp_.Tell();
  if (!writer(sourcePath, temp_)) {
    // A full disk also makes the writer fail, so the temporary file is asked first and its more
    // exact reason wins.
    if (!TempFileOk()) return false;
    return Fail(platform::FormatWithArg(platform::LoadString(kIdModelNotWritten), sourcePath));
  }
  const uint32_t end = temp_.Tell();
  if (!TempFileOk()) return false;
  // An end below the start would make the subtraction wrap, and an end above 0x7FFFFFFF would turn
  // negative in the entry's signed fields.
  if (end < start || end > kMaxCollectedBytes)
    return Fail(platform::LoadString(kIdCustomDataTooLarge));
  // The entry keeps its defaults for text mode and scrambling: binary and plain.
  auto entry = std::make_unique<CustomDataEntry>();
  entry->storedName = storedName;
  entry->offset = static_cast<int32_t>(start);
  entry->size = static_cast<int32_t>(end - start);
  entries_.push_back(std::move(entry));
  return true;
}

bool CustomDataWriter::AddFile(const QString& sourcePath, const QString& storedName) {
  if (!StorableName(storedName)) return true;
  SuperFileMgr* files = GetSuperFileMgr();
  if (!files) {
    AppLog("CopyData failed: '%s'", Utf8(sourcePath).constData());
    return true;
  }
  // The mode is only recorded for the pack's table; the copy itself runs through a binary stream,
  // byte for byte.
  const int textMode = GetFileType(sourcePath) == kFileInfo ? kTextUtf16 : kTextBinary;
  const uint32_t start = temp_.Tell();
  bool scrambled = false;
  if (!files->CopyData(temp_, sourcePath, &scrambled)) {
    // The file is left out; the archive is still written, unless it was
    // the temporary file that failed.
    if (!TempFileOk()) return false;
    // The failed copy may have left some bytes. Going back lets the next file overwrite them, and
    // if none follows, WriteIndex takes its length from this position and so leaves them out.
    temp_.Seek(start);
    return true;
  }
  const uint32_t end = temp_.Tell();
  if (!TempFileOk()) return false;
  if (end < start || end > kMaxCollectedBytes) {
    AppLog("Custom data exceeds 2 GB; the archive is not written");
    return Fail(platform::LoadString(kIdCustomDataTooLarge));
  }
  auto entry = std::make_unique<CustomDataEntry>();
  entry->storedName = storedName;
  entry->offset = static_cast<int32_t>(start);
  entry->size = static_cast<int32_t>(end - start);
  entry->textMode = textMode;
  // Data scrambled at its source is copied in that form, so the flag must travel with it or a
  // reader would not restore it.
  entry->scrambled = scrambled;
  entries_.push_back(std::move(entry));
  return true;
}

bool CustomDataWriter::WriteIndex(PersistStream& persist) {
  DataStream* out = persist.Stream();
  if (!out || !temp_.IsOpen()) {
    return Fail(platform::FileErrorMessage(platform::FileErrorCause::kWriteFailed, tempPath_));
  }
  // The design text only falls short of a write when it reached its size
  // limit.
  auto tooLarge = [this] { return Fail(platform::LoadString(kIdCustomDataTooLarge)); };
  // The line has to come first: LoadCustomData reads it at the block's offset and takes the next
  // byte as the start of the pack.
  persist.WriteString("CustomDataPath", persist.SceneCustomDataFileName());

  // The table's size must be known before its first entry is written, because data offsets count
  // from the start of the pack. A five-character name takes 2 * 5 + 4 = 14 bytes behind its entry
  // header, the 4 being mark and terminator.
  uint64_t headerSize = kPackHeaderBytes;
  for (const auto& entry : entries_)
    headerSize += kPackEntryHeaderBytes + 2 * static_cast<uint64_t>(entry->storedName.size()) + 4;
  // The position marks the end of the last good file, so it serves as the data length; nothing may
  // seek in the temporary file before this.
  const uint32_t dataLength = temp_.Tell();
  if (!TempFileOk()) return false;
  if (headerSize + dataLength > 0xFFFFFFFFu) return tooLarge();

  uint8_t header[kPackHeaderBytes];
  PutU32(header, kPackMagic);
  PutU32(header + 4, kPackVersion);
  PutU32(header + 8, static_cast<uint32_t>(entries_.size()));
  if (out->Write(header, kPackHeaderBytes) != kPackHeaderBytes) return tooLarge();

  for (const auto& entry : entries_) {
    PackEntryHeader entryHeader;
    entryHeader.scrambled = entry->scrambled;
    entryHeader.size = static_cast<uint32_t>(entry->size);
    // Turns an offset within the temporary file into one within the pack: data at 100 behind a
    // 300-byte table is found at 400.
    entryHeader.offset = static_cast<uint32_t>(entry->offset + headerSize);
    entryHeader.textMode = static_cast<uint8_t>(entry->textMode);
    QByteArray name = EncodeStoredName(entry->storedName);
    entryHeader.nameBytes = static_cast<uint16_t>(name.size());
    // The name is scrambled with a key taken from the data's size, which the reader knows from the
    // entry header before it reaches the name.
    SuperFileMgr::ScrambleBytes(reinterpret_cast<uint8_t*>(name.data()),
                                static_cast<size_t>(name.size()), ScrambleKeyOf(entryHeader.size));
    const QByteArray bytes = EncodePackEntryHeader(entryHeader);
    if (out->Write(bytes.constData(), kPackEntryHeaderBytes) != kPackEntryHeaderBytes)
      return tooLarge();
    const auto nameBytes = static_cast<uint32_t>(name.size());
    if (out->Write(name.constData(), nameBytes) != nameBytes) return tooLarge();
  }

  temp_.Seek(0);
  if (out->CopyFrom(temp_, dataLength) != dataLength) {
    return Fail(platform::FileErrorMessage(platform::FileErrorCause::kWriteFailed, tempPath_));
  }
  return true;
}

// ---- Reading

bool LoadCustomData(PersistStream& persist, uint32_t offset) {
  // Runs before the extraction and even when the block turns out to be unusable.
  PurgeOldCustomData();
  DataStream* in = persist.Stream();
  if (!in) return false;
  in->Seek(offset);
  QString storedPath;
  persist.ReadString("CustomDataPath", storedPath, QString());
  if (storedPath.isEmpty()) return false;
  // The name comes from the design: only a scene custom-data file may be
  // written, never any other file of the data folders.
  if (!IsSceneCustomDataFileName(storedPath)) {
    AppLog("Refused the custom data path '%s'", Utf8(storedPath).constData());
    return false;
  }
  const QString path = NormalizeConfinedPath(storedPath);
  if (path.isEmpty()) return false;
  AppLog("Loading custom data file: %s", Utf8(GetFileName(path)).constData());

  // The pack is written beside its place and renamed over it, so that a
  // pack still mounted keeps reading its own file and a failed copy leaves
  // no damaged pack behind.
  CreateFolderPath(path);
  const QString partPath = NormalizeConfinedPath(path + QStringLiteral(".part"));
  FileStream out;
  if (!partPath.isEmpty() && out.Open(partPath, kOpenWrite, kTextBinary)) {
    // ReadString has left the stream just behind the path line, where the pack begins.
    const uint32_t start = in->Tell();
    const uint32_t size = in->GetSize();
    const uint32_t remaining = size > start ? size - start : 0;
    bool copied = remaining == 0 || out.CopyFrom(*in, remaining) == remaining;
    // The last block reaches the disk only now: a full disk shows here.
    copied = out.Finish() && copied;
    // On POSIX systems std::rename replaces an existing file in one step, whereas QFile::rename
    // refuses to overwrite.
    if (copied && std::rename(QFile::encodeName(partPath).constData(),
                              QFile::encodeName(path).constData()) == 0)
      return true;
    QFile::remove(partPath);
    return false;
  }
  // The file cannot be created: it may already be in place.
  FileStream existing;
  return existing.Open(path, kOpenRead, kTextBinary);
}

// Looks at "*.dat" files directly in the scene folder, so subfolders and the ".part" files of an
// extraction are not touched.
void PurgeOldCustomData() {
  const QString folder = NormalizeConfinedPath(QStringLiteral("Custom Data\\scene\\"));
  if (folder.isEmpty()) return;
  QDir dir(folder);
  dir.setNameFilters({QStringLiteral("*.dat")});
  QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  for (const QFileInfo& file : files) {
    const QDateTime modified = file.lastModified();
    if (!modified.isValid()) continue;
    // A time in the future keeps the file.
    if (now - modified.toSecsSinceEpoch() > kCustomDataMaxAge) {
      // The comparison is strict: a file exactly 864000 seconds old stays, one second more and it
      // goes.
      AppLog("Deleting old data file %s", Utf8(file.fileName()).constData());
      QFile::remove(file.absoluteFilePath());
    }
  }
}
