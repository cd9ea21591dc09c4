#pragma once
// The installed font families as the layers without a GUI see them. Only
// a GUI application can list the system's fonts: the GUI part of the
// platform layer registers its list here at start-up (InstallSystemFontFamilies
// in platform/fonts.h), and until then, or in a program without a GUI, there
// are none.

#include <QStringList>
#include <functional>

namespace platform {

using FontFamilySource = std::function<QStringList()>;

// Installs the source (an empty one removes it) and returns the one it
// replaces.
FontFamilySource SetFontFamilySource(FontFamilySource source);

// The families with scalable outlines (TrueType, OpenType, PostScript) that
// the registered source lists; empty without a source.
QStringList ScalableFontFamilies();

}  // namespace platform
