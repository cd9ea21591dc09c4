#pragma once
// The rendering layer's PlantSymbolMaker (objects/plants/plantsymbolmaker.h):
// the plan symbols of plants drawn through the device with stencil levels,
// their blend pictures made in the texture manager, and a plant model
// rendered from straight above into a symbol picture file.
//
// The application registers it at start-up with the other scene renderers
// and takes it back at shut-down, before the texture manager goes: blend
// pictures hold counted references into it.

#include <QImage>

class Model;

// The finishing of a model's symbol picture rendered from above: the
// rendered picture (black background) gets alpha 0 where it is black and
// 255 elsewhere, its colours lifted a little (brightness 10, contrast 10,
// saturation -20), the square about its centre that holds every opaque
// pixel (with a margin of 8) scaled to `side` x `side` and sharpened.
// Exposed for its tests.
QImage FinishSymbolPicture(const QImage& rendered, int side);
// The side of a model's symbol picture: 512 when the model's bounds are
// more than 42 inches wide or deep, else 256.
int SymbolPictureSide(float widthX, float widthZ);
