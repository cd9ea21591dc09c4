#pragma once
// The pictures of the arrow-style list box: for each arrow of the arrow
// list a 20 × 16 preview, drawn on its first request and kept while the
// arrow lives. The list box names an arrow's picture by the arrow's preview
// handle (ArrowShape::PreviewHandle) and looks it up here.

#include <QImage>
#include <cstdint>

class ArrowShape;

// The arrow's preview: white, with the arrow's points centred on their box
// at 10 pixels to the arrow's unit around the picture's middle (x right, z
// down) in black, antialiased: filled arrows filled, closed ones as a
// closed outline, others as an open line. 24 bits per pixel.
QImage DrawArrowPreview(const ArrowShape& arrow);

// The preview picture of a bitmap handle that names a live arrow's preview;
// null for any other handle (0, another picture's handle, a deleted
// arrow). The picture stays valid while its arrow lives; pictures of
// arrows that are gone are dropped.
const QImage* FindArrowPreview(uint32_t handle);
