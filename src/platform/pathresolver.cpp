#include "platform/pathresolver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <ctime>

#include <dirent.h>
#include <sys/stat.h>

namespace platform {

namespace {

// Joins a folder (no trailing '/' except the file system's root) and a name.
QString Join(const QString& folder, const QString& name) {
  return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}

// What a directory entry is, without following a link at its end.
enum class EntryKind { kMissing, kOther, kLink };

EntryKind KindOf(const QString& path) {
  struct stat status {};
  if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return EntryKind::kMissing;
  return S_ISLNK(status.st_mode) ? EntryKind::kLink : EntryKind::kOther;
}

// True when a directory entry of that name exists, dangling links included
// (a dangling link must not pass for a missing file that may be written).
bool EntryExists(const QString& path) { return KindOf(path) != EntryKind::kMissing; }

// A folder's entries by their case-folded names, each folded name with the
// entry that comes first in sorted order.
QHash<QString, QString> ListByFoldedName(const QByteArray& nativeFolder, bool* ok) {
  QHash<QString, QString> names;
  DIR* dir = ::opendir(nativeFolder.constData());
  *ok = dir != nullptr;
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const QString candidate = QFile::decodeName(entry->d_name);
    if (candidate == QLatin1String(".") || candidate == QLatin1String("..")) continue;
    QString& best = names[candidate.toCaseFolded()];
    if (best.isEmpty() || candidate < best) best = candidate;
  }
  ::closedir(dir);
  return names;
}

// The canonical form of an absolute path without ".." components: its
// deepest existing part with every link resolved, followed by the parts that
// do not exist yet. Empty when the existing part cannot be resolved (a
// dangling link, a loop).
QString CanonicalForm(const QString& path) {
  const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString existing = QStringLiteral("/");
  qsizetype i = 0;
  for (; i < parts.size(); ++i) {
    if (parts[i] == QLatin1String(".")) continue;
    QString next = Join(existing, parts[i]);
    if (!EntryExists(next)) break;
    existing = next;
  }
  QString canonical = QFileInfo(existing).canonicalFilePath();
  if (canonical.isEmpty()) return {};
  for (; i < parts.size(); ++i) {
    if (parts[i] != QLatin1String(".")) canonical = Join(canonical, parts[i]);
  }
  return canonical;
}

bool HasDotDot(const QStringList& parts) {
  return std::any_of(parts.begin(), parts.end(),
                     [](const QString& p) { return p == QLatin1String(".."); });
}

// A folder path cleaned of '.', '..' and doubled separators, ending in '/'.
QString CleanFolder(const QString& folder) {
  QString clean = QDir::cleanPath(folder);
  if (!clean.endsWith(QLatin1Char('/'))) clean += QLatin1Char('/');
  return clean;
}

}  // namespace

PathResolver& PathResolver::Instance() {
  static PathResolver resolver;
  return resolver;
}

bool PathResolver::AddRoot(const QString& realFolder) {
  if (!realFolder.startsWith(QLatin1Char('/')) || realFolder.contains(QChar(0))) return false;
  QString root = CleanFolder(realFolder);
  std::lock_guard lock(mutex_);
  if (roots_.contains(root)) return false;
  roots_.append(root);
  return true;
}

bool PathResolver::RemoveRoot(const QString& realFolder) {
  if (!realFolder.startsWith(QLatin1Char('/'))) return false;
  std::lock_guard lock(mutex_);
  return roots_.removeOne(CleanFolder(realFolder));
}

void PathResolver::ClearRoots() {
  std::lock_guard lock(mutex_);
  roots_.clear();
}

QStringList PathResolver::Roots() const {
  std::lock_guard lock(mutex_);
  return roots_;
}

PathResolver::LogSink PathResolver::SetLogSink(LogSink sink) {
  std::lock_guard lock(mutex_);
  std::swap(log_, sink);
  return sink;
}

void PathResolver::SetListingSettleSeconds(int seconds) {
  std::lock_guard lock(mutex_);
  settleSeconds_ = seconds;
  listings_.clear();
}

bool PathResolver::HasLogSink() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(log_);
}

void PathResolver::Refuse(const QString& stored, const char* reason) const {
  LogSink sink;
  {
    std::lock_guard lock(mutex_);
    sink = log_;
  }
  if (!sink) return;
  QString shown = stored.size() > 300 ? stored.left(300) + QStringLiteral("...") : stored;
  shown.replace(QChar(0), QLatin1Char('?'));
  sink(QStringLiteral("Refused the path \"%1\": %2").arg(shown, QLatin1String(reason)));
}

bool PathResolver::Confined(const QString& realPath) const {
  const QString canonical = CanonicalForm(realPath);
  if (canonical.isEmpty()) return false;
  const QStringList roots = Roots();
  for (const QString& root : roots) {
    // Resolved now rather than when registered: a root may be created, or
    // replaced by a link, after start-up.
    const QString canonicalRoot = CanonicalForm(root);
    if (canonicalRoot.isEmpty()) continue;
    if (canonicalRoot == QLatin1String("/")) return true;
    if (canonical == canonicalRoot) return true;
    if (canonical.startsWith(canonicalRoot) &&
        canonical.at(canonicalRoot.size()) == QLatin1Char('/'))
      return true;
  }
  return false;
}

bool PathResolver::IsInsideRoots(const QString& realPath) const {
  if (!realPath.startsWith(QLatin1Char('/')) || realPath.size() > kMaxPathLength ||
      realPath.contains(QChar(0)))
    return false;
  if (HasDotDot(realPath.split(QLatin1Char('/'), Qt::SkipEmptyParts))) return false;
  return Confined(realPath);
}

QString PathResolver::MatchIgnoringCase(const QString& folder, const QString& name) const {
  const QByteArray native = QFile::encodeName(folder);
  struct stat status {};
  if (::stat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) return {};
  const QString folded = name.toCaseFolded();
  auto sameFolder = [&status](const FolderListing& listing) {
    return listing.device == status.st_dev && listing.inode == status.st_ino &&
           listing.changedSeconds == status.st_ctim.tv_sec &&
           listing.changedNanoseconds == status.st_ctim.tv_nsec;
  };
  {
    std::lock_guard lock(mutex_);
    const auto found = listings_.find(folder);
    if (found != listings_.end() && sameFolder(found->second)) {
      return found->second.names.value(folded);
    }
  }
  bool ok = false;
  QHash<QString, QString> names = ListByFoldedName(native, &ok);
  if (!ok) return {};
  const QString match = names.value(folded);
  // A listing is kept for the next look only when the folder had not
  // changed for a while before it was read: a change within the same tick
  // of the file system's clock would not show in the folder's change time.
  timespec now {};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return match;
  const int64_t unchangedFor = static_cast<int64_t>(now.tv_sec) - status.st_ctim.tv_sec;
  std::lock_guard lock(mutex_);
  if (unchangedFor > settleSeconds_) {
    if (listings_.size() >= kMaxListings) listings_.clear();
    FolderListing& listing = listings_[folder];
    listing.device = status.st_dev;
    listing.inode = status.st_ino;
    listing.changedSeconds = status.st_ctim.tv_sec;
    listing.changedNanoseconds = status.st_ctim.tv_nsec;
    listing.names = std::move(names);
  }
  return match;
}

QString PathResolver::Resolve(const QString& stored, const QString& baseRealFolder) const {
  if (stored.isEmpty()) return {};
  if (stored.size() > kMaxPathLength) {
    Refuse(stored, "the path is too long");
    return {};
  }
  if (stored.contains(QChar(0))) {
    Refuse(stored, "the path holds a null character");
    return {};
  }
  QString path = stored;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].unicode() < 128 &&
      path[0].isLetter()) {
    Refuse(stored, "a drive letter has no meaning here");
    return {};
  }

  const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (HasDotDot(parts)) {
    Refuse(stored, "\"..\" is not allowed");
    return {};
  }

  // Where matching starts. A relative path starts at its base. An absolute
  // path is refused unless it names a folder inside a root, before anything
  // along it is looked at; matching then starts at that root.
  QString current;
  qsizetype first = 0;
  bool fromRoot = false;
  if (path.startsWith(QLatin1Char('/'))) {
    QString root;
    if (!RootOfAbsolutePath(parts, &root, &first)) {
      Refuse(stored, "it lies outside the data folders");
      return {};
    }
    current = root;
    fromRoot = true;
  } else {
    if (!baseRealFolder.startsWith(QLatin1Char('/'))) {
      Refuse(stored, "there is no base folder to read it from");
      return {};
    }
    current = QDir::cleanPath(baseRealFolder);
    fromRoot = IsRoot(current);
  }

  // Matching stops at the first component that does not exist: nothing can
  // exist below it, and the rest is kept as given.
  bool matching = true;
  bool throughLink = false;
  for (qsizetype i = first; i < parts.size(); ++i) {
    const QString& part = parts[i];
    if (part == QLatin1String(".")) continue;
    QString name = part;
    if (matching) {
      EntryKind kind = KindOf(Join(current, part));
      if (kind == EntryKind::kMissing) {
        name = MatchIgnoringCase(current, part);
        if (name.isEmpty()) {
          matching = false;
          name = part;
        } else {
          kind = KindOf(Join(current, name));
        }
      }
      if (kind == EntryKind::kLink) throughLink = true;
    }
    current = Join(current, name);
  }
  if (path.endsWith(QLatin1Char('/')) && !current.endsWith(QLatin1Char('/')))
    current += QLatin1Char('/');

  // A path walked down from a root without passing a link stays inside that
  // root; anything else is checked with its links resolved.
  if (!(fromRoot && !throughLink) && !Confined(current)) {
    Refuse(stored, "it lies outside the data folders");
    return {};
  }
  return current;
}

bool PathResolver::IsRoot(const QString& cleanFolder) const {
  const QString folder = cleanFolder.endsWith(QLatin1Char('/'))
                             ? cleanFolder
                             : cleanFolder + QLatin1Char('/');
  std::lock_guard lock(mutex_);
  return roots_.contains(folder);
}

bool PathResolver::RootOfAbsolutePath(const QStringList& parts, QString* root,
                                      qsizetype* rest) const {
  // The path's own components, '.' dropped.
  QStringList names;
  for (const QString& part : parts) {
    if (part != QLatin1String(".")) names.append(part);
  }
  // The root that holds the most of the path's leading components wins; a
  // root's name is compared exactly first, then without regard to case. The
  // roots as registered are tried before their link-resolved forms, which
  // cost a look at the roots' own folders (never at the path's).
  auto match = [&names](const QString& candidate, Qt::CaseSensitivity cs, qsizetype* count) {
    const QStringList rootParts = candidate.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (rootParts.size() > names.size()) return false;
    for (qsizetype i = 0; i < rootParts.size(); ++i) {
      if (rootParts[i].compare(names[i], cs) != 0) return false;
    }
    *count = rootParts.size();
    return true;
  };
  const QStringList registered = Roots();
  for (bool resolved : {false, true}) {
    for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
      qsizetype best = -1;
      for (const QString& candidate : registered) {
        const QString form = resolved ? CanonicalForm(candidate) : candidate;
        if (form.isEmpty()) continue;
        qsizetype count = 0;
        if (match(form, cs, &count) && count > best) {
          best = count;
          *root = QDir::cleanPath(form);
        }
      }
      if (best >= 0) {
        // The remaining components, counted in the original list ('.' kept).
        qsizetype seen = 0;
        qsizetype i = 0;
        for (; i < parts.size() && seen < best; ++i) {
          if (parts[i] != QLatin1String(".")) ++seen;
        }
        *rest = i;
        return true;
      }
    }
  }
  return false;
}

}  // namespace platform
