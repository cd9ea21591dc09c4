#pragma once
// The mapping between picture pixels and the canvas's client pixels: a fit
// scale (client pixels per picture pixel at zoom 1, the picture fitted into
// the client area with a small margin), the user's zoom (1 = fitted) and a
// pan offset in fitted units (0, 0 = centred). Also the pan limits and the
// scroll bar arithmetic that follow from it. Pure arithmetic in single
// precision, with no window: the canvas view (piceditor/app/view.h) keeps
// one and the tools map their points through it.

#include <QPoint>
#include <QPointF>

#include "util/pixelpass.h"

namespace dantrel {

// The zoom stays within these bounds, except when set directly.
inline constexpr float kMinZoom = 0.1f;
inline constexpr float kMaxZoom = 16.0f;
float BoundZoom(float zoom);

struct ViewMapping {
  // The client area, at (0, 0).
  int clientWidth = 0;
  int clientHeight = 0;
  // The picture's size; 0 when there is no picture (every point then maps
  // to (0, 0)).
  int pictureWidth = 0;
  int pictureHeight = 0;
  float zoom = 1.0f;
  float panX = 0.0f;
  float panY = 0.0f;
  float fit = 1.0f;

  // min(client width / picture width, client height / picture height) less
  // 8 / picture width (each size at least 1); never 0 or below, so the
  // mapping can always be inverted: a picture too narrow for the margin
  // gets the fitted scale without it.
  static float FitScale(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight);
  // The mapping for that client, picture, zoom and pan, its fit computed.
  static ViewMapping Of(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight,
                        float zoom, float panX, float panY);

  bool HasPicture() const { return pictureWidth > 0 && pictureHeight > 0; }
  // The centre of the client area: (left + right) / 2 as a float.
  float CentreX() const { return clientWidth * 0.5f; }
  float CentreY() const { return clientHeight * 0.5f; }

  // x = ((p.x - W/2) * fit + panX) * zoom + cx (W at least 2), y alike.
  QPointF ImageToViewF(const QPointF& picturePoint) const;
  // The exact inverse.
  QPointF ViewToImageF(const QPointF& clientPoint) const;
  // The same for whole pixels, truncated toward zero.
  QPoint ImageToView(const QPoint& picturePoint) const;
  QPoint ViewToImage(const QPoint& clientPoint) const;
  // Both corners mapped and truncated, right and bottom then plus 1.
  PixelRect ImageRectToView(const PixelRect& pictureRect) const;

  // The largest pan on each axis: (picture size x fit x zoom / 2 - integer
  // client centre) / zoom, 0 when negative, else grown by 4 / zoom, so a
  // picture larger than the client can be moved until its edge lies 4
  // pixels inside, and a smaller one stays centred.
  float PanLimitX() const;
  float PanLimitY() const;
};

// A scroll bar's state: the range is 0 ... 999 with the page when shown.
struct ScrollBarState {
  bool visible = false;
  int maximum = 0;
  int page = 0;
  int position = 0;
  friend bool operator==(const ScrollBarState&, const ScrollBarState&) = default;
};

// The bar of one axis for the pan, its limit and the zoom: shown when the
// limit exceeds 1, page min(999, trunc(750 / max(zoom, 1))), position
// (1000 - page) - trunc((pan + limit) / (2 * limit) * (1000 - page)).
ScrollBarState ScrollBarFor(float pan, float limit, float zoom);
// The pan of a bar position (bounded to 0 ... 1000 - page): limit * 2 *
// (b - position) / b - limit with b = 1000 - page, bounded to +-limit.
float PanForScrollPosition(int position, int page, float limit);

// Wraps a client point that left the client area across the opposite edge
// (horizontally and/or vertically): beyond the right edge to the left edge
// and so on. Returns the jump (new - old); (0, 0) when it stayed.
QPoint WrapPointInClient(QPoint* point, int clientWidth, int clientHeight, bool wrapHorizontally,
                         bool wrapVertically);

}  // namespace dantrel
