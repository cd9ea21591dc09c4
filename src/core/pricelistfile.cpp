#include "core/pricelistfile.h"

#include <algorithm>
#include <memory>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/resourceinfo.h"
#include "platform/fileio.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "platform/textfile.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

// String-table ids.
constexpr int kIdError = 6056;
constexpr int kIdCategory = 6147;
constexpr int kIdDefaultDescription = 6148;
constexpr int kIdUnitPrice = 6149;
constexpr int kIdCustomDescription = 6150;

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';

// Bytes per code unit of a stream's lines: 1 for 8-bit text, else 2.
uint32_t UnitBytes(DataStream& stream) {
  int mode = kTextUtf16;
  if (auto* memory = dynamic_cast<MemStream*>(&stream))
    mode = memory->TextMode();
  else if (auto* file = dynamic_cast<FileStream*>(&stream))
    mode = file->TextMode();
  return mode == kText8Bit ? 1 : 2;
}

// Logs the message and shows it in an error box over the main window.
void ShowError(const QString& message) {
  if (GetAppServices()->IsShuttingDown()) return;
  AppLog("%s", message.toUtf8().constData());
  platform::ShowMessageBox(message, platform::LoadString(kIdError),
                           platform::kMbOk | platform::kMbIconError);
}

// Saves a text as UTF-16 with a byte-order mark through a temporary file;
// a failure is shown, naming the path as the caller gave it.
bool WriteTextFile(const QString& path, const QString& text) {
  const QString real = NormalizeDataPath(path);
  platform::FileErrorCause cause = platform::FileErrorCause::kBadPath;
  if (!real.isEmpty() &&
      platform::WriteFileAtomically(
          real, platform::EncodeText(text, platform::TextEncoding::kUtf16LeBom), nullptr, &cause))
    return true;
  ShowError(platform::FileErrorMessage(cause, path));
  return false;
}

}  // namespace

// ---- Lines on data streams -----------------------------------------------

DataStreamLineReader::DataStreamLineReader(DataStream& stream, int limit)
    : stream_(stream), limit_(std::max(limit, 1)) {}

bool DataStreamLineReader::AtEnd() { return stream_.Tell() >= stream_.GetSize(); }

bool DataStreamLineReader::LineEndJustRead() {
  const uint32_t unit = UnitBytes(stream_);
  const uint32_t after = stream_.Tell();
  if (after < unit) return false;
  uint8_t bytes[2] = {0, 0};
  stream_.Seek(after - unit);
  const uint32_t got = stream_.Read(bytes, unit);
  stream_.Seek(after);
  if (got != unit) return false;
  const char16_t last = unit == 1 ? char16_t(bytes[0]) : char16_t(bytes[0] | (bytes[1] << 8));
  return last == kCr || last == kLf;
}

bool DataStreamLineReader::ReadLine(QString& line, bool* cut) {
  // Room for the longest accepted line even when every character takes
  // four bytes of 8-bit text, so that such a line comes in one piece; a
  // line that does not end within it is too long.
  const int capacity = 4 * limit_ + 2;
  if (buffer_.size() != static_cast<size_t>(capacity))
    buffer_.resize(static_cast<size_t>(capacity));
  while (!AtEnd()) {
    uint32_t before = stream_.Tell();
    const int stored = stream_.ReadLine(buffer_.data(), capacity);
    // A stream that cannot move on (a lone byte left in UTF-16 text) has
    // ended.
    if (stream_.Tell() == before) break;
    bool ended = AtEnd() || LineEndJustRead();
    if (stored == 0 && ended) continue;  // an empty line
    const bool over = !ended || stored > limit_;
    line = QString(reinterpret_cast<const QChar*>(buffer_.data()), std::min(stored, limit_));
    // The rest of a longer line.
    while (!ended) {
      before = stream_.Tell();
      stream_.ReadLine(buffer_.data(), capacity);
      if (stream_.Tell() == before) break;
      ended = AtEnd() || LineEndJustRead();
    }
    if (cut) *cut = over;
    return true;
  }
  line.clear();
  if (cut) *cut = false;
  return false;
}

bool DataStreamLineWriter::WriteLine(QStringView text) {
  const uint32_t before = stream_.Tell();
  if (stream_.WriteLine(text) != text.size()) return false;
  const uint32_t after = stream_.Tell();
  // UTF-16 takes exactly two bytes a unit; 8-bit text at least one.
  const uint64_t units = static_cast<uint64_t>(text.size()) + 2;
  const uint64_t least = UnitBytes(stream_) == 1 ? units : 2 * units;
  return after >= before && after - before >= least;
}

// ---- Price lists and estimates -------------------------------------------

bool SavePriceList(const MaterialsList& list, DataStream& stream) {
  DataStreamLineWriter writer(stream);
  return list.SavePriceList(writer);
}

bool LoadPriceList(MaterialsList& list, DataStream& stream) {
  DataStreamLineReader reader(stream);
  return list.LoadPriceList(reader);
}

bool SavePriceListFile(const MaterialsList& list, const QString& path) {
  StringLineWriter writer;
  writer.WriteLine(platform::LoadString(kIdCategory) + u'\t' +
                   platform::LoadString(kIdDefaultDescription) + u'\t' +
                   platform::LoadString(kIdCustomDescription) + u'\t' +
                   platform::LoadString(kIdUnitPrice));
  list.SavePriceList(writer);
  return WriteTextFile(path, writer.Text());
}

bool LoadPriceListFile(MaterialsList& list, const QString& path) {
  if (path.isEmpty()) return false;
  // One byte more than the limit tells a file over the limit.
  const uint32_t readLimit = kMaxPriceListFileBytes + 1;
  std::unique_ptr<MemStream> stream;
  SuperFileMgr* files = GetSuperFileMgr();
  if (files) stream = files->Open(path, kTextUtf16, readLimit);
  // A file the managers do not hold: without managers any path, with them
  // only a real absolute path (one the user picked in a file dialog).
  if (!stream && (!files || path.startsWith(u'/'))) {
    StdFileMgr fileSystem;
    stream = fileSystem.Open(path, kTextUtf16, readLimit);
  }
  if (!stream) return false;
  if (stream->GetSize() > kMaxPriceListFileBytes) {
    AppLog("Price list %s is too large (ignored)", path.toUtf8().constData());
    return false;
  }
  DataStreamLineReader reader(*stream);
  QString titles;
  reader.ReadLine(titles);
  return list.LoadPriceList(reader);
}

bool ExportMaterialsListFile(MaterialsList& list, const QString& path) {
  list.ComputeTotals();
  StringLineWriter writer;
  list.Export(writer);
  return WriteTextFile(path, writer.Text());
}

// ---- Library records ------------------------------------------------------

bool ResourceInfoMaterialsHooks::FindRecord(const QString& source, LibraryRecord& record) {
  const ResourceFolder* entry = nullptr;
  const ResourceItem* item = info_.FindFile(source, GetFileType(source), &entry);
  if (!item) return false;
  record.displayName = ResourceInfo::Text(item->displayName);
  record.titles.clear();
  record.values.clear();
  if (entry) {
    for (int column : entry->columns) record.titles.append(ResourceInfo::Text(column));
    // Empty values at the end of a line are not stored; they read as empty.
    for (qsizetype k = 0; k + 2 < record.titles.size(); ++k)
      record.values.append(ResourceInfo::Text(item->Value(static_cast<int>(k) + 2)));
  } else {
    for (int value : item->values) record.values.append(ResourceInfo::Text(value));
  }
  return true;
}
