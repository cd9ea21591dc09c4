#pragma once
// The painted picture styles of the high-resolution renderer: a colour
// grading (contrast and saturation through the style record's colour
// matrix), a soft glow around the highlights, and the coloured-pencil,
// painting and watercolour looks laid over a paper texture.
//
// The styles work on a finished picture (a one-level X8R8G8B8 or A8R8G8B8
// surface, 0xAARRGGBB words) and a mask: the same scene rendered again
// without the sky, so that the sky keeps its colour while the ground and
// objects are graded. Every pixel a style changes comes out with alpha 255.
//
// Styles: 0 "Normal" (nothing), 1 "Increased contrast", 2 "High contrast",
// 3 "Soft highlights", 4 "Strong highlights", 5 "Colored pencil",
// 6 "Painting", 7 "Watercolor".

#include <QString>
#include <cstdint>
#include <functional>

#include "geometry/matrix4.h"

class DeviceTexture;
class HiResRenderTarget;
class RenderContext;

// What the mask render of a style draws: the scene through the picture's
// camera and projection, and the switch of the sky box, which the mask
// render hides.
struct RenderStyleScene {
  Matrix4 view;
  Matrix4 projection;
  std::function<void(RenderContext&)> draw;
  // Shows (true) or hides (false) the sky box; null when there is none.
  std::function<void(bool)> showSky;
};

// Applies the record's style to the picture in place: renders the mask
// (the sky hidden, the device in picture output with the screen's line
// resolution, at the picture's size and aspect), then the steps below. A
// picture in another format, or a style outside 1 .. 7, is left alone.
// When the mask cannot be rendered, the grading and glow are skipped and
// only the paper (styles 5 to 7) is laid.
void ApplyRenderStyle(HiResRenderTarget& record, const RenderStyleScene& scene,
                      DeviceTexture& picture);

// The steps after the mask render, with the mask given (the picture's size,
// 32 bits; the glow step writes into it): the grading of every pixel whose
// mask colour is 17 or more, the highlight glow (styles with a work surface
// and a threshold), else the paper of styles 5 to 7.
void ApplyRenderStyleWithMask(HiResRenderTarget& record, DeviceTexture& picture,
                              DeviceTexture* mask);

// The paper step of styles 5 to 7 (the style's paper picture from the data
// folder, at the style's strength; watercolour smoothed first); nothing for
// other styles.
void ApplyPaperTexture(const HiResRenderTarget& record, DeviceTexture& picture);

// The paper of a style and its strength: "data\effect\rendereffect_*.jpg";
// empty for styles without paper.
QString PaperTextureOf(int style, float* strength);

// The paper laid over the picture: `paper` is any 32-bit surface of
// 256 x 256 texels (others are left alone), repeated six times along the
// picture's longer side; each channel blends towards its overlay with the
// paper texel by the strength.
void OverlayPaper(DeviceTexture& picture, const DeviceTexture& paper, float strength);

// Texels of paper per picture pixel: 6 x 256 / the longer side.
float PaperScale(int width, int height);

// One channel of the paper overlay: the base value b and paper value p give
// the overlay o (b * 2p / 255 below 128, else 255 - 2 (255 - p)(255 - b) /
// 255), then b + (o - b) * strength, cut to an integer.
int OverlayChannel(int base, int paper, float strength);

// The watercolour smoothing: every pixel at least 2 pixels from each edge
// becomes the per-channel median of its 5 x 5 block (alpha 255); the 2-pixel
// border keeps its values. Nothing for a picture in another format or with
// a side below 6.
void MedianFilter5x5(DeviceTexture& picture);
