#pragma once
// The font families installed on the system.

#include <QStringList>

namespace platform {

// The families with scalable outlines (TrueType, OpenType, PostScript).
// Needs a GUI application; empty without one.
QStringList ScalableFontFamilies();

}  // namespace platform
