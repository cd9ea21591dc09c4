#pragma once
// The interface font and the measures the controls and panels lay out with:
// the 8-point dialog font ("MS Shell Dlg", found through the program's font
// substitutes), its text height, the character width that gaps and indents
// are counted in, the dialog base units (a horizontal dialog unit is bx / 4
// pixels, a vertical one by / 8) and the screen's logical dots per inch.
// Measured on first use, with the application's fonts and screen, once for
// each application object.

#include <QFont>

struct UiMetrics {
  QFont font;
  int fontHeight = 13;
  // (extent of "A" to "Z" and "a" to "z") / 26, plus 1, halved.
  int charWidth = 3;
  int bx = 6;
  int by = 13;
  int dpi = 96;

  // Dialog units in pixels.
  int DialogX(int units) const { return units * bx / 4; }
  int DialogY(int units) const { return units * by / 8; }
};

const UiMetrics& GetUiMetrics();

// The character width of a font as the layouts count it: (extent of "A"
// to "Z" and "a" to "z") / 26, plus 1, halved; at least 1.
int UiCharWidth(const QFont& font);
