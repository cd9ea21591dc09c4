/*
 * Turns a tool's help text into what the user sees, by way of one table of tokens. Convert cuts
 * off the progress marker, then walks from one "$" to the next, finding the token with TokenAt and
 * writing its pictures or words with Replacement. ShowOnStatusLine shows the words form and keeps
 * both texts as properties on the bar itself; StatusLineText compares against them later to tell a
 * help text from another message.
 */
#include "app/helpbartext.h"

#include <QStatusBar>
#include <QVariant>
#include <climits>

namespace HelpBarText {
namespace {

constexpr Token kTokens[] = {
    {"$BAR", nullptr, {11, -1}, nullptr, "|"},
    {"$LCLICK", "click", {9, -1}, nullptr, "click"},
    {"$RCLICK", "click", {10, -1}, nullptr, "right-click"},
    {"$LDRAG", "drag", {9, -1}, nullptr, "drag"},
    {"$RDRAG", "drag", {10, -1}, nullptr, "right-drag"},
    {"$SHIFT", nullptr, {12, -1}, nullptr, "Shift"},
    {"$CTRL", nullptr, {13, -1}, nullptr, "Ctrl"},
    {"$ENTER", nullptr, {14, -1}, nullptr, "Enter"},
    {"$F1", nullptr, {15, -1}, " for help", "F1 for help"},
    {"$PLUS", nullptr, {16, -1}, nullptr, "+"},
    {"$BACK", nullptr, {17, 18}, nullptr, "Backspace"},
    {"$ESC", nullptr, {19, -1}, nullptr, "Esc"},
};

// The raw text the status line was given and the text it shows for it.
constexpr char kGivenProperty[] = "helpBarGiven";
constexpr char kShownProperty[] = "helpBarShown";

// The number at the start of the text as a plain string-to-integer
// conversion reads it: blanks, a sign, digits; 0 without digits.
int LeadingInteger(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i].unicode() - u'0');
    // Held one past INT_MAX, so further digits cannot overflow the long long, while a minus sign
    // still gives exactly INT_MIN: 2147483648 becomes -2147483648, and without the sign it is
    // clamped to 2147483647.
    if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

QString Replacement(const Token& token, Form form) {
  if (form == Form::kWords) return QString::fromUtf8(token.words);
  QString text;
  if (token.word) text += QString::fromLatin1(token.word);
  for (int icon : token.icons) {
    if (icon >= 0) text += QChar(kIconCode) + QString::number(icon);
  }
  if (token.suffix) text += QString::fromLatin1(token.suffix);
  return text;
}

// The first table entry that the text begins with, or null. Only the beginning is compared, so
// "$F10" gives "$F1" and leaves the "0" as text; a name that starts with another's name would have
// to stand before it.
const Token* TokenAt(QStringView text) {
  for (const Token& token : kTokens) {
    const QLatin1StringView name(token.name);
    if (text.startsWith(name, Qt::CaseInsensitive)) return &token;
  }
  return nullptr;
}

}  // namespace

std::span<const Token> Tokens() { return kTokens; }

QString Convert(const QString& text, Form form, int* progress) {
  QStringView source = QStringView(text).left(kMaxSource);
  const QString marker = QString::fromUtf16(kProgressMarker);
  const qsizetype at = source.indexOf(marker, 0, Qt::CaseInsensitive);
  if (progress) *progress = at < 0 ? -1 : LeadingInteger(source.mid(at + marker.size()));
  if (at >= 0) source = source.left(at);

  QString result;
  qsizetype from = 0;
  for (;;) {
    const qsizetype dollar = source.indexOf(u'$', from);
    if (dollar < 0) break;
    const Token* token = TokenAt(source.mid(dollar));
    if (!token) break;  // the rest stays as typed
    result += source.mid(from, dollar - from);
    result += Replacement(*token, form);
    from = dollar + static_cast<qsizetype>(qstrlen(token->name));
    if (result.size() > kMaxResult) break;
  }
  // The tail after the last replaced token, which holds an unknown "$" word too. Past the limit it
  // is left out, since the cut below would drop it anyway.
  if (result.size() <= kMaxResult) result += source.mid(from);
  result.truncate(kMaxResult);
  return result;
}

void ShowOnStatusLine(QStatusBar& bar, const QString& text) {
  int progress = -1;
  QString shown = Convert(text, Form::kWords, &progress);
  if (progress >= 0) shown += QStringLiteral(" %1%").arg(progress);
  // Stored before the message changes, so that code answering the bar's messageChanged signal
  // already finds the new pair.
  bar.setProperty(kGivenProperty, text);
  bar.setProperty(kShownProperty, shown);
  if (shown.isEmpty()) {
    bar.clearMessage();
  } else {
    bar.showMessage(shown);
  }
}

QString StatusLineText(const QStatusBar& bar) {
  const QString current = bar.currentMessage();
  const QVariant shown = bar.property(kShownProperty);
  if (shown.isValid() && shown.toString() == current) return bar.property(kGivenProperty).toString();
  return current;
}

}  // namespace HelpBarText
