#pragma once
// The help bar's status line for the model (core/helpstatus.h): texts go to
// the main window's help bar while there is one. The application installs
// it at start-up and takes it back at shut-down.

// Installs the line; a second call changes nothing.
void InstallAppHelpStatus();
// Takes the line back while it is still the installed one.
void RemoveAppHelpStatus();
