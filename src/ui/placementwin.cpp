/*
 * Turns style files into flat shapes and lets the user place them on a plan of the lot. Outlines
 * are read in world units, kept, and scaled by BuildOutlines to pixel polygons around the icon's
 * own centre; Paint then only shifts them to the icon's position. Dragging therefore changes
 * nothing but that position, which WindowToWorld converts back to world units. A new terrain size
 * rebuilds the polygons from the kept outlines without reading files again. Create comes first,
 * because the scale depends on the window's size, and a house appears only when LoadHouseOutlines
 * follows SetHouseStyle.
 */
#include "ui/placementwin.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>

#include "core/classes.h"
#include "core/object.h"
#include "core/scenequeries.h"
#include "core/sceneobjectlist.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "ui/bitmap.h"
#include "ui/uimetrics.h"

namespace placementwin_detail {

// The empty bounds are inside out, with the low sides at the largest value and the high sides at
// the smallest, so the first point given to Widen replaces all four.
constexpr int kEmptyLow = INT_MAX;
constexpr int kEmptyHigh = -INT_MAX;

QRect EmptyBounds() { return QRect(QPoint(kEmptyLow, kEmptyLow), QPoint(kEmptyHigh, kEmptyHigh)); }

bool IsEmptyBounds(const QRect& bounds) {
  return bounds.left() > bounds.right() || bounds.top() > bounds.bottom();
}

// Whether the point lies in the bounds placed at the position (right and
// bottom included). Empty bounds hold nothing.
bool InBounds(const QPoint& point, const QPoint& position, const QRect& bounds, int grow = 0,
              int raiseTop = 0) {
  // The arithmetic below is done in 64 bits, because a point minus a position, or a side plus its
  // margin, could leave the int range.
  if (IsEmptyBounds(bounds)) return false;
  const int64_t x = static_cast<int64_t>(point.x()) - position.x();
  const int64_t y = static_cast<int64_t>(point.y()) - position.y();
  return x >= static_cast<int64_t>(bounds.left()) - grow &&
         x <= static_cast<int64_t>(bounds.right()) + grow &&
         y >= static_cast<int64_t>(bounds.top()) - grow - raiseTop &&
         y <= static_cast<int64_t>(bounds.bottom()) + grow;
}

// Halves away from zero, kept inside the int range.
int RoundToPixel(double value) {
  // NaN and infinity have no pixel and become 0; casting them to int would be undefined.
  if (!std::isfinite(value)) return 0;
  const double rounded = std::round(value);
  // The limit of one thousand million leaves room to add a window position to the result without
  // overflow.
  return static_cast<int>(std::clamp(rounded, -1.0e9, 1.0e9));
}

// The four tests are independent rather than else branches, since the first point after
// EmptyBounds has to set both the left and the right side. Each setter moves one side and leaves
// the opposite one in place.
void Widen(QRect& bounds, const QPoint& p) {
  if (p.x() < bounds.left()) bounds.setLeft(p.x());
  if (p.y() < bounds.top()) bounds.setTop(p.y());
  if (p.x() > bounds.right()) bounds.setRight(p.x());
  if (p.y() > bounds.bottom()) bounds.setBottom(p.y());
}

// The plan's stand-in background when the picture is missing: a grass
// tile of soft speckles.
QImage DrawnBackground() {
  const int side = PlacementWin::kBackgroundSide;
  QImage tile(side, side, QImage::Format_RGB32);
  tile.fill(QColor(0x6E, 0x9A, 0x4A));
  // The seed is fixed, so the tile comes out the same each time it is drawn.
  std::mt19937 random(0x2026u);
  std::uniform_int_distribution<int> coordinate(0, side - 1);
  std::uniform_int_distribution<int> shade(-18, 18);
  QPainter painter(&tile);
  // With a side of 294 this makes 86436 / 12 = 7203 strokes, each three pixels high.
  for (int i = 0; i < side * side / 12; ++i) {
    const int s = shade(random);
    // The shade of at most 18 either way keeps the channels in range: red runs from 92 to 128, and
    // blue moves half as far, from 65 to 83.
    painter.setPen(QColor(0x6E + s, 0x9A + s, 0x4A + s / 2));
    const int x = coordinate(random), y = coordinate(random);
    painter.drawLine(x, y, x, y + 2);
  }
  return tile;
}

// The wait cursor for one step.
class WaitCursor {
 public:
  // Override cursors form a stack, so each push needs exactly one restore. The destructor does it
  // on every way out of the scope, and copying is forbidden because a copy would restore twice.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

int LineHeight() { return GetUiMetrics().fontHeight; }

}  // namespace placementwin_detail


PlacementWin::PlacementWin() {
  // Qt does not clear the window before painting, so Paint has to cover the whole client area; its
  // background fill does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A default QRect is empty too, but its left and top are 0, and Widen would keep those zeros.
  // These values are also what the bounds getters return for an empty icon.
  pondBounds_ = houseBounds_ = fenceBounds_ = placementwin_detail::EmptyBounds();
  hide();
}

PlacementWin::~PlacementWin() = default;

bool PlacementWin::Create(QWidget* page, const QRect& rect, float terrainSize) {
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes;
  // infinity is caught by the second test.
  if (page == nullptr || !(terrainSize > 0.0f) || !std::isfinite(terrainSize) ||
      rect.width() <= 0 || rect.height() <= 0)
    return false;
  setParent(page);
  // WorldOffsetToWindow divides by the terrain size and multiplies by this window's width and
  // height, so the geometry must be set before any outline is built.
  setGeometry(rect);
  setFont(GetUiMetrics().font);
  // An explicitly hidden child stays hidden when its page is shown, until it is shown itself.
  hide();
  terrainSize_ = terrainSize;
  background_ = LoadResourceImage(kBackgroundId);
  if (background_.isNull()) background_ = placementwin_detail::DrawnBackground();
  const int w = rect.width(), h = rect.height();
  // In a 300 by 300 window the pond and fence start at (150, 150) and the house at (150, 225).
  pondPos_ = QPoint(w / 2, h / 2);
  housePos_ = QPoint(w / 2, h * 3 / 4);
  fencePos_ = QPoint(w / 2, h / 2);
  return true;
}

void PlacementWin::SetTerrainSize(float terrainSize) {
  // An invalid size is ignored and the old scale stays. An unchanged size skips the rebuild.
  if (!(terrainSize > 0.0f) || !std::isfinite(terrainSize) || terrainSize == terrainSize_) return;
  terrainSize_ = terrainSize;
  RebuildShapes();
}

void PlacementWin::RebuildShapes() {
  // BuildOutlines appends to the polygons it is given and resets only the bounds, so its callers
  // clear the polygons first.
  housePolygons_.clear();
  pondPolygons_.clear();
  houseCentre_ = BuildOutlines(houseWorld_, housePolygons_, houseBounds_);
  pondCentre_ = BuildOutlines(pondWorld_, pondPolygons_, pondBounds_);
  if (!fenceStyle_.isEmpty()) BuildFence();
  // The pairs hold pointers to the members, so assigning through them moves the icons themselves.
  // A shape that grew with the new scale may now cross an edge, hence the clamping; empty icons
  // stay where they are.
  for (auto [position, bounds] : {std::pair{&pondPos_, &pondBounds_},
                                  std::pair{&housePos_, &houseBounds_},
                                  std::pair{&fencePos_, &fenceBounds_}}) {
    if (!placementwin_detail::IsEmptyBounds(*bounds)) *position = ClampToClient(*position, *bounds);
  }
  update();
}

void PlacementWin::SetLotSize(float width, float length) {
  // The lot starts at -1 by -1, so the first real size counts as a change. Without a fence style
  // only the size is stored, and SetFenceStyle builds the outline later.
  if (width == lot_.x && length == lot_.y) return;
  lot_ = Point2(width, length);
  if (!fenceStyle_.isEmpty()) BuildFence();
}

void PlacementWin::SetFenceStyle(const QString& path) {
  if (path.isEmpty()) {
    fenceStyle_.clear();
    fenceOutline_.clear();
    fenceBounds_ = placementwin_detail::EmptyBounds();
    update();
    return;
  }
  // The style only decides whether there is a fence; BuildFence takes the shape from the size and
  // not from this path.
  if (QString::compare(path, fenceStyle_, Qt::CaseInsensitive) == 0) return;
  fenceStyle_ = path;
  BuildFence();
}

void PlacementWin::SetPondStyle(const QString& path) {
  if (path.isEmpty()) {
    // The world outlines go as well as the polygons; otherwise the next change of scale would
    // bring the removed pond back.
    pondStyle_.clear();
    pondWorld_.clear();
    pondPolygons_.clear();
    pondBounds_ = placementwin_detail::EmptyBounds();
    pondCentre_ = Point3();
    update();
    return;
  }
  // Naming the current style again does not read its file again. LoadPondOutlines can be called
  // directly for that.
  if (QString::compare(path, pondStyle_, Qt::CaseInsensitive) == 0) return;
  pondStyle_ = path;
  LoadPondOutlines();
}

// ---- Shapes.

QPoint PlacementWin::WorldOffsetToWindow(const Point3& offset) const {
  // z is negated because it grows upwards while window y grows downwards. With a 300 pixel window
  // and a terrain of 3000, an offset of x 150 and z 150 becomes (15, -15).
  const double s = terrainSize_ > 0.0f ? terrainSize_ : 1.0f;
  return QPoint(placementwin_detail::RoundToPixel(offset.x * static_cast<double>(width()) / s),
                placementwin_detail::RoundToPixel(-offset.z * static_cast<double>(height()) / s));
}

Point3 PlacementWin::WindowToWorld(const QPoint& point) const {
  const double s = terrainSize_;
  // A side of at least 1 avoids dividing by zero. In a 300 by 300 window on a terrain of 3000, the
  // point (150, 225) gives x 1500 and z (300 - 225) * 3000 / 300 = 750.
  const double w = std::max(width(), 1), h = std::max(height(), 1);
  return Point3(static_cast<float>(point.x() * s / w), 0.0f,
                static_cast<float>((h - point.y()) * s / h));
}

Point3 PlacementWin::BuildOutlines(const std::vector<std::vector<Point3>>& outlines,
                                   std::vector<Polygon>& polygons, QRect& bounds) const {
  // One box covers all the outlines, so the parts of a style, such as a house and its deck, keep
  // their places relative to each other around a common centre.
  BoundingBox box;
  for (const std::vector<Point3>& outline : outlines)
    for (const Point3& p : outline) box.Extend(p);
  const Point3 centre = box.IsValid() ? box.Center() : Point3();
  bounds = placementwin_detail::EmptyBounds();
  for (const std::vector<Point3>& outline : outlines) {
    Polygon polygon;
    polygon.reserve(outline.size());
    for (const Point3& p : outline) {
      const QPoint q = WorldOffsetToWindow(p - centre);
      polygon.push_back(q);
      placementwin_detail::Widen(bounds, q);
    }
    // Empty polygons are dropped here just as ReadStyleOutlines gives them no colour, which keeps
    // polygon and colour indexes in step.
    if (!polygon.empty()) polygons.push_back(std::move(polygon));
  }
  return centre;
}

bool PlacementWin::ReadStyleOutlines(const QString& path, bool house) {
  std::vector<std::vector<Point3>>& world = house ? houseWorld_ : pondWorld_;
  // Cleared before the path is looked at, so an empty path or an unreadable file leaves no
  // outlines of the previous style.
  world.clear();
  if (house) houseColours_.clear();
  if (path.isEmpty()) return false;
  SceneObjectList list;
  const bool opened = LoadObjectFile(path, list, this);
  for (const Object* object : list.UpdateOrder()) {
    if (object == nullptr) continue;
    // For a house the two accepted classes are building and deck, for a pond they are pond and
    // stream; other objects in the file are passed over.
    const bool first = object->IsKindOf(house ? kClassBuilding : kClassPond);
    const bool second = object->IsKindOf(house ? kClassDeck : kClassStream);
    if (!first && !second) continue;
    const Shape* shape = object->GetShape();
    if (shape == nullptr) continue;
    world.push_back(shape->outline.points);
    // An outline without points is kept in the world list but gets no colour. With a building, an
    // empty outline and a deck there are two colours, matching the two polygons BuildOutlines
    // makes.
    if (house && !world.back().empty())
      houseColours_.push_back(first ? kBuildingColour : kDeckColour);
  }
  // The shapes belong to the listed objects, so their points are copied out above before the
  // objects are deleted.
  list.DeleteAll();
  return opened;
}

// Builds the polygons whether or not the file opened: without outlines the bounds come out empty
// and the icon disappears.
void PlacementWin::LoadPondOutlines() {
  const placementwin_detail::WaitCursor wait;
  pondPolygons_.clear();
  ReadStyleOutlines(pondStyle_, false);
  pondCentre_ = BuildOutlines(pondWorld_, pondPolygons_, pondBounds_);
  update();
}

// Reads whatever path SetHouseStyle stored last; the setter itself changes nothing on the plan.
void PlacementWin::LoadHouseOutlines() {
  const placementwin_detail::WaitCursor wait;
  housePolygons_.clear();
  ReadStyleOutlines(houseStyle_, true);
  houseCentre_ = BuildOutlines(houseWorld_, housePolygons_, houseBounds_);
  update();
}

void PlacementWin::BuildFence() {
  fenceOutline_.clear();
  fenceBounds_ = placementwin_detail::EmptyBounds();
  // The source, when there is one, is asked on every build and takes precedence over the stored
  // lot.
  const Point2 size = fenceSize_ ? fenceSize_() : lot_;
  const float w = size.x * 0.5f, l = size.y * 0.5f;
  // The outline starts at the top left and repeats that corner to close the line. A lot of 600 by
  // 400 at 10 units a pixel gives (-30, -20), (30, -20), (30, 20), (-30, 20), (-30, -20). Paint
  // relies on the first two being the top edge.
  for (const Point3& corner : {Point3(-w, 0, l), Point3(w, 0, l), Point3(w, 0, -l),
                               Point3(-w, 0, -l), Point3(-w, 0, l)}) {
    const QPoint q = WorldOffsetToWindow(corner);
    fenceOutline_.push_back(q);
    placementwin_detail::Widen(fenceBounds_, q);
  }
  update();
}

// ---- Dragging.

QPoint PlacementWin::ClampToClient(const QPoint& position, const QRect& bounds) const {
  if (placementwin_detail::IsEmptyBounds(bounds)) return position;
  int64_t x = position.x(), y = position.y();
  // Left is checked before right, so the right edge wins when the icon is too wide. In a 300 pixel
  // window with bounds from -200 to 200, x 150 first becomes 200 and then 100. An icon from -40 to
  // 40 dropped at 10 moves to 40.
  if (x + bounds.left() < 0) x = -static_cast<int64_t>(bounds.left());
  if (width() < bounds.right() + x) x = width() - static_cast<int64_t>(bounds.right());
  if (y + bounds.top() < 0) y = -static_cast<int64_t>(bounds.top());
  if (height() < bounds.bottom() + y) y = height() - static_cast<int64_t>(bounds.bottom());
  return QPoint(static_cast<int>(x), static_cast<int>(y));
}

PlacementWin::Drag PlacementWin::IconAt(const QPoint& point) const {
  // The tests use the bounding rectangle, not the polygon, so a press in an empty corner of the
  // box picks the icon as well.
  if (!pondStyle_.isEmpty() && placementwin_detail::InBounds(point, pondPos_, pondBounds_))
    return kDragPond;
  if (placementwin_detail::InBounds(point, housePos_, houseBounds_)) return kDragHouse;
  // The fence is also picked a little outside its outline and by its label.
  const int label = placementwin_detail::LineHeight();
  // With a top of -20, a bottom of 20 and a line height of 15, this accepts y from -39 to 24
  // around the fence's position. Its whole inside counts too, which is why the fence is tested
  // last: otherwise it would hide the icons within it.
  if (!fenceStyle_.isEmpty() &&
      placementwin_detail::InBounds(point, fencePos_, fenceBounds_, kFencePickMargin, label))
    return kDragFence;
  return kDragNone;
}

// Without a drag this yields the fence's position, so callers set or check drag_ first.
QPoint& PlacementWin::DraggedPosition() {
  if (drag_ == kDragPond) return pondPos_;
  if (drag_ == kDragHouse) return housePos_;
  return fencePos_;
}

const QRect& PlacementWin::DraggedBounds() const {
  if (drag_ == kDragPond) return pondBounds_;
  if (drag_ == kDragHouse) return houseBounds_;
  return fenceBounds_;
}

void PlacementWin::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  lastMouse_ = event->position().toPoint();
  const Drag picked = IconAt(lastMouse_);
  if (picked == kDragNone) return;
  // The press holds the mouse for the window until the release.
  drag_ = picked;
  // drag_ must be set before this, as it decides whose position is used. The offset keeps the
  // grabbed spot under the mouse: a press at (110, 90) on an icon at (100, 100) stores (10, -10),
  // and a move to (130, 95) puts the icon at (120, 105).
  dragOffset_ = lastMouse_ - DraggedPosition();
  update();
}

void PlacementWin::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  lastMouse_ = event->position().toPoint();
  if (drag_ == kDragNone) return;
  QPoint& position = DraggedPosition();
  // The position is computed from the mouse each time, not added up from steps, so an icon held at
  // an edge follows again as soon as the mouse comes back.
  position = ClampToClient(lastMouse_ - dragOffset_, DraggedBounds());
  update();
}

void PlacementWin::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  lastMouse_ = event->position().toPoint();
  if (drag_ == kDragNone) return;
  EndDrag(true);
}

// The position was already updated by the moves, so ending a drag only clears the state. Calling
// it without a drag does nothing.
void PlacementWin::EndDrag(bool repaint) {
  if (drag_ == kDragNone) return;
  drag_ = kDragNone;
  if (repaint) update();
}

void PlacementWin::hideEvent(QHideEvent* event) {
  // No repaint is needed, since Paint does not read the drag state.
  EndDrag(false);
  QWidget::hideEvent(event);
}

bool PlacementWin::event(QEvent* event) {
  // Another window took the mouse: the drag ends where it is.
  if (event->type() == QEvent::WindowDeactivate)
    EndDrag(false);
  return QWidget::event(event);
}

// ---- Painting.

void PlacementWin::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter);
}

QImage PlacementWin::DrawFace() const {
  // An image with a side of 0 would be null and could not be painted on, so each side is at least
  // 1.
  QImage face(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
  QPainter painter(&face);
  Paint(painter);
  return face;
}

void PlacementWin::Paint(QPainter& painter) const {
  const QRect client(0, 0, width(), height());
  painter.setFont(GetUiMetrics().font);
  // An image brush repeats its picture, so the tile fills a window of any size.
  painter.fillRect(client, QBrush(background_));
  const int lineHeight = placementwin_detail::LineHeight();
  const int textFlags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;

  // The fence is drawn first, so the pond and the house lie over it.
  if (!fenceOutline_.empty()) {
    painter.save();
    painter.translate(fencePos_);
    painter.setPen(QPen(QColor(kFenceColour), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygon(QList<QPoint>(fenceOutline_.begin(), fenceOutline_.end())));
    if (fenceOutline_.size() >= 2) {
      const QPoint first = fenceOutline_[0], second = fenceOutline_[1];
      painter.setPen(Qt::white);
      // The label sits in a strip one line high right above the top edge. With the edge from (-30,
      // -20) to (30, -20) and a line height of 15 it covers (-30, -35) to (29, -21). The
      // coordinates are relative to the fence, as the shift is still in force.
      painter.drawText(QRect(QPoint(first.x(), first.y() - lineHeight),
                             QPoint(second.x() - 1, first.y() - 1)),
                       textFlags, QStringLiteral("Fence"));
    }
    painter.restore();
  }

  const auto drawIcon = [&](const std::vector<Polygon>& polygons, const QPoint& position,
                            const std::vector<QRgb>* colours, QRgb baseColour,
                            const QString& label) {
    if (polygons.empty()) return;
    painter.save();
    painter.translate(position);
    painter.setPen(Qt::NoPen);
    for (size_t i = 0; i < polygons.size(); ++i) {
      // A polygon without a colour of its own takes the base colour; the pond passes no list and
      // is drawn in one colour.
      const QRgb colour = colours && i < colours->size() ? (*colours)[i] : baseColour;
      painter.setBrush(QColor(colour));
      painter.drawPolygon(QPolygon(QList<QPoint>(polygons[i].begin(), polygons[i].end())));
    }
    painter.restore();
    painter.setPen(Qt::black);
    // The shift has been undone by now, so the label is placed in window coordinates: 200 pixels
    // wide and two lines high, centred on the icon's position.
    painter.drawText(QRect(QPoint(position.x() - 100, position.y() - lineHeight),
                           QPoint(position.x() + 99, position.y() + lineHeight - 1)),
                     textFlags, label);
  };
  drawIcon(pondPolygons_, pondPos_, nullptr, kPondColour, QStringLiteral("Pond"));
  drawIcon(housePolygons_, housePos_, &houseColours_, kBuildingColour, QStringLiteral("House"));
}
