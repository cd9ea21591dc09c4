/*
 * Gathers text helpers that mostly pass through to sockets, the application's string table, string
 * resources and the font list, adding case-blind searches and parsing on top. Captions are matched
 * by their text against loaded resources, so the result depends on what those resources hold at
 * that time. Two pieces of state outlive a call: the registered tooltip source, which must be set
 * before tooltip texts are asked for, and the icon captions, which are loaded once and then kept.
 */
#include "util/strings.h"

#include <sys/socket.h>

#include <algorithm>

#include "platform/cformat.h"
#include "platform/fontfamilies.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/textutil.h"

// ---- Sockets

int SocketSendText(int socket, const QString& text) {
  // The result counts encoded bytes, which can differ from text.size(), and one send may take
  // fewer than offered. A caller that needs the whole text delivered has to compare against the
  // encoded length.
  const QByteArray bytes = text.toLocal8Bit();
  // MSG_NOSIGNAL: a peer that has gone away gives an error result, not a
  // SIGPIPE that would end the program.
  return static_cast<int>(
      ::send(socket, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL));
}

int SocketReceiveText(int socket, QString* output) {
  char buffer[1024];
  // One byte is held back so that the terminating zero below fits even after a full read of 1023
  // bytes.
  const ssize_t received = ::recv(socket, buffer, sizeof(buffer) - 1, 0);
  if (received < 0) {
    if (output) output->clear();
    return static_cast<int>(received);
  }
  buffer[received] = '\0';
  // When the peer has closed the connection, received is 0 and the output becomes empty. With a
  // zero byte inside the data the text ends there, yet the returned count still covers the bytes
  // behind it.
  if (output) *output = QString::fromLocal8Bit(buffer, static_cast<qsizetype>(qstrlen(buffer)));
  return static_cast<int>(received);
}

// ---- Shared string table

QString GetInternedString(int index) { return GetAppServices()->GetInternedString(index); }

qsizetype FindTextInInternedString(int index, QStringView text) {
  return FindSubstringNoCase(GetInternedString(index), text);
}

int FindInternedStringIndex(std::span<const int> indices, QStringView text) {
  for (size_t i = 0; i < indices.size(); ++i) {
    // The view points into a temporary string, which lives until the comparison is finished; it
    // must not be kept in a variable.
    if (QStringView(GetInternedString(indices[i])).compare(text, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

void InternStringList(const QStringList& texts, std::vector<int>& indices) {
  // Old contents are overwritten, and the positions match those of texts, repeated texts included.
  indices.resize(static_cast<size_t>(texts.size()));
  for (qsizetype i = 0; i < texts.size(); ++i)
    indices[static_cast<size_t>(i)] = InternString(texts[i]);
}

// ---- String lists

int FindStringIndexNoCase(const QStringList& list, QStringView text) {
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (QStringView(list[i]).compare(text, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  }
  return -1;
}

int SplitLines(const QString& text, QStringList& list) {
  int appended = 0;
  qsizetype pos = 0;
  while (pos < text.size()) {
    qsizetype end = text.indexOf(u'\n', pos);
    // Without a further line break the rest of the text is the last line, and pos then passes the
    // end and stops the loop. "a\n\nb\n" gives "a", an empty line and "b", so 3.
    if (end < 0) end = text.size();
    list.append(text.mid(pos, end - pos));
    ++appended;
    pos = end + 1;
  }
  return appended;
}

void SplitString(const QString& text, QStringList& list, QChar separator) {
  if (text.isEmpty()) return;
  qsizetype pos = 0;
  for (;;) {
    qsizetype at = text.indexOf(separator, pos);
    if (at < 0) break;
    list.append(text.mid(pos, at - pos));
    pos = at + 1;
  }
  // With a comma, "a, b," ends up as "a", "b" and an empty entry; a text without the separator is
  // appended whole.
  list.append(text.mid(pos));
  for (QString& entry : list) entry = entry.trimmed();
}

void StripNumberSuffix(QString& text) {
  // "Tree_01" becomes "Tree" and "12" becomes "1". The first loop keeps one character, but the
  // white space loop may remove that one too, so " 12" ends up empty.
  qsizetype n = text.size();
  while (n > 1) {
    const QChar c = text[n - 1];
    if (!((c >= u'0' && c <= u'9') || c == u'_' || c == u'-')) break;
    --n;
  }
  while (n > 0 && text[n - 1].isSpace()) --n;
  text.truncate(n);
}

// ---- String resources and captions

QString FormatStringResource(int formatId, int argumentId) {
  const QString argument = argumentId != 0 ? platform::LoadString(argumentId) : QString();
  return platform::FormatWithArg(platform::LoadString(formatId), argument);
}

namespace {

std::function<QString(int)>& ToolTipSource() {
  // Being local to the function, the object is built on first use, so a source can be registered
  // even while other static objects are still being set up.
  static std::function<QString(int)> source;
  return source;
}

}  // namespace

void SetToolTipTextSource(std::function<QString(int)> source) {
  ToolTipSource() = std::move(source);
}

QString GetResourceStringLine(int kind, int id) {
  // Tooltip ids go to the registered source and must not reach the resource lookup below.
  if (kind == 3) {
    const auto& source = ToolTipSource();
    return source ? source(id) : QString();
  }
  const QString text = platform::LoadString(id);
  // The kind doubles as the number of line breaks to skip. For "A\nB" and kind 2, the first break
  // moves start to "B", the second search fails, and "B" is returned.
  const int skip = (kind == 1 || kind == 2) ? kind : 0;
  qsizetype start = 0;
  for (int i = 0; i < skip; ++i) {
    const qsizetype next = text.indexOf(u'\n', start);
    if (next < 0) break;  // fewer lines: keep the last one found
    start = next + 1;
  }
  const qsizetype end = text.indexOf(u'\n', start);
  // A length of -1 makes mid take everything up to the end.
  return text.mid(start, end < 0 ? -1 : end - start);
}

int FindCaptionStringId(QStringView caption) {
  for (int id : {6286, 8416, 6683}) {
    if (QStringView(platform::LoadString(id)).compare(caption, Qt::CaseInsensitive) == 0) return id;
  }
  return 0;
}

QString ResolveCaptionText(const QString& caption, int* number) {
  // The digit test keeps captions such as "#" or "#a" as ordinary text. Characters after the
  // digits are ignored, so "#6286 x" loads resource 6286.
  if (caption.size() >= 2 && caption[0] == u'#' && caption[1] >= u'0' && caption[1] <= u'9') {
    int n = 0;
    for (qsizetype i = 1; i < caption.size(); ++i) {
      const QChar c = caption[i];
      if (c < u'0' || c > u'9') break;
      // The cap keeps n within int: the largest step is 99999999 * 10 + 9 = 999999999.
      n = std::min(n * 10 + (c.unicode() - u'0'), 99999999);
    }
    if (number) *number = n;
    return platform::LoadString(n);
  }
  if (number) *number = FindCaptionStringId(caption);
  return caption;
}

// ResolveCaptionText reads this form back, for numbers up to its cap of 99999999.
QString FormatNumberTag(uint32_t number) { return platform::CFormat("#%u", number); }

namespace {

// Ties the string resource of a command caption to the two icon numbers between which
// AddCaptionIcon chooses.
struct CaptionIcon {
  int id;
  int icon;
  int alternateIcon;
  bool after;  // the icon follows the caption
};

// The command captions that carry an inline icon.
constexpr CaptionIcon kCaptionIcons[] = {
    {8324, 30, 31, false}, {6286, 32, 33, false}, {7255, 24, 25, false}, {7256, 26, 27, false},
    {7257, 28, 29, false}, {7258, 34, 35, false}, {8325, 1, 1, true},    {6513, 36, 37, false},
    {9319, 38, 39, false}, {9320, 38, 39, false}, {9313, 40, 41, false}, {9314, 40, 41, false},
    {9315, 40, 41, false}, {6502, 42, 43, false}, {6683, 44, 45, false}, {6514, 46, 47, false},
    {8315, 48, 49, false}, {8330, 50, 51, false}, {8331, 52, 53, false}, {8406, 60, 61, false},
    {8445, 63, 64, false}, {8567, 63, 64, false}, {9225, 32, 33, false}, {9325, 65, 66, false},
    {9324, 65, 66, false}, {9323, 65, 66, false},
};
constexpr size_t kCaptionIconCount = std::size(kCaptionIcons);

// The captions of the table, loaded on first use.
const QString* CaptionIconTexts() {
  // The texts are in the order of kCaptionIcons, so one index serves both. They stay as loaded by
  // the first call, and since the vector is not changed afterwards, the returned pointer remains
  // valid.
  static const std::vector<QString> texts = [] {
    std::vector<QString> t;
    t.reserve(kCaptionIconCount);
    for (const CaptionIcon& entry : kCaptionIcons) t.push_back(platform::LoadString(entry.id));
    return t;
  }();
  return texts.data();
}

}  // namespace

QString AddCaptionIcon(const QString& caption, bool alternate) {
  const QString* texts = CaptionIconTexts();
  for (size_t i = 0; i < kCaptionIconCount; ++i) {
    // Skipping empty texts keeps an empty caption from matching an entry whose resource gave no
    // text. The first match wins, and the comparison uses the full caption, tag included.
    if (texts[i].isEmpty() || texts[i].compare(caption, Qt::CaseInsensitive) != 0) continue;
    const CaptionIcon& entry = kCaptionIcons[i];
    // A "<#n>" tag only tells otherwise equal captions apart.
    QString shown = caption;
    const qsizetype tag = shown.indexOf(QLatin1String("<#"));
    if (tag >= 0) shown.truncate(tag);
    shown.truncate(79);
    const QString icon =
        QChar(kCaptionIconMarker) + QString::number(alternate ? entry.alternateIcon : entry.icon);
    // The space keeps the icon number apart from a caption that itself begins with a digit. The
    // caption of 6286 becomes the marker, "32", a space and the caption; that of 8325 gets its
    // icon at the end.
    return entry.after ? shown + u' ' + icon : icon + u' ' + shown;
  }
  return caption;
}

// ---- Fonts

void MergeFontFamilies(QStringList& list, const QStringList& families) {
  for (const QString& family : families) {
    // Since the list grows inside the loop, this also drops names repeated within families.
    // Entries that were in the list beforehand are not filtered.
    if (family.startsWith(u'@') || list.contains(family, Qt::CaseInsensitive)) continue;
    list.append(family);
  }
  // The stable sort leaves names that differ only in case in their existing order.
  std::stable_sort(list.begin(), list.end(),
                   [](const QString& a, const QString& b) { return CompareNamesNoCase(a, b); });
}

void EnumerateFontFamilies(QStringList& list) {
  MergeFontFamilies(list, platform::ScalableFontFamilies());
}
