/*
 * Builds, draws and picks a leader line with an arrow at its start and a framed box at its end,
 * and makes the property records that edit them. BuildLeader flattens the points, ArrowMatrix
 * takes a heading from that leader, and PlaceArrow uses the matrix to grow the bounds and cut the
 * line. The drawing functions and HitTest take finished geometry, so these steps have to come
 * first. No state is kept here: the geometry stays with the caller, and the arrow list is fetched
 * through GetArrowShapes at each use and may be null.
 */
#include "objects/plan/leaderlabel.h"

#include <algorithm>
#include <cmath>

#include "core/object.h"
#include "core/proprecord.h"
#include "geometry/angles.h"
#include "geometry/arccurves.h"
#include "geometry/clip.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "geometry/shape.h"
#include "objects/plan/arrowshapes.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"

namespace leaderlabel {

namespace {

// One inverted axis is enough to make a box empty. A box around a single point has equal corners
// and counts as filled.
bool IsEmptyBox(const BoundingBox& box) {
  return box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z;
}

}  // namespace

std::vector<Point3> BuildLeader(Shape& shape) {
  // Refreshes shape.outline, which the next line copies; without this call the leader could follow
  // outdated points.
  shape.UpdateOutline(0, 0.0f, kPlanNoElevation, false, kPlanNoElevation);
  std::vector<Point3> leader = shape.outline.points;
  // Only the copy is thinned out, so shape.outline keeps its full set of points.
  SimplifyPolyline(leader, false, nullptr, kLeaderTolerance, kPlanNoElevation, nullptr);
  // Only a lone point gets here. Repeating it gives a segment of zero length, so later code can
  // rely on two points.
  if (!leader.empty() && leader.size() < 2) leader.push_back(leader.front());
  return leader;
}

Matrix4 ArrowMatrix(const std::vector<Point3>& leader, float arrowSize) {
  if (leader.empty()) return Matrix4();
  const Point3& tip = leader.front();
  // The first point far enough along the leader to give the arrow its
  // direction; a short leader turns it towards its last point.
  size_t along = leader.size() - 1;
  float walked = 0.0f;
  for (size_t i = 1; i < leader.size(); ++i) {
    walked += Point3::Distance(leader[i - 1], leader[i]);
    // With an arrow size of 24 the reach is 18. For points lying 0, 10 and 25 along the leader,
    // walked is 10 and then 25, so index 2 gives the heading. Passing over near points keeps a
    // tiny first segment from twisting the arrow.
    if (walked > kArrowReach * arrowSize) {
      along = i;
      break;
    }
  }
  const float heading = AngleInGroundPlane(leader[along] - tip);
  // Applied from left to right: size, turn, move. The arrow must still be at the origin while it
  // is scaled and turned, or the move would not bring it to the leader's first point. The y scale
  // of 1 leaves heights alone.
  return Matrix4::Scaling(arrowSize, 1.0f, arrowSize) * Matrix4::RotationY(heading) *
         Matrix4::Translation(tip.x, tip.y, tip.z);
}

// Any outline value other than rounded or circle takes the rectangle branch, unknown numbers
// included, so a loop is made in every case.
std::vector<Point3> FrameLoop(int outline, const BoundingBox& rect, const Point3& centre,
                              float turn) {
  Curve curve;
  if (outline == kOutlineRounded) {
    const Point3 size = rect.max - rect.min;
    // Sides of 40 and 20 give a radius of 0.15 x 20 = 3. Going by the smaller side keeps the
    // corners from meeting on a narrow box.
    MakeRoundedRectShape(rect, kRoundedCorner * std::min(size.x, size.z), curve);
    curve.closed = true;
  } else if (outline == kOutlineCircle) {
    // The circle through the rectangle's corners.
    const Point3 middle((rect.min.x + rect.max.x) * 0.5f, 0.0f, (rect.min.z + rect.max.z) * 0.5f);
    // Half the rectangle's diagonal: sides of 6 and 8 give 5. Both points have y 0, so the box's
    // height does not add to the radius.
    const float r = Point3::Distance(middle, Point3(rect.max.x, 0.0f, rect.max.z));
    BoundingBox square;
    square.min = Point3(middle.x - r, 0.0f, middle.z - r);
    square.max = Point3(middle.x + r, 0.0f, middle.z + r);
    MakeEllipseCurve(square, curve.points);
    curve.closed = true;
  } else {
    const std::vector<Point3> corners = {
        Point3(rect.min.x, 0.0f, rect.min.z), Point3(rect.min.x, 0.0f, rect.max.z),
        Point3(rect.max.x, 0.0f, rect.max.z), Point3(rect.max.x, 0.0f, rect.min.z)};
    const std::vector<int32_t> kinds(corners.size(), kPointLine);
    curve.SetFromPositions(corners, &kinds, true, kFacingLeave);
  }
  std::vector<Point3> loop;
  curve.Flatten(loop, false, nullptr);
  // Moves centre to the origin, turns there and moves back. The centre is passed in separately
  // because it need not be the middle of rect.
  const Matrix4 rotation = Matrix4::Translation(-centre.x, -centre.y, -centre.z) *
                           Matrix4::RotationY(turn) *
                           Matrix4::Translation(centre.x, centre.y, centre.z);
  for (Point3& point : loop) {
    point = TransformCoord(point, rotation);
    // Keeps the loop in the plane y = 0, where HitTest looks for the ground point.
    point.y = 0.0f;
  }
  return loop;
}

void PlaceArrow(int arrowIndex, const Matrix4& matrix, std::vector<Point3>& displayed,
                BoundingBox& bounds) {
  ArrowShapes* arrows = GetArrowShapes();
  const ArrowShape* arrow = arrows ? arrows->GetArrow(arrowIndex) : nullptr;
  if (arrow == nullptr || arrow->points.empty()) return;
  std::vector<Point3> placed;
  placed.reserve(arrow->points.size());
  for (const Point3& point : arrow->points) {
    // The arrow has to be in plan coordinates before it can extend the bounds or cut the leader.
    placed.push_back(TransformCoord(point, matrix));
    // Open arrows extend the bounds as well, though they leave the line uncut and in its old
    // order.
    bounds.Extend(placed.back());
  }
  if (arrow->closed) {
    // From the far end back to the arrow: the line stops at its back.
    std::vector<Point3> reversed(displayed.rbegin(), displayed.rend());
    // displayed is source and result in one, hence the separate reversed copy. Code that needs the
    // arrow's end as the first point must read it before this call.
    TrimPolylineAtPolyline(reversed, placed, displayed);
  }
}

uint32_t WithOpacity(uint32_t colour, float opacity) {
  const auto alpha = static_cast<uint32_t>(std::clamp(opacity, 0.0f, 1.0f) * 255.0f);
  return (colour & 0x00FFFFFFu) | (alpha << 24);
}

void DrawLeaderAndArrow(RenderContext& context, PlanRenderer& renderer,
                        const std::vector<Point3>& displayed, const PlanLineStyle& style,
                        int arrowIndex, const Matrix4& arrowMatrix, float opacity) {
  PlanLineStyle line = style;
  line.colour = WithOpacity(style.colour, opacity);
  // A line cut down to fewer than two points is skipped, but its arrow is still drawn.
  if (displayed.size() >= 2) {
    renderer.DrawPolyline(context, line, displayed, false, kPlanNoElevation);
  }
  if (ArrowShapes* arrows = GetArrowShapes()) {
    // line.colour already carries the opacity, so the arrow fades together with the line.
    arrows->Draw(context, arrowIndex, arrowMatrix, line.colour, line.width);
  }
}

void DrawFrameFill(RenderContext& context, PlanRenderer& renderer,
                   const std::vector<Point3>& loop, uint32_t colour, float transparency,
                   float opacity, float elevation) {
  // The negated comparison also turns away a transparency that is NaN; the alpha test below does
  // the same for the opacity.
  if (!(transparency < 100.0f) || loop.size() < 3) return;
  // Opacity 0.5 at transparency 50 gives 0.25, which WithOpacity stores as 63.
  const float alpha = opacity * (1.0f - transparency / 100.0f);
  if (!(alpha > 0.0f)) return;
  // Every frame is convex: one fan from its first point fills it.
  std::vector<Point3> points = loop;
  if (elevation != kPlanNoElevation) {
    for (Point3& point : points) point.y = elevation;
  }
  renderer.DrawFlatColourFan(context, points, WithOpacity(colour, alpha));
}

void DrawFrameOutline(RenderContext& context, PlanRenderer& renderer,
                      const std::vector<Point3>& loop, const PlanLineStyle& style, float opacity,
                      float elevation) {
  if (loop.size() < 2) return;
  // Starts from a fresh style and takes over only width and colour, so the leader's line type does
  // not reach the frame.
  PlanLineStyle solid;
  solid.type = 1;
  solid.corner = 1;
  solid.width = style.width;
  solid.colour = WithOpacity(style.colour, opacity);
  renderer.DrawPolyline(context, solid, loop, true, elevation);
}

// The result tells the caller whether to draw points and handles, not whether a frame appeared:
// without a renderer or a screen rectangle it is still true. Without a scene the label counts as
// outside sub-object mode.
bool DrawSelectionFrame(Object& label, RenderContext& context) {
  const ObjectScene* scene = GetObjectScene();
  if (scene && scene->IsSubObjectMode()) return false;
  ObjectRenderer* renderer = GetObjectRenderer();
  ScreenRect rect;
  if (!renderer || !label.GetScreenRect(rect, 0)) return true;
  rect = ScreenRect(rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2);
  renderer->DrawRectOutline(context, rect, label.HasFlags(kObjectHighlighted));
  return true;
}

void HitTest(Object& label, PickContext& context, const BoundingBox& bounds,
             const Polyline& leaderOutline, const std::vector<Point3>& frameLoop,
             const Polyline* extraArea) {
  // Must come before the heights are replaced, since a box inverted only in y would look filled
  // afterwards.
  if (IsEmptyBox(bounds)) return;
  BoundingBox tall = bounds;
  tall.min.y = -kPickHeight;
  tall.max.y = kPickHeight;
  if (!IntersectRayBox(tall, context.origin, context.direction, context.range)) return;

  if (label.IsSelected()) {
    ScreenRect rect;
    if (label.GetScreenRect(rect, 0)) context.TestScreenPoint(bounds.Center(), rect, &label);
    // Stands outside the inner test on purpose of the rule: a selected label without a screen
    // rectangle is not hit at all, and its leader and frame are not tried.
    return;
  }

  const Point3 up(0.0f, 1.0f, 0.0f);
  Point3 onLeader;
  int segment = 0;
  const float distance = leaderOutline.PickDistance(context, onLeader, segment, kPickPixelsSquared);
  // There is no return after a hit, so one pick can report both the leader (part 0) and the area.
  if (distance < kFarValue) context.ReportHit(&label, onLeader, up, distance, 0, 0);

  Point3 crossing;
  // A pick segment that does not meet the ground plane y = 0 can hit only the leader.
  if (!IntersectSegmentPlane(context.origin, context.end, Plane(0.0f, 1.0f, 0.0f, 0.0f),
                             &crossing)) {
    return;
  }
  bool inside = false;
  if (frameLoop.size() >= 3) {
    Polyline frame;
    frame.SetPoints(frameLoop, true, nullptr);
    inside = frame.ContainsPoint(crossing);
  }
  // Asked only when the frame was missed, so overlapping areas give a single hit.
  if (!inside && extraArea != nullptr) inside = extraArea->ContainsPoint(crossing);
  if (inside) {
    context.ReportHit(&label, crossing, up, Point3::Distance(context.origin, crossing), -1, 0);
  }
}

// The fallback 0 matches the single "None" entry that ArrowListLabel offers without an arrow list.
int ArrowIndexOf(const QString& name) {
  ArrowShapes* arrows = GetArrowShapes();
  return arrows ? arrows->IndexOf(name) : 0;
}

QString ArrowNameOf(int index) {
  ArrowShapes* arrows = GetArrowShapes();
  const ArrowShape* arrow = arrows ? arrows->GetArrow(index) : nullptr;
  return arrow ? arrow->name : QString();
}

// Title and items share one comma-separated text; without an arrow list it reads "Arrow
// style,None".
QString ArrowListLabel() {
  ArrowShapes* arrows = GetArrowShapes();
  // This text has no entry in the string table.
  const QString items = arrows ? arrows->GetListText() : QStringLiteral("None");
  return QStringLiteral("Arrow style,") + items;
}

float ParseNumber(const QString& text, float current) {
  const double value = platform::ParseCDouble(text);
  // Infinity and NaN leave the current value in place.
  return std::isfinite(value) ? static_cast<float>(value) : current;
}

int ParseInteger(const QString& text) { return ParsePropInt(text); }

uint32_t ParseColour(const QString& text) {
  // Colours come back as "%u"; a negative number keeps its low 32 bits.
  bool ok = false;
  // Read as 64 bits because an unsigned colour such as 4294967295 does not fit a signed 32-bit
  // integer. "-1" gives the same 0xFFFFFFFF, and text that is no whole number gives 0.
  const qlonglong value = text.trimmed().toLongLong(&ok);
  return ok ? static_cast<uint32_t>(value) : 0u;
}

// ---- Property records.

namespace {

constexpr int kEditPointsId = 6286;   // "Edit Points"
constexpr int kCurveTypeId = 6121;    // "Curve type,Line,Spline,Bezier,Bezier Corner"
constexpr int kColourId = 6266;       // "Color"
constexpr int kTransparencyId = 6409;  // "Transparency"
// Value kinds of the number records.
constexpr int kKindNumber = 0;
constexpr int kKindLength = 1;

}  // namespace

void AddLeaderRecords(PropRecordList& list, const LeaderRecordIds& ids, int arrow,
                      float arrowSize, const PlanLineStyle& style, int curveType) {
  // The label holds the arrow items known at this moment; RefreshArrowRecord brings it up to date
  // later.
  list.Add(PropRecord::InitIndex(ids.arrow, arrow, kUIListBox, ArrowListLabel(), QString(), 0));
  // These texts have no entry in the string table.
  list.Add(PropRecord::InitFloat(ids.arrowSize, kKindLength, arrowSize, 1, 0.1f, 120.0f,
                                 QStringLiteral("Arrow size"), kPropNoSelection, kPropNoValue, 1,
                                 0));
  list.Add(PropRecord(ids.lineStyle, LineStyleText(style), kUILineStyle, QStringLiteral("0"),
                      QString()));
  list.Add(PropRecord(ids.editPoints, platform::LoadString(kEditPointsId), kUIToggle, QString(),
                      QString()));
  list.Add(PropRecord::InitIndex(ids.curveType, curveType, kUICurveType,
                                 platform::LoadString(kCurveTypeId), QString(), 0));
}

void AddFillRecords(PropRecordList& list, const QString& className, int groupId, int colourId,
                    int transparencyId, uint32_t colour, float transparency) {
  list.Add(Group(groupId, QStringLiteral("Fill Style"), false, className));
  list.Add(PropRecord::InitColor(colourId, colour, kUIColor, platform::LoadString(kColourId)));
  // Limited to 0 to 100 because DrawFrameFill reads the value as a percentage.
  list.Add(PropRecord::InitFloat(transparencyId, kKindNumber, transparency, 0, 0.0f, 100.0f,
                                 platform::LoadString(kTransparencyId), kPropNoSelection,
                                 kPropNoValue, 1, 0));
}

// Copies the record so that its value and settings carry over and only the label changes. An
// unknown id or an unchanged label leaves the list untouched.
void RefreshArrowRecord(PropRecordList& list, int arrowId) {
  if (const PropRecord* record = list.Get(arrowId)) {
    const QString label = ArrowListLabel();
    if (record->label != label) {
      PropRecord updated = *record;
      updated.label = label;
      list.Add(updated);
    }
  }
}

float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace leaderlabel
