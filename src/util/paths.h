#pragma once
// Paths, file names and temporary files.
//
// Stored references keep their Windows form ("data\ui\CtrlPoint.tga",
// "Custom Data\scene\x.jpg"): relative to the program folder, or, when they
// begin with "Custom Data\", to the documents folder of the product.
// NormalizeDataPath turns them into real absolute paths with '/' separators
// (each component matched without regard to case and confined to the data
// folders, see platform::PathResolver); MakePathRelative turns real paths
// back into the stored form. Every function accepts both separators; prefix
// and extension comparisons ignore case.
//
// A path with a drive letter ("E:\pictures\a.jpg") has no meaning on this
// system: it comes back with its separators converted and never names an
// existing file. The developers' folder ("D:\yd\..." or "D:\yd2\...", one
// digit) stands for the program folder.

#include <QString>
#include <cstdint>

// File kinds of GetFileType.
enum FileKind : int {
  kFileUnknown = -1,
  kFilePicture = 0,
  kFileDds = 1,
  kFileModel = 2,
  kFileDesign = 3,
  kFileInfo = 4,
  kFileText = 5,
  kFileSound = 6,
  kFileAnimation = 7,
  kFileStyle = 8,
  kFileEffect = 9,
  kFileImportModel = 10,
  kFileShape = 11,
  kFileSymbol = 12,
  kFileAvi = 13,
  kFileWmv = 14,
  kFileFavorites = 15,
};

// The picture extensions, in the order the picture dialogs list them.
extern const char* const kPictureExtensions[7];

// The real absolute path of a stored or real path; empty for an empty text
// and for a path that is refused (a ".." component, a link out of the data
// folders). A trailing separator is kept. Relative paths give an empty text
// while no application has registered its folders.
QString NormalizeDataPath(const QString& path);

// While one is alive, the thread that made it remembers the answers of its
// NormalizeDataPath and MakePathRelative by the path asked about: a fill
// or a row placing hundreds of copies of a few plants resolves each of
// their paths on disk once. Within the scope a file created, removed or
// renamed since its path was first asked about may be answered as before
// (only a change of a name's case can alter an answer), so a scope covers
// one placement and nothing more. Other threads are not affected; the
// answers are forgotten when the thread's outermost scope ends. Scopes
// nest.
class DataPathLookupScope {
 public:
  DataPathLookupScope();
  ~DataPathLookupScope();
  DataPathLookupScope(const DataPathLookupScope&) = delete;
  DataPathLookupScope& operator=(const DataPathLookupScope&) = delete;
};

// The stored form of a path: "Custom Data\..." under the custom-data
// folder, relative to the program folder under it (backslashes), otherwise
// the real absolute path.
QString MakePathRelative(const QString& path);

// The drive and folder part of MakePathRelative(path), with its separator.
QString GetRelativeFolder(const QString& path);

// The folder of NormalizeDataPath(path), ending in '/' when not empty.
QString GetFolderOfPath(const QString& path);

bool IsInCustomDataFolder(const QString& path);

// Name and extension of a path (text after the last separator).
QString GetFileName(const QString& path);
// Name without folder and extension; the two are one operation.
QString GetFileBaseName(const QString& path);
QString FileBaseName(const QString& path);

// The path part of an entry text ("rock.jpg*2*10", "tree.qvm|3"): the text
// before the first '*', cut again before the first '|'. The suffix, when
// asked for, gets the text from the first '*' on (empty when there is none).
QString SplitEntryPath(const QString& entry, QString* suffix = nullptr);
QString MakeEntryPathRelative(const QString& entry);
QString GetFileNameOfEntry(const QString& entry);

// The FileKind of an entry's extension.
int GetFileType(const QString& entry);

// The process's current folder, ending in '/'.
QString GetCurrentFolder();

// In place: a non-empty text that does not end in a separator gets one:
// '/' when the text is a real path (it contains a '/'), '\' otherwise.
void AppendBackslash(QString& text);
// In place: one trailing separator is removed (the file system's root "/"
// stays as it is).
void RemoveTrailingBackslash(QString& text);

// Creates the missing folders of a folder's path or of a file's path, from
// the root down. A last component with an extension (plan.old) is never
// created as a folder.
void CreateFolderPath(const QString& path);

// Deletes a folder's files (and its sub-folders when recurse is set) and
// then the folder, which stays when it still holds anything. Links are
// removed themselves, never followed. No failure is reported.
void DeleteFolderTree(const QString& folder, bool recurse);

// Sets an existing file's last-write time to now; false when the file
// cannot be opened for writing.
bool TouchFile(const QString& path);

// In place: removes / \ : * " < > | ? and then surrounding white space.
void RemoveInvalidFileNameChars(QString& name);

// True when the target is missing or older than the source; false when the
// source is missing.
bool IsFileNewer(const QString& source, const QString& target);

// ---- File queries answered by the file managers.
//
// Once the application has set up its file managers, a file may also lie
// in a data pack or an extra folder; the managers then register this table
// and the file queries of these helpers (the existence test of the
// temporary-file names, IsFileNewer) go through it. An entry left null, and
// every entry while nothing is registered, is answered by the file system.
struct FileQueryHooks {
  bool (*exists)(const QString& path) = nullptr;
  bool (*isReadOnly)(const QString& path) = nullptr;
  bool (*isWritable)(const QString& path) = nullptr;
  bool (*sourceIsNewer)(const QString& source, const QString& target) = nullptr;
};

// Registers the table (copied; an empty table restores the file system)
// and returns the previous one.
FileQueryHooks SetFileQueryHooks(const FileQueryHooks& hooks);
// The registered table.
FileQueryHooks GetFileQueryHooks();

// The texture name standing for a picture held in a bitmap handle:
// "#GDIHANDLE#<handle>#".
QString MakeGdiHandleName(uint32_t handle);

// A new temporary file name in the temp folder of the custom-data folder,
// "temp<n>_<t><extension>" (the file is not created; the folder is).
QString MakeTempFileName(const QString& extension);

// Deletes the temporary files (names beginning with "temp") of the temp
// folder that are older than three days.
void PurgeTempFiles();
