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
// result, which callers treat as a missing file.

#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

namespace platform {

class PathResolver {
 public:
  using LogSink = std::function<void(const QString&)>;

  // Stored paths longer than this are refused.
  static constexpr int kMaxPathLength = 4096;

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

 private:
  void Refuse(const QString& stored, const char* reason) const;
  bool Confined(const QString& realPath) const;

  mutable std::mutex mutex_;
  QStringList roots_;  // cleaned, ending in '/'
  LogSink log_;
};

}  // namespace platform
