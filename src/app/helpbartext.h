#pragma once
// The tools' help texts name mouse buttons and keys by tokens ("$LCLICK to
// draw deck $BAR $RCLICK when done $BAR $F1"). The help bar draws each token
// as a word and small pictures; until the bar exists, the main window's
// status line shows the same text with every token spelled out in words.
// One table of tokens serves both forms.

#include <QString>
#include <span>

#include "util/strings.h"

class QStatusBar;

namespace HelpBarText {

// At most this many characters of a help text are read, and a converted
// text never grows beyond kMaxResult characters.
inline constexpr int kMaxSource = 1022;
inline constexpr int kMaxResult = 1023;
// In the bar's rich text an inline picture is this character (the skin
// painter's private-use marker) followed by the picture's index in decimal.
inline constexpr char16_t kIconCode = kCaptionIconMarker;
// A text may end in this marker and a percentage: the bar then shows a
// progress bar after the text.
inline constexpr char16_t kProgressMarker[] = u"$PROGRESS:";

struct Token {
  const char* name;    // "$LCLICK"
  const char* word;    // the word before the pictures, or null
  int icons[2];        // the inline pictures, -1 for none
  const char* suffix;  // after the pictures, or null
  const char* words;   // the token spelled out for plain text
};

// The tokens in the order they are tried.
std::span<const Token> Tokens();

enum class Form {
  kIcons,  // the bar's rich text: the word, the picture codes, the suffix
  kWords,  // plain text: each token spelled out
};

// The text as the help bar shows it. At most kMaxSource characters are
// read. A progress marker ends the text; its number (-1 without a marker)
// goes to progress when asked. Tokens are compared without regard to case;
// replacement runs from the first "$" on and stops at the first "$" that
// begins no token, which stays as typed with everything after it. The
// result is cut at kMaxResult characters.
QString Convert(const QString& text, Form form, int* progress = nullptr);

// The status line standing in for the help bar: it shows the text in words
// (with the percentage of a progress marker after it), or nothing for an
// empty text.
void ShowOnStatusLine(QStatusBar& bar, const QString& text);
// The help text last given to ShowOnStatusLine, as it was given, while the
// status line still shows it; otherwise what the line shows (the prompt of
// a highlighted menu item, say).
QString StatusLineText(const QStatusBar& bar);

}  // namespace HelpBarText
