#pragma once
// The keyboard-entry dialogs of the editing tools, as the tools ask for them
// (TransformEntryDialogs, ToolEntryDialogs): each request
// runs its dialog modally over the main window and answers false when the
// user cancelled.
//
// InstallEntryDialogs registers them at start-up (once the main window
// exists, or later: the parent is looked up at every request);
// UninstallEntryDialogs puts the previous registrations back.

class QWidget;

void InstallEntryDialogs();
void UninstallEntryDialogs();

// The parent of the dialogs: the main window of the application, or the
// active window when there is no application object (tests).
QWidget* EntryDialogParent();
