#pragma once
// The rulers of the plan view: one along the top and one along the left
// edge of the view, with the ruler-origin button in the corner where they
// meet. They show distances from the ruler origin (a design setting) in
// feet or metres at a spacing that follows the zoom, mark the mouse
// position with a dotted line and, while a tool draws or moves an outline,
// show a bracket with the measured length.
//
// The scale, the ticks and the bracket are computed by the free functions
// below from plain numbers; the widgets gather those numbers from the view
// and paint them.

#include <QAbstractButton>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "geometry/point.h"

class QPainter;

// ---- The scale.

// Below this, one pixel counts as this long (feet or metres).
inline constexpr double kRulerMinUnitPerPixel = 0.00001;
// Metres in a foot, as the rulers convert.
inline constexpr double kRulerMetresPerFoot = 0.304799999536704;

// The length of one pixel in the ruler's unit from the scene distance (in
// inches) that 1000 pixels of the view span: feet, or metres when metric;
// at least kRulerMinUnitPerPixel.
double RulerUnitPerPixel(double inchesPer1000Pixels, bool metric);

// The major spacing S in the ruler's unit for a pixel length: the length of
// 36 pixels brought to 1..100 by powers of ten, then rounded up to the next
// of 1, 2, 5, 10, 20, 50, 100 (times the power of ten).
double RulerMajorSpacing(double unitPerPixel);

// The minor divisions of a major step of the given pixel length: 5 while
// a quarter of it rounds below 11, else 10.
int RulerDivisions(double majorPixels);

struct RulerScale {
  double unitPerPixel = 1.0;  // feet or metres per pixel
  double major = 1.0;         // S, feet or metres between labelled ticks
  double majorPixels = 1.0;   // P = S / unitPerPixel
  int divisions = 10;
};
RulerScale ComputeRulerScale(double unitPerPixel);

enum class RulerTickKind {
  kMajor,   // full height, labelled
  kMiddle,  // 6 pixels, the half of a major step of 10 divisions
  kMinor,   // 4 pixels
};

struct RulerTick {
  int position = 0;  // pixels along the ruler
  RulerTickKind kind = RulerTickKind::kMinor;
  QString label;  // major ticks only: the absolute distance and the unit
};

// The ticks from the start of a major step at or left of 0 up to the end
// of the ruler (length pixels). origin: where the ruler origin lies along
// the ruler, in ruler pixels (it may be off the ruler either side).
// Labels are "%d" of the absolute distance rounded half away from zero,
// followed by " m" when metric, else "'".
std::vector<RulerTick> ComputeRulerTicks(const RulerScale& scale, double origin, int length,
                                         bool metric);

// ---- The measuring bracket.

struct RulerBracket {
  bool visible = false;
  int from = 0;  // pixels along the ruler, from <= to
  int to = 0;
  QString text;  // the measured length; empty when the bracket is too short
};

// The bracket of a measured segment: start and end in scene inches, and
// where they project along the ruler (ruler pixels). Nothing for a segment
// of at most one inch in the ground plane or a span of at most 5 pixels;
// the text ("  %s  " with the length along the ruler's axis, x for the
// horizontal ruler, z for the vertical one) only above 40 pixels.
RulerBracket ComputeRulerBracket(const Point3& start, const Point3& end, int orientation,
                                 int startPixel, int endPixel);

// ---- The cursor line.

// The line that marks a cursor position (ruler coordinates) on a ruler of
// the given client size: across the ruler at the cursor's x (horizontal)
// or y (vertical), one pixel wide.
QRect RulerCursorLine(int orientation, const QSize& size, const QPoint& cursor);

// Inverts every other pixel of the line in the picture, starting at the
// line's origin (rows and columns of even offset from it): drawing it
// twice restores the picture.
void InvertDottedLine(QImage& picture, const QRect& line);

// ---- The widgets.

// The ruler thickness: 16 pixels at 96 dots per inch, scaled to the
// screen's logical dots per inch (96 when unknown).
int GetRulerSize();

class RulerBar : public QWidget {
 public:
  static constexpr int kHorizontal = 0;
  static constexpr int kVertical = 1;

  // orientation: kHorizontal or kVertical. Starts at (0, 0, 1, 1); the view
  // lays it out.
  RulerBar(int orientation, QWidget* parent);
  ~RulerBar() override;

  int GetOrientation() const { return orientation_; }

  // Moves the dotted cursor line to the mouse position over the view, or
  // removes it when the mouse is not over the view. Nothing while hidden.
  void TrackCursor();
  // The same with a known position: the cursor in ruler coordinates, none
  // when it is not over the view.
  void TrackCursorAt(const std::optional<QPoint>& cursor);
  bool HasCursorLine() const { return lineDrawn_; }
  QRect GetCursorLine() const { return lineDrawn_ ? line_ : QRect(); }

  // The measuring bracket of the outline tools (scene points).
  void StartMeasure(const Point3& point);
  void UpdateMeasure(const Point3& point);
  void EndMeasure();
  bool IsMeasuring() const { return measuring_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The ruler's picture without the cursor line.
  void RenderRuler(QImage& picture);
  void PaintScale(QPainter& painter);
  void PaintBracket(QPainter& painter, const RulerBracket& bracket);
  // Where a scene point lands along this ruler (ruler pixels); false
  // without a view.
  bool ProjectAlong(const Point3& point, double& pixel) const;
  double ComputeUnitPerPixel() const;

  int orientation_;
  QFont font_;
  QRect line_;
  bool lineDrawn_ = false;
  Point3 measureStart_;
  Point3 measureEnd_;
  bool measuring_ = false;
};

// The button in the corner of the rulers. A press of either mouse button
// offers "Set Ruler Origin..." and "Reset Ruler Origin"; the chosen
// command goes to the command sink.
class RulerOrigin : public QAbstractButton {
 public:
  static constexpr int kSetOriginCommand = 1804;
  static constexpr int kResetOriginCommand = 1243;

  explicit RulerOrigin(QWidget* parent = nullptr);
  ~RulerOrigin() override;

  using CommandSink = std::function<void(int command)>;
  void SetCommandSink(CommandSink sink) { sink_ = std::move(sink); }

  // The face picture (the ruler-origin icon, or a drawn cross when the
  // icon cannot be read).
  const QImage& GetIcon() const { return icon_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  // Pops the menu at the global position; the chosen command (0 for none)
  // goes to the sink. Tests replace the menu.
  virtual int ChooseCommand(const QPoint& globalPos);

 private:
  CommandSink sink_;
  QImage icon_;
  bool highlighted_ = false;
};
