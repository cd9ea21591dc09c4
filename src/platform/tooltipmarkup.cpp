/*
 * Turns tooltip markup into lines of plain and bold runs, then breaks such a line into rows of
 * positioned words using widths measured by the caller. Both steps are pure functions of their
 * arguments, and the wrapper takes one parsed line at a time.
 */
#include "platform/tooltipmarkup.h"

std::vector<ToolTipLine> ParseToolTipMarkup(const QString& text, bool bold) {
  std::vector<ToolTipLine> lines;
  if (text.isEmpty()) return lines;
  ToolTipLine line;
  QString pending;
  auto flush = [&] {
    if (pending.isEmpty()) return;
    // Merging here makes "a<b></b>b" a single plain run, "ab".
    if (!line.empty() && line.back().bold == bold)
      line.back().text += pending;
    else
      line.push_back({pending, bold});
    pending.clear();
  };
  const QStringView view(text);
  for (qsizetype i = 0; i < view.size(); ++i) {
    const QChar c = view[i];
    if (c == u'\n') {
      flush();
      lines.push_back(std::move(line));
      line.clear();
      continue;
    }
    if (c == u'\r') continue;
    if (c == u'<') {
      const QStringView rest = view.mid(i);
      if (rest.startsWith(u"<b>", Qt::CaseInsensitive)) {
        flush();
        bold = true;
        // The loop's own ++i passes the tag's last character.
        i += 2;
        continue;
      }
      if (rest.startsWith(u"</b>", Qt::CaseInsensitive)) {
        flush();
        bold = false;
        i += 3;
        continue;
      }
      if (rest.startsWith(u"<#")) {
        const qsizetype close = rest.indexOf(u'>');
        // An unclosed "<#" falls through and is shown as text.
        if (close > 0) {
          i += close;
          continue;
        }
      }
    }
    pending += c;
  }
  flush();
  // Added even when empty, so "a\n" gives two lines.
  lines.push_back(std::move(line));
  return lines;
}

std::vector<ToolTipWrappedRow> WrapToolTipLine(const ToolTipLine& line, int width,
                                        const ToolTipMeasure& measure) {
  std::vector<ToolTipWrappedRow> rows(1);
  int x = 0;
  for (const ToolTipRun& run : line) {
    qsizetype start = 0;
    while (start < run.text.size()) {
      qsizetype end = start;
      while (end < run.text.size() && run.text[end] != u' ') ++end;
      while (end < run.text.size() && run.text[end] == u' ') ++end;
      const QString word = run.text.mid(start, end - start);
      const int advance = measure(word, run.bold);
      const int ink = measure(word.trimmed(), run.bold);
      // At width 50, a word at x 30 with ink 20 and advance 24 still fits; x then becomes 54 and
      // the next inked word wraps. Testing x > 0 prevents an empty row before an overwide word.
      if (x > 0 && x + ink > width) {
        rows.emplace_back();
        x = 0;
      }
      rows.back().push_back(ToolTipWord{x, word, run.bold});
      x += advance;
      start = end;
    }
  }
  return rows;
}
