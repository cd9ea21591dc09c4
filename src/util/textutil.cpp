/*
 * Holds small helpers without state of their own, for text, scene priorities, world limits, files
 * and mesh faces. The view functions return parts of the caller's text, which must outlive the
 * result. Each file query first looks for its own registered hook and falls back to the file
 * system when that hook is not set, so the answers can change once hooks are registered.
 */
#include "util/textutil.h"

#include "util/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "geometry/point.h"
#include "util/appservices.h"

QStringView SkipSpaces(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  return text.isNull() ? text : text.sliced(i);
}

QStringView SkipBlanksAndTabs(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  return text.isNull() ? text : text.sliced(i);
}

qsizetype FindSubstringNoCase(QStringView text, QStringView part) {
  if (text.isEmpty()) return -1;
  // When part is longer than text, last is negative and the loop does not run.
  const qsizetype last = text.size() - part.size();
  for (qsizetype i = 0; i <= last; ++i) {
    if (text.sliced(i, part.size()).compare(part, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

void AppendBackslashToBuffer(QString& buffer) {
  if (!buffer.isEmpty() && !buffer.endsWith(u'\\')) buffer += u'\\';
}

void StripBackslashFromBuffer(QString& buffer) {
  if (buffer.endsWith(u'\\')) buffer.chop(1);
}

void RemoveQuoteChars(QString& buffer) { buffer.remove(u'"'); }

uint32_t ParseGdiHandleName(QStringView text, QStringView* rest) {
  static constexpr QStringView kPrefix = u"#GDIHANDLE#";
  if (!text.startsWith(kPrefix, Qt::CaseInsensitive)) {
    // Handing back the whole text lets the caller tell a missing prefix from a handle of 0.
    if (rest) *rest = text;
    return 0;
  }
  QStringView tail = text.sliced(kPrefix.size());
  uint64_t value = 0;
  for (QChar c : tail) {
    if (c < u'0' || c > u'9') break;
    // Too large a number sticks at UINT32_MAX; the step before the cap is at most ten times that
    // plus 9, which fits 64 bits.
    value = std::min<uint64_t>(value * 10 + (c.unicode() - u'0'), UINT32_MAX);
  }
  if (rest) {
    // The search starts at the digits but skips whatever follows them, so "#GDIHANDLE#12ab#x"
    // gives 12 with "x" as the rest.
    qsizetype hash = tail.indexOf(u'#');
    *rest = hash < 0 ? QStringView() : tail.sliced(hash + 1);
  }
  return static_cast<uint32_t>(value);
}

bool IsTexFile(QStringView path) {
  qsizetype dot = path.lastIndexOf(u'.');
  if (dot < 0) return false;
  // A dot in a folder name is no extension.
  if (path.indexOf(u'/', dot) >= 0 || path.indexOf(u'\\', dot) >= 0) return false;
  // Only the beginning is compared, so ".texture" passes too, while "a.tex.bak" fails because its
  // last dot starts ".bak".
  return path.sliced(dot).startsWith(u".tex", Qt::CaseInsensitive);
}

// The current folder belongs to the whole process, so relative paths used elsewhere resolve
// differently afterwards.
bool ChangeFolder(const QString& path) { return !path.isEmpty() && QDir::setCurrent(path); }

uint32_t NextPriorityInGroup(uint32_t group, std::span<const uint32_t> priorities) {
  group &= kPriorityGroupMask;
  // Starting from the group itself makes an empty group give sequence number 1. For group
  // 0x02000000, the priorities 0x02000005 and 0x03000001 give 0x02000006, as the second belongs to
  // another group.
  uint32_t m = group;
  for (uint32_t p : priorities) {
    if ((p & kPriorityGroupMask) == group && p > m) m = p;
  }
  // Stay inside the group: when its last sequence number is taken, the next
  // number would belong to the following group.
  if ((m & ~kPriorityGroupMask) != ~kPriorityGroupMask) ++m;
  return m;
}

namespace {

float ClampWorldCoordinate(float v) {
  constexpr float kMin = -4500.0f;
  constexpr float kMax = 22500.0f;
  if (!(v >= kMin)) return kMin;  // also a NaN
  return v > kMax ? kMax : v;
}

}  // namespace

void ClampToWorldLimits(Point3& position) {
  position.x = ClampWorldCoordinate(position.x);
  position.z = ClampWorldCoordinate(position.z);
}

int InternString(const QString& text) { return GetAppServices()->InternString(text); }

// With the file managers registered (their query hooks), these ask them;
// before that, the file system.

bool SuperFileExists(const QString& path) {
  if (auto exists = GetFileQueryHooks().exists) return exists(path);
  return !path.isEmpty() && QFileInfo::exists(path);
}

bool SuperFileIsReadOnly(const QString& path) {
  if (auto isReadOnly = GetFileQueryHooks().isReadOnly) return isReadOnly(path);
  if (path.isEmpty()) return false;
  QFileInfo info(path);
  // A missing file is not read-only, so this is not simply the opposite of SuperFileIsWritable,
  // which refuses folders as well.
  return info.exists() && !info.isWritable();
}

bool SuperFileIsWritable(const QString& path) {
  if (auto isWritable = GetFileQueryHooks().isWritable) return isWritable(path);
  // Without this test an empty path would count as a missing file and be reported as writable.
  if (path.isEmpty()) return false;
  QFileInfo info(path);
  // Returning here also matters for the open below, which would otherwise create the missing file.
  if (!info.exists()) return true;
  if (!info.isFile() || !info.isWritable()) return false;
  QFile file(path);
  return file.open(QIODevice::ReadWrite);  // opens for update; changes nothing
}

uint32_t FillDwords(uint32_t* buffer, uint32_t value, size_t count) {
  // The count is in elements, not bytes; with 0 nothing is written and the value still comes back.
  std::fill_n(buffer, count, value);
  return value;
}

uint16_t FillWords(uint16_t* buffer, uint16_t value, size_t count) {
  std::fill_n(buffer, count, value);
  return value;
}

bool CompareFaceMaterial(const FaceRecord& a, const FaceRecord& b) {
  return a.material < b.material;
}

bool CompareNamesNoCase(QStringView a, QStringView b) {
  // The strict comparison makes this usable for sorting: names that differ only in case count as
  // equal, neither before the other.
  return a.compare(b, Qt::CaseInsensitive) < 0;
}
