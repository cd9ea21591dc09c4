#pragma once
// Plan-symbol files (.sym): the plan objects of a symbol in the key=value
// text of designs, UTF-16 with its byte-order mark: "Count", then per object
// a "[Class]" line and the object's own keys. The objects written here are
// plan shapes: an outline (straight segments), a line style and, for a
// closed outline, an optional solid fill.

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "geometry/point.h"

class PersistStream;

// How a plan shape is drawn.
struct PlanShapeStyle {
  // Line type: 0 none, 1 solid, 2 dotted, 3 dashed, 4 dash-dot, 5 dash-dot-dot.
  int lineType = 1;
  float lineWidth = 2.0f;
  uint32_t lineColour = 0xFF666666u;
  // Opaque ARGB fill of a closed outline; 0: not filled.
  uint32_t fillColour = 0;
};

// One plan shape of a symbol: its outline points in the plan (y = 0).
struct PlanShapeRecord {
  std::vector<Point3> points;
  bool closed = false;
  PlanShapeStyle style;
};

// Writes one plan shape ("[Class]" CadShape and its keys).
void WritePlanShape(PersistStream& stream, const std::vector<Point3>& points, bool closed,
                    uint32_t renderPriority, const PlanShapeStyle& style = PlanShapeStyle());

// The bytes of a symbol file of the shapes, in order, with rising render
// priorities so that later shapes draw over earlier ones.
QByteArray SymbolFileBytes(const std::vector<PlanShapeRecord>& shapes);
