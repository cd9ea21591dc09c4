#pragma once
// The rendering layer's PlantLabelPictureMaker (objects/plants/
// cadplantlabel.h): a plant model rendered from above at a slant into the
// picture that plant labels of that model show.
//
// The application registers it at start-up with the other scene renderers.

#include <QImage>

// The finishing of a rendered plant picture (black background): alpha 0
// where it is black and 255 elsewhere, the colours lifted a little
// (brightness 10, contrast 10, saturation -20), cropped to the opaque
// pixels with a margin of 8 (the whole picture when none is opaque),
// scaled to `side` along its longer side keeping its proportions, and
// sharpened. Exposed for its tests.
QImage FinishPlantLabelPicture(const QImage& rendered, int side);
// The side of the picture: 512 when the model's bounds are more than 42
// inches wide or deep, else 256.
int PlantLabelPictureSide(float widthX, float widthZ);
