#pragma once
// Drawing and input helpers of the owner-drawn controls.

#include <QRect>
#include <QRgb>

class QImage;
class QPainter;

// The key colour of the controls' bitmaps (magenta).
constexpr QRgb kControlKeyColor = 0xFFFF00FF;

// Draws the source rectangle of the bitmap with its top-left corner at
// (x, y), leaving the destination visible wherever the bitmap has the key
// colour (compared on red, green and blue). Other pixels are drawn opaque.
// The part of the source rectangle outside the bitmap is not drawn.
void DrawBitmapWithKey(QPainter& painter, const QImage& bitmap, int x, int y, QRect sourceRect,
                       QRgb key);

// True while the secondary (logical right) mouse button is down, as far as
// the events delivered so far tell. A left-handed button setting is applied
// by the window system before the events reach us, so the logical button is
// what we see.
bool IsSecondaryButtonDown();

// True while a popup (menu, drop-down) or a dialog is open: an active popup
// or modal widget, or any visible top-level dialog.
bool HasVisiblePopup();
