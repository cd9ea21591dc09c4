#include "platform/pathresolver.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace platform {

namespace {

// Joins a folder (no trailing '/' except the file system's root) and a name.
QString Join(const QString& folder, const QString& name) {
  return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}

// True when a directory entry of that name exists, dangling links included
// (a dangling link must not pass for a missing file that may be written).
bool EntryExists(const QString& path) {
  QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

// The name in the folder that equals the given one without regard to case,
// the first in sorted order when there are several; empty when none does.
QString MatchIgnoringCase(const QString& folder, const QString& name) {
  const QStringList entries = QDir(folder).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  QString best;
  for (const QString& entry : entries) {
    if (entry.compare(name, Qt::CaseInsensitive) != 0) continue;
    if (best.isEmpty() || entry < best) best = entry;
  }
  return best;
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

  QString current;
  if (path.startsWith(QLatin1Char('/'))) {
    current = QStringLiteral("/");
  } else {
    if (!baseRealFolder.startsWith(QLatin1Char('/'))) {
      Refuse(stored, "there is no base folder to read it from");
      return {};
    }
    current = QDir::cleanPath(baseRealFolder);
  }

  const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (HasDotDot(parts)) {
    Refuse(stored, "\"..\" is not allowed");
    return {};
  }

  // Matching stops at the first component that does not exist: nothing can
  // exist below it, and the rest is kept as given.
  bool matching = true;
  for (const QString& part : parts) {
    if (part == QLatin1String(".")) continue;
    QString name = part;
    if (matching && !EntryExists(Join(current, part))) {
      name = MatchIgnoringCase(current, part);
      if (name.isEmpty()) {
        matching = false;
        name = part;
      }
    }
    current = Join(current, name);
  }
  if (path.endsWith(QLatin1Char('/')) && !current.endsWith(QLatin1Char('/')))
    current += QLatin1Char('/');

  if (!Confined(current)) {
    Refuse(stored, "it lies outside the data folders");
    return {};
  }
  return current;
}

}  // namespace platform
