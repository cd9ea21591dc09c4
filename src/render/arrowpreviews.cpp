#include "render/arrowpreviews.h"

#include <QPainter>
#include <QPolygonF>
#include <map>

#include "geometry/box.h"
#include "objects/plan/arrowshapes.h"

namespace {

// The pictures drawn so far by handle, with the arrow each was drawn for.
struct Preview {
  const ArrowShape* arrow = nullptr;
  QImage picture;
};

std::map<uint32_t, Preview>& Previews() {
  static std::map<uint32_t, Preview> previews;
  return previews;
}

// Drops the pictures whose handle no longer names the arrow they show.
void DropStalePreviews() {
  std::map<uint32_t, Preview>& previews = Previews();
  for (auto it = previews.begin(); it != previews.end();) {
    if (FindArrowByPreviewHandle(it->first) != it->second.arrow)
      it = previews.erase(it);
    else
      ++it;
  }
}

}  // namespace

QImage DrawArrowPreview(const ArrowShape& arrow) {
  QImage picture(ArrowShapes::kPreviewWidth, ArrowShapes::kPreviewHeight, QImage::Format_RGB888);
  picture.fill(Qt::white);

  BoundingBox box;
  for (const Point3& p : arrow.points) box.Extend(p);
  const Point3 centre = box.Center();
  QPolygonF polygon;
  for (const Point3& p : arrow.points)
    polygon << QPointF((p.x - centre.x) * 10.0f + 9.5f, (p.z - centre.z) * 10.0f + 7.5f);
  if (polygon.isEmpty()) return picture;

  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The picture points put pixel centres on whole numbers; the painter puts
  // them half a pixel further.
  painter.translate(0.5, 0.5);
  if (arrow.filled) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(polygon, Qt::OddEvenFill);
  }
  painter.setPen(QPen(Qt::black, 1.0));
  painter.setBrush(Qt::NoBrush);
  if (arrow.closed)
    painter.drawPolygon(polygon, Qt::OddEvenFill);
  else
    painter.drawPolyline(polygon);
  return picture;
}

const QImage* FindArrowPreview(uint32_t handle) {
  DropStalePreviews();
  const ArrowShape* arrow = FindArrowByPreviewHandle(handle);
  if (!arrow) return nullptr;
  Preview& preview = Previews()[handle];
  if (preview.arrow != arrow) preview = {arrow, DrawArrowPreview(*arrow)};
  return &preview.picture;
}
