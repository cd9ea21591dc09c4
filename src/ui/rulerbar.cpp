/*
 * Paints a ruler along an edge of the view, and a button whose menu sets or resets the rulers'
 * origin. A paint starts from the camera, which gives the units per pixel; the free functions turn
 * these into a major step and a list of ticks around the projected origin. Between paints a ruler
 * keeps the cursor line and the measured segment. Measuring runs as StartMeasure, UpdateMeasure,
 * EndMeasure, and the last two do nothing without the first. The button changes no setting itself
 * but hands the chosen command to its sink.
 */
#include "ui/rulerbar.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/app.h"
#include "app/appwin.h"
#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "ui/skinpainter.h"
#include "util/appservices.h"
#include "util/units.h"

namespace {

QColor Skin(SkinColour role) { return GetSkinPainter()->Colour(role); }

// The length of a major tick step in pixels that 36 pixels of the scale
// stand for.
constexpr double kScalePixels = 36.0;
// Tick lengths of the middle and the other minor divisions.
constexpr int kMiddleTick = 6;
constexpr int kMinorTick = 4;
// A measured segment must be longer than this in the ground plane (inches).
constexpr float kMinMeasureLength = 1.0f;
// The bracket needs more than this many pixels, its text more than the next.
constexpr int kMinBracketSpan = 5;
constexpr int kMinBracketTextSpan = 40;
// Decimals of the measured length.
constexpr int kMeasureDecimals = 2;

// The ruler-origin icon of the skin's inline icons.
constexpr int kOriginIcon = 8;

// Half away from zero, kept inside the int range.
int RoundToInt(double value) {
  // A projection can yield infinity or NaN, which lround can't turn into a usable int. The limit
  // is half of the int range, so callers may still add small offsets, such as a label's 2 pixels,
  // without overflow.
  if (!std::isfinite(value)) return 0;
  constexpr double kLimit = static_cast<double>(std::numeric_limits<int>::max() / 2);
  return static_cast<int>(std::lround(std::clamp(value, -kLimit, kLimit)));
}

bool IsSizeMoving() {
  App* app = App::Get();
  AppWin* frame = app ? app->GetMainFrame() : nullptr;
  return frame && frame->IsInSizeMove();
}

bool IsMetricOn() {
  if (const Settings* settings = GetSettings()) return settings->metric;
  AppServices* services = GetAppServices();
  return services && services->IsMetric();
}

// The ruler-origin icon with its coverage as alpha; null when the skin has
// no inline icons.
QImage LoadOriginIcon() { return GetSkinPainter()->InlineIconImage(kOriginIcon); }

// A small cross with a ring: the stand-in when the skin has no icon.
QImage DrawnOriginIcon() {
  QImage icon(13, 13, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setPen(Skin(SkinColour::kRulerOriginIcon));
  painter.drawLine(6, 0, 6, 12);
  painter.drawLine(0, 6, 12, 6);
  painter.drawEllipse(QRect(3, 3, 6, 6));
  return icon;
}

}  // namespace

// ---- The scale.

double RulerUnitPerPixel(double inchesPer1000Pixels, bool metric) {
  // The input is the world distance in inches across 1000 pixels, so 24000 becomes 2 feet per
  // pixel. The sign is dropped because x may run either way across the screen. The lower bound
  // also stands in for a result that isn't finite.
  double u = std::fabs(inchesPer1000Pixels) / 12.0 / 1000.0;
  if (metric) u *= kRulerMetresPerFoot;
  if (!std::isfinite(u)) return kRulerMinUnitPerPixel;
  return std::max(u, kRulerMinUnitPerPixel);
}

double RulerMajorSpacing(double unitPerPixel) {
  double p = kScalePixels * unitPerPixel;
  double w = 1.0;
  // The test must come before the loop, since dividing an infinite p by ten never brings it below
  // 100.
  if (!std::isfinite(p)) return 1.0;
  while (p >= 100.0) {
    p /= 10.0;
    w *= 10.0;
  }
  double step = 1.0;
  if (p > 50.0) {
    step = 100.0;
  } else if (p > 20.0) {
    step = 50.0;
  } else if (p > 10.0) {
    step = 20.0;
  } else if (p > 5.0) {
    step = 10.0;
  } else if (p > 2.0) {
    step = 5.0;
  } else if (p > 1.0) {
    step = 2.0;
  }
  return step * w;
}

int RulerDivisions(double majorPixels) {
  // Ten divisions need about 42 pixels: 40 gives 10 and so 5 divisions of 8 pixels, while 44 gives
  // 11 and 10 divisions of 4.4 pixels.
  return RoundToInt(majorPixels / 4.0) < 11 ? 5 : 10;
}

RulerScale ComputeRulerScale(double unitPerPixel) {
  RulerScale scale;
  scale.unitPerPixel = std::max(unitPerPixel, kRulerMinUnitPerPixel);
  scale.major = RulerMajorSpacing(scale.unitPerPixel);
  scale.majorPixels = scale.major / scale.unitPerPixel;
  scale.divisions = RulerDivisions(scale.majorPixels);
  return scale;
}

std::vector<RulerTick> ComputeRulerTicks(const RulerScale& scale, double origin, int length,
                                         bool metric) {
  std::vector<RulerTick> ticks;
  const double step = scale.majorPixels;
  if (!std::isfinite(origin) || !std::isfinite(step) || step <= 0.0 || scale.divisions <= 0)
    return ticks;
  const QString suffix = metric ? QStringLiteral(" m") : QStringLiteral("'");

  // Start one whole major step before the ruler's start, so that the label
  // of a tick just left of it still shows its end.
  double f = origin;
  double value = 0.0;
  if (f > 0.0) {
    // With the origin at 100 and a step of 40 pixels, k is 4 and f becomes -60. Four steps later
    // the value is back at 0 exactly at the origin, so position and value have to move by the same
    // k.
    const double k = std::trunc(f / step) + 2.0;
    f -= k * step;
    value = -k * scale.major;
  } else if (f < -step) {
    // An origin far to the left: skip the steps that lie wholly before the
    // ruler instead of walking through them.
    const double k = std::floor(-f / step) - 1.0;
    // An origin at -1000 with a step of 40 gives k = 24, so the walk starts at -40 with the value
    // of step 24. At -60 k is 0 and nothing is skipped.
    if (k > 0.0) {
      f += k * step;
      value = k * scale.major;
    }
  }

  const int divisions = scale.divisions;
  const int middle = divisions == 10 ? divisions / 2 : -1;
  while (f < length) {
    for (int i = 0; i < divisions; ++i) {
      RulerTick tick;
      // Each division is rounded from the exact sum, so fractional widths don't pile up rounding
      // errors within a step. Some positions lie before 0 or past the length, outside the painted
      // area.
      tick.position = RoundToInt(f + i * step / divisions);
      if (i == 0) {
        tick.kind = RulerTickKind::kMajor;
        tick.label = platform::CFormat("%d", RoundToInt(std::fabs(value))) + suffix;
      } else {
        tick.kind = i == middle ? RulerTickKind::kMiddle : RulerTickKind::kMinor;
      }
      ticks.push_back(std::move(tick));
    }
    f += step;
    value += scale.major;
  }
  return ticks;
}

// ---- The measuring bracket.

RulerBracket ComputeRulerBracket(const Point3& start, const Point3& end, int orientation,
                                 int startPixel, int endPixel) {
  RulerBracket bracket;
  const Point3 v = end - start;
  // Height is ignored: only x and z count. The negated comparison also turns away a NaN length.
  if (!(std::sqrt(v.x * v.x + v.z * v.z) > kMinMeasureLength)) return bracket;
  bracket.from = std::min(startPixel, endPixel);
  bracket.to = std::max(startPixel, endPixel);
  // The subtraction is done in 64 bits so that pixels at opposite ends of the int range can't
  // overflow. A span of 5 shows nothing, 6 to 40 the bracket alone, 41 and more the text too.
  const int64_t span = static_cast<int64_t>(bracket.to) - bracket.from;
  if (span <= kMinBracketSpan) return bracket;
  bracket.visible = true;
  if (span > kMinBracketTextSpan) {
    // Each ruler shows the part of the segment along its own axis, not the full length: a segment
    // of 36 inches along x and 48 along z counts as 36 on the horizontal ruler and 48 on the
    // vertical one.
    const float length = std::fabs(orientation == RulerBar::kHorizontal ? v.x : v.z);
    bracket.text = QStringLiteral("  ") + FormatValue(ValueKind::Length, length, kMeasureDecimals) +
                   QStringLiteral("  ");
  }
  return bracket;
}

// ---- The cursor line.

QRect RulerCursorLine(int orientation, const QSize& size, const QPoint& cursor) {
  // The line stops one pixel short of the far edge, which leaves the base line whole.
  if (orientation == RulerBar::kHorizontal)
    return QRect(cursor.x(), 0, 1, std::max(1, size.height() - 1));
  return QRect(0, cursor.y(), std::max(1, size.width() - 1), 1);
}

void InvertDottedLine(QImage& picture, const QRect& line) {
  if (line.isEmpty()) return;
  if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32 &&
      picture.format() != QImage::Format_ARGB32_Premultiplied) {
    picture = picture.convertToFormat(QImage::Format_RGB32);
  }
  // The line is in logical pixels; each dot covers a whole logical pixel,
  // which is several device pixels on a scaled screen.
  const double ratio = std::max(1.0, picture.devicePixelRatio());
  // Both edges of a dot are floored the same way, so at a ratio of 1.5 logical pixel 0 covers
  // device pixel 0, pixel 1 covers 1 and 2, and pixel 2 starts at 3, without gaps or overlap.
  auto device = [ratio](int logical) { return static_cast<int>(std::floor(logical * ratio)); };
  for (int dy = 0; dy < line.height(); dy += 2) {
    const int ly = line.y() + dy;
    for (int dx = 0; dx < line.width(); dx += 2) {
      const int lx = line.x() + dx;
      for (int y = std::max(device(ly), 0); y < std::min(device(ly + 1), picture.height()); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = std::max(device(lx), 0); x < std::min(device(lx + 1), picture.width());
             ++x) {
          row[x] = (row[x] & 0xFF000000u) | (~row[x] & 0x00FFFFFFu);
        }
      }
    }
  }
}

// ---- The ruler size.

int GetRulerSize() {
  int dpi = 96;
  if (QGuiApplication::instance()) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const int logical = static_cast<int>(std::lround(screen->logicalDotsPerInch()));
      if (logical > 0) dpi = logical;
    }
  }
  // Rounds 16 pixels at 96 dpi up to whole pixels: 96 gives 16, 120 gives 20 and 100 gives 17
  // instead of 16.67.
  return (dpi * 16 + 95) / 96;
}

// ---- RulerBar.

RulerBar::RulerBar(int orientation, QWidget* parent)
    : QWidget(parent), orientation_(orientation == kVertical ? kVertical : kHorizontal) {
  setGeometry(0, 0, 1, 1);
  setCursor(Qt::ArrowCursor);
  // Qt then skips erasing the background, which works because paintEvent covers the whole exposed
  // rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  font_ = QFont(QStringLiteral("Tahoma"));
  font_.setPointSize(8);
}

RulerBar::~RulerBar() = default;

void RulerBar::TrackCursor() {
  if (!isVisible()) return;
  std::optional<QPoint> cursor;
  const View* view = GetView();
  const Viewport* viewport = view ? view->GetViewport() : nullptr;
  if (viewport) {
    // The cursor counts only inside the view's client area, right and bottom edges excluded;
    // elsewhere the empty value takes the line away.
    const ScreenRect client = viewport->GetClientRect();
    const ScreenPoint point = viewport->GetCursorPosClient();
    if (point.x >= client.left && point.x < client.right && point.y >= client.top &&
        point.y < client.bottom) {
      cursor = mapFromGlobal(viewport->mapToGlobal(QPoint(point.x, point.y)));
    }
  }
  TrackCursorAt(cursor);
}

// Only marks rectangles for repainting; paintEvent draws the line from line_ and lineDrawn_. When
// the line moves, both the old and the new rectangle are needed, or the old dots would stay on
// screen.
void RulerBar::TrackCursorAt(const std::optional<QPoint>& cursor) {
  if (!cursor) {
    if (lineDrawn_) {
      lineDrawn_ = false;
      update(line_);
    }
    return;
  }
  const QRect line = RulerCursorLine(orientation_, size(), *cursor);
  if (lineDrawn_ && line == line_) return;
  if (lineDrawn_) update(line_);
  line_ = line;
  lineDrawn_ = true;
  update(line_);
}

// Nothing is repainted here, as a segment with equal ends has no bracket yet.
void RulerBar::StartMeasure(const Point3& point) {
  measureStart_ = point;
  measureEnd_ = point;
  measuring_ = true;
}

void RulerBar::UpdateMeasure(const Point3& point) {
  if (!measuring_) return;
  measureEnd_ = point;
  // repaint paints at once, where update would wait for the event loop, so the bracket keeps up
  // with the moving end.
  repaint();
}

void RulerBar::EndMeasure() {
  if (!measuring_) return;
  measuring_ = false;
  repaint();
}

void RulerBar::paintEvent(QPaintEvent* event) {
  const qreal ratio = devicePixelRatioF();
  // The whole ruler is rendered in device pixels even for a narrow exposed strip, and only the
  // strip is copied. At a ratio of 2, a strip at x 10, 20 wide, is read from x 20, 40 wide.
  QImage picture(size() * ratio, QImage::Format_RGB32);
  picture.setDevicePixelRatio(ratio);
  RenderRuler(picture);
  // The cursor line is drawn over the finished picture, so repainting the
  // rectangles of the old and the new line moves it.
  if (lineDrawn_) InvertDottedLine(picture, line_);
  QPainter painter(this);
  painter.drawImage(event->rect(), picture, QRectF(QPointF(event->rect().topLeft()) * ratio,
                                                   QSizeF(event->rect().size()) * ratio));
}

void RulerBar::RenderRuler(QImage& picture) {
  picture.fill(Skin(SkinColour::kRulerBackground));
  QPainter painter(&picture);
  if (!IsSizeMoving()) PaintScale(painter);
  // The base line along the edge that faces the view.
  painter.setPen(Skin(SkinColour::kRulerMarks));
  if (orientation_ == kHorizontal) {
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
  } else {
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
  }
}

// Measures the world x distance between two points 1000 pixels apart on the view's top edge, the
// span RulerUnitPerPixel divides by. Both orientations use this horizontal measure and so share
// one scale. A result of 0 means no viewport or no invertible camera matrix, and PaintScale then
// draws no ticks.
double RulerBar::ComputeUnitPerPixel() const {
  const View* view = GetView();
  const Viewport* viewport = view ? view->GetViewport() : nullptr;
  if (!viewport) return 0.0;
  Matrix4 inverse;
  if (!InvertMatrix(view->GetCamera().View() * view->GetProjection(), &inverse)) return 0.0;
  const ScreenRect client = viewport->GetClientRect();
  Point3 a;
  Point3 b;
  UnprojectScreenPoint(a, inverse, ScreenPoint(0, 0), client);
  UnprojectScreenPoint(b, inverse, ScreenPoint(1000, 0), client);
  return RulerUnitPerPixel(b.x - a.x, IsMetricOn());
}

bool RulerBar::ProjectAlong(const Point3& point, double& pixel) const {
  const View* view = GetView();
  const Viewport* viewport = view ? view->GetViewport() : nullptr;
  if (!viewport) return false;
  const Matrix4& cameraView = view->GetCamera().View();
  const Matrix4& projection = view->GetProjection();
  Point2 screen;
  ProjectPointToScreen(kIdentityMatrix, cameraView, projection, cameraView * projection, point,
                       screen, viewport->GetClientRect());
  // From the viewport's client coordinates to the ruler's.
  const QPoint offset = mapFromGlobal(viewport->mapToGlobal(QPoint(0, 0)));
  pixel = orientation_ == kHorizontal ? screen.x + offset.x() : screen.y + offset.y();
  return std::isfinite(pixel);
}

void RulerBar::PaintScale(QPainter& painter) {
  const double unitPerPixel = ComputeUnitPerPixel();
  if (unitPerPixel <= 0.0) return;
  const Settings* settings = GetSettings();
  const Point3 origin = settings ? settings->GetRulerOrigin() : Point3();
  double originPixel = 0.0;
  if (!ProjectAlong(origin, originPixel)) return;

  const bool horizontal = orientation_ == kHorizontal;
  const int length = horizontal ? width() : height();
  const int thickness = horizontal ? height() : width();
  const RulerScale scale = ComputeRulerScale(unitPerPixel);
  const std::vector<RulerTick> ticks =
      ComputeRulerTicks(scale, originPixel, length, IsMetricOn());

  painter.setFont(font_);
  painter.setPen(Skin(SkinColour::kRulerMarks));
  const QFontMetrics metrics(font_);
  for (const RulerTick& tick : ticks) {
    const int at = tick.position;
    const int reach = tick.kind == RulerTickKind::kMajor    ? thickness
                      : tick.kind == RulerTickKind::kMiddle ? kMiddleTick
                                                            : kMinorTick;
    if (horizontal) {
      painter.drawLine(at, height() - reach, at, height() - 1);
    } else {
      painter.drawLine(width() - reach, at, width() - 1, at);
    }
    if (tick.kind != RulerTickKind::kMajor) continue;
    // Labels start at the tick, the text cell's top 2 pixels above the
    // ruler (horizontal) or 3 pixels inside its right edge (vertical,
    // running downwards).
    if (horizontal) {
      painter.drawText(QPoint(at + 2, -2 + metrics.ascent()), tick.label);
    } else {
      painter.save();
      painter.translate(width() - 3, at + 2);
      painter.rotate(90.0);
      painter.drawText(QPoint(0, metrics.ascent()), tick.label);
      painter.restore();
    }
  }

  // The bracket comes after the ticks so that its fill covers those it spans.
  if (!measuring_) return;
  double startPixel = 0.0;
  double endPixel = 0.0;
  if (!ProjectAlong(measureStart_, startPixel) || !ProjectAlong(measureEnd_, endPixel)) return;
  const RulerBracket bracket = ComputeRulerBracket(
      measureStart_, measureEnd_, orientation_, RoundToInt(startPixel), RoundToInt(endPixel));
  if (bracket.visible) PaintBracket(painter, bracket);
}

void RulerBar::PaintBracket(QPainter& painter, const RulerBracket& bracket) {
  const bool horizontal = orientation_ == kHorizontal;
  const int thickness = horizontal ? height() : width();
  const int from = bracket.from;
  const int to = bracket.to;
  const int middle = thickness / 2;
  // In ruler axes: a along the ruler, b across it.
  auto line = [&](int a1, int b1, int a2, int b2) {
    if (horizontal) {
      painter.drawLine(a1, b1, a2, b2);
    } else {
      painter.drawLine(b1, a1, b2, a2);
    }
  };
  const QRect area = horizontal ? QRect(from, 0, to - from, thickness)
                                : QRect(0, from, thickness, to - from);
  painter.fillRect(area, Skin(SkinColour::kRulerBracket));
  painter.setPen(Skin(SkinColour::kRulerMarks));
  line(from, 0, from, thickness - 1);
  line(to, 0, to, thickness - 1);
  line(from, middle, to, middle);
  // Small arrowheads at both ends of the middle line, pointing inwards:
  // a line of 5 pixels across it beside the end, one of 3 pixels next.
  line(from + 1, middle - 2, from + 1, middle + 2);
  line(from + 2, middle - 1, from + 2, middle + 1);
  line(to - 1, middle - 2, to - 1, middle + 2);
  line(to - 2, middle - 1, to - 2, middle + 1);

  if (bracket.text.isEmpty()) return;
  const QFontMetrics metrics(font_);
  const int textLength = metrics.horizontalAdvance(bracket.text);
  const int start = (from + to) / 2 - textLength / 2;
  // Text as wide as the bracket or wider is left out: between 100 and 200 a text of 60 starts at
  // 120, while one of 100 would start at 100 and is dropped.
  if (start <= from) return;
  painter.setFont(font_);
  // The opaque background blanks the middle line behind the text, with the spaces at its ends as a
  // margin. The mode is set back below because the painter belongs to the caller.
  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(Skin(SkinColour::kRulerBracket));
  if (horizontal) {
    painter.drawText(QPoint(start, metrics.ascent()), bracket.text);
  } else {
    painter.save();
    painter.translate(width() - 2, start);
    painter.rotate(90.0);
    painter.drawText(QPoint(0, metrics.ascent()), bracket.text);
    painter.restore();
  }
  painter.setBackgroundMode(Qt::TransparentMode);
}

// ---- RulerOrigin.

RulerOrigin::RulerOrigin(QWidget* parent) : QAbstractButton(parent) {
  setToolTip(platform::LoadString(6571));
  setFocusPolicy(Qt::NoFocus);
  icon_ = LoadOriginIcon();
  if (icon_.isNull()) icon_ = DrawnOriginIcon();
}

RulerOrigin::~RulerOrigin() = default;

void RulerOrigin::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (IsSizeMoving()) return;
  const QRect face = rect();
  painter.fillRect(face, Skin(highlighted_ || isDown() ? SkinColour::kRulerOriginHot
                                                      : SkinColour::kRulerOrigin));
  const QPoint at((face.width() - icon_.width()) / 2, (face.height() - icon_.height()) / 2);
  painter.drawImage(at, icon_);
  painter.setPen(Skin(SkinColour::kRulerMarks));
  painter.drawLine(face.right(), 0, face.right(), face.bottom());
  painter.drawLine(0, face.bottom(), face.right(), face.bottom());
}

void RulerOrigin::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
    QAbstractButton::mousePressEvent(event);
    return;
  }
  event->accept();
  // The menu opens on the press and the call returns only when it closes, so the command is sent
  // after that. The base class isn't told of the press, so the button's own click handling doesn't
  // start.
  const int command = ChooseCommand(event->globalPosition().toPoint());
  if (command != 0 && sink_) sink_(command);
}

void RulerOrigin::enterEvent(QEnterEvent* event) {
  highlighted_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void RulerOrigin::leaveEvent(QEvent* event) {
  highlighted_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

int RulerOrigin::ChooseCommand(const QPoint& globalPos) {
  QMenu menu(this);
  QAction* set = menu.addAction(platform::LoadString(1805));
  QAction* reset = menu.addAction(platform::LoadString(1806));
  // exec gives null when the menu is dismissed, which matches neither action and ends as 0, the
  // value for no command.
  QAction* chosen = menu.exec(globalPos);
  if (chosen == set) return kSetOriginCommand;
  if (chosen == reset) return kResetOriginCommand;
  return 0;
}
