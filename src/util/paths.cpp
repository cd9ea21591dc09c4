/*
 * Translates between stored data paths and real ones, takes paths and entry texts apart, and
 * creates, dates, compares and deletes files with the results. NormalizeDataPath is the base:
 * MakePathRelative strips a root from its answer, and the folder, touch, delete and comparison
 * helpers pass their arguments through it. Relative paths go on to the shared PathResolver, whose
 * roots are first brought in line with the application's folders. Answers are remembered per
 * thread while a DataPathLookupScope lives, whereas the file query hooks are one table for the
 * whole process. An empty text means that no real path was found, so it has to be tested for
 * before the disk is touched.
 */
#include "util/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <chrono>
#include <filesystem>

#include "platform/pathresolver.h"
#include "util/appservices.h"
#include "util/timer.h"

// The dot belongs to each entry because SplitPath leaves it on the extension that GetFileType
// compares with these.
const char* const kPictureExtensions[7] = {".bmp", ".tga", ".jpg", ".png", ".dib", ".tex", ".qvt"};

namespace {

// File times are counted in 100-ns units since 1601-01-01 UTC.
constexpr int64_t kUnixEpochIn100ns = 116444736000000000LL;
// Temporary files older than three days are purged.
constexpr int64_t kTempFileMaxAge = 2592000000000LL;

bool IsSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

// A path taken apart: drive ("C:"), folder (up to and including the last
// separator), name, extension (from the name's last '.').
struct PathParts {
  QString drive, folder, name, extension;
};

// Joining the four parts again gives the input. "C:\a.b\tree.old.tga" becomes "C:", "\a.b\",
// "tree.old" and ".tga"; a name such as ".cfg" has an empty name and is all extension.
PathParts SplitPath(const QString& path) {
  PathParts parts;
  qsizetype start = 0;
  if (path.size() >= 2 && path[1] == QLatin1Char(':')) {
    parts.drive = path.left(2);
    start = 2;
  }
  qsizetype lastSeparator = -1;
  for (qsizetype i = path.size() - 1; i >= start; --i) {
    if (IsSeparator(path[i])) {
      lastSeparator = i;
      break;
    }
  }
  qsizetype nameStart = start;
  if (lastSeparator >= 0) {
    parts.folder = path.mid(start, lastSeparator + 1 - start);
    nameStart = lastSeparator + 1;
  }
  // The dot is searched for only behind the last separator, so a dot in a folder's name is never
  // taken for the start of an extension.
  QStringView rest = QStringView(path).mid(nameStart);
  qsizetype dot = rest.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0) {
    parts.name = rest.left(dot).toString();
    parts.extension = rest.mid(dot).toString();
  } else {
    parts.name = rest.toString();
  }
  return parts;
}

QString DriveAndFolder(const QString& path) {
  PathParts parts = SplitPath(path);
  return parts.drive + parts.folder;
}

// True when a real path lies in a real folder (ending in '/'). Real paths
// are compared exactly: on this system names that differ in case are
// different folders.
bool StartsWithFolder(const QString& path, const QString& folder) {
  // An empty folder would be a prefix of every path, so it matches none. The folder's closing '/'
  // keeps "/data/" from matching "/database/x".
  return !folder.isEmpty() && path.startsWith(folder);
}

// These three ask the application anew at each call, so changed folders count from the next lookup
// on. The prefix tests and the joins below rely on each answer ending in '/'.
QString ProgramFolder() { return GetAppServices()->ProgramFolder(); }
QString DocumentsFolder() { return GetAppServices()->GetFolderPath(kFolderPersonal); }
QString CustomDataFolder() { return GetAppServices()->GetFolderPath(kFolderCustomData); }

// Keeps the resolver's roots in step with the application's folders, and
// gives the resolver the program's log for its refusals. Only the roots
// registered here are removed again when the folders change.
void SyncResolverWithApp() {
  static QStringList registered;
  platform::PathResolver& resolver = platform::PathResolver::Instance();
  QStringList folders;
  for (const QString& folder : {ProgramFolder(), DocumentsFolder(), CustomDataFolder()}) {
    if (!folder.isEmpty()) folders.append(folder);
  }
  // Holds the folders asked for, not those accepted: one that AddRoot turned down is not offered
  // again until the list changes.
  static QStringList lastFolders;
  if (folders != lastFolders) {
    for (const QString& root : registered) resolver.RemoveRoot(root);
    registered.clear();
    for (const QString& folder : folders) {
      if (resolver.AddRoot(folder)) registered.append(folder);
    }
    lastFolders = folders;
  }
  if (!resolver.HasLogSink()) {
    resolver.SetLogSink([](const QString& message) { AppLog("%s", message.toUtf8().constData()); });
  }
}

// A relative stored path read under one of the roots.
QString ResolveUnder(const QString& root, const QString& relative) {
  // Comes before the resolver is asked, so that a path is never resolved against the roots of
  // earlier folders.
  SyncResolverWithApp();
  if (root.isEmpty()) return {};
  // Reached for a path such as ".\", of which nothing is left once its prefix is cut: it stands
  // for the root itself.
  if (relative.isEmpty()) return root;
  return platform::PathResolver::Instance().Resolve(relative, root);
}

// The file managers' answers, when they have registered them.
FileQueryHooks g_fileQueryHooks;

// Does the file exist: asked of the file managers when they are set up,
// otherwise of the file system.
bool FileExists(const QString& path) {
  if (path.isEmpty()) return false;
  // The hook's answer is final; a "no" is not checked again on the disk.
  if (g_fileQueryHooks.exists) return g_fileQueryHooks.exists(path);
  QFileInfo info(path);
  // exists() follows a link, so a link whose target is gone counts only through isSymLink(). Its
  // name is taken all the same.
  return info.exists() || info.isSymLink();
}

int64_t ToFileTime(std::chrono::system_clock::time_point time) {
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
  // One tick is 1/10000000 s. One second after the Unix epoch is 10000000 ticks, giving
  // 116444736010000000.
  return std::chrono::duration_cast<Ticks>(time.time_since_epoch()).count() + kUnixEpochIn100ns;
}

// The last-write time of a file on disk; 0 when it cannot be read. (The
// temporary files, which this and ListFiles serve, are always real files.)
int64_t GetFileTime(const QString& path) {
  if (path.isEmpty()) return 0;
  namespace fs = std::filesystem;
  fs::path p(QFile::encodeName(path).toStdString());
  std::error_code error;
  if (!fs::is_regular_file(p, error)) return 0;
  fs::file_time_type time = fs::last_write_time(p, error);
  if (error) return 0;
  // The file clock may count from another epoch than the system clock, so the time is converted
  // before the 1601 offset is added.
  int64_t ticks = ToFileTime(std::chrono::file_clock::to_sys(time));
  // Times at or before 1601 fall together with 0, the value for an unreadable file.
  return ticks > 0 ? ticks : 0;
}

// Full paths of the files (not folders) in a folder.
QStringList ListFiles(const QString& folder) {
  QStringList files;
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& entry : entries) files.append(entry.absoluteFilePath());
  return files;
}

// Works depth first: a sub-folder is emptied and removed before its parent's rmdir, which succeeds
// only on an empty folder. Without recurse, a remaining sub-folder therefore keeps the folder in
// place.
void DeleteTree(const QString& folder, bool recurse) {
  const QFileInfoList entries = QDir(folder).entryInfoList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  for (const QFileInfo& entry : entries) {
    // A link is removed itself: following it could delete outside the tree.
    if (entry.isSymLink() || !entry.isDir())
      QFile::remove(entry.absoluteFilePath());
    else if (recurse)
      DeleteTree(entry.absoluteFilePath() + QLatin1Char('/'), recurse);
  }
  QDir().rmdir(folder);
}

// The answers remembered while a DataPathLookupScope lives on the thread.
struct PathLookupMemo {
  // Number of live scopes on this thread; the two tables are read and filled only while it is
  // above zero.
  int scopes = 0;
  // Keyed by the text exactly as asked, so "a/b" and "a\b" are separate entries. Empty answers are
  // remembered too.
  QHash<QString, QString> normalized;
  QHash<QString, QString> relative;
};
thread_local PathLookupMemo t_pathMemo;

// Declared ahead because the remembering functions and the uncached ones call each other:
// MakePathRelativeUncached goes back through NormalizeDataPath and so shares its remembered
// answers.
QString NormalizeDataPathUncached(const QString& path);
QString MakePathRelativeUncached(const QString& path);

}  // namespace

DataPathLookupScope::DataPathLookupScope() { ++t_pathMemo.scopes; }

DataPathLookupScope::~DataPathLookupScope() {
  // With two nested scopes the inner end takes the count from 2 to 1 and keeps the answers; the
  // outer end reaches 0 and drops them.
  if (--t_pathMemo.scopes > 0) return;
  t_pathMemo.normalized.clear();
  t_pathMemo.relative.clear();
}

QString NormalizeDataPath(const QString& path) {
  if (path.isEmpty()) return {};
  if (t_pathMemo.scopes == 0) return NormalizeDataPathUncached(path);
  const auto found = t_pathMemo.normalized.constFind(path);
  if (found != t_pathMemo.normalized.cend()) return *found;
  const QString real = NormalizeDataPathUncached(path);
  t_pathMemo.normalized.insert(path, real);
  return real;
}

QString MakePathRelative(const QString& path) {
  if (t_pathMemo.scopes == 0) return MakePathRelativeUncached(path);
  const auto found = t_pathMemo.relative.constFind(path);
  if (found != t_pathMemo.relative.cend()) return *found;
  const QString relative = MakePathRelativeUncached(path);
  t_pathMemo.relative.insert(path, relative);
  return relative;
}

namespace {

QString NormalizeDataPathUncached(const QString& path) {
  QString p = path;
  if (p.size() >= 2 && p[0] == QLatin1Char('.') && IsSeparator(p[1])) p.remove(0, 2);

  // The developers' folder: "X:\yd\..." or "X:\yd<digit>\...".
  if (p.size() >= 6 && p[1] == QLatin1Char(':') && IsSeparator(p[2]) &&
      p[3].toLower() == QLatin1Char('y') && p[4].toLower() == QLatin1Char('d')) {
    // Six characters are cut from "D:\yd\data\a.tga", leaving "data\a.tga"; the form with a digit
    // loses seven. "D:\yd23\a.tga" fits neither and is handled as a plain drive path.
    if (IsSeparator(p[5])) return ResolveUnder(ProgramFolder(), p.mid(6));
    if (p.size() >= 7 && p[5] >= QLatin1Char('0') && p[5] <= QLatin1Char('9') && IsSeparator(p[6]))
      return ResolveUnder(ProgramFolder(), p.mid(7));
  }

  bool hasDrive = p.size() >= 2 && p[1] == QLatin1Char(':');
  if (hasDrive || (!p.isEmpty() && IsSeparator(p[0]))) {
    // A real absolute path, or a drive path that names nothing here.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A real path already written with '/' comes back unchanged, so normalizing a second time does
    // no harm.
    return p;
  }
  static const QLatin1String kCustomData("Custom Data");
  // Eleven characters plus a separator are required, so "Custom Database\x" stays with the program
  // folder. The prefix is not cut off: it is itself a folder below the documents folder.
  bool custom = p.size() >= 12 &&
                QStringView(p).left(11).compare(kCustomData, Qt::CaseInsensitive) == 0 &&
                IsSeparator(p[11]);
  return ResolveUnder(custom ? DocumentsFolder() : ProgramFolder(), p);
}

QString MakePathRelativeUncached(const QString& path) {
  QString p = NormalizeDataPath(path);
  if (p.isEmpty()) return p;
  QString relative;
  const QString custom = CustomDataFolder();
  const QString documents = DocumentsFolder();
  const QString program = ProgramFolder();
  // Tested before the program folder, so that the custom form wins should the custom-data folder
  // lie inside it.
  if (StartsWithFolder(p, custom)) {
    // "Custom Data\..." reads back under the documents folder.
    if (StartsWithFolder(custom, documents))
      relative = p.mid(documents.size());
    else
      relative = QStringLiteral("Custom Data/") + p.mid(custom.size());
  } else if (StartsWithFolder(p, program)) {
    // The program folder itself, with its closing '/', gives an empty text here.
    relative = p.mid(program.size());
  } else {
    return p;
  }
  relative.replace(QLatin1Char('/'), QLatin1Char('\\'));
  return relative;
}

}  // namespace

QString GetRelativeFolder(const QString& path) { return DriveAndFolder(MakePathRelative(path)); }

QString GetFolderOfPath(const QString& path) {
  QString folder = DriveAndFolder(NormalizeDataPath(path));
  AppendBackslash(folder);
  return folder;
}

bool IsInCustomDataFolder(const QString& path) {
  return StartsWithFolder(GetFolderOfPath(path), CustomDataFolder());
}

// Takes the text as it is, without normalizing. An entry's "*2*10" would stay in the extension,
// hence GetFileNameOfEntry.
QString GetFileName(const QString& path) {
  PathParts parts = SplitPath(path);
  return parts.name + parts.extension;
}

QString GetFileBaseName(const QString& path) { return SplitPath(path).name; }

QString FileBaseName(const QString& path) { return GetFileBaseName(path); }

// "tree.qvm|3*2" gives the path "tree.qvm" and the suffix "*2"; the "|3" between them is in
// neither.
QString SplitEntryPath(const QString& entry, QString* suffix) {
  qsizetype star = entry.indexOf(QLatin1Char('*'));
  if (suffix) *suffix = star >= 0 ? entry.mid(star) : QString();
  QString path = star >= 0 ? entry.left(star) : entry;
  qsizetype bar = path.indexOf(QLatin1Char('|'));
  if (bar >= 0) path.truncate(bar);
  return path;
}

QString MakeEntryPathRelative(const QString& entry) {
  return MakePathRelative(SplitEntryPath(entry));
}

QString GetFileNameOfEntry(const QString& entry) { return GetFileName(SplitEntryPath(entry)); }

int GetFileType(const QString& entry) {
  if (entry.isEmpty()) return kFileUnknown;
  const QString extension = SplitPath(SplitEntryPath(entry)).extension;
  if (extension.isEmpty()) return kFileUnknown;
  for (const char* picture : kPictureExtensions) {
    if (extension.compare(QLatin1String(picture), Qt::CaseInsensitive) == 0) return kFilePicture;
  }
  static const struct {
    const char* extension;
    int kind;
  } kKinds[] = {
      {".dds", kFileDds},         {".qvm", kFileModel},       {".hzp", kFileDesign},
      {".inf", kFileInfo},        {".txt", kFileText},        {".wav", kFileSound},
      {".qva", kFileAnimation},   {".sty", kFileStyle},       {".fx", kFileEffect},
      {".3ds", kFileImportModel}, {".skp", kFileImportModel}, {".shp", kFileShape},
      {".sym", kFileSymbol},      {".avi", kFileAvi},         {".wmv", kFileWmv},
      {".fav", kFileFavorites},
  };
  // No extension occurs twice here or among the pictures, so the order of the tests does not
  // affect the result.
  for (const auto& kind : kKinds) {
    if (extension.compare(QLatin1String(kind.extension), Qt::CaseInsensitive) == 0)
      return kind.kind;
  }
  return kFileUnknown;
}

QString GetCurrentFolder() {
  QString folder = QDir::currentPath();
  // The file system's root already ends in '/' and must not become "//".
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

void AppendBackslash(QString& text) {
  if (text.isEmpty() || IsSeparator(text.back())) return;
  // Real paths (absolute, or already written with '/') keep '/'.
  text += text.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
}

void RemoveTrailingBackslash(QString& text) {
  if (!text.isEmpty() && IsSeparator(text.back()) && text != QLatin1String("/")) text.chop(1);
}

void CreateFolderPath(const QString& path) {
  if (path.isEmpty()) return;
  // Drops a last component that has no separator behind it, so a folder to be created itself needs
  // one: "data\new\" creates new, "data\new" stops at data.
  QString folder = GetFolderOfPath(path);
  RemoveTrailingBackslash(folder);
  // Refused paths and drive paths name no folder here.
  if (!folder.startsWith(QLatin1Char('/'))) return;
  // From the root down; a component with an extension is never created.
  const QStringList components = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  // Grows by each component, skipped ones included, so that later ones are still tried at their
  // full path. mkdir makes a single level, which is why parents come first.
  QString current;
  for (const QString& component : components) {
    current += QLatin1Char('/') + component;
    PathParts parts = SplitPath(component);
    if (parts.name.isEmpty() || !parts.extension.isEmpty()) continue;
    if (!QFileInfo(current).isDir()) QDir().mkdir(current);
  }
}

void DeleteFolderTree(const QString& folder, bool recurse) {
  QString real = NormalizeDataPath(folder);
  // Stops empty answers and drive paths. This matters because QDir takes an empty path for the
  // current folder, whose contents would then be deleted.
  if (!real.startsWith(QLatin1Char('/'))) return;
  AppendBackslash(real);
  DeleteTree(real, recurse);
}

bool TouchFile(const QString& path) {
  const QString real = NormalizeDataPath(path);
  if (real.isEmpty() || !QFileInfo(real).isFile()) return false;
  QFile file(real);
  // Append keeps the contents, which WriteOnly alone would truncate; ExistingOnly prevents a file
  // that has just vanished from being created. setFileTime needs the file open.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly)) return false;
  return file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
}

void RemoveInvalidFileNameChars(QString& name) {
  static const QString kInvalid = QStringLiteral("/\\:*\"<>|?");
  name.removeIf([](QChar c) { return kInvalid.contains(c); });
  // Trimmed last, since a removal can expose a space: ": plan" becomes " plan" and then "plan". A
  // name of nothing but invalid characters ends up empty.
  name = name.trimmed();
}

bool IsFileNewer(const QString& source, const QString& target) {
  // The hook gets both entry texts whole, with any '*' or '|' part still on them.
  if (g_fileQueryHooks.sourceIsNewer) return g_fileQueryHooks.sourceIsNewer(source, target);
  int64_t sourceTime = GetFileTime(NormalizeDataPath(SplitEntryPath(source)));
  // Checked before the target, so that two missing files give false. Equal times give false as
  // well.
  if (sourceTime == 0) return false;
  int64_t targetTime = GetFileTime(NormalizeDataPath(SplitEntryPath(target)));
  if (targetTime == 0) return true;
  return sourceTime > targetTime;
}

// The returned table lets a caller put the former hooks back later.
FileQueryHooks SetFileQueryHooks(const FileQueryHooks& hooks) {
  FileQueryHooks previous = g_fileQueryHooks;
  g_fileQueryHooks = hooks;
  return previous;
}

FileQueryHooks GetFileQueryHooks() { return g_fileQueryHooks; }

// The handle is written in decimal: 305 gives "#GDIHANDLE#305#".
QString MakeGdiHandleName(uint32_t handle) {
  return QStringLiteral("#GDIHANDLE#") + QString::number(handle) + QLatin1Char('#');
}

QString MakeTempFileName(const QString& extension) {
  const QString folder = CustomDataFolder() + QStringLiteral("temp/");
  QString name;
  // Each attempt draws a new running number. The loop is bounded, so a name is returned in any
  // case, the tenth even when it is taken.
  for (int attempt = 0; attempt < 10; ++attempt) {
    uint32_t t = GetTimeMs() & 0xFFFF;
    uint32_t n = GetAppServices()->NextRunningNumber();
    // Number 12 and time 40000 with ".jpg" give "temp12_40000.jpg". PurgeTempFiles finds its files
    // by the leading "temp", so the two must change together.
    name = folder + QStringLiteral("temp") + QString::number(n) + QLatin1Char('_') +
           QString::number(t) + extension;
    CreateFolderPath(name);
    if (!FileExists(name)) return name;
  }
  return name;
}

void PurgeTempFiles() {
  const QString custom = CustomDataFolder();
  // Without this folder the path below would be a bare "temp", read relative to the current
  // folder.
  if (custom.isEmpty()) return;
  const QStringList files = ListFiles(custom + QStringLiteral("temp"));
  const int64_t now = ToFileTime(std::chrono::system_clock::now());
  for (const QString& file : files) {
    const QString base = GetFileBaseName(file);
    if (base.size() < 4 ||
        QStringView(base).left(4).compare(QLatin1String("temp"), Qt::CaseInsensitive) != 0)
      continue;
    // A file exactly three days old stays, as does one dated in the future, whose age is negative.
    // An unreadable time is 0 and so counts as long expired.
    if (now - GetFileTime(file) > kTempFileMaxAge) {
      AppLog("Deleting temporary file %s", file.toUtf8().constData());
      QFile::remove(file);
    }
  }
}
