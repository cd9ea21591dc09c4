#pragma once
// The system's fonts, through the GUI application (the GUI part of the
// platform layer, library hortane_platform_gui).

#include <QStringList>

namespace platform {

// The families with scalable outlines (TrueType, OpenType, PostScript)
// installed on the system. Needs a GUI application; empty without one.
QStringList SystemScalableFontFamilies();

// Registers SystemScalableFontFamilies as the font family source of the
// layers without a GUI (platform/fontfamilies.h). Called once at start-up,
// after the GUI application exists.
void InstallSystemFontFamilies();

// Maps the Windows faces that designs and dialogs name ("Arial",
// "MS Shell Dlg" and the like) to their free metric-compatible counterparts
// installed by the dependency script, for every font Qt resolves from now
// on. Called once at start-up, after the GUI application exists.
void InstallFontSubstitutes();

}  // namespace platform
