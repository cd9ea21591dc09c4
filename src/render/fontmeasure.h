#pragma once
// Two measurements of interface fonts: the height of the character cell and
// the mean letter width, for laying out labels and printed legends.

class QFont;
class QPaintDevice;

// The font's cell height (ascent + descent) in the device's pixels; when
// `averageWidth` is given, the mean width of the 52 letters A-Z and a-z,
// rounded ((extent / 26 + 1) / 2 in whole numbers). A null device measures
// as the screen does.
int GetFontHeightAndCharWidth(const QPaintDevice* device, const QFont& font, int* averageWidth);
// The same measured for the screen.
int GetFontHeightAndCharWidthOnScreen(const QFont& font, int* averageWidth);
