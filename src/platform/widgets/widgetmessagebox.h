#pragma once
// Message boxes shown as the toolkit's own boxes: the handler every program
// installs for platform::ShowMessageBox once its widget application exists.

#include "platform/messagebox.h"

namespace platform {

// Shows the request in a modal box with the buttons and icon of its type and
// answers the button pressed; closing the box answers the type's default.
int ShowWidgetMessageBox(const MessageBoxRequest& request);

// Makes ShowWidgetMessageBox the handler of platform::ShowMessageBox.
void InstallWidgetMessageBoxes();

}  // namespace platform
