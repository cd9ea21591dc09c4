#pragma once
// What the plan dimensions (linear and radial) share: the arrow-style list
// record, the text box beside a dimension line, the placement of an
// arrowhead, the cut of a dimension line at a closed outline, their picking
// and their selection outline.

#include <QString>
#include <cstdint>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "objects/plan/planrender.h"

class Control;
class Object;
class Polyline;
class PropRecordList;
struct PropRecord;
class RenderContext;
class Shape;
struct BoundingBox;
struct PickContext;

namespace dimshared {

// Text of 2 pixels or less on screen is not drawn.
inline constexpr float kMinTextPixels = 2.0f;
// Beyond 91 degrees a text would read upside down: it is turned half round.
inline constexpr float kUprightLimit = 1.5882497f;
// A dimension line shorter than this measures as this, along +x.
inline constexpr float kShortestLine = 0.01f;

// The colour with its alpha byte replaced by opacity x 255.
uint32_t WithOpacity(uint32_t colour, float opacity);

// Numbers typed into a panel or read from a damaged file: a text that does
// not parse, or parses to infinity or NaN, leaves the value as it was.
float ParseFinite(const QString& text, float current);
uint32_t ParseColour(const QString& text, uint32_t current);

// The arrow-style list record: "Arrow style" followed by the arrow names.
PropRecord ArrowStyleRecord(int id, int index);
// The ids of the records both dimensions open their lists with.
struct LeadingRecordIds {
  int options;
  int arrow;
  int arrowSize;
  int lineStyle;
  int editPoints;
  int textGroup;
  int text;
  int font;
};
// The records every dimension list opens with: the open "Options" group,
// the arrow style, the arrow size, the line style, the edit-points toggle,
// then the closed "Text" group with the text and its font.
void AddLeadingRecords(PropRecordList& list, const QString& className,
                       const LeadingRecordIds& ids, int arrow, float arrowSize,
                       const PlanLineStyle& style, const QString& text, const QString& fontName);

// The arrow's name for a design file (empty for an index out of the list)
// and the index of a stored name ("None" for an unknown one).
QString ArrowNameOf(int index);
int ArrowIndexOf(const QString& name);
// The arrow exists, has points and is closed: a line ending in it is cut
// at its outline.
bool IsClosedArrow(int index);
// The arrow's outline placed by the matrix; empty without an arrow.
std::vector<Point3> PlacedArrow(int index, const Matrix4& matrix);

// The placement of an arrow whose tip sits on `tip` and whose body runs back
// along the plan direction `direction`: scaled by the size (turned round
// when `flipped`), then turned and moved.
Matrix4 ArrowMatrix(float size, bool flipped, const Point3& direction, const Point3& tip);

// The closed rectangle around a text block of (width, height) whose top-left
// corner lies at the anchor, turned by the angle about the vertical, made
// one space wider on the left.
std::vector<Point3> TextBox(const Point3& anchor, float width, float height, float space,
                            float angle);
// The far corner (1, 0, -1) of the block, where the anchor goes when the text
// is turned half round to read from left to right.
Point3 OppositeCorner(const Point3& anchor, float width, float height, float angle);

// The polyline cut where it first meets the closed outline.
std::vector<Point3> CutAt(const std::vector<Point3>& line, const std::vector<Point3>& outline);

// Appends the polyline's segments as pairs of points.
void AppendPairs(std::vector<Point3>& out, const std::vector<Point3>& line);

// The dimension pick of the plan: in the plan views only, the ray within
// the bounds taken over the whole height range; a selected dimension by its
// screen rectangle, any other by its point line within 64 pixels or by the
// ground point of the ray inside the text box.
void PickDimension(Object& object, PickContext& context, const BoundingBox& bounds,
                   const Polyline& outline, const std::vector<Point3>& textBox);

// The selection outline: the shape's point handles in point-edit mode,
// otherwise the screen rectangle grown by 2 pixels.
void DrawDimensionOutline(Object& object, RenderContext& context, const Shape& shape);

// Draws a dimension at the opacity: the segment pairs in the line style,
// the arrows placed by the matrices in the line's colour, and the display
// text at the anchor unless it is 2 pixels or less on screen.
struct DimensionDrawing {
  const std::vector<Point3>& segments;
  const PlanLineStyle& lineStyle;
  int arrow;
  const Matrix4* arrowMatrices;
  int arrowCount;
  const QString& text;
  int font;
  float textHeight;
  const Point3& anchor;
  uint32_t textColour;
  float textAngle;
};
void DrawDimension(RenderContext& context, PlanRenderer& renderer, const DimensionDrawing& d,
                   float opacity);

// Registers the dimension as a listener of the scene (when there is one).
void ListenToScene(Control& dimension);
// The notification is the scene's "program settings changed".
bool IsSettingsChange(int code);

// Queues the object's deferred drawing (ObjectRenderer::QueueDeferred with
// depth key 1.0); the flush calls its DrawOnTerrain with `deferred` set.
void QueueDeferredDraw(RenderContext& context, Object& object);

}  // namespace dimshared
