#pragma once
// The plan of the lot on the landscape wizard's position page: the outline
// of the chosen house style, the outline of the chosen pond style and the
// rectangle of the fence around the lot, drawn over a patterned background
// and dragged with the mouse inside the window. The window shows the ground
// square from (0, 0) to (S, S) of a terrain of side S: x to the right, z
// upwards, the world origin at the lower-left corner. Each icon's window
// position stands for a world point, which the wizard's Finish reads.
//
// The window reads the style files itself to get the outlines (a file that
// cannot be opened is reported with its path and leaves its icon empty; an
// empty icon cannot be picked). The fence's size comes from its owner.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "geometry/point.h"

class PlacementWin : public QWidget {
 public:
  // The drag states.
  enum Drag { kDragNone = 0, kDragPond = 1, kDragHouse = 2, kDragFence = 3 };

  // The icons' colours.
  static constexpr QRgb kFenceColour = 0x883612;     // RGB(136, 54, 18)
  static constexpr QRgb kPondColour = 0x7FBAFF;      // RGB(127, 186, 255)
  static constexpr QRgb kBuildingColour = 0xFFFFA0;  // RGB(255, 255, 160)
  static constexpr QRgb kDeckColour = 0xE1855D;      // RGB(225, 133, 93)
  // The background picture (resource) and its side.
  static constexpr int kBackgroundId = 2026;
  static constexpr int kBackgroundSide = 294;
  // The fence is picked this far outside its outline.
  static constexpr int kFencePickMargin = 4;

  using Polygon = std::vector<QPoint>;
  // The fence's width and length (x and z), in inches.
  using FenceSizeSource = std::function<Point2()>;

  PlacementWin();
  ~PlacementWin() override;

  // A hidden child of the page in the rectangle (page coordinates), the
  // plan scaled for a terrain of side terrainSize; the icons start at the
  // middle (pond, fence) and halfway down the lower half (house). False
  // without a page or with a side that is not positive.
  bool Create(QWidget* page, const QRect& rect, float terrainSize);
  // The fence's size when its outline is built; without one, the lot size.
  void SetFenceSizeSource(FenceSizeSource source) { fenceSize_ = std::move(source); }

  // The terrain's side: a new scale for the plan. The icons keep their
  // window positions (clamped into the window) and their shapes are
  // rebuilt at the new scale.
  void SetTerrainSize(float terrainSize);
  float GetTerrainSize() const { return terrainSize_; }

  // Stores the lot's width and length; a change rebuilds the fence when it
  // has a style.
  void SetLotSize(float width, float length);
  Point2 GetLotSize() const { return lot_; }
  // The fence and pond styles (empty: none). A style that differs from the
  // current one (ignoring case) rebuilds the icon; none empties it.
  void SetFenceStyle(const QString& path);
  void SetPondStyle(const QString& path);
  // The house style; the owner sets it, then loads its outlines.
  void SetHouseStyle(const QString& path) { houseStyle_ = path; }
  const QString& GetHouseStyle() const { return houseStyle_; }
  const QString& GetPondStyle() const { return pondStyle_; }
  const QString& GetFenceStyle() const { return fenceStyle_; }
  // Reads the style files into the icons' outlines.
  void LoadHouseOutlines();
  void LoadPondOutlines();
  void BuildFence();

  // ---- Positions.

  // The world point (y = 0) that a window point stands for.
  Point3 WindowToWorld(const QPoint& point) const;
  // The world points of the icons' positions.
  Point3 GetPondPosition() const { return WindowToWorld(pondPos_); }
  Point3 GetHousePosition() const { return WindowToWorld(housePos_); }
  Point3 GetFencePosition() const { return WindowToWorld(fencePos_); }
  // The world points the icons' positions stand for in the styles: the
  // centres of the boxes of their outlines (the fence's is the origin).
  const Point3& GetPondCentre() const { return pondCentre_; }
  const Point3& GetHouseCentre() const { return houseCentre_; }

  // The icons' window positions and their shapes' bounds relative to them
  // (right and bottom are the largest coordinates themselves; an empty icon
  // has left and top 2147483647, right and bottom -2147483647).
  QPoint PondWindowPosition() const { return pondPos_; }
  QPoint HouseWindowPosition() const { return housePos_; }
  QPoint FenceWindowPosition() const { return fencePos_; }
  const QRect& PondBounds() const { return pondBounds_; }
  const QRect& HouseBounds() const { return houseBounds_; }
  const QRect& FenceBounds() const { return fenceBounds_; }
  const std::vector<Polygon>& PondPolygons() const { return pondPolygons_; }
  const std::vector<Polygon>& HousePolygons() const { return housePolygons_; }
  const std::vector<QRgb>& HouseColours() const { return houseColours_; }
  const Polygon& FenceOutline() const { return fenceOutline_; }
  int GetDragState() const { return drag_; }

  // ---- The plan's shapes (public for the wizard and its tests).

  // A world offset from an icon's centre in window pixels, halves rounded
  // away from zero.
  QPoint WorldOffsetToWindow(const Point3& offset) const;
  // Turns world outlines into window polygons relative to the centre of
  // the box of all their points (returned; the origin without points);
  // bounds as above. Polygons without points are left out.
  Point3 BuildOutlines(const std::vector<std::vector<Point3>>& outlines,
                       std::vector<Polygon>& polygons, QRect& bounds) const;
  // Keeps an icon of the bounds inside the client area; one larger than
  // the window ends aligned to the right or bottom edge.
  QPoint ClampToClient(const QPoint& position, const QRect& bounds) const;
  // The icon a press at the point picks (pond before house before fence).
  Drag IconAt(const QPoint& point) const;

  // The window's face as it is painted.
  QImage DrawFace() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Paint(QPainter& painter) const;
  // Reads the outlines of the objects of the classes (and their colours)
  // from a style file; false (reported) when it cannot be opened.
  bool ReadStyleOutlines(const QString& path, bool house);
  void RebuildShapes();
  void EndDrag(bool repaint);
  QPoint& DraggedPosition();
  const QRect& DraggedBounds() const;

  float terrainSize_ = 3000.0f;
  Point2 lot_{-1.0f, -1.0f};
  QString pondStyle_;
  QString houseStyle_;
  QString fenceStyle_;
  // The world outlines last read, kept for a change of scale.
  std::vector<std::vector<Point3>> pondWorld_;
  std::vector<std::vector<Point3>> houseWorld_;
  std::vector<Polygon> pondPolygons_;
  std::vector<Polygon> housePolygons_;
  std::vector<QRgb> houseColours_;
  Polygon fenceOutline_;
  QPoint pondPos_;
  QPoint housePos_;
  QPoint fencePos_;
  QRect pondBounds_;
  QRect houseBounds_;
  QRect fenceBounds_;
  QPoint lastMouse_;
  Point3 pondCentre_;
  Point3 houseCentre_;
  QPoint dragOffset_;
  int drag_ = kDragNone;
  QImage background_;
  FenceSizeSource fenceSize_;
};
