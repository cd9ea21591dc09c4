/*
 * Opens, copies, lists and queries files through an ordered chain of managers: the plain file
 * system, the folders of "custom.ini", the data packs, and scene packs mounted later. SuperFileMgr
 * normalises and confines a path, then asks the managers in turn; an open or a copy ends at the
 * first success, while a listing collects from the whole chain. A null, false, zero or empty
 * answer usually means "not mine" and passes the question on. Registering a SuperFileMgr also
 * routes the path helpers' file queries to it through plain functions.
 */
#include "core/filemgr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "core/datapack.h"
#include "core/datastream.h"
#include "platform/fileio.h"
#include "platform/inifile.h"
#include "platform/pathresolver.h"
#include "util/appservices.h"
#include "util/paths.h"

const char16_t kImportRenamesPath[] = u"data\\default\\Import456.txt";
const char16_t kUpgradeRenamesPath[] = u"Custom Data\\upgrade_files.txt";

namespace {

// File times are counted in 100-ns units since 1601-01-01 UTC.
constexpr int64_t kUnixEpochIn100ns = 116444736000000000LL;

// "custom.ini" names at most this many extra folders, each at most 260
// characters long.
constexpr int kMaxCustomDirs = 20;
constexpr int kCustomDirChars = 261;

// Lines of a rename table are read in pieces of at most 519 characters.
constexpr int kRenameLineChars = 520;

// Not owned. The hook functions below use it without a null test, which holds because
// SetSuperFileMgr installs them together with a non-null manager and takes them out with a null
// one.
SuperFileMgr* g_superFileMgr = nullptr;

QByteArray Utf8(const QString& text) { return text.toUtf8(); }

bool IsSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

// True for a leading separator or a drive such as "C:". A leading ".\" is dropped first, so
// ".\C:\x" counts as absolute too, while "data\x" does not.
bool IsAbsoluteForm(const QString& path) {
  QStringView p(path);
  if (p.size() >= 2 && p[0] == QLatin1Char('.') && IsSeparator(p[1])) p = p.mid(2);
  if (p.isEmpty()) return false;
  return IsSeparator(p[0]) || (p.size() >= 2 && p[1] == QLatin1Char(':'));
}

QString EnsureTrailingSlash(QString folder) {
  // An empty folder stays empty: it stands for a refused path, and adding '/' would turn it into
  // the root of the file system.
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

// The real path a manager works on: real paths as they are, stored paths
// normalised (and so confined).
QString RealPath(const QString& path) {
  // Such a path is taken as already resolved and is not confined again here; callers like
  // SuperFileMgr::Open do that before passing it down.
  if (path.startsWith(QLatin1Char('/'))) return path;
  return NormalizeConfinedPath(path);
}

// The program's data folder, ending in '/'; empty without an application.
QString DataFolder() { return EnsureTrailingSlash(NormalizeDataPath(QStringLiteral("data\\"))); }

// The extension begins with ".tex", in any case.
bool HasContainerExtension(const QString& path) {
  const QString name = GetFileName(path);
  // The extension starts at the last dot: "wood.texabc" matches, "wood.tex.bak" does not.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot >= 0 &&
         QStringView(name).mid(dot).startsWith(QLatin1String(".tex"), Qt::CaseInsensitive);
}

// Name order that does not depend on the file system: without regard to
// case first, then exactly.
bool NameLess(const QString& a, const QString& b) {
  const int c = a.compare(b, Qt::CaseInsensitive);
  // The exact comparison settles names such as "A.dat" and "a.dat", whose order std::sort would
  // otherwise leave open.
  return c != 0 ? c < 0 : a < b;
}

// The entries of a folder (no "." and ".."), sorted by name.
QFileInfoList SortedEntries(const QString& folder, QDir::Filters filters) {
  // The System filter also brings in pipes and devices; WalkFiles drops them again with its isFile
  // test.
  QFileInfoList entries = QDir(folder).entryInfoList(
      filters | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  std::sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
    return NameLess(a.fileName(), b.fileName());
  });
  return entries;
}

// A link is listed only when it stays inside the data folders.
bool LinkAllowed(const QFileInfo& entry) {
  return !entry.isSymLink() ||
         platform::PathResolver::Instance().IsInsideRoots(entry.absoluteFilePath());
}

// Walks the files of a folder (and its sub-folders when recursive, depth
// first) and appends those that the match accepts. Links to folders are
// not followed, so a walk always ends.
template <typename Match>
void WalkFiles(const QString& folder, bool recursive, QStringList& out, const Match& match) {
  const QString base = EnsureTrailingSlash(folder);
  // QDir reads an empty name as the working directory, so a refused folder has to stop here.
  if (base.isEmpty()) return;
  const QFileInfoList entries = SortedEntries(base, QDir::AllEntries);
  for (const QFileInfo& entry : entries) {
    const QString name = entry.fileName();
    if (entry.isDir()) {
      // Files and sub-folders share one sorted list, so the contents of a sub-folder appear where
      // its name sorts, not after the files.
      if (recursive && !entry.isSymLink())
        WalkFiles(base + name + QLatin1Char('/'), true, out, match);
    } else if (entry.isFile() && LinkAllowed(entry) && match(name)) {
      out.append(base + name);
    }
  }
}

void WalkFolders(const QString& folder, QStringList& out) {
  const QString base = EnsureTrailingSlash(folder);
  if (base.isEmpty()) return;
  const QFileInfoList entries = SortedEntries(base, QDir::Dirs);
  for (const QFileInfo& entry : entries) {
    if (entry.isSymLink()) continue;
    const QString sub = base + entry.fileName() + QLatin1Char('/');
    // A folder is added before its own sub-folders, with a closing '/'. Skipping links above keeps
    // a link to a parent folder from causing endless recursion.
    out.append(sub);
    WalkFolders(sub, out);
  }
}

// The "read-only attribute" of a file: no write permission for its owner.
bool HasReadOnlyAttribute(const QFileInfo& info) {
  return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

// Gives 0 for anything without a usable time: a missing file, a folder, a failed query or a time
// before 1601. Callers read 0 as "no time here".
uint64_t LastWriteTime(const QString& realPath) {
  namespace fs = std::filesystem;
  const fs::path p(QFile::encodeName(realPath).toStdString());
  std::error_code error;
  if (!fs::is_regular_file(p, error)) return 0;
  const fs::file_time_type time = fs::last_write_time(p, error);
  if (error) return 0;
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
  // The clock is first brought to the 1970 epoch, then shifted: one second after 1970 began is
  // 10000000 ticks and gives 116444736010000000.
  const int64_t ticks =
      std::chrono::duration_cast<Ticks>(std::chrono::file_clock::to_sys(time).time_since_epoch())
          .count() +
      kUnixEpochIn100ns;
  return ticks > 0 ? static_cast<uint64_t>(ticks) : 0;
}

// The path with everything from the first '*' or '|' cut, then normalised
// and confined.
QString CutAndNormalize(const QString& path) {
  // Exists, IsPacked and IsScrambled ask about the file in front of the mark, whereas Open, Copy
  // and CopyData pass the whole path on.
  const QString cut = SplitEntryPath(path);
  return cut.isEmpty() ? QString() : NormalizeConfinedPath(cut);
}

QString SkipBlanks(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
  // Returns a copy of its own, so LoadRenames may reuse its line buffer afterwards. Blanks at the
  // end are kept.
  return text.mid(i).toString();
}

// The file queries of the path helpers, answered by the registered manager.
bool HookExists(const QString& path) { return g_superFileMgr->Exists(path); }
bool HookIsReadOnly(const QString& path) { return g_superFileMgr->IsReadOnly(path); }
bool HookIsWritable(const QString& path) { return g_superFileMgr->IsWritable(path); }
bool HookSourceIsNewer(const QString& source, const QString& target) {
  return g_superFileMgr->SourceIsNewer(source, target);
}

}  // namespace

// An empty result stands for empty input as well as for a refusal, and callers treat both as "no
// such file". Whether the path is absolute is tested on the form passed in, not on the normalised
// one, because that form tells whether the first step has already confined it.
QString NormalizeConfinedPath(const QString& path) {
  if (path.isEmpty()) return {};
  const QString real = NormalizeDataPath(path);
  // A relative path has been read under its root and confined to it, and a
  // refusal has been logged.
  if (real.isEmpty() || !IsAbsoluteForm(path)) return real;
  // An absolute path is only accepted inside the data folders. Reading a
  // relative path keeps the resolver's roots in step with the application's
  // folders.
  NormalizeDataPath(QStringLiteral("."));
  return platform::PathResolver::Instance().Resolve(real, QString());
}

// ---- FileMgr

FileMgr::~FileMgr() = default;

// The default for ordinary managers. A true answer makes a manager subject to UnmountSceneData and
// to the cast in MountSceneData.
bool FileMgr::IsSceneData() const { return false; }

QString FileMgr::GetContainedName(const QString& /*path*/) { return {}; }

bool FileMgr::MapPreviewPath(const QString& /*itemPath*/, const QString& /*previewName*/) {
  return false;
}

// ---- StdFileMgr

std::unique_ptr<MemStream> StdFileMgr::Open(const QString& path, int textMode, uint32_t maxSize) {
  // A container leaves through OpenScrambled before textMode is looked at, so the mode has no
  // effect on it. Other files are copied whole into memory, up to maxSize bytes, and the file is
  // closed before the stream is returned.
  const QString real = RealPath(path);
  if (real.isEmpty()) return nullptr;
  if (HasContainerExtension(real)) return OpenScrambled(real, maxSize);
  // Folders, pipes and devices are not read.
  const QFileInfo info(real);
  if (!info.isFile()) return nullptr;
  FileStream file;
  if (!file.Open(real, kOpenRead, textMode)) return nullptr;
  // The limit shortens the result and is not an error: a file of 5000 bytes with a maxSize of 1000
  // gives its first 1000. Taking the minimum in 64 bits keeps a file above 4 GB from wrapping
  // round.
  const uint32_t n =
      static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(info.size()), maxSize));
  auto stream = std::make_unique<MemStream>();
  if (!stream->Open(n, textMode)) return nullptr;
  // The copy starts at the first byte, byte-order mark included; for UTF-16 the mark is then
  // handled on the memory stream.
  file.Seek(0);
  const uint32_t copied = n > 0 ? file.Read(stream->Data(), n) : 0;
  // The file may have shrunk since its size was taken, so the stream is cut to the bytes really
  // read.
  stream->Truncate(copied);
  stream->Seek(0);
  if (textMode == kTextUtf16) stream->ReadBOM();
  file.Close();
  return stream;
}

// The unscramble flag has no effect here: a container is written unscrambled either way. Open is
// called with its class name because CustomFileMgr::Copy passes a path it has already mapped, and
// a virtual call would map it a second time.
bool StdFileMgr::Copy(const QString& destination, const QString& source, bool /*unscramble*/) {
  // The source is read as it opens (a container unscrambled).
  std::unique_ptr<MemStream> data = StdFileMgr::Open(source, kTextBinary, kNoSizeLimit);
  if (!data) return false;
  const QString target = RealPath(destination);
  if (target.isEmpty()) return false;
  CreateFolderPath(target);
  // Through a temporary file beside the destination: a failed copy leaves
  // an existing file as it was.
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data->Data()),
                                                   static_cast<qsizetype>(data->GetSize()));
  // The byte array only points into the stream's memory, so data has to stay alive until this
  // write returns.
  return platform::WriteFileAtomically(target, bytes);
}

bool StdFileMgr::CopyData(DataStream& destination, const QString& path, bool* scrambled) {
  if (scrambled) *scrambled = false;
  // Unlike Copy, this calls Open virtually, so a derived manager applies its own mapping to the
  // path.
  std::unique_ptr<MemStream> data = Open(path, kTextBinary, kNoSizeLimit);
  if (!data) return false;
  const bool isScrambled = IsScrambled(path);
  const uint32_t size = data->GetSize();
  // The open unscrambled a container: scramble it again to copy the
  // stored form.
  if (isScrambled) SuperFileMgr::ScrambleStream(*data, size, size);
  data->Seek(0);
  if (destination.CopyFrom(*data, size) != size) return false;
  // Set only after the complete copy, so the flag stays false on each failing return.
  if (scrambled) *scrambled = isScrambled;
  return true;
}

bool StdFileMgr::Exists(const QString& path) {
  const QString real = RealPath(path);
  if (real.isEmpty()) return false;
  const QFileInfo info(real);
  // QFileInfo::exists follows links and is false for one whose target is gone; such a link still
  // occupies the name, so it counts as existing.
  return info.exists() || info.isSymLink();
}

bool StdFileMgr::IsPacked(const QString& /*path*/) { return false; }

// Judged by the name alone, without touching the disk, so a missing file with a container
// extension is reported as scrambled too.
bool StdFileMgr::IsScrambled(const QString& path) { return HasContainerExtension(path); }

// An empty folder means the whole data folder with its sub-folders; a named folder is listed by
// itself, without descending. ListFilesOfType follows the same rule.
void StdFileMgr::ListFilesContaining(const QString& text, const QString& folder, QStringList& out) {
  if (folder.isEmpty())
    ListFilesContainingIn(text, DataFolder(), out, true);
  else
    ListFilesContainingIn(text, RealPath(folder), out, false);
}

void StdFileMgr::ListFilesOfType(int kind, const QString& folder, QStringList& out) {
  if (folder.isEmpty())
    ListFilesOfTypeIn(kind, DataFolder(), out, true);
  else
    ListFilesOfTypeIn(kind, RealPath(folder), out, false);
}

// Descends through every level for a named folder too, unlike the two file listings.
void StdFileMgr::ListFolder(const QString& folder, QStringList& out) {
  // Without a folder: the program folder (the working folder of the
  // program on the system it was designed for).
  WalkFolders(folder.isEmpty() ? GetAppServices()->ProgramFolder() : RealPath(folder), out);
}

QString StdFileMgr::GetContainedName(const QString& path) {
  const QString cut = SplitEntryPath(path);
  const QString real = RealPath(cut);
  if (real.isEmpty()) return {};
  const QString inner = ReadContainedName(real);
  if (inner.isEmpty()) return {};
  // Drive, folder and base name of the path as passed, the stored name's
  // extension, then what follows ".tex" in the path's extension.
  const QString innerName = GetFileName(inner);
  const qsizetype innerDot = innerName.lastIndexOf(QLatin1Char('.'));
  const QString innerExtension = innerDot >= 0 ? innerName.mid(innerDot) : QString();
  // Backs up from the end to the start of the base name, which follows the last separator or a
  // drive's colon.
  qsizetype nameStart = cut.size();
  while (nameStart > 0 && !IsSeparator(cut[nameStart - 1]) &&
         cut[nameStart - 1] != QLatin1Char(':'))
    --nameStart;
  const qsizetype dot = cut.lastIndexOf(QLatin1Char('.'));
  // A dot inside a folder name is not an extension: in "a.b\wood" the dot is at 1 and the name
  // starts at 4. With no dot at all the index is -1, which fails as well.
  const bool hasExtension = dot >= nameStart;
  const QString stem = hasExtension ? cut.left(dot) : cut;
  const QString extension = hasExtension ? cut.mid(dot) : QString();
  // With "maps\wood.texabc" holding "oak.pcx", the stem is "maps\wood", the inner extension ".pcx"
  // and the rest after four characters "abc", giving "maps\wood.pcxabc". A part cut off at '*' or
  // '|' does not come back.
  return stem + innerExtension + extension.mid(4);
}

bool StdFileMgr::IsReadOnly(const QString& path) {
  const QString real = RealPath(path);
  // A missing file is not read-only. The test reads the owner's permission bit, whoever runs the
  // program.
  return !real.isEmpty() && HasReadOnlyAttribute(QFileInfo(real));
}

bool StdFileMgr::IsWritable(const QString& path) {
  const QString real = RealPath(path);
  if (real.isEmpty()) return false;
  const QFileInfo info(real);
  // A file that does not exist yet counts as writable, without a look at its folder. A link whose
  // target is gone does not pass here and is refused by the isFile test below.
  if (!info.exists() && !info.isSymLink()) return true;
  if (!info.isFile() || HasReadOnlyAttribute(info)) return false;
  // Opening for update changes nothing and never creates the file.
  QFile file(real);
  return file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
}

uint64_t StdFileMgr::GetFileTime(const QString& path) {
  const QString real = RealPath(path);
  return real.isEmpty() ? 0 : LastWriteTime(real);
}

// The text is looked for in the file name alone, not in its folder; an empty text matches every
// name.
void StdFileMgr::ListFilesContainingIn(const QString& text, const QString& folder, QStringList& out,
                                       bool recursive) {
  WalkFiles(folder, recursive, out,
            [&text](const QString& name) { return name.contains(text, Qt::CaseInsensitive); });
}

void StdFileMgr::ListFilesOfTypeIn(int kind, const QString& folder, QStringList& out,
                                   bool recursive) {
  WalkFiles(folder, recursive, out,
            [kind](const QString& name) { return GetFileType(name) == kind; });
}

std::unique_ptr<MemStream> StdFileMgr::OpenScrambled(const QString& path, uint32_t maxSize) {
  // Open has already resolved the path; a second pass leaves a path beginning with '/' unchanged,
  // so direct callers may pass a stored path as well.
  const QString real = RealPath(path);
  if (real.isEmpty()) return nullptr;
  return ReadScrambledContainer(real, maxSize);
}

// ---- CustomFileMgr

CustomFileMgr::CustomFileMgr(const QString& folder) : folder_(EnsureTrailingSlash(folder)) {
  // Makes the folder one of the resolver's roots, so that absolute paths inside it are accepted.
  // The result is kept because the destructor withdraws the root only if it was added here.
  addedRoot_ = platform::PathResolver::Instance().AddRoot(folder_);
}

CustomFileMgr::~CustomFileMgr() {
  if (addedRoot_) platform::PathResolver::Instance().RemoveRoot(folder_);
}

// Claims only paths under "Custom Data", in any case, and gives an empty string for others, which
// the methods below read as "not mine". The prefix stays in the relative path that is resolved
// with folder_.
QString CustomFileMgr::MapPath(const QString& path) const {
  const QString relative = MakePathRelative(path);
  static const QLatin1String kCustomData("Custom Data\\");
  if (!relative.startsWith(kCustomData, Qt::CaseInsensitive)) return {};
  return platform::PathResolver::Instance().Resolve(relative, folder_);
}

std::unique_ptr<MemStream> CustomFileMgr::Open(const QString& path, int textMode,
                                               uint32_t maxSize) {
  const QString mapped = MapPath(path);
  if (mapped.isEmpty()) return nullptr;
  // The mapped path goes straight to the base class's version; a virtual call would come back here
  // and map it again.
  return StdFileMgr::Open(mapped, textMode, maxSize);
}

bool CustomFileMgr::Copy(const QString& destination, const QString& source, bool unscramble) {
  // Only the source is looked up in this folder; the destination stays where the caller put it.
  const QString mapped = MapPath(source);
  if (mapped.isEmpty()) return false;
  return StdFileMgr::Copy(destination, mapped, unscramble);
}

bool CustomFileMgr::Exists(const QString& path) {
  const QString mapped = MapPath(path);
  return !mapped.isEmpty() && StdFileMgr::Exists(mapped);
}

void CustomFileMgr::ListFilesContaining(const QString& text, const QString& folder,
                                        QStringList& out) {
  const QString mapped = MapPath(folder);
  // An empty folder must not reach the base class, which would take it for the whole data folder
  // and list that again for each custom folder.
  if (!mapped.isEmpty()) StdFileMgr::ListFilesContaining(text, mapped, out);
}

void CustomFileMgr::ListFilesOfType(int kind, const QString& folder, QStringList& out) {
  const QString mapped = MapPath(folder);
  if (!mapped.isEmpty()) StdFileMgr::ListFilesOfType(kind, mapped, out);
}

void CustomFileMgr::ListFolder(const QString& folder, QStringList& out) {
  const QString mapped = MapPath(folder);
  // Here the base class would read an empty folder as the program folder, hence the same test.
  if (!mapped.isEmpty()) StdFileMgr::ListFolder(mapped, out);
}

bool CustomFileMgr::IsReadOnly(const QString& path) {
  const QString mapped = MapPath(path);
  return !mapped.isEmpty() && StdFileMgr::IsReadOnly(mapped);
}

bool CustomFileMgr::IsWritable(const QString& path) {
  const QString mapped = MapPath(path);
  // A path outside this folder has to answer true: SuperFileMgr::IsWritable needs the consent of
  // every manager, and false would block files that are no concern of this one.
  return mapped.isEmpty() || StdFileMgr::IsWritable(mapped);
}

uint64_t CustomFileMgr::GetFileTime(const QString& path) {
  const QString mapped = MapPath(path);
  return mapped.isEmpty() ? 0 : StdFileMgr::GetFileTime(mapped);
}

// ---- SuperFileMgr

bool SuperFileMgr::NoCaseLess::operator()(const QString& a, const QString& b) const {
  // Names that differ only in case are equal in this order, so a map that uses it keeps a single
  // entry for them.
  return a.compare(b, Qt::CaseInsensitive) < 0;
}

SuperFileMgr::SuperFileMgr() {
  // The order of this list decides who answers first. With the plain file system in front, a loose
  // file is opened before a custom or packed one of the same name.
  managers_.push_back(std::make_unique<StdFileMgr>());

  // The extra folders of "custom.ini".
  const QString iniPath = NormalizeDataPath(QStringLiteral("custom.ini"));
  if (!iniPath.isEmpty() && QFileInfo(iniPath).isFile()) {
    platform::IniFile ini;
    ini.Load(iniPath);
    // Reads "dir0" to "dir19". A missing number is skipped and does not end the list, so the
    // entries may have gaps.
    for (int i = 0; i < kMaxCustomDirs; ++i) {
      const QString key = QStringLiteral("dir") + QString::number(i);
      const QString value = ini.GetString(u"CustomDirs", key, u"", kCustomDirChars);
      if (value.isEmpty()) continue;
      // Folders outside the data folders are named by absolute paths; a
      // relative one is read under the program folder.
      QString folder = NormalizeDataPath(value);
      // The confined form of the path cannot be asked for yet, since the folder becomes a root
      // only when its manager is made below.
      if (folder.isEmpty() || !folder.startsWith(QLatin1Char('/')) || !QFileInfo(folder).isDir()) {
        AppLog("Custom directory '%s' does not exist", Utf8(value).constData());
        continue;
      }
      folder = EnsureTrailingSlash(folder);
      managers_.push_back(std::make_unique<CustomFileMgr>(folder));
      AppLog("Adding custom directory '%s'", Utf8(folder).constData());
    }
  }

  // The data packs, in name order. A pack that fails to load stays in the
  // list without entries.
  const QString dataFolder = DataFolder();
  if (!dataFolder.isEmpty()) {
    QDir dir(dataFolder);
    dir.setNameFilters({QStringLiteral("*.dat")});
    QFileInfoList packs =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    // The order matters beyond listings: when two packs hold the same file, the one whose name
    // sorts first is asked first.
    std::sort(packs.begin(), packs.end(), [](const QFileInfo& a, const QFileInfo& b) {
      return NameLess(a.fileName(), b.fileName());
    });
    for (const QFileInfo& pack : packs) {
      // A leading '_' keeps a pack out: "_old.dat" is not loaded.
      if (pack.fileName().startsWith(QLatin1Char('_'))) continue;
      auto manager = std::make_unique<DataFileMgr>();
      manager->Load(dataFolder + pack.fileName());
      managers_.push_back(std::move(manager));
    }
  }
}

SuperFileMgr::~SuperFileMgr() {
  // Takes the hooks out before the managers are destroyed, so the path helpers cannot call into a
  // dead object. Another registered manager is left in place.
  if (g_superFileMgr == this) SetSuperFileMgr(nullptr);
}

std::unique_ptr<MemStream> SuperFileMgr::Open(const QString& path, int textMode, uint32_t maxSize) {
  if (path.isEmpty()) return nullptr;
  const QString real = NormalizeConfinedPath(path);
  if (real.isEmpty()) return nullptr;
  // A null stream from one manager is no error; the next one is tried, and the first stream wins.
  for (const auto& manager : managers_) {
    if (std::unique_ptr<MemStream> stream = manager->Open(real, textMode, maxSize)) return stream;
  }
  return nullptr;
}

bool SuperFileMgr::Copy(const QString& destination, const QString& source, bool unscramble) {
  if (destination.isEmpty() || source.isEmpty()) return false;
  const QString realDestination = NormalizeConfinedPath(destination);
  const QString realSource = NormalizeConfinedPath(source);
  bool copied = false;
  if (!realDestination.isEmpty() && !realSource.isEmpty()) {
    // Paths that name the same file, ignoring case, count as copied: nothing is read or written,
    // and no log line appears.
    if (realDestination.compare(realSource, Qt::CaseInsensitive) == 0) return true;
    for (const auto& manager : managers_) {
      if (manager->Copy(realDestination, realSource, unscramble)) {
        copied = true;
        break;
      }
    }
  }
  // The log shows the paths as the caller gave them, not the resolved ones.
  AppLog(copied ? "Copy successful: '%s' to '%s'" : "Copy failed: '%s' to '%s'",
         Utf8(source).constData(), Utf8(destination).constData());
  return copied;
}

bool SuperFileMgr::CopyData(DataStream& destination, const QString& path, bool* scrambled) {
  if (scrambled) *scrambled = false;
  if (path.isEmpty()) return false;
  const QString real = NormalizeConfinedPath(path);
  if (!real.isEmpty()) {
    for (const auto& manager : managers_) {
      if (manager->CopyData(destination, real, scrambled)) return true;
    }
  }
  // A refused path and a file that no manager could deliver both end here; a successful copy is
  // not logged, unlike in Copy.
  AppLog("CopyData failed: '%s'", Utf8(path).constData());
  return false;
}

bool SuperFileMgr::Exists(const QString& path) {
  const QString real = CutAndNormalize(path);
  if (real.isEmpty()) return false;
  return std::any_of(managers_.begin(), managers_.end(),
                     [&real](const auto& manager) { return manager->Exists(real); });
}

bool SuperFileMgr::IsPacked(const QString& path) {
  const QString real = CutAndNormalize(path);
  if (real.isEmpty()) return false;
  return std::any_of(managers_.begin(), managers_.end(),
                     [&real](const auto& manager) { return manager->IsPacked(real); });
}

bool SuperFileMgr::IsScrambled(const QString& path) {
  const QString real = CutAndNormalize(path);
  if (real.isEmpty()) return false;
  // The plain file manager decides by extension, so one matching name is enough for true, whether
  // or not the file exists.
  return std::any_of(managers_.begin(), managers_.end(),
                     [&real](const auto& manager) { return manager->IsScrambled(real); });
}

namespace {

// The folder of a listing: empty stays empty (the whole data folder); a
// folder is normalised with its separator; a refused one gives no listing.
bool ListingFolder(const QString& folder, QString& real) {
  if (folder.isEmpty()) {
    real.clear();
    return true;
  }
  QString withSeparator = folder;
  AppendBackslash(withSeparator);
  // The separator at the end matters to CustomFileMgr::MapPath: its prefix ends in one, so the
  // folder "Custom Data" itself would not match without it.
  real = EnsureTrailingSlash(NormalizeConfinedPath(withSeparator));
  return !real.isEmpty();
}

}  // namespace

void SuperFileMgr::ListFilesContaining(const QString& text, const QString& folder,
                                       QStringList& out) {
  QString real;
  if (!ListingFolder(folder, real)) return;
  // Results are appended manager by manager to what out already holds; nothing is sorted across
  // managers and no duplicates are removed here.
  for (const auto& manager : managers_) manager->ListFilesContaining(text, real, out);
}

void SuperFileMgr::ListFilesOfType(int kind, const QString& folder, QStringList& out) {
  QString real;
  if (!ListingFolder(folder, real)) return;
  for (const auto& manager : managers_) manager->ListFilesOfType(kind, real, out);
}

void SuperFileMgr::ListFolder(const QString& folder, QStringList& out) {
  QString real;
  if (!ListingFolder(folder, real)) return;
  for (const auto& manager : managers_) manager->ListFolder(real, out);
}

QString SuperFileMgr::GetContainedName(const QString& path) {
  const QString cut = SplitEntryPath(path);
  if (HasContainerExtension(cut) && !NormalizeConfinedPath(cut).isEmpty()) {
    for (const auto& manager : managers_) {
      // Managers get the path as passed and cut it themselves; the check above only makes sure
      // that it is a container inside the data folders.
      QString name = manager->GetContainedName(path);
      if (!name.isEmpty()) return name;
    }
  }
  // Without a contained name the caller gets its own path back, complete with any part after '*'
  // or '|', so the result can be used as a name either way.
  return path;
}

bool SuperFileMgr::MapPreviewPath(const QString& itemPath, const QString& previewName) {
  return std::any_of(managers_.begin(), managers_.end(), [&](const auto& manager) {
    return manager->MapPreviewPath(itemPath, previewName);
  });
}

bool SuperFileMgr::IsReadOnly(const QString& path) {
  const QString real = CutAndNormalize(path);
  if (real.isEmpty()) return false;
  // Asked of the whole chain first: a path found in a pack is read-only even if a loose file of
  // that name could be changed.
  for (const auto& manager : managers_) {
    if (manager->IsPacked(real)) return true;
  }
  return std::any_of(managers_.begin(), managers_.end(),
                     [&real](const auto& manager) { return manager->IsReadOnly(real); });
}

bool SuperFileMgr::IsWritable(const QString& path) {
  // A refused path is never written.
  const QString real = CutAndNormalize(path);
  if (real.isEmpty()) return false;
  for (const auto& manager : managers_) {
    if (manager->IsPacked(real)) return false;
  }
  // Every manager has to agree here, the reverse of the any_of above, so a single refusal is
  // enough. A new file passes, because a missing file counts as writable.
  return std::all_of(managers_.begin(), managers_.end(),
                     [&real](const auto& manager) { return manager->IsWritable(real); });
}

uint64_t SuperFileMgr::GetFileTime(const QString& path) {
  const QString real = NormalizeConfinedPath(path);
  if (real.isEmpty()) return 0;
  for (const auto& manager : managers_) {
    // The first manager with a time answers, in list order; the times are not compared to find the
    // newest.
    if (uint64_t time = manager->GetFileTime(real)) return time;
  }
  return 0;
}

void SuperFileMgr::ListFilesOfTypes(const std::vector<int>& kinds, const QString& folder,
                                    QStringList& out) {
  // Results follow the order of kinds, and a kind given twice lists its files twice.
  for (int kind : kinds) ListFilesOfType(kind, folder, out);
}

bool SuperFileMgr::SourceIsNewer(const QString& source, const QString& destination) {
  const QString realSource = CutAndNormalize(source);
  const QString realDestination = CutAndNormalize(destination);
  uint64_t sourceTime = realSource.isEmpty() ? 0 : GetFileTime(realSource);
  if (sourceTime == 0) {
    // A packed file has no time of its own: it counts as the oldest.
    if (realSource.isEmpty() || !IsPacked(realSource)) return false;
    sourceTime = 1;
  }
  const uint64_t destinationTime = realDestination.isEmpty() ? 0 : GetFileTime(realDestination);
  // A destination without a time makes the source newer; equal times do not. A packed source,
  // counted as 1, therefore wins over a missing destination but not over an ordinary dated file.
  return destinationTime == 0 || sourceTime > destinationTime;
}

void SuperFileMgr::MountSceneData(const QString& packPath) {
  const QString real = NormalizeConfinedPath(packPath);
  if (real.isEmpty()) return;
  for (const auto& manager : managers_) {
    if (!manager->IsSceneData()) continue;
    // The cast relies on a rule: a manager whose IsSceneData is true derives from DataFileMgr.
    const auto* pack = static_cast<const DataFileMgr*>(manager.get());
    // Mounting the same pack again changes nothing; the paths are compared without regard to case.
    if (pack->PackPath().compare(real, Qt::CaseInsensitive) == 0) return;
  }
  auto scene = std::make_unique<SceneFileMgr>();
  // A scene pack that fails to load is dropped, unlike the data packs of the constructor. A loaded
  // one goes to the end, so the managers already present are asked before it.
  if (scene->Load(real)) managers_.push_back(std::move(scene));
}

void SuperFileMgr::UnmountSceneData() {
  // Removes every scene pack at once and destroys its manager; the others keep their order.
  std::erase_if(managers_, [](const auto& manager) { return manager->IsSceneData(); });
}

void SuperFileMgr::LoadRenames(const QString& path) {
  // An empty path empties the table. Any other path adds to what is there, so several tables can
  // be loaded one after another.
  if (path.isEmpty()) {
    renames_.clear();
    return;
  }
  std::unique_ptr<MemStream> stream = Open(path, kTextUtf16, kNoSizeLimit);
  if (!stream) return;
  char16_t buffer[kRenameLineChars];
  while (stream->Tell() < stream->GetSize()) {
    // Remembered to notice a read that takes nothing, which would otherwise repeat forever.
    const uint32_t before = stream->Tell();
    const int length = stream->ReadLine(buffer, kRenameLineChars);
    if (stream->Tell() == before) break;  // a stray odd byte at the end
    const QString line = SkipBlanks(QStringView(buffer, length));
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    // Skips a line without a tab, and one whose old name is empty.
    if (tab <= 0) continue;
    QString oldName = line.left(tab);
    const QString newName = SkipBlanks(QStringView(line).mid(tab + 1));
    if (newName.isEmpty()) continue;
    oldName.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // The line "data/old.pcx", a tab, "new.pcx" is stored under "data\old.pcx". Only the old name
    // has its slashes turned, since it is the key that LookupRename searches. A later line for the
    // same name replaces the earlier one.
    renames_[oldName] = newName;
  }
}

QString SuperFileMgr::LookupRename(const QString& name) const {
  if (name.isEmpty() || renames_.empty()) return {};
  // The name is reduced to its relative form to match the keys, so a full path inside the data
  // folders can be looked up too. An empty result means that there is no new name.
  const QString relative = MakePathRelative(name);
  if (relative.isEmpty()) return {};
  const auto it = renames_.find(relative);
  return it != renames_.end() ? it->second : QString();
}

SuperFileMgr* GetSuperFileMgr() { return g_superFileMgr; }

SuperFileMgr* SetSuperFileMgr(SuperFileMgr* manager) {
  SuperFileMgr* previous = g_superFileMgr;
  // Set before the hooks go in, since they read this pointer on every call. With a null manager
  // the default hooks are installed instead. Ownership stays with the caller, who can pass the
  // returned pointer back to restore the former manager.
  g_superFileMgr = manager;
  FileQueryHooks hooks;
  if (manager) {
    hooks.exists = &HookExists;
    hooks.isReadOnly = &HookIsReadOnly;
    hooks.isWritable = &HookIsWritable;
    hooks.sourceIsNewer = &HookSourceIsNewer;
  }
  SetFileQueryHooks(hooks);
  return previous;
}
