#pragma once
// How panels and their controls hand work to the main window: they post a
// menu command id, which the main window runs after the current event has
// been handled, as if its menu item had been chosen. The main window
// registers the sink that runs a command; without one a posted command is
// dropped.

#include "ui/controlsink.h"

// Registers the sink that runs main-window commands (an empty one removes
// it) and returns the previous one.
ControlCommandSink SetFrameCommandSink(ControlCommandSink sink);

// Posts the command to the main window: the sink hears of it once control
// is back in the event loop, never from inside the caller.
void PostFrameCommand(int commandId);
