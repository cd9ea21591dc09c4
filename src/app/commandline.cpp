/*
 * Turns the argument list into a CmdLine record. Each argument is first classed as switch or
 * plain, then recorded, and a switch may change how the plain arguments after it are read. That
 * state lives in the record between calls, so arguments must be fed in their original order.
 */
#include "app/commandline.h"

#include <climits>

namespace {

constexpr QLatin1StringView kAuthorPrefix("author=");

// The switches this program knows; "author=" is matched by its prefix.
constexpr QLatin1StringView kSwitches[] = {
    QLatin1StringView("editdesign"), QLatin1StringView("testmenu"),
    QLatin1StringView("software"),   QLatin1StringView("window"),
    QLatin1StringView("fps"),        QLatin1StringView("appendlog"),
    QLatin1StringView("testbump"),   QLatin1StringView("stats"),
};

bool Is(const QString& param, QLatin1StringView name) {
  return param.compare(name, Qt::CaseInsensitive) == 0;
}

bool IsAuthorSwitch(const QString& param) {
  return param.startsWith(kAuthorPrefix, Qt::CaseInsensitive);
}

bool IsBlank(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// ASCII digits only: QChar::isDigit also accepts digits of other scripts, whose distance from '0'
// is not their value.
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The decimal number at the start of the text: leading blanks and a sign
// allowed, 0 when there is no number, held to the int range.
int LeadingInteger(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    // Capping after every digit keeps long text from overflowing. The cap is one above INT_MAX so
    // that "-2147483648" comes out exact; a positive value is brought down to INT_MAX at the end.
    value = value * 10 + (text[i].unicode() - u'0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

// The design-file buffer holds a bounded path; a cut never splits a
// surrogate pair.
QString BoundedPath(const QString& path) {
  if (path.size() <= CmdLine::kMaxDesignPath) return path;
  qsizetype length = CmdLine::kMaxDesignPath;
  // A high surrogate in the last kept place has its partner beyond the cut, so 4094 units are kept
  // instead of 4095.
  if (path[length - 1].isHighSurrogate()) --length;
  return path.left(length);
}

}  // namespace

// Any leading '-' makes a switch, known or not, so "-plan.hzp" is not taken as a design.
// "/software" is a switch, while "/home/a.hzp" matches no known name and stays a path.
bool CmdLine::IsSwitchArgument(const QString& argument) {
  if (argument.startsWith(u'-')) return true;
  if (!argument.startsWith(u'/')) return false;
  const QString param = argument.mid(1);
  if (IsAuthorSwitch(param)) return true;
  // A switch handled in ParseParam but absent from this list would work with '-' and be taken as a
  // plain argument with '/'.
  for (QLatin1StringView name : kSwitches)
    if (Is(param, name)) return true;
  return false;
}

void CmdLine::ParseParam(const QString& param, bool isSwitch, bool isLast) {
  if (isSwitch) {
    if (Is(param, QLatin1StringView("editdesign"))) {
      // Restarts the sequence, so the next three plain arguments are the result file, the caller's
      // name and the design, wherever the switch stands.
      plainArgumentState = 1;
    } else if (Is(param, QLatin1StringView("testmenu"))) {
      testMenu = true;
    } else if (Is(param, QLatin1StringView("software"))) {
      softwareDevice = true;
    } else if (Is(param, QLatin1StringView("window"))) {
      windowedWalkthrough = true;
    } else if (Is(param, QLatin1StringView("fps"))) {
      frameStats = true;
    } else if (Is(param, QLatin1StringView("appendlog"))) {
      appendLog = true;
    } else if (Is(param, QLatin1StringView("testbump"))) {
      testBump = true;
    } else if (IsAuthorSwitch(param)) {
      ParseAuthor(param.mid(kAuthorPrefix.size()));
    } else if (Is(param, QLatin1StringView("stats"))) {
      frameStats = true;
      statsOption = true;
    }
    return;
  }

  switch (plainArgumentState) {
    case 0:
      // The empty check matters because every string contains the empty string. The extension may
      // stand anywhere in the argument, and the last match wins.
      if (!designExtension.isEmpty() && param.contains(designExtension, Qt::CaseInsensitive))
        designFile = BoundedPath(param);
      break;
    case 1:
      resultFile = param;
      plainArgumentState = 2;
      break;
    case 2:
      callerName = param;
      plainArgumentState = 3;
      break;
    default:
      // A later plain argument replaces the design again.
      editDesignFile = param;
      // No extension is required here, and the state stays at 3. This second record outlives a
      // refused hand-over: CheckEditDesignExchange clears editDesignFile but leaves designFile.
      designFile = BoundedPath(param);
      break;
  }
}

// "author=" then the width, one separator character and the height
// ("800x600", "800,600"). Author mode needs both at least 100.
void CmdLine::ParseAuthor(const QString& value) {
  // For "800x600" the scan stops at index 3, steps over the 'x' and reads 600 from index 4. "800"
  // alone leaves an empty rest, so the height is 0 and author mode is off. The parsed sizes stay
  // recorded even then, so readers must check authorMode first.
  authorMode = true;
  authorWidth = LeadingInteger(value);
  qsizetype i = 0;
  while (i < value.size() && IsDigit(value[i])) ++i;
  if (i < value.size()) ++i;  // the separator
  authorHeight = LeadingInteger(QStringView(value).mid(i));
  if (authorWidth < 100 || authorHeight < 100) authorMode = false;
}

CmdLine ParseCommandLine(const QStringList& programAndArguments,
                         const QString& designExtension) {
  CmdLine cmdLine;
  cmdLine.designExtension = designExtension;
  const qsizetype count = programAndArguments.size();
  // Starting at 1 skips the program's path; an empty list gives a record of defaults.
  for (qsizetype i = 1; i < count; ++i) {
    const QString& argument = programAndArguments[i];
    const bool isSwitch = CmdLine::IsSwitchArgument(argument);
    cmdLine.ParseParam(isSwitch ? argument.mid(1) : argument, isSwitch, i == count - 1);
  }
  return cmdLine;
}
