/*
 * Keeps one unowned status line pointer and answers a shared do-nothing line while none is
 * registered, so callers need no null check.
 */
#include "core/helpstatus.h"

namespace {

HelpStatusLine* gLine = nullptr;

HelpStatusLine& Silent() {
  static HelpStatusLine line;
  return line;
}

}  // namespace

HelpStatusLine::~HelpStatusLine() = default;

HelpStatusLine& GetHelpStatusLine() { return gLine ? *gLine : Silent(); }

HelpStatusLine* SetHelpStatusLine(HelpStatusLine* line) {
  HelpStatusLine* previous = gLine;
  gLine = line;
  return previous;
}
