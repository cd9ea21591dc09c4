/*
 * Draws shape outlines, point markers, automatic dimensions and height labels, and answers
 * picking, snapping and screen rectangle queries for them. Drawing goes through the target that
 * the installed resolver returns for a render context; without one, nothing is drawn. Outline
 * points are used as they stand, while curve points and their handles are first taken through the
 * shape's xform. Each outline sample can carry a tag that leads back to its curve and point, with
 * -1 for bridges between curves; drawing, dimensioning and segment picking all split or decode the
 * outline by it. Picking finds the nearest candidate in world space, then checks it in pixels of
 * the main view.
 */
#include "geometry/shapedraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/box.h"
#include "geometry/clipflags.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "geometry/shape.h"
#include "util/units.h"

// ---- Draw targets and settings.

namespace {

// Null until a resolver is set; GetDrawTarget then returns null, which each caller must check
// before drawing.
DrawTargetResolver g_drawTargetResolver = nullptr;
const DrawSettings g_defaultDrawSettings;
// Null means the built-in defaults. Only the address is kept, so the settings object must outlive
// its use here.
const DrawSettings* g_drawSettings = nullptr;
OutlineSnapper* g_outlineSnapper = nullptr;

}  // namespace

// The return after the switch covers values outside the listed markers and yields an empty path
// rather than a null pointer.
const char* UiMarkerTexturePath(UiMarker marker) {
  switch (marker) {
    case UiMarker::kCtrlPoint:
      return "data\\ui\\CtrlPoint.tga";
    case UiMarker::kGrayCtrlPoint:
      return "data\\ui\\grayctrlpoint.tga";
    case UiMarker::kSelCtrlPoint:
      return "data\\ui\\SelCtrlPoint.tga";
    case UiMarker::kLockedCtrlPoint:
      return "data\\ui\\lockedctrlpoint.tga";
    case UiMarker::kSelLockedCtrlPoint:
      return "data\\ui\\sellockedctrlpoint.tga";
    case UiMarker::kTanPoint:
      return "data\\ui\\tanpoint.tga";
  }
  return "";
}

DrawTarget::~DrawTarget() = default;

// Hands back the previous resolver, so a caller can install its own for a while and then restore
// the old one. Passing null switches drawing off.
DrawTargetResolver SetDrawTargetResolver(DrawTargetResolver resolver) {
  DrawTargetResolver previous = g_drawTargetResolver;
  g_drawTargetResolver = resolver;
  return previous;
}

DrawTarget* GetDrawTarget(RenderContext& context) {
  return g_drawTargetResolver ? g_drawTargetResolver(context) : nullptr;
}

DrawSettings::~DrawSettings() = default;
bool DrawSettings::AutoDim() const { return true; }
uint32_t DrawSettings::AutoDimColor() const { return 0xFFFFFFFFu; }
int DrawSettings::DimensionFontFace() const { return 0; }
float DrawSettings::DimensionFontSize() const { return 18.0f; }
int DrawSettings::DimensionFontStyle() const { return 2; }
float DrawSettings::NorthAngle() const { return 0.0f; }
float DrawSettings::PrintDimLineWidth() const { return 0.01f; }

const DrawSettings& GetDrawSettings() {
  return g_drawSettings ? *g_drawSettings : g_defaultDrawSettings;
}

// Takes no ownership. Null goes back to the defaults, and the returned pointer may itself be null,
// which can be passed in again to restore that state.
const DrawSettings* SetDrawSettings(const DrawSettings* settings) {
  const DrawSettings* previous = g_drawSettings;
  g_drawSettings = settings;
  return previous;
}

OutlineSnapper* SetOutlineSnapper(OutlineSnapper* snapper) {
  OutlineSnapper* previous = g_outlineSnapper;
  g_outlineSnapper = snapper;
  return previous;
}

OutlineSnapper* GetOutlineSnapper() { return g_outlineSnapper; }

// ---- Helpers.

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Starting value for the nearest-so-far searches, which compare squared distances. A candidate at
// or beyond it never wins, so the search can end with no winner.
constexpr float kSquaredDistanceStart = 9.999998e13f;
// A handle within this distance of its point (per coordinate) lies on it.
constexpr float kHandleOnPoint = 0.1f;
// Of two points nearly as close to the pick ray, the later one wins.
constexpr float kLaterPointBonus = 0.1f;
// Automatic dimensions: shorter runs get none; the direction is taken
// between these fractions of the run; bearings need a straight run.
constexpr float kShortestDimensionedRun = 0.1f;
// The two fractions lie just either side of the middle: on a run 10 long, the direction is taken
// from the point at 4.9 to the point at 5.1. On a curved run this approximates the tangent where
// the dimension sits, not the chord between the ends.
constexpr float kDirectionFrom = 0.49f;
constexpr float kDirectionTo = 0.51f;
constexpr float kStraightRunTolerance = 0.05f;
constexpr float kRadiansPerDegree = 0.017453292f;
// Height labels: decimals of the length text, the label's lift (times the
// text size) and the height line's end bands.
constexpr int kHeightLabelDecimals = 2;
constexpr float kHeightLabelLift = 1.5f;
constexpr float kHeightLineMinimum = 6.0f;
constexpr float kHeightBandLength = 3.0f;
constexpr float kHeightBandWidth = 0.5f;
// Outlines are drawn to the plan curve in runs of at most this many points.
constexpr int kPlanCurveBatch = 100;

Point3 ToWorld(const Point3& p, const Matrix4& xform) { return Point3::Transform(p, xform); }

bool IsBezierKind(int32_t kind) { return kind == kPointBezier || kind == kPointBezierCorner; }

// Markers, handles and height labels stay hidden in the walkthrough and in
// pictures and prints.
bool MarkersSuppressed(const DrawTarget& target) {
  return GetShapeSceneFlags().IsWalkthroughRunning() || target.IsOffscreen();
}

// Whether the handles of a selected point of this kind are shown and
// pickable.
bool HandlesShownFor(const CurvePoint& point) {
  const ShapeSceneFlags& scene = GetShapeSceneFlags();
  return scene.ShowTangentHandles() && !scene.IsInsertPointsMode() && IsBezierKind(point.kind);
}

// One parameter slot, chosen per shape, serves as the lock mark of its points. The range test must
// come first because it guards the array read; an index out of range means that no point is
// locked.
bool IsLocked(const Shape& shape, const CurvePoint& point) {
  const int index = shape.lockedParamIndex;
  return index >= 0 && index < kCurvePointParams && point.params[index] > kSmallLength;
}


// The point at the arc length along an open run.
Point3 PointAlong(const std::vector<Point3>& run, float length) {
  // The segment and walked length are outputs that the helper needs but this caller drops. Each
  // call starts again from the beginning of the run.
  Point3 out;
  int segment = 0;
  float walked = 0.0f;
  AdvanceAlongPolyline(run, length, out, segment, walked, false);
  return out;
}

void DrawTangentHandles(DrawTarget& target, const CurvePoint& point, const Point3& world,
                        const Matrix4& xform) {
  const Point3 in = ToWorld(point.inHandle, xform);
  const Point3 out = ToWorld(point.outHandle, xform);
  Point2 inScreen = target.Project(in);
  Point2 outScreen = target.Project(out);
  // A handle lying on its point would be hidden under the point's marker, so its sprite is moved
  // aside, in to the left and out to the right. Only the sprite moves; the line strip below still
  // uses the true positions.
  if (in.IsNear(world, kHandleOnPoint)) inScreen.x -= kHandleScreenShift;
  if (out.IsNear(world, kHandleOnPoint)) outScreen.x += kHandleScreenShift;
  const Point3 strip[3] = {in, world, out};
  target.DrawLines(strip, 3, kTangentLineColor, kRenderKindBlendedLines);
  target.DrawSprite(inScreen.x, inScreen.y, UiMarker::kTanPoint, kShapeMarkerHalfSize,
                    kShapeMarkerHalfSize, kRenderKindScreenQuad, kWhite, 0.0f, true);
  target.DrawSprite(outScreen.x, outScreen.y, UiMarker::kTanPoint, kShapeMarkerHalfSize,
                    kShapeMarkerHalfSize, kRenderKindScreenQuad, kWhite, 0.0f, true);
}

void DrawMarker(DrawTarget& target, const Point3& world, UiMarker marker) {
  target.DrawBillboard(world, marker, kShapeMarkerHalfSize, kShapeMarkerHalfSize,
                       kRenderKindScreenQuad, kWhite, 0.0f, true);
}

// The sub-object id with this shape's bits, keeping only the curve and
// point bits of the given id.
int32_t WithShapeBits(int32_t id, int32_t shapeId) {
  return (id & (kSubObjectCurveMask | kSubObjectPointMask)) | MakeSubObjectId(shapeId, 0, 0);
}

}  // namespace

// ---- The outline polyline.

void Polyline::DrawPlanOutline(RenderContext& context, int32_t style, int32_t flags) const {
  DrawTarget* target = GetDrawTarget(context);
  if (!target) return;
  // The owning objects pass their highlight flag as the style and the
  // colour (-1: white) as the flags.
  const bool lit = style != 0;
  const uint32_t colour = static_cast<uint32_t>(flags);
  const int count = Count();
  // Records count only when there is exactly one per point. Otherwise the tags can't be matched to
  // points, and the outline is drawn as a single curve.
  const bool hasRecords = count > 0 && attributes.size() == points.size();

  if (closed) {
    if (!hasRecords) {
      if (count >= 2) target->DrawPlanCurve(points.data(), count, true, lit, colour);
      return;
    }
    // One loop per curve: the points go to the loop of their curve; gap
    // points (the bridges between curves) belong to none.
    std::vector<std::vector<Point3>> loops;
    for (int i = 0; i < count; ++i) {
      const int32_t tag = attributes[static_cast<size_t>(i)].tag;
      // This test must precede the decoding: -1 shifted and masked gives 2047, which would grow
      // the list to 2048 loops and draw the bridge points as a curve.
      if (tag == -1) continue;
      // The curve index sits in the eleven bits above the low sixteen: tag 0x00030005 belongs to
      // curve 3. Curve numbers that have no samples leave empty loops, which the size check below
      // skips.
      const size_t curve = static_cast<size_t>((tag >> 16) & 0x7FF);
      if (loops.size() <= curve) loops.resize(curve + 1);
      loops[curve].push_back(points[static_cast<size_t>(i)]);
    }
    for (const std::vector<Point3>& loop : loops) {
      if (loop.size() >= 2) {
        target->DrawPlanCurve(loop.data(), static_cast<int>(loop.size()), true, lit, colour);
      }
    }
    return;
  }

  if (!hasRecords) {
    if (count >= 2) target->DrawPlanCurve(points.data(), count, false, lit, colour);
    return;
  }
  // Open with records: a gap point ends its run (as the run's last point);
  // a long run is drawn in pieces that share their joint points.
  std::vector<Point3> run;
  // Draws the current run but does not empty it, so the caller must reset the run before adding
  // more. A run of fewer than two points draws nothing.
  auto flush = [&]() {
    if (run.size() >= 2) {
      target->DrawPlanCurve(run.data(), static_cast<int>(run.size()), false, lit, colour);
    }
  };
  for (int i = 0; i < count; ++i) {
    run.push_back(points[static_cast<size_t>(i)]);
    if (attributes[static_cast<size_t>(i)].tag == -1) {
      flush();
      run.clear();
    } else if (static_cast<int>(run.size()) == kPlanCurveBatch) {
      // For 250 points without a gap, the pieces are points 0 to 99, 99 to 198 and 198 to 249.
      // With exactly 100 points, only the joint remains afterwards, and the last flush draws
      // nothing.
      flush();
      // Copied out first, because assign must not be given a reference to an element of the vector
      // it is replacing.
      const Point3 joint = run.back();
      run.assign(1, joint);
    }
  }
  flush();
}

bool Polyline::GetScreenRect(ScreenRect& out, const ProjectionContext* view) const {
  // Reset before the first return, so the caller gets the empty rectangle, not its old contents,
  // when there are no points.
  out = kEmptyGrowRect;
  if (points.empty()) return false;
  ProjectPointsRect(kIdentityMatrix, points.data(), Count(), 0, out, view);
  return out.left <= out.right && out.top <= out.bottom;
}

// Without a draw target the answer is false, even if the polyline has points.
bool Polyline::IsVisible(RenderContext& context, int /*flag*/) const {
  if (points.empty()) return false;
  DrawTarget* target = GetDrawTarget(context);
  if (!target) return false;
  ScreenRect rectangle = kEmptyGrowRect;
  return target->ProjectPointsRect(kIdentityMatrix, points.data(), Count(),
                                   static_cast<int>(sizeof(Point3)), rectangle);
}

// Finds the segment nearest to the pick ray in world units, then accepts it only if the two
// closest points are also near each other on screen. The tolerance is compared with a squared
// pixel distance, so 25 would mean five pixels. The result is the world distance between ray and
// line, not the distance from the eye; a miss gives kFarValue and leaves both outputs untouched.
float Polyline::PickDistance(const PickContext& context, Point3& out, int& segment,
                             float pixelTolerance) const {
  const int count = Count();
  // A closed single point is one segment of length 0.
  const int segments = closed ? count : count - 1;
  if (segments <= 0) return kFarValue;

  float best = kSquaredDistanceStart;
  int bestSegment = -1;
  Point3 bestOnRay;
  Point3 bestOnLine;
  for (int j = 0; j < segments; ++j) {
    const Point3& a = points[static_cast<size_t>(j)];
    const Point3& b = points[static_cast<size_t>((j + 1) % count)];
    Point3 onRay;
    Point3 onLine;
    ClosestPointsOfRayAndSegment(context.origin, context.end, a, b, onRay, onLine);
    const float d2 = onRay.DistanceSquared(onLine);
    // The strict comparison keeps the earliest of equally near segments, so a hit exactly on a
    // shared corner goes to the lower index.
    if (d2 < best) {
      best = d2;
      bestSegment = j;
      bestOnRay = onRay;
      bestOnLine = onLine;
    }
  }
  if (bestSegment < 0) return kFarValue;

  ScreenPoint rayPixel;
  ScreenPoint linePixel;
  if (!ProjectToMainView(bestOnRay, rayPixel) || !ProjectToMainView(bestOnLine, linePixel)) {
    return kFarValue;
  }
  if (static_cast<float>(PixelDistanceSquared(rayPixel, linePixel)) >= pixelTolerance) {
    return kFarValue;
  }
  out = bestOnLine;
  segment = bestSegment;
  return std::sqrt(best);
}

void Polyline::AddSnapCandidates(SnapQuery& query) const {
  if (OutlineSnapper* snapper = GetOutlineSnapper()) snapper->OfferPolyline(query, *this);
}

// ---- Shape drawing.

void Shape::Draw(RenderContext& context, bool drawPointMarkers, bool drawAutoDims, float dimScale,
                 int32_t outlineStyle, int32_t outlineFlags) const {
  outline.DrawPlanOutline(context, outlineStyle, outlineFlags);
  if (drawPointMarkers) DrawPointMarkers(context);
  // Three conditions must hold: the caller asks for dimensions, the settings allow them, and
  // either the shape has them switched on or points are being edited.
  if (drawAutoDims && GetDrawSettings().AutoDim() &&
      (showAutoDims || GetShapeSceneFlags().IsPointEditMode())) {
    DrawAutoDims(context, dimScale, false);
  }
}

namespace {

// The point markers (at least `halfSize` pixels each way) and the tangent
// handles of the selected points, or either alone.
void DrawPointsAndHandles(RenderContext& context, const Shape& shape, bool markers, bool handles,
                          float worldWidth) {
  DrawTarget* target = GetDrawTarget(context);
  if (!target || MarkersSuppressed(*target)) return;
  for (size_t c = 0; c < shape.curves.size(); ++c) {
    const Curve& curve = *shape.curves[c];
    for (size_t i = 0; i < curve.points.size(); ++i) {
      const CurvePoint& point = curve.points[i];
      // The id is built from the present positions of the curve and point, the same way as in
      // picking, so that it matches the ids held in the selection.
      const int32_t id =
          MakeSubObjectId(shape.shapeId, static_cast<int32_t>(c), static_cast<int32_t>(i));
      const Point3 world = ToWorld(point.position, shape.xform);
      const bool locked = IsLocked(shape, point);
      const bool selected = shape.IsPointSelected(id);
      if (handles && selected && HandlesShownFor(point)) {
        DrawTangentHandles(*target, point, world, shape.xform);
      }
      if (!markers) continue;
      UiMarker marker;
      if (!selected) {
        marker = locked ? UiMarker::kLockedCtrlPoint : UiMarker::kCtrlPoint;
      } else {
        marker = locked ? UiMarker::kSelLockedCtrlPoint : UiMarker::kSelCtrlPoint;
      }
      float half = kShapeMarkerHalfSize;
      // Measures how wide worldWidth along X appears on screen: 40 pixels across gives a half size
      // of 20. When the view runs along X the width shrinks towards zero and the standard marker
      // size takes over, as it does if the projection is not finite.
      if (worldWidth > 0.0f) {
        const Point2 a = target->Project(world);
        const Point2 b = target->Project(world + Point3(worldWidth, 0.0f, 0.0f));
        const float across = std::hypot(b.x - a.x, b.y - a.y);
        if (std::isfinite(across)) half = std::max(half, across * 0.5f);
      }
      target->DrawBillboard(world, marker, half, half, kRenderKindScreenQuad, kWhite, 0.0f, true);
    }
  }
}

}  // namespace

// Draws the tangent handles of selected points as well as the markers; DrawShapePoints gives the
// markers alone.
void Shape::DrawPointMarkers(RenderContext& context) const {
  DrawPointsAndHandles(context, *this, true, true, 0.0f);
}

void DrawShapeTangentHandles(RenderContext& context, const Shape& shape) {
  DrawPointsAndHandles(context, shape, false, true, 0.0f);
}

void DrawShapePoints(RenderContext& context, const Shape& shape, float width) {
  DrawPointsAndHandles(context, shape, true, false, width);
}

// Marks every point of the shape in grey, whatever the point selection says. The outline is drawn
// here too, so it disappears together with the markers when these are suppressed.
void Shape::DrawSelected(RenderContext& context) const {
  DrawTarget* target = GetDrawTarget(context);
  if (!target || MarkersSuppressed(*target)) return;
  outline.DrawPlanOutline(context, kDefaultOutlineStyle, kDefaultOutlineFlags);
  for (const std::unique_ptr<Curve>& curve : curves) {
    for (const CurvePoint& point : curve->points) {
      DrawMarker(*target, ToWorld(point.position, xform), UiMarker::kGrayCtrlPoint);
    }
  }
}

void Shape::DrawAutoDims(RenderContext& context, float scale, bool bearings) const {
  DrawTarget* target = GetDrawTarget(context);
  if (!target) return;
  // The runs are told apart by the sample records: without one per point
  // there is nothing to measure.
  if (outline.points.empty() || outline.attributes.size() != outline.points.size()) return;
  std::vector<Point3> samples = outline.points;
  std::vector<CurveSampleInfo> records = outline.attributes;
  // Repeating the first sample lets the last run reach back to the start. If its tag differs from
  // the last one, the extra sample forms a run of its own with no length, which gets no dimension.
  if (outline.closed) {
    samples.push_back(samples.front());
    records.push_back(records.front());
  }

  Point3 north(0.0f, 0.0f, 1.0f);
  if (bearings) {
    north = TransformNormal(north,
                            Matrix4::RotationY(GetDrawSettings().NorthAngle() * kRadiansPerDegree));
  }

  std::vector<Point3> positions;
  std::vector<Point3> directions;
  std::vector<float> lengths;
  std::vector<QString> texts;
  const size_t count = samples.size();
  size_t start = 0;
  while (start < count) {
    // With tags 5 5 5 7 7, end stops at 3 and the first run copies samples 0 to 3, while the next
    // run starts at 3. Sharing that sample keeps the stretch between two segments from being left
    // out.
    size_t end = start + 1;
    while (end < count && records[end].tag == records[start].tag) ++end;
    // One run per curve segment; bridges between curves get no dimension.
    if (records[start].tag != -1) {
      // The run ends at the first sample of the next run.
      const std::vector<Point3> run(
          samples.begin() + static_cast<std::ptrdiff_t>(start),
          samples.begin() + static_cast<std::ptrdiff_t>(std::min(end + 1, count)));
      const float length = PolylineLengthOf(run, false);
      if (length > kShortestDimensionedRun) {
        Point3 direction =
            PointAlong(run, length * kDirectionTo) - PointAlong(run, length * kDirectionFrom);
        // Dimensions lie in the plan, so the slope is removed before normalizing; the other order
        // would leave the direction shorter than one.
        direction.y = 0.0f;
        direction.Normalize();
        positions.push_back(PointAlong(run, length * 0.5f));
        directions.push_back(direction);
        // The figure passed on is the plan length, while the threshold above used the length in
        // space. A straight run going 3 across and 4 up is tested as 5 but dimensioned as 3.
        lengths.push_back(PlanPolylineLengthOf(run, false));
        if (bearings) {
          // Heights are cleared on a copy so that a change of slope does not count as a bend. If
          // simplifying leaves just the two ends, the run is straight in plan and gets a bearing.
          std::vector<Point3> flat = run;
          for (Point3& p : flat) p.y = 0.0f;
          SimplifyPolyline(flat, false, nullptr, kStraightRunTolerance, kFarValue, nullptr);
          // A bent run still adds an empty text, because the texts must stay in step with the
          // positions, directions and lengths.
          texts.push_back(flat.size() == 2 ? FormatBearing(direction, north) : QString());
        }
      }
    }
    start = end;
  }
  if (positions.empty()) return;
  target->DrawTickMarks(positions, directions, lengths, 0, scale, bearings ? &texts : nullptr);
}

void Shape::DrawHeightLabels(RenderContext& context) const {
  DrawTarget* target = GetDrawTarget(context);
  if (!target || MarkersSuppressed(*target)) return;
  // A shape without a height parameter has no heights to show.
  if (heightIndex < 0 || heightIndex >= kCurvePointParams) return;
  const DrawSettings& settings = GetDrawSettings();
  const int face = settings.DimensionFontFace();
  const float size = settings.DimensionFontSize();
  const int style = settings.DimensionFontStyle();
  const uint32_t colour = settings.AutoDimColor();
  const bool perspective = target->ViewMode() == kViewModePerspective;

  for (int32_t id : selection) {
    // The selection may hold ids that name no point of this shape; those are skipped.
    const CurvePoint* point = PointOfId(id);
    if (!point) continue;
    const Point3 world = ToWorld(point->position, xform);
    Point2 screen;
    if (target->ProjectPointToScreen(world, screen) != 0) continue;

    const QString text =
        FormatValue(ValueKind::Length, point->params[heightIndex], kHeightLabelDecimals);
    const float x = screen.x - target->TextWidth(text, face, size, style) * 0.5f;
    // Screen y grows downwards, so subtracting lifts the label: at the default text size of 18 it
    // sits 27 above the projected point.
    const float y = screen.y - kHeightLabelLift * size;
    // White text gets a shadow, drawn first so that the white copy, one pixel up and to the left,
    // lies over it. Other colours are drawn once.
    if (colour == kWhite) {
      target->DrawText3D(x, y, text, face, size, style, 0, kLabelShadowColor, 0.0f);
      target->DrawText3D(x - 1.0f, y - 1.0f, text, face, size, style, 0, kWhite, 0.0f);
    } else {
      target->DrawText3D(x, y, text, face, size, style, 0, colour, 0.0f);
    }

    if (perspective) {
      const Point3 ground(world.x, 0.0f, world.z);
      const Point3 line[2] = {ground, world};
      target->DrawLines(line, 2, kHeightLineColor, kRenderKindBlendedLines);
      Point3 along = world - ground;
      // Normalize returns the old length and leaves a unit vector, which the bands below then
      // scale to their own length.
      const float length = along.Normalize();
      if (length > kHeightLineMinimum) {
        target->DrawBand(ground, ground + along * kHeightBandLength, kHeightBandWidth,
                         kHeightLineColor);
        target->DrawBand(world, world - along * kHeightBandLength, kHeightBandWidth,
                         kHeightLineColor);
      }
    }
  }
}

bool Shape::IsVisible(RenderContext& context, int flag) const {
  return outline.IsVisible(context, flag);
}

bool Shape::GetScreenRect(ScreenRect& out, const ProjectionContext* view) const {
  return outline.GetScreenRect(out, view);
}

void Shape::AddSnapCandidates(SnapQuery& query) const { outline.AddSnapCandidates(query); }

// ---- Shape picking.

void Shape::Pick(PickContext& context, Object* object) const {
  Point3 hit;
  int segment = -1;
  const float distance = outline.PickDistance(context, hit, segment, kOutlinePickTolerance);
  // A distance of kFarValue means a miss. The reported id carries the index of the outline segment
  // in its low bits, whereas PickSegment translates the hit into ids of curve points.
  if (distance < kFarValue && distance < context.bestDistance) {
    context.ReportHit(object, hit, Point3(0.0f, 1.0f, 0.0f), distance,
                      MakeSubObjectId(shapeId, 0, 0) | segment, 0);
  }
}

void Shape::PickSegment(PickContext& context, Object* object) const {
  Point3 hit;
  int segment = -1;
  const float distance = outline.PickDistance(context, hit, segment, kOutlinePickTolerance);
  if (!(distance < kFarValue)) return;
  // The tag of the hit sample names the segment's start point.
  const int32_t tag = outline.GetAttribute(segment);
  // A hit on a bridge between two curves belongs to no curve segment, so nothing is reported.
  if (tag == -1) return;
  const int32_t start = WithShapeBits(tag, shapeId);
  // A stale tag (its curve or point gone) names nothing.
  if (!PointOfId(start)) return;
  const Point3 up(0.0f, 1.0f, 0.0f);
  const int32_t next = NextPointId(start);
  // Both ends of the segment are reported. The next point is put kSmallLength further away, so the
  // start point remains the nearer of the two; -1 means that no point follows.
  if (next != -1) {
    context.ReportHit(object, hit, up, distance + kSmallLength, WithShapeBits(next, shapeId), 0);
  }
  context.ReportHit(object, hit, up, distance, start, 0);
}

// Tests every point, and the handles of selected points where these are shown, against the pick
// segment. With no winner it returns -1 and leaves onSegment and position as they were, so callers
// must check the id first.
int32_t Shape::PickNearestSubObject(const Point3& start, const Point3& end, Point3& onSegment,
                                    Point3& position, float& distanceSquared) const {
  float best = kSquaredDistanceStart;
  int32_t winner = -1;
  Point3 winnerOnSegment;
  Point3 winnerPosition;
  auto consider = [&](const Point3& candidate, int32_t id, float bonus) {
    Point3 q;
    ClosestPointOnSegment(q, candidate, start, end);
    const float d2 = candidate.DistanceSquared(q);
    if (d2 < best) {
      // The bonus raises the mark that later candidates must beat: a point at 0.50 stores 0.60, so
      // a later one at 0.55 still wins. The figure handed back in distanceSquared includes it.
      best = d2 + bonus;
      winner = id;
      winnerOnSegment = q;
      winnerPosition = candidate;
    }
  };

  for (size_t c = 0; c < curves.size(); ++c) {
    const Curve& curve = *curves[c];
    for (size_t i = 0; i < curve.points.size(); ++i) {
      const CurvePoint& point = curve.points[i];
      const int32_t id = MakeSubObjectId(shapeId, static_cast<int32_t>(c), static_cast<int32_t>(i));
      const Point3 world = ToWorld(point.position, xform);
      consider(world, id, kLaterPointBonus);
      if (!IsPointSelected(id) || !HandlesShownFor(point)) continue;
      Point3 in = ToWorld(point.inHandle, xform);
      Point3 out = ToWorld(point.outHandle, xform);
      // Matches the sideways shift used when drawing, but in world units along X. Without it, a
      // handle on its point could not be told apart from the point by distance.
      if (in.IsNear(world, kHandleOnPoint)) in.x -= kHandlePickShift;
      if (out.IsNear(world, kHandleOnPoint)) out.x += kHandlePickShift;
      // A handle's id is its point's id with extra bits set, so masking with kSubObjectPointIdMask
      // leads back to the point.
      consider(in, static_cast<int32_t>(static_cast<uint32_t>(id) | kSubObjectInHandleBits), 0.0f);
      consider(out, static_cast<int32_t>(static_cast<uint32_t>(id) | kSubObjectOutHandleBits),
               0.0f);
    }
  }
  if (winner != -1) {
    onSegment = winnerOnSegment;
    position = winnerPosition;
  }
  distanceSquared = best;
  return winner;
}

// Only the single nearest candidate is checked in pixels; if it is too far off on screen, no other
// is tried. The distance reported is measured from the ray's origin, so hits rank by depth.
void Shape::PickSubObjectInView(PickContext& context, Object* object) const {
  Point3 onSegment;
  Point3 position;
  float distanceSquared = 0.0f;
  const int32_t id =
      PickNearestSubObject(context.origin, context.end, onSegment, position, distanceSquared);
  if (id == -1) return;
  ScreenPoint rayPixel;
  ScreenPoint pointPixel;
  if (!ProjectToMainView(onSegment, rayPixel) || !ProjectToMainView(position, pointPixel)) return;
  if (PixelDistanceSquared(rayPixel, pointPixel) >= kPointPickTolerance) return;
  const float distance = context.origin.Distance(onSegment);
  // Written as a negation so that a distance that is not a number is rejected too.
  if (!(distance < context.bestDistance)) return;
  context.ReportHit(object, onSegment, Point3(0.0f, 1.0f, 0.0f), distance, id, 0);
}

// A handle's id gives the rectangle of the point it belongs to, because the mask removes the
// handle bits. The output is the empty rectangle when the id names no point.
bool Shape::GetSubObjectScreenRect(int32_t id, ScreenRect& out,
                                   const ProjectionContext* view) const {
  out = kEmptyGrowRect;
  const CurvePoint* point = PointOfId(id & kSubObjectPointIdMask);
  if (!point) return false;
  const Point3 world = ToWorld(point->position, xform);
  return ProjectPointsRect(kIdentityMatrix, &world, 1, 0, out, view);
}

// Unlike the rectangle query, this tells handles apart: the masked id finds the point, then the
// full id chooses which of its three positions to return. An id that names no point yields a
// default Point3, with no other sign of failure.
void Shape::GetSubObjectPosition(Point3& out, int32_t id) const {
  out = Point3();
  const CurvePoint* point = PointOfId(id & kSubObjectPointIdMask);
  if (!point) return;
  const Point3& local = IsInHandleId(id)    ? point->inHandle
                        : IsOutHandleId(id) ? point->outHandle
                                            : point->position;
  out = ToWorld(local, xform);
}
