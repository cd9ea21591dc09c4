#pragma once
// Turns the paths stored in designs, settings and resource lists (Windows
// form: backslashes, any case, "data\ui\CtrlPoint.tga") into real files.
//
// A stored path is read relative to a base folder: its separators are
// converted, "." and empty components are dropped, and each component is
// matched against the folder's entries without regard to case (the exact
// name first; among several names that differ only in case the first in
// sorted order wins, so the result never depends on the file system's
// order). Components that do not exist yet are kept as given, so that a
// file about to be written gets a path too.
//
// The result is confined to the registered roots (the data folder, the
// custom-data folders, the extra folders): a ".." component, an absolute
// path outside the roots, a drive letter, or a link that leads out of a root
// is refused. A refusal is logged through the log sink and gives an empty
// result, which callers treat as a missing file. An absolute path is refused
// before any folder along it is looked at; one inside a root is matched from
// that root down.
//
// Matching looks at each component once (a folder is listed only when a
// name is not there as given). A path walked down from a root without
// passing a link needs no further check; one that passes a link, or starts
// from a base folder that is not a root, is checked with its links resolved.
// A folder's listing is kept and used again while the folder's change time
// shows no change to its entries; folders changed in the last seconds are
// listed afresh every time.

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace platform {

class PathResolver {
 public:
  using LogSink = std::function<void(const QString&)>;

  // Stored paths longer than this are refused.
  static constexpr int kMaxPathLength = 4096;
  // Listings of folders changed more recently than this (seconds) are not
  // kept.
  static constexpr int kSettledSeconds = 2;

  PathResolver() = default;
  PathResolver(const PathResolver&) = delete;
  PathResolver& operator=(const PathResolver&) = delete;

  // The process-wide resolver.
  static PathResolver& Instance();

  // Registers a real absolute folder as a root ('.' and '..' in it are
  // cleaned away). False when the folder is not absolute or already a root.
  bool AddRoot(const QString& realFolder);
  // Unregisters a root given as it was added; false when it was not one.
  bool RemoveRoot(const QString& realFolder);
  void ClearRoots();
  // The roots, each ending in '/'.
  QStringList Roots() const;

  // The real absolute path of a stored path read relative to a real absolute
  // base folder, or an empty text when the path is refused (or empty). A
  // trailing separator of the stored path is kept. An absolute stored path
  // (leading '/' or '\') is matched from the file system's root and must lie
  // inside a root; a drive letter ("C:") is always refused.
  QString Resolve(const QString& stored, const QString& baseRealFolder) const;

  // Whether a real absolute path (links resolved) lies inside a root.
  bool IsInsideRoots(const QString& realPath) const;

  // Where refusals are reported; returns the previous sink.
  LogSink SetLogSink(LogSink sink);
  bool HasLogSink() const;

  // How long a folder must have been left unchanged before its listing is
  // kept (default kSettledSeconds; tests use -1 to keep every listing).
  void SetListingSettleSeconds(int seconds);

 private:
  void Refuse(const QString& stored, const char* reason) const;
  bool Confined(const QString& realPath) const;
  // Whether a cleaned absolute folder is one of the roots as registered.
  bool IsRoot(const QString& cleanFolder) const;
  // The root (cleaned, no trailing '/') that the components of an absolute
  // path begin with, and the index of the first component below it; false
  // when the path names no root. Looks at nothing along the path.
  bool RootOfAbsolutePath(const QStringList& parts, QString* root, qsizetype* rest) const;
  // The entry of the folder whose name equals the given one without regard
  // to case, the first in sorted order when there are several; empty when
  // none does.
  QString MatchIgnoringCase(const QString& folder, const QString& name) const;

  // A folder's entries as last listed, valid while the folder is the same
  // one with the same change time (adding, removing or renaming an entry,
  // and setting the folder's times, change it).
  struct FolderListing {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t changedSeconds = 0;
    int64_t changedNanoseconds = 0;
    QHash<QString, QString> names;  // by case-folded name
  };
  int settleSeconds_ = kSettledSeconds;
  static constexpr size_t kMaxListings = 256;

  mutable std::mutex mutex_;
  QStringList roots_;  // cleaned, ending in '/'
  LogSink log_;
  mutable std::map<QString, FolderListing> listings_;
};

}  // namespace platform
