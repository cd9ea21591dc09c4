/*
 * Keeps the one registered dialogs pointer, not owned here; setting it returns the old one for
 * later restoring.
 */
#include "tools/tooldialogs.h"

namespace {
ToolEntryDialogs* gToolEntryDialogs = nullptr;
}  // namespace

ToolEntryDialogs::~ToolEntryDialogs() = default;

ToolEntryDialogs* GetToolEntryDialogs() { return gToolEntryDialogs; }

ToolEntryDialogs* SetToolEntryDialogs(ToolEntryDialogs* dialogs) {
  ToolEntryDialogs* previous = gToolEntryDialogs;
  gToolEntryDialogs = dialogs;
  return previous;
}
