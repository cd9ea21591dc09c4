/*
 * Builds a whole symbol file in memory. SymbolFileBytes puts down the byte-order mark and the
 * count, then passes one stream to WritePlanShape for each shape in list order; an empty list
 * still yields the mark and a zero count.
 */
#include "content/symbolfile.h"

#include <QString>

#include "core/datastream.h"
#include "core/object.h"
#include "core/persist.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "render/texture.h"

void WritePlanShape(PersistStream& stream, const std::vector<Point3>& points, bool closed,
                    uint32_t renderPriority, const PlanShapeStyle& style) {
  stream.WriteString("[Class]", QStringLiteral("CadShape"));
  // The object: no owner, layer 0, the advanced flags of a plan object.
  stream.WriteInt("Index", -1);
  stream.WriteUInt("Magic", 0);
  stream.WriteInt("Layer", 0);
  stream.WriteUInt("AdvFlags", kAdvInitialFlags & ~static_cast<uint32_t>(kAdvPerspective));
  stream.WriteUInt("RenderPriority", renderPriority);
  // The fill material: a solid colour, or none (the outline is not filled).
  const QString material =
      closed && style.fillColour != 0 ? FormatColorTextureKey(style.fillColour) : QString();
  // "Version" occurs twice in an object, 201 here and 100 before the shape's keys, so only
  // position tells them apart: keep the order of these writes.
  stream.WriteInt("Version", 201);
  // Empty for an open outline even if its style has a fill colour.
  stream.WriteRaw("Material", material);
  stream.WriteFloat("MatSize", 0.0f);
  stream.WriteFloat("MatAngle", 0.0f);
  stream.WriteRaw("MatOffset", u"0.000000,0.000000");
  stream.WriteInt("Shininess", 0);
  stream.WriteBool("EnableBump", 0);
  // The shape: opaque fill, the line style.
  stream.WriteInt("Version", 100);
  stream.WriteFloat("Transparency", 0.0f);
  // The default style gives "1,2.0000,1,4284900966": the colour is written in decimal.
  stream.WriteRaw("LineStyle", QStringLiteral("%1,%2,1,%3")
                                   .arg(style.lineType)
                                   .arg(static_cast<double>(style.lineWidth), 0, 'f', 4)
                                   .arg(style.lineColour));
  Shape outline;
  outline.multiCurve = true;
  // One kPointLine per point keeps both lists equally long.
  outline.SetFromPoints(Matrix4(), points, std::vector<int32_t>(points.size(), kPointLine), closed);
  outline.Save(stream);
}

QByteArray SymbolFileBytes(const std::vector<PlanShapeRecord>& shapes) {
  DynMemStream bytes;
  const uint8_t byteOrderMark[2] = {0xFF, 0xFE};
  bytes.Write(byteOrderMark, 2);
  {
    // The block destroys the stream before the bytes are read below.
    PersistStream stream(&bytes, false, false);
    stream.WriteInt("Count", static_cast<int32_t>(shapes.size()));
    // Three shapes get 0x14000001, 0x14000002 and 0x14000003.
    uint32_t priority = 0x14000001u;
    for (const PlanShapeRecord& shape : shapes)
      WritePlanShape(stream, shape.points, shape.closed, priority++, shape.style);
  }
  const std::vector<uint8_t>& content = bytes.Content();
  // QByteArray copies the data, so the result outlives the local buffer.
  return QByteArray(reinterpret_cast<const char*>(content.data()),
                    static_cast<qsizetype>(content.size()));
}
