#pragma once
// Whole-picture routines over selection masks and the alpha (coverage)
// byte: copying by coverage, moving alpha between pictures, inverting a
// mask, filling inside or outside a mask, feathering coverage, smoothing a
// grey mask, and the colour-distance mask and colourising of Replace Color.
//
// Routines over two pictures do nothing unless both have the same width and
// height (and neither is null). Colours given as COLORREF (0x00BBGGRR) are
// converted to pixel order.

#include <QRect>
#include <cstdint>

namespace dantrel {

class Image;

// d = s wherever the alpha byte of s is non-zero.
void CopyCoveredPixels(Image* destination, const Image* source);
// Every pixel of the destination keeps its colour and takes the alpha byte
// of the source's pixel.
void TakeAlpha(Image* destination, const Image* source);
// The destination's alpha byte becomes the source's red byte (a grey mask
// picture becomes coverage).
void AlphaFromRed(Image* destination, const Image* source);

// Colour bits all ones become 0, anything else all ones; alpha stays.
void InvertMask(Image* mask);

// Key pixels get alpha 0 (colour kept); every other pixel is ORed with
// coverage << 24.
void SetCoverage(Image* picture, int coverage);

// The picture taken as placed with its top-left corner at the placement's
// top-left: each of the placement's width x height pixels (those the
// picture has) whose placed position lies outside the bounds (left <= x <
// right, top <= y < bottom) gets alpha 0.
void ClearAlphaOutside(Image* picture, const QRect& placement, const QRect& bounds);

// The value wherever the mask pixel is non-zero; everywhere without a
// mask. Nothing for a mask of another size.
void FillMasked(Image* picture, const Image* mask, uint32_t value);
// The value wherever the mask pixel is zero; nothing without a mask or for
// a mask of another size.
void FillUnmasked(Image* picture, const Image* mask, uint32_t value);

// Softens the alpha byte: each pass gives every interior pixel the 1 2 1 /
// 2 4 2 / 1 2 1 weighted average (div 16) of the alpha around it, and key
// pixels alpha 0. The one-pixel frame keeps its alpha. Nothing for passes
// below 1.
void FeatherAlpha(Image* picture, int passes);
// The same weights over the blue byte of a grey mask: each interior pixel
// becomes the grey of the average, alpha 0. Key pixels are not special.
void SmoothGreyMask(Image* picture, int passes);

// For every non-key source pixel within 0.75 x tolerance of the colour
// (distance over red, green and blue; every pixel at tolerance 255), the mask
// pixel becomes a grey weight: 255 at the colour itself, falling to 0 at the
// radius. A tolerance below 1 counts as 1. Other mask pixels stay as they
// are.
void ColorDistanceMask(Image* mask, const Image* source, uint32_t colorRef, int tolerance);
// Moves every non-key pixel whose mask pixel has a non-zero blue byte
// towards the colour by strength x (the mask's red byte / 255); alpha 0. A
// result that would test as the key colour gets green bit 2.
void ColorizeMasked(Image* picture, const Image* weightMask, uint32_t colorRef, float strength);

}  // namespace dantrel
