/*
 * Free functions that give plan dimensions their geometry, picking, drawing and panel records, and
 * keep no state of their own. PlacedArrow, CutAt and AppendPairs form a chain: an arrow's outline
 * is placed by a matrix, a line can be cut at it, and the result is appended as point pairs.
 * DrawDimension later reads such pairs two at a time, with the arrow matrices and text anchor
 * supplied by the caller. The arrow helpers look the shared arrow list up on each call and fall
 * back to an empty or zero result when it is absent.
 */
#include "objects/plan/dimshared.h"

#include <algorithm>
#include <cmath>

#include "core/object.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/angles.h"
#include "geometry/box.h"
#include "geometry/clip.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "geometry/shape.h"
#include "objects/plan/arrowshapes.h"
#include "objects/plan/cadobject.h"
#include "objects/plan/leaderlabel.h"
#include "objects/plan/planprops.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"

namespace dimshared {

namespace {

// The pick: the ray is tested against the bounds over this height range,
// the point line within this many pixels (its squared tolerance).
constexpr float kPickHeight = 3600.0f;
constexpr float kPickPixels = 64.0f;
// The selection rectangle is this much larger than the screen rectangle.
constexpr int32_t kOutlineGrowth = 2;

}  // namespace

// The old alpha is discarded, not multiplied, and the product is truncated: 0x80FF0000 at opacity
// 0.5 gives 127, so 0x7FFF0000.
uint32_t WithOpacity(uint32_t colour, float opacity) {
  const auto alpha = static_cast<uint32_t>(std::clamp(opacity, 0.0f, 1.0f) * 255.0f);
  return (colour & 0x00FFFFFFu) | (alpha << 24);
}

float ParseFinite(const QString& text, float current) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return current;
  // The clamp comes before the narrowing because a finite double can exceed the float range:
  // "1e300" is stored as 1e30 instead of overflowing.
  return static_cast<float>(std::clamp(value, -1e30, 1e30));
}

uint32_t ParseColour(const QString& text, uint32_t current) {
  // Colours come back as "%u"; a negative number keeps its low 32 bits.
  bool ok = false;
  // Parsed in 64 bits because an opaque colour such as 4278190080 (0xFF000000) does not fit a
  // signed 32-bit integer; "-16777216" ends in the same bits.
  const qlonglong value = text.trimmed().toLongLong(&ok);
  return ok ? static_cast<uint32_t>(value) : current;
}

PropRecord ArrowStyleRecord(int id, int index) {
  ArrowShapes* arrows = GetArrowShapes();
  QString label = QStringLiteral("Arrow style,");
  label += arrows ? arrows->GetListText() : QStringLiteral("None");
  return PropRecord::InitIndex(id, index, kUIListBox, label, QString(), 0);
}

QString ArrowNameOf(int index) {
  ArrowShapes* arrows = GetArrowShapes();
  const ArrowShape* arrow = arrows ? arrows->GetArrow(index) : nullptr;
  return arrow ? arrow->name : QString();
}

// An empty name gives 0 without a search, so it selects the same entry as a missing list does.
int ArrowIndexOf(const QString& name) {
  ArrowShapes* arrows = GetArrowShapes();
  return arrows && !name.isEmpty() ? arrows->IndexOf(name) : 0;
}

// At least two points are required, since fewer form no segment that a line could be cut at.
bool IsClosedArrow(int index) {
  ArrowShapes* arrows = GetArrowShapes();
  const ArrowShape* arrow = arrows ? arrows->GetArrow(index) : nullptr;
  return arrow && arrow->closed && arrow->points.size() >= 2;
}

std::vector<Point3> PlacedArrow(int index, const Matrix4& matrix) {
  std::vector<Point3> placed;
  ArrowShapes* arrows = GetArrowShapes();
  const ArrowShape* arrow = arrows ? arrows->GetArrow(index) : nullptr;
  if (!arrow) return placed;
  placed.reserve(arrow->points.size());
  for (const Point3& p : arrow->points) placed.push_back(TransformCoord(p, matrix));
  return placed;
}

// The translation comes last, so the arrow's local origin, which scaling and turning leave in
// place, lands exactly on the tip.
Matrix4 ArrowMatrix(float size, bool flipped, const Point3& direction, const Point3& tip) {
  // The sign goes into all three axes; for a flat outline that amounts to a half turn, not a
  // mirror image: at size 10, (2, 0, 1) becomes (-20, 0, -10) when flipped.
  const float sign = flipped ? -1.0f : 1.0f;
  return Matrix4::Scaling(size * sign, sign, size * sign) *
         Matrix4::RotationY(AngleInGroundPlane(direction)) *
         Matrix4::Translation(tip.x, tip.y, tip.z);
}

std::vector<Point3> TextBox(const Point3& anchor, float width, float height, float space,
                            float angle) {
  // The shift by the space follows the scaling, so it is in plan units, and precedes the turn, so
  // it runs along the text. With width 100, space 10 and angle 0, the box spans x from -10 to 90
  // relative to the anchor.
  const Matrix4 place = Matrix4::Scaling(width, 1.0f, height) *
                        Matrix4::Translation(-space, 0.0f, 0.0f) * Matrix4::RotationY(angle) *
                        Matrix4::Translation(anchor.x, anchor.y, anchor.z);
  const Point3 unit[4] = {Point3(0.0f, 0.0f, 0.0f), Point3(1.0f, 0.0f, 0.0f),
                          Point3(1.0f, 0.0f, -1.0f), Point3(0.0f, 0.0f, -1.0f)};
  std::vector<Point3> box;
  box.reserve(4);
  for (const Point3& p : unit) box.push_back(TransformCoord(p, place));
  return box;
}

// Uses the placement of TextBox without the shift by the space: width 100, height 36 and angle 0
// give the anchor plus (100, 0, -36).
Point3 OppositeCorner(const Point3& anchor, float width, float height, float angle) {
  const Matrix4 place = Matrix4::Scaling(width, 1.0f, height) * Matrix4::RotationY(angle) *
                        Matrix4::Translation(anchor.x, anchor.y, anchor.z);
  return TransformCoord(Point3(1.0f, 0.0f, -1.0f), place);
}

std::vector<Point3> CutAt(const std::vector<Point3>& line, const std::vector<Point3>& outline) {
  std::vector<Point3> cut;
  TrimPolylineAtPolyline(line, outline, cut);
  return cut;
}

// Points a, b, c are appended as a, b, b, c; a line of fewer than two points adds nothing.
// Whatever `out` already holds must be whole pairs, or the pairing read by DrawDimension slips by
// one.
void AppendPairs(std::vector<Point3>& out, const std::vector<Point3>& line) {
  for (size_t i = 1; i < line.size(); ++i) {
    out.push_back(line[i - 1]);
    out.push_back(line[i]);
  }
}

void PickDimension(Object& object, PickContext& context, const BoundingBox& bounds,
                   const Polyline& outline, const std::vector<Point3>& textBox) {
  if (!context.Accepts(&object) || !CadObject::InPlanCamera()) return;
  // The select tool's object picks: kind 1, and the plan-view kinds with
  // which the select tool picks in the plan.
  if (context.viewKind != 1 && !context.IsPlanKind()) return;
  // Inverted bounds mean there is nothing to hit. Height is left out of the test because it is
  // replaced just below.
  if (bounds.min.x > bounds.max.x || bounds.min.z > bounds.max.z) return;
  BoundingBox tall = bounds;
  tall.min.y = -kPickHeight;
  tall.max.y = kPickHeight;
  if (!IntersectRayBox(tall, context.origin, context.direction, context.range)) return;

  const Point3 up(0.0f, 1.0f, 0.0f);
  // A selected dimension is tested by its rectangle alone; the return keeps its line and text from
  // reporting further hits.
  if (object.IsSelected()) {
    ScreenRect rect;
    if (object.GetScreenRect(rect, 0)) context.TestScreenPoint(bounds.Center(), rect, &object);
    return;
  }
  Point3 onOutline;
  int segment = 0;
  // A hit on the line does not end the pick: the text box is still tested and may report a second
  // one.
  const float distance = outline.PickDistance(context, onOutline, segment, kPickPixels);
  if (distance < kFarValue) context.ReportHit(&object, onOutline, up, distance, 0, 0);

  if (textBox.size() < 3) return;
  Point3 crossing;
  // The text is tested where the pick segment meets the plane y = 0, so a segment that does not
  // reach that plane cannot hit it.
  if (!IntersectSegmentPlane(context.origin, context.end, Plane(0.0f, 1.0f, 0.0f, 0.0f),
                             &crossing)) {
    return;
  }
  Polyline box;
  box.SetPoints(textBox, true, nullptr);
  if (box.ContainsPoint(crossing)) {
    context.ReportHit(&object, crossing, up, Point3::Distance(context.origin, crossing), -1, 0);
  }
}

void DrawDimensionOutline(Object& object, RenderContext& context, const Shape& shape) {
  ObjectScene* scene = GetObjectScene();
  // Point-edit mode returns even for an unselected dimension, so the rectangle and the handles are
  // not drawn together.
  if (scene && scene->IsSubObjectMode()) {
    if (object.IsSelected()) shape.DrawPointMarkers(context);
    return;
  }
  ObjectRenderer* renderer = GetObjectRenderer();
  ScreenRect rect;
  if (!renderer || !object.GetScreenRect(rect, 0)) return;
  rect.left -= kOutlineGrowth;
  rect.top -= kOutlineGrowth;
  rect.right += kOutlineGrowth;
  rect.bottom += kOutlineGrowth;
  renderer->DrawRectOutline(context, rect, object.HasFlags(kObjectHighlighted));
}

void ListenToScene(Control& dimension) {
  if (Scene* scene = GetScene()) scene->AddListener(&dimension);
}

// The code combines class and event, so an event of the same number from another class does not
// match.
bool IsSettingsChange(int code) {
  return code == MakeNotifyCode(kClassScene, Scene::kEventSettingsChanged);
}

void QueueDeferredDraw(RenderContext& context, Object& object) {
  if (ObjectRenderer* renderer = GetObjectRenderer()) {
    renderer->QueueDeferred(context, 1.0f, object, true, false);
  }
}

// The ids come from the caller, so each dimension class can number its properties itself. The
// order of the calls matters: a group record has to precede the records listed under it.
void AddLeadingRecords(PropRecordList& list, const QString& className,
                       const LeadingRecordIds& ids, int arrow, float arrowSize,
                       const PlanLineStyle& style, const QString& text, const QString& fontName) {
  constexpr int kEditPointsId = 6286;  // "Edit Points"
  constexpr int kTextId = 6398;        // "Text"
  constexpr int kKindLength = 1;
  list.Add(planprops::OptionsGroup(ids.options, className));
  list.Add(ArrowStyleRecord(ids.arrow, arrow));
  list.Add(PropRecord::InitFloat(ids.arrowSize, kKindLength, arrowSize, 0, 1.0f, 120.0f,
                                 QStringLiteral("Arrow size"), kPropNoSelection, kPropNoValue, 1,
                                 0));
  list.Add(PropRecord(ids.lineStyle, LineStyleText(style), kUILineStyle, QStringLiteral("0"),
                      QString()));
  list.Add(PropRecord(ids.editPoints, platform::LoadString(kEditPointsId), kUIToggle, QString(),
                      QString()));
  list.Add(planprops::Group(ids.textGroup, platform::LoadString(kTextId), false, className));
  list.Add(PropRecord(ids.text, text, kUIText, platform::LoadString(kTextId), QString()));
  list.Add(PropRecord(ids.font, fontName, kUIFontListBox, QString(), QString()));
}

void DrawDimension(RenderContext& context, PlanRenderer& renderer, const DimensionDrawing& d,
                   float opacity) {
  // A copy, because the drawing holds the caller's style by reference and the opacity must affect
  // this draw alone.
  PlanLineStyle style = d.lineStyle;
  style.colour = WithOpacity(style.colour, opacity);
  // Testing i + 1 leaves out an unpaired last point and copes with an empty list.
  for (size_t i = 0; i + 1 < d.segments.size(); i += 2) {
    renderer.DrawPolyline(context, style, {d.segments[i], d.segments[i + 1]}, false,
                          kPlanNoElevation);
  }
  if (ArrowShapes* arrows = GetArrowShapes()) {
    // The caller must supply at least arrowCount matrices; the arrows take the style's colour with
    // the opacity already applied.
    for (int i = 0; i < d.arrowCount; ++i) {
      arrows->Draw(context, d.arrow, d.arrowMatrices[i], style.colour, style.width);
    }
  }
  if (d.text.isEmpty()) return;
  const float pixels = renderer.ToPixels(context, d.textHeight);
  // Written as a negated comparison so that a NaN size is skipped as well.
  if (!(pixels > kMinTextPixels)) return;
  renderer.DrawText(context, renderer.Project(context, d.anchor), d.text, d.font, pixels, 0, 1,
                    WithOpacity(d.textColour, opacity), d.textAngle);
}

}  // namespace dimshared
