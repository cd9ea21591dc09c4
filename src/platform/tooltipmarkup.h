#pragma once
// The text side of the rich tooltips: the markup of their titles and bodies
// and the word wrap of a marked-up line into a tooltip's width. Both the
// design programs' tooltip and Dantrel's use it; fonts stay with the caller,
// which measures the words.
//
// Markup: "\n" breaks the line, "<b>" and "</b>" turn bold on and off, and a
// tag "<#" ... ">" (which only tells otherwise equal captions apart) is not
// shown. Any other '<' is plain text.

#include <QString>
#include <functional>
#include <vector>

struct ToolTipRun {
  QString text;
  bool bold = false;

  bool operator==(const ToolTipRun&) const = default;
};

// One line of a tooltip text: its runs in order (none for an empty line).
using ToolTipLine = std::vector<ToolTipRun>;

// Splits a marked-up text into lines of runs. Adjacent runs of the same
// weight are merged; a bold run carries on over a line break until "</b>".
// An empty text gives no lines. `bold` is the weight the text starts with.
std::vector<ToolTipLine> ParseToolTipMarkup(const QString& text, bool bold = false);

// A piece of a wrapped line: a word (with the spaces after it) at its
// horizontal offset from the line's start.
struct ToolTipWord {
  int x = 0;
  QString text;
  bool bold = false;

  bool operator==(const ToolTipWord&) const = default;
};
using ToolTipWrappedRow = std::vector<ToolTipWord>;

// The width of a text in the weight, in pixels.
using ToolTipMeasure = std::function<int(const QString& text, bool bold)>;

// Wraps one line into rows no wider than `width`: words go on while their
// ink (without trailing spaces) fits; a word wider than the whole row gets a
// row of its own. An empty line gives one empty row.
std::vector<ToolTipWrappedRow> WrapToolTipLine(const ToolTipLine& line, int width,
                                        const ToolTipMeasure& measure);
