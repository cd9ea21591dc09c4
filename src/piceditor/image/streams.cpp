/*
 * Moves bytes through files in chunks, resolves paths written with either separator, walks folder
 * trees, keeps a UTF-16 log and splits multi-line texts. Relative paths hang on one start folder
 * shared by the whole program: SetStartFolder sets it, or its first use fills it from the current
 * folder. MakeAbsolutePath puts it in front of relative paths for FileStream and the folder
 * routines. The log resolves its path through QFileInfo instead, so the start folder does not move
 * it.
 */
#include "piceditor/image/streams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <algorithm>
#include <memory>
#include <new>

#include "platform/stringtable.h"
#include "platform/textfile.h"
#include "util/paths.h"

namespace dantrel {

namespace {

constexpr int64_t kStreamIoChunk = 4096;    // bytes a FileStream moves per call
constexpr int64_t kStreamCopyToChunk = 2048;
constexpr int64_t kStreamCopyFromChunk = 4096;
constexpr int kStreamLogLine = 4096;  // characters of a log line, stamp and line end included

bool StreamIsSeparator(QChar c) { return c == u'/' || c == u'\\'; }

// A path such as "D:a.bmp" counts too, without a separator after the colon.
bool StreamHasDrive(const QString& path) {
  return path.size() >= 2 && path[1] == u':' && path[0].isLetter();
}

// A static inside a function is built on the first call, so it is ready even for code that runs
// during static initialisation.
QString& StreamStartFolderText() {
  static QString folder;
  return folder;
}

// Copies n bytes from one stream to another in chunks; 0 on a short write.
int64_t StreamCopy(DataStream& from, DataStream& to, int64_t n, int64_t chunk) {
  if (!from.IsOpen() || !to.IsOpen() || n <= 0) return 0;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(chunk)]);
  if (!buffer) return 0;
  int64_t copied = 0;
  while (copied < n) {
    const int64_t want = std::min(n - copied, chunk);
    const int64_t got = from.Read(buffer.get(), want);
    if (got > 0) {
      // The result is 0 even when earlier chunks have already reached the destination, so 0 does
      // not mean that nothing was written.
      if (to.Write(buffer.get(), got) != got) return 0;
      copied += got;
    }
    // A short read means the source has ended or this was the last piece. For n = 5000 and chunks
    // of 2048 the reads are 2048, 2048 and 904, and the last one ends the loop. A source that ends
    // early gives the smaller count.
    if (got < chunk) break;
  }
  return copied;
}

void StreamListSubfolders(const QString& folder, QStringList& list, int depth) {
  // Deep enough for any real tree; a guard against runaway recursion only.
  if (depth > 256) return;
  const QString real = MakeAbsolutePath(folder);
  QDir dir(real);
  if (real.isEmpty() || !dir.exists()) return;
  // The results keep the separator style of the folder passed in.
  const QChar separator = folder.contains(u'/') ? QChar(u'/') : QChar(u'\\');
  // Leaving out symbolic links keeps a link to a parent folder from sending the walk in circles.
  const QStringList names =
      dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                    QDir::Name);
  for (const QString& name : names) {
    // Joined without a separator in between, so the folder passed in must already end with one.
    const QString sub = folder + name + separator;
    // Added before the descent, so a parent stands in the list ahead of its own subfolders.
    list.append(sub);
    StreamListSubfolders(sub, list, depth + 1);
  }
}

}  // namespace

// ---- Streams.

DataStream::~DataStream() = default;

int64_t DataStream::CopyTo(DataStream& destination, int64_t n) {
  return StreamCopy(*this, destination, n, kStreamCopyToChunk);
}

int64_t DataStream::CopyFrom(DataStream& source, int64_t n) {
  return StreamCopy(source, *this, n, kStreamCopyFromChunk);
}

FileStream::~FileStream() { Close(); }

bool FileStream::Open(const QString& path, const char* mode) {
  path_ = path;
  // Releases the file of an earlier Open, whose handle would otherwise be lost.
  Close();
  const QString absolute = MakeAbsolutePath(path);
  if (absolute.isEmpty() || !mode) return false;
  file_ = std::fopen(QFile::encodeName(absolute).constData(), mode);
  return file_ != nullptr;
}

void FileStream::Close() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

int64_t FileStream::Read(void* buffer, int64_t n) {
  if (!file_ || !buffer || n <= 0) return 0;
  auto* bytes = static_cast<char*>(buffer);
  int64_t total = 0;
  while (total < n) {
    const size_t want = size_t(std::min(n - total, kStreamIoChunk));
    const size_t got = std::fread(bytes + total, 1, want, file_);
    // End of file and a read error both end here; the caller sees either as a count below n.
    if (got == 0) break;
    total += int64_t(got);
  }
  return total;
}

int64_t FileStream::Write(const void* buffer, int64_t n) {
  if (!file_ || !buffer || n <= 0) return 0;
  const auto* bytes = static_cast<const char*>(buffer);
  int64_t total = 0;
  while (total < n) {
    const size_t want = size_t(std::min(n - total, kStreamIoChunk));
    const size_t put = std::fwrite(bytes + total, 1, want, file_);
    if (put == 0) break;
    total += int64_t(put);
  }
  return total;
}

int FileStream::Seek(int64_t position) {
  if (!file_) return -1;
  return fseeko(file_, off_t(position), SEEK_SET);
}

int FileStream::SeekToEnd() {
  if (!file_) return -1;
  return fseeko(file_, 0, SEEK_END);
}

int64_t FileStream::Tell() {
  if (!file_) return 0;
  return int64_t(ftello(file_));
}

int64_t FileStream::GetSize() {
  if (!file_) return 0;
  // The position is saved and put back, so asking for the size does not disturb a read or write in
  // progress.
  const off_t here = ftello(file_);
  if (here < 0 || fseeko(file_, 0, SEEK_END) != 0) return 0;
  const off_t size = ftello(file_);
  fseeko(file_, here, SEEK_SET);
  return size < 0 ? 0 : int64_t(size);
}

// ---- Paths and folders.

QString StartFolder() {
  QString& folder = StreamStartFolderText();
  // Once filled, the folder stays fixed: later changes of the current folder are not followed.
  if (folder.isEmpty()) folder = GetCurrentFolder();
  return folder;
}

void SetStartFolder(const QString& folder) {
  QString text = folder;
  // MakeAbsolutePath joins by plain concatenation, so the folder needs its closing separator.
  AppendBackslash(text);
  StreamStartFolderText() = text;
}

QString MakeAbsolutePath(const QString& path) {
  if (path.isEmpty()) return {};
  QString rest = path;
  if (rest.size() >= 2 && rest[0] == u'.' && StreamIsSeparator(rest[1])) rest.remove(0, 2);
  // With the start folder "C:\work\", "./maps/a.bmp" becomes "C:\work\maps/a.bmp", and "./" alone
  // gives the start folder itself. Paths with a drive or a leading separator pass unchanged.
  if (!StreamHasDrive(rest) && (rest.isEmpty() || !StreamIsSeparator(rest[0]))) {
    return StartFolder() + rest;
  }
  return rest;
}

QString FolderOfPath(const QString& path) {
  const QString absolute = MakeAbsolutePath(path);
  QString folder = absolute.left(absolute.size() - GetFileName(absolute).size());
  AppendBackslash(folder);
  return folder;
}

QString FileExtensionOf(const QString& path) {
  const QString name = GetFileName(path);
  // Searched in the name alone, so a dot in a folder name does not count. The result includes the
  // dot: "a.tar.gz" gives ".gz".
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot);
}

void ListSubfolders(const QString& folder, QStringList& list) {
  StreamListSubfolders(folder, list, 0);
}

bool IsSubfolderOf(const QString& folder, const QString& candidate) {
  QStringList subfolders;
  ListSubfolders(folder, subfolders);
  for (const QString& sub : subfolders) {
    // Compares text, not folders on disk: the candidate must be spelled as the list builds it,
    // with the same prefix and closing separator. The folder itself is not in the list.
    if (sub.compare(candidate, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

bool IsFolderInside(const QString& folder, const QString& candidate) {
  if (folder.isEmpty() || candidate.isEmpty()) return false;
  const QFileInfo outer(MakeAbsolutePath(folder));
  const QFileInfo inner(MakeAbsolutePath(candidate));
  if (!outer.isDir() || !inner.isDir()) return false;
  // Canonical paths resolve links and "..", so two spellings of one folder compare equal.
  QString base = outer.canonicalFilePath();
  const QString below = inner.canonicalFilePath();
  if (base.isEmpty() || below.isEmpty()) return false;
  // Unlike in IsSubfolderOf, a folder counts as inside itself.
  if (below == base) return true;
  // Without the closing slash "/a/bc" would pass as inside "/a/b". The root already ends with one.
  if (!base.endsWith(u'/')) base += u'/';
  return below.startsWith(base);
}

// ---- The log.

LogFile& LogFile::Instance() {
  static LogFile log;
  return log;
}

QString LogFile::DefaultPath() { return QStringLiteral("./log_dt.txt"); }

LogFile::~LogFile() { Close(); }

bool LogFile::Open(const QString& path, bool append) {
  Close();
  if (path.isEmpty()) return false;
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // Has to be found out before fopen, which creates or empties the file. A missing file has size 0
  // and so gets the mark, while appending to a log with content adds no second one.
  const bool mark = !append || QFileInfo(absolute).size() == 0;
  file_ = std::fopen(QFile::encodeName(absolute).constData(), append ? "ab" : "wb");
  if (!file_) return false;
  if (mark) {
    const QByteArray bytes = platform::EncodeText(QString(), platform::TextEncoding::kUtf16LeBom);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file_);
    std::fflush(file_);
  }
  return true;
}

void LogFile::Close() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

void LogFile::WriteLine(const QString& text) {
  if (!file_) return;
  const QTime now = QTime::currentTime();
  // The stamp takes 9 characters, as in "09:05:07 ", which leaves 4096 - 1 - 9 - 2 = 4084 for the
  // text; anything longer is cut.
  QString line = QString::asprintf("%02d:%02d:%02d ", now.hour(), now.minute(), now.second());
  // Stamp, text and line end fit the line buffer (its last place is the
  // terminator).
  line += QStringView(text).left(kStreamLogLine - 1 - line.size() - 2);
  line += QLatin1String("\r\n");
  const QByteArray bytes = platform::EncodeText(line, platform::TextEncoding::kUtf16Le);
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file_);
  // Flushing after each line hands it to the system at once, so it is not lost if the program
  // crashes.
  if (!buffered_) std::fflush(file_);
}

// ---- Command texts.

QString StringPart(const QString& text, int part) {
  // Parts 1 to 3 skip that many lines, and any other number means the first line. For
  // "a\nb\nc\nd\ne", part 1 is "b", part 3 is "d\ne" and part 7 is "a".
  const int skip = (part >= 1 && part <= 3) ? part : 0;
  QStringView rest(text);
  for (int i = 0; i < skip; ++i) {
    const qsizetype lineEnd = rest.indexOf(u'\n');
    // With too few lines the last one found is kept: part 3 of "a\nb" is "b", not an empty text.
    if (lineEnd < 0) break;
    rest = rest.mid(lineEnd + 1);
  }
  // Part 3 is not cut at a line end, so it carries the whole remainder.
  if (skip < 3) {
    const qsizetype lineEnd = rest.indexOf(u'\n');
    if (lineEnd >= 0) rest = rest.left(lineEnd);
  }
  return rest.toString();
}

QString LoadStringPart(int stringId, int part) {
  if (stringId == 0) return {};
  return StringPart(platform::LoadString(stringId), part);
}

}  // namespace dantrel
