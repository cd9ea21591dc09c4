/*
 * Looks up program texts by number in one process-wide hash, filled from a compiled-in resource on
 * first use and extended by later additions through the same parser.
 */
#include "platform/stringtable.h"

#include <QFile>
#include <QHash>

namespace platform {
namespace {

QString Unescape(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar c = text[i];
    if (c == u'\\' && i + 1 < text.size()) {
      QChar n = text[++i];
      if (n == u'n') out += u'\n';
      else if (n == u't') out += u'\t';
      else if (n == u'r') out += u'\r';
      else out += n;  // "\\" and any other escaped character stand for themselves
    } else {
      out += c;
    }
  }
  return out;
}

int Parse(const QString& source, QHash<int, QString>& into) {
  int count = 0;
  const auto lines = QStringView(source).split(u'\n');
  for (QStringView line : lines) {
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    qsizetype tab = line.indexOf(u'\t');
    // No tab gives -1, and a tab at index 0 leaves no number before it; either way the line is
    // skipped and not counted.
    if (tab <= 0) continue;
    bool ok = false;
    int id = line.left(tab).toInt(&ok);
    if (!ok) continue;
    // A repeated id replaces the earlier text but still counts, so the result can exceed the
    // number of distinct ids.
    into.insert(id, Unescape(line.mid(tab + 1)));
    ++count;
  }
  return count;
}

QHash<int, QString>& Table() {
  static QHash<int, QString> table = [] {
    QHash<int, QString> t;
    QFile file(QStringLiteral(":/hortane/strings.txt"));
    // If the resource does not open, the table starts empty.
    if (file.open(QIODevice::ReadOnly)) Parse(QString::fromUtf8(file.readAll()), t);
    return t;
  }();
  return table;
}

}  // namespace

QString LoadString(int id) { return Table().value(id); }

bool HasString(int id) { return Table().contains(id); }

int AddStrings(const QString& source) { return Parse(source, Table()); }

}  // namespace platform
