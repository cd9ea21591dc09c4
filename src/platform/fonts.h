#pragma once
// The font families installed on the system.

#include <QStringList>

namespace platform {

// The families with scalable outlines (TrueType, OpenType, PostScript).
// Needs a GUI application; empty without one.
QStringList ScalableFontFamilies();

// Maps the Windows faces that designs and dialogs name ("Arial",
// "MS Shell Dlg" and the like) to their free metric-compatible counterparts
// installed by the dependency script, for every font Qt resolves from now
// on. Called once at start-up, after the GUI application exists.
void InstallFontSubstitutes();

}  // namespace platform
