/*
 * Builds a model part by part and paints a small front view of the same sketches with QPainter.
 * Add feeds each sketch both to the model and to a list of coloured sketches; Write then saves the
 * model if asked and renders that list through FrontPreview. Parts therefore have to be added
 * before Write, or they appear in neither file.
 */
#include "content/objectmodels_preview.h"

#include <QColor>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>

#include "content/contentgen.h"
#include "geometry/box.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace objectmodels {

namespace {

constexpr int kPreviewSide = 112;

}  // namespace

QImage FrontPreview(const std::vector<std::pair<Sketch, uint32_t>>& sketches,
                    const PreviewLook& look) {
  QImage picture(kPreviewSide, kPreviewSide, QImage::Format_RGB32);
  look.sky(picture);
  BoundingBox box;
  box.Clear();
  for (const auto& [sketch, colour] : sketches)
    for (const Vertex& v : sketch.Vertices()) box.Extend(Point3(v.x, v.y, v.z));
  // Without vertices there are no bounds to scale by, so the picture stays plain background.
  if (!box.IsValid()) return picture;
  QPainter painter(&picture);
  const float margin = 8.0f;
  const Point3 size = box.Size();
  // The larger extent fills 96 pixels; the floor of 1 avoids dividing by zero. A gate 42 wide and
  // 41 tall gets 96 / 42, about 2.29 pixels per inch, with left at 8 and ground near 102.9.
  const float scale = (kPreviewSide - 2 * margin) / std::max({size.x, size.y, 1.0f});
  const float left = (kPreviewSide - size.x * scale) * 0.5f;
  const float ground = kPreviewSide - (kPreviewSide - size.y * scale) * 0.5f;
  painter.fillRect(QRectF(0, ground, kPreviewSide, kPreviewSide - ground),
                   QColor(0x7C, 0xA8, 0x4E));
  struct Face {
    QPolygonF polygon;
    float depth;
    QColor colour;
  };
  std::vector<Face> faces;
  for (const auto& [sketch, colour] : sketches) {
    const std::vector<Vertex>& vertices = sketch.Vertices();
    const std::vector<uint32_t>& indices = sketch.Indices();
    const QColor base = QColor::fromRgba(colour);
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
      const Vertex& a = vertices[indices[i]];
      const Vertex& b = vertices[indices[i + 1]];
      const Vertex& c = vertices[indices[i + 2]];
      const float nz = (a.nz + b.nz + c.nz) / 3.0f;
      // The viewer looks towards +z, so visible faces have negative nz. Edge-on faces pass too.
      if (nz > 0.05f) continue;  // turned away from the viewer
      const float nx = (a.nx + b.nx + c.nx) / 3.0f;
      const float ny = (a.ny + b.ny + c.ny) / 3.0f;
      const float light = look.light(nx, ny, nz);
      QPolygonF polygon;
      for (const Vertex* v : {&a, &b, &c})
        polygon << QPointF(left + (v->x - box.min.x) * scale, ground - (v->y - box.min.y) * scale);
      faces.push_back({polygon, (a.z + b.z + c.z) / 3.0f,
                       QColor::fromRgbF(base.redF() * light, base.greenF() * light,
                                        base.blueF() * light)});
    }
  }
  // Larger z is farther away and is painted first. Faces of equal depth keep the order in which
  // they were added.
  std::stable_sort(faces.begin(), faces.end(),
                   [](const Face& p, const Face& q) { return p.depth > q.depth; });
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (const Face& face : faces) {
    // The thin outline in the face's own colour covers antialiasing seams between neighbouring
    // triangles.
    painter.setPen(QPen(face.colour, 0.6));
    painter.setBrush(face.colour);
    painter.drawPolygon(face.polygon);
  }
  return picture;
}

PreviewedModel::PreviewedModel(const QString& name, const QString& folder,
                               const PreviewLook& look)
    : name_(name), folder_(folder), look_(look), model_(name) {
  model_.MakeEmpty();
  model_.RootPart()->SetName(name);
}

void PreviewedModel::Add(const QString& part, const Sketch& sketch,
                         const RenderMaterial& material, uint32_t previewColour) {
  AddSketch(AddPart(model_.RootPart(), part), sketch, material);
  // The sketch is copied, so the caller may change or discard its own afterwards.
  drawn_.push_back({sketch, previewColour});
}

void PreviewedModel::Write(ContentWriter& out, bool withModel) {
  if (withModel) WriteModel(out, QStringLiteral("%1/%2.qvm").arg(folder_, name_), model_);
  out.WriteImage(QStringLiteral("%1/preview/preview_%2.bmp").arg(folder_, name_),
                 FrontPreview(drawn_, look_));
}

}  // namespace objectmodels
