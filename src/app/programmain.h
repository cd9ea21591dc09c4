#pragma once
// The common main of the three programs.

#include <functional>

#include "app/app.h"

class QMainWindow;

// Creates the Qt application and the App, opens the main window and runs
// the event loop until the window closes. onShown, when given, is called
// once the main window is shown (tests use it to drive the window).
int RunProgram(Edition edition, int argc, char** argv,
               const std::function<void(QMainWindow*)>& onShown = {});

// Shows message boxes as Qt message boxes (installed by RunProgram).
void InstallWidgetMessageBoxes();
