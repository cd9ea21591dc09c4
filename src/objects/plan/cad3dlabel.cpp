/*
 * Draws and edits a plan callout: a box that shows the view from a camera placed elsewhere on the
 * plan, with a leader, an arrow and a caption. The first curve of shape_ holds the leader points,
 * then the box centre, then the camera point last. Layout derives the eye, leader, box loop, note,
 * caption and bounds from those points and the settings, and DrawPlan and HitTest read its
 * results, so a change of geometry needs a Layout before it shows. Pictures come from the
 * registered CalloutRenderer through RenderView, as a preview while selected or in print quality
 * through RenderViews. While a high-resolution picture is being rendered, Layout just sets
 * needsLayout_ and leaves the work to Update.
 */
#include "objects/plan/cad3dlabel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/objectiterator.h"
#include "core/objectmaterial.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scenequeries.h"
#include "geometry/angles.h"
#include "geometry/arccurves.h"
#include "geometry/clip.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "geometry/shape.h"
#include "objects/plan/leaderlabel.h"
#include "objects/plan/leaderlabelrows.h"
#include "objects/plan/planfonts.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/framevalues.h"
#include "util/strings.h"

using namespace leaderlabel;

namespace {

// The registered renderer, not owned here. It may be null, so each use tests it first; without
// one, callouts have no camera marker and show the placeholder note instead of a picture.
CalloutRenderer* gCalloutRenderer = nullptr;

// String ids.
constexpr int kShapeId = 6233;         // "Shape"
constexpr int kWidthId = 6373;         // "Width"
constexpr int kHeightId = 6407;        // "Height"
constexpr int kElevationId = 6289;     // "Elevation"
constexpr int kDirectionId = 6280;     // "Direction"
constexpr int kEditPointsId = 6286;    // "Edit Points"
constexpr int kCurveTypeId = 6121;     // "Curve type,Line,Spline,Bezier,Bezier Corner"
constexpr int kTextId = 6398;          // "Text"
constexpr int kAlignmentId = 6399;     // "Alignment"

// These lists have no entry in the string table.
constexpr const char* kShapeItems = "Rectangle,Rounded Rectangle,Ellipse";
constexpr const char* kPlacementItems = "Left, Right, Top, Bottom, Auto";
// The first entry is the label of the list. Eight styles follow, with the indices 0 to 7, which is
// why the loader of "PrintStyle" caps at 7.
constexpr const char* kPrintStyleList =
    "Print style,Normal,Increased contrast,High contrast,Soft highlights,Strong highlights,"
    "Colored pencil,Painting,Watercolor";

constexpr const char* kDefaultText = "TEXT";

// The eye counts as moved beyond this.
constexpr float kEyeTolerance = 0.00001f;
// The target lies this far along the view direction.
constexpr float kTargetDistance = 10.0f;
// The caption's gaps: across, in widths of a space; along, in heights.
constexpr float kGapAcross = 1.2f;
constexpr float kGapAlong = 0.15f;
// Auto puts the caption below when the leader arrives this far beyond the
// box centre in +z.
constexpr float kAutoMargin = 1.0f;
// The note keeps this far from the box sides and fills this share.
constexpr float kNoteMargin = 6.0f;
constexpr float kNoteShare = 0.8f;
// Lower limit of the divisor when the note is shrunk, so a note measured as zero wide cannot
// divide by zero.
constexpr float kMinNoteWidth = 12.0f;
// Italic, left-aligned.
constexpr int kNoteStyle = 1;
// The ground under the camera: the surface mode of the eye height.
constexpr int kEyeSurfaceMode = 3;
// Render sizes: the preview base, the box sides that pick the size.
constexpr int kPreviewBase = 512;
constexpr float kLargeSide = 1200.0f;
constexpr float kMediumSide = 600.0f;
// A print-quality view stays this many frames before the preview returns.
constexpr uint32_t kPrintViewFrames = 4;
// The box goes into the object-id buffer with this plain white picture.
constexpr const char* kIdFillTexture = "data\\default\\default_white.jpg";
// The points without the leader: the box centre and the camera.
constexpr int kFixedPoints = 2;
// One leader point plus the two fixed points. With fewer, the roles of the last two points and the
// leader could not all be filled.
constexpr int kMinPoints = 3;

// Turns about a vertical axis through the centre. The factors apply from left to right: move the
// centre to the origin, turn, move back. Heights are left alone, because both translations have y
// = 0.
Matrix4 TurnAbout(const Point3& centre, float turn) {
  return Matrix4::Translation(-centre.x, 0.0f, -centre.z) * Matrix4::RotationY(turn) *
         Matrix4::Translation(centre.x, 0.0f, centre.z);
}


}  // namespace

CalloutRenderer::~CalloutRenderer() = default;

CalloutRenderer* GetCalloutRenderer() { return gCalloutRenderer; }

// Registers the renderer and returns the one before it, so a caller can restore it later. Neither
// pointer changes owner here.
CalloutRenderer* SetCalloutRenderer(CalloutRenderer* renderer) {
  return std::exchange(gCalloutRenderer, renderer);
}

// The camera point is part of shape_, while leaderShape_ is a working copy without it that Layout
// refills. The callout starts without points and is not laid out here; ApplyDefaults or Load does
// that.
Cad3DLabel::Cad3DLabel(int id, uint32_t serial)
    : LabelBase(id, serial, kDefaultText), leaderShape_(std::make_unique<Shape>(0)) {
  shape_->minPoints = kMinPoints;
  SetFlags(kObjectTypeCapability, true);
  if (PlanRenderer* renderer = GetPlanRenderer()) boxFill_ = renderer->CreateFill();
  // A plain fill stands in when no plan renderer is registered, because Layout builds boxFill_
  // without testing it for null.
  if (!boxFill_) boxFill_ = std::make_unique<PlanFill>();
  // The marker is borrowed from the callout renderer and given back in the destructor. It stays
  // null when no renderer is registered at this moment, and every use of it tests for that.
  if (CalloutRenderer* callouts = GetCalloutRenderer()) marker_ = callouts->TakeMarker();
  noteFont_ = FindPlanFont(QStringLiteral("Arial"), QStringLiteral("Arial"));
}

Cad3DLabel::~Cad3DLabel() {
  view_.reset();
  if (marker_) {
    // Hands the marker back to the renderer registered now. When there is none any more, the
    // pointer is just dropped, not deleted.
    if (CalloutRenderer* callouts = GetCalloutRenderer()) callouts->ReleaseMarker(marker_);
    marker_ = nullptr;
  }
}

// ---- Set-up.

void Cad3DLabel::ApplyDefaults(const std::vector<Point3>& points,
                               const std::vector<int32_t>& kinds,
                               const PropRecordList* defaults) {
  // Without a list from the caller, the class's own property list supplies the values. Most
  // settings fall back to the value the member already holds, and a number that is not finite does
  // the same, so it cannot reach the bounds or the render sizes.
  const PropRecordList& list = defaults ? *defaults : ClassPropList();
  boxShape_ = list.GetInt(kPropShape, boxShape_);
  arrow_ = list.GetInt(kPropArrow, arrow_);
  arrowSize_ = Finite(list.GetFloat(kPropArrowSize, arrowSize_), arrowSize_);
  size_.x = Finite(list.GetFloat(kPropWidth, size_.x), size_.x);
  size_.y = Finite(list.GetFloat(kPropHeight, size_.y), size_.y);
  text_ = list.GetString(kPropText, text_);
  font_ = FindPlanFont(list.GetString(kPropFont, QStringLiteral("Arial")), QStringLiteral("Arial"));
  textStyle_ = list.GetInt(kPropTextStyle, textStyle_);
  placement_ = list.GetInt(kPropPlacement, placement_);
  textColour_ = list.GetInt64(kPropTextColour, 0xFFFFFFFFu);
  textHeight_ = Finite(list.GetFloat(kPropTextHeight, textHeight_), textHeight_);
  elevation_ = Finite(list.GetFloat(kPropElevation, elevation_), elevation_);
  heading_ = Finite(list.GetFloat(kPropDirection, heading_), heading_);
  pitch_ = Finite(list.GetFloat(kPropPitch, pitch_), pitch_);
  printStyle_ = list.GetInt(kPropPrintStyle, printStyle_);
  ApplyLineStyleText(lineStyle_, list.GetString(kPropLineStyle, QString()));
  // The points must come in the order leader, box centre, camera, since Layout reads the last two
  // by position. Layout follows once all settings are in, because it reads nearly all of them.
  shape_->SetFromPoints(kIdentityMatrix, points, kinds, false);
  Layout(false);
}

void Cad3DLabel::SetText(const QString& text) {
  text_ = text;
  // New text changes the caption's size and with it the bounds, but not the view, so no new
  // picture is forced.
  Layout(false);
}

// ---- Layout.

std::vector<Point3> Cad3DLabel::BoxOutline(const Point3& centre) const {
  // The outline lies flat at y = 0 and is not yet turned by angle_. Layout needs it that way, to
  // measure the box's width and height along the axes before it turns the loop.
  BoundingBox rect;
  rect.min = Point3(centre.x - size_.x * 0.5f, 0.0f, centre.z - size_.y * 0.5f);
  rect.max = Point3(centre.x + size_.x * 0.5f, 0.0f, centre.z + size_.y * 0.5f);
  if (boxShape_ == kEllipse) {
    Curve curve;
    MakeEllipseCurve(rect, curve.points);
    curve.closed = true;
    std::vector<Point3> loop;
    curve.Flatten(loop, false, nullptr);
    for (Point3& point : loop) point.y = 0.0f;
    return loop;
  }
  return FrameLoop(boxShape_ == kRoundedRectangle ? kOutlineRounded : kOutlineRect, rect, centre,
                   0.0f);
}

void Cad3DLabel::ReleaseView() {
  view_.reset();
  // -1 matches no box shape, so the next Layout that wants a preview finds a difference and
  // renders one even if the eye has not moved.
  viewShape_ = -1;
}

void Cad3DLabel::Layout(bool refresh) {
  CalloutRenderer* callouts = GetCalloutRenderer();
  // A picture of the design is being rendered: the next update lays out.
  if (callouts && callouts->IsRenderingHighRes()) {
    // Leaves before any member but this flag changes, so the geometry being drawn stays as it was
    // and RenderView is not entered while another picture is in progress. Update sees the flag and
    // calls Layout(true).
    needsLayout_ = true;
    return;
  }
  needsLayout_ = false;
  PlanRenderer* renderer = GetPlanRenderer();

  // The box centre and the camera are corner points.
  if (!shape_->curves.empty()) {
    std::vector<CurvePoint>& points = shape_->curves[0]->points;
    const size_t n = points.size();
    // Picks the last two points: with five points, the indices 3 and 4. With a single point the
    // loop starts at 0 rather than wrapping below zero. The leader's own points keep their curve
    // kinds.
    for (size_t i = n >= kFixedPoints ? n - kFixedPoints : 0; i < n; ++i) {
      points[i].kind = kPointLine;
    }
  }
  shape_->UpdateOutline(0, 0.0f, kPlanNoElevation, false, kPlanNoElevation);
  std::vector<Point3> points;
  shape_->GetFirstCurvePoints(points);
  BoundingBox bounds = shape_->outline.bounds;

  // The eye above the camera point; the box centre before it.
  const Point3 previousEye = eye_;
  const bool hadEye = hasEye_;
  if (!points.empty()) {
    Point3 eye = points.back();
    // The elevation counts from the ground under the camera, not from zero: 72 above ground at
    // height 10 puts the eye at y = 82.
    eye.y = elevation_ + GetSurfaceHeight(Point3(eye.x, 0.0f, eye.z), kEyeSurfaceMode);
    eye_ = eye;
    hasEye_ = true;
    // With a single point, that point serves as both camera and box centre.
    boxCentre_ = points.size() >= 2 ? points[points.size() - 2] : points.back();
  } else {
    hasEye_ = false;
    boxCentre_ = Point3();
    // Without points the origin goes into the bounds, so that they hold at least one point before
    // the box and caption extend them.
    bounds.Extend(Point3());
  }

  // The leader: the points without the camera.
  leaderShape_->CopyFrom(*shape_, shape_->shapeId);
  // The copy has one point less than shape_, so the callout's minimum of three does not suit it.
  leaderShape_->minPoints = 1;
  if (!leaderShape_->curves.empty() && leaderShape_->curves[0]->points.size() > 1) {
    // Removing the last point leaves the others at their old indices, so a point picked in
    // leaderShape_ carries the same number as in shape_. A lone point is kept.
    leaderShape_->curves[0]->points.pop_back();
  }
  std::vector<Point3> leader = BuildLeader(*leaderShape_);
  // Two equal points keep the steps below, which read the leader as a polyline, from getting an
  // empty list.
  if (leader.empty()) leader = {boxCentre_, boxCentre_};
  leaderOutline_.SetPoints(leader, false, nullptr);

  // The camera marker looks where the eye looks.
  if (marker_ && renderer) {
    // Pitch is applied first, about the marker's own x axis, then the heading turns it about the
    // vertical, and the eye position comes last. The heading is negated because ViewDirection
    // turns +z towards -x as the heading grows.
    const Matrix4 root = Matrix4::RotationX(pitch_ * kRadiansPerDegree) *
                         Matrix4::RotationY(-heading_ * kRadiansPerDegree) *
                         Matrix4::Translation(eye_.x, eye_.y, eye_.z);
    renderer->SetModelRootMatrix(*marker_, root);
  }

  // The box before turning: its actual size is that of its outline.
  const Point3 centre(boxCentre_.x, 0.0f, boxCentre_.z);
  std::vector<Point3> box = BoxOutline(centre);
  BoundingBox boxBounds;
  for (const Point3& point : box) boxBounds.Extend(point);
  // Taken from the outline before turning, as the bounds of a turned loop would be too large. The
  // render size, note and caption all use this measured size instead of size_.
  boxSize_ = box.empty() ? Point2()
                         : Point2(boxBounds.max.x - boxBounds.min.x,
                                  boxBounds.max.z - boxBounds.min.z);

  // The preview: only while selected where annotations are edited.
  if (!IsSelected() || !InPlanCamera()) {
    // Any layout of a callout that is not selected, or not in the plan camera, drops its picture,
    // a print-quality one included. DrawPlan then falls back to the placeholder.
    ReleaseView();
  } else {
    // A new picture is costly, so it is asked for only when the eye moved, the caller demands it
    // or the box shape differs from that of the picture. Heading and pitch do not move the eye, so
    // a change of them has to arrive with refresh set.
    const bool moved = !hadEye || Point3::Distance(previousEye, eye_) > kEyeTolerance;
    if (moved || refresh || viewShape_ != boxShape_) RenderView(false);
  }

  // The box turned by the angle about its centre.
  const Matrix4 turn = TurnAbout(centre, angle_);
  boxLoop_ = box;
  for (Point3& point : boxLoop_) {
    point = TransformCoord(point, turn);
    point.y = 0.0f;
  }

  // The note, shrunk to fit a narrow box.
  noteHeight_ = kNoteHeight;
  const QString note = QString::fromLatin1(kNote);
  Point2 noteSize = MeasurePlanText(note, noteFont_, noteHeight_, textStyle_);
  // The note must leave the margin free. For a box 60 wide and a note measuring 100 by 12, 100
  // exceeds 54, so the height becomes 54 * 0.8 * 12 / 100 = 5.184. A box narrower than the margin
  // gives a negative height, for which DrawPlan leaves the note out.
  if (noteSize.x > boxSize_.x - kNoteMargin) {
    noteHeight_ = std::min((boxSize_.x - kNoteMargin) * kNoteShare * noteSize.y /
                               std::max(noteSize.x, kMinNoteWidth),
                           kNoteHeight);
    // Measured again at the reduced height, since the anchor below centres the note by its width.
    noteSize = MeasurePlanText(note, noteFont_, noteHeight_, textStyle_);
  }
  const Point3 boxMiddle = boxBounds.Center();
  // Placed in the unturned box and then turned with it, so the note stays centred at any angle.
  noteAnchor_ = TransformCoord(
      Point3(boxMiddle.x - noteSize.x * 0.5f, boxCentre_.y, boxMiddle.z + noteHeight_ * 0.5f), turn);

  // The fill: what picks the box.
  boxFill_->BuildFromLoop(boxLoop_, true, true);

  for (const Point3& point : boxLoop_) bounds.Extend(point);
  if (marker_ && renderer) {
    const BoundingBox markerBounds = renderer->GetModelBounds(*marker_);
    // Bounds whose minimum lies above their maximum are empty; extending by them would spoil the
    // callout's own bounds.
    if (!(markerBounds.min.x > markerBounds.max.x)) {
      bounds.Extend(markerBounds.min);
      bounds.Extend(markerBounds.max);
    }
  }

  // The leader stops at the box.
  if (boxLoop_.size() >= 2) {
    TrimPolylineAtPolyline(leader, boxLoop_, leader_);
  } else {
    leader_ = leader;
  }

  // Auto: below when the leader arrives from beyond the box in +z.
  usedPlacement_ = placement_;
  if (placement_ == kAuto) {
    usedPlacement_ = kBottom;
    // The test is strict: with the box centre at z = 100, a leader ending at 101 puts the caption
    // on top, one ending at 101.5 puts it at the bottom. The result goes into usedPlacement_, so
    // placement_ stays Auto and is decided afresh in each layout.
    if (!leader_.empty() && !(leader_.back().z > boxCentre_.z + kAutoMargin)) {
      usedPlacement_ = kTop;
    }
  }

  // Uses the untrimmed leader, so cutting leader_ at the box does not affect where the arrow sits.
  arrowMatrix_ = ArrowMatrix(leader, arrowSize_);
  PlaceArrow(arrow_, arrowMatrix_, leader_, bounds);

  // The caption beside the box.
  const Point2 textSize = MeasurePlanText(text_, font_, textHeight_, textStyle_);
  const Point2 space = MeasurePlanText(QStringLiteral(" "), font_, textHeight_, textStyle_);
  const float gx = kGapAcross * space.x;
  const float gz = kGapAlong * space.y;
  const float bw = boxSize_.x;
  const float bh = boxSize_.y;
  const Point3& c = boxCentre_;
  Point3 anchor;
  // The anchor is the caption's corner at low x and high z; the text extends from there towards +x
  // and -z. For a box 240 wide centred at x = 0 and a space 5 wide, Right starts at 120 + 6 = 126.
  // On the left, a text 50 wide starts at -120 - 50 - 6 = -176, so it ends at -126, the same gap
  // away.
  switch (usedPlacement_) {
    case kLeft:
      anchor = Point3(c.x - bw * 0.5f - textSize.x - gx, c.y, c.z + textSize.y * 0.5f);
      lineAlign_ = 2;
      break;
    case kRight:
      anchor = Point3(c.x + bw * 0.5f + gx, c.y, c.z + textSize.y * 0.5f);
      lineAlign_ = 0;
      break;
    case kTop:
      anchor = Point3(c.x - textSize.x * 0.5f, c.y, c.z + bh * 0.5f + textSize.y + gz);
      lineAlign_ = 1;
      break;
    default:  // Bottom, and Auto without a leader
      anchor = Point3(c.x - textSize.x * 0.5f, c.y, c.z - bh * 0.5f - gz);
      lineAlign_ = 1;
      break;
  }
  // The caption's rectangle is turned about the box centre with the same matrix as the box, so
  // both keep their relative position. It extends the bounds and becomes the area HitTest uses for
  // the caption.
  captionBox_ = {Point3(anchor.x, 0.0f, anchor.z), Point3(anchor.x + textSize.x, 0.0f, anchor.z),
                 Point3(anchor.x + textSize.x, 0.0f, anchor.z - textSize.y),
                 Point3(anchor.x, 0.0f, anchor.z - textSize.y)};
  for (Point3& point : captionBox_) {
    point = TransformCoord(point, turn);
    point.y = 0.0f;
    bounds.Extend(point);
  }
  captionArea_.SetPoints(captionBox_, true, nullptr);
  captionAnchor_ = TransformCoord(anchor, turn);
  // Takes the height of the unturned anchor again, which is that of the box centre.
  captionAnchor_.y = anchor.y;

  // Comes after the box, marker and caption have extended the bounds, and before the index is
  // updated, so the index works from the new extent.
  SetBounds(bounds);
  UpdateIndex();
}

// ---- Rendering the view.

void Cad3DLabel::PixelSize(float boxWidth, float boxHeight, bool printQuality, int printBase,
                           int& width, int& height) {
  // The longer side of the box picks the picture's longer side: the full base from 1200 on, half
  // from 600 on, and below that a quarter for a preview but still half for print. A preview of a
  // 900 by 600 box gets 256 pixels across and 256 / 1.5, cut to 170, down.
  const int base = printQuality ? printBase : kPreviewBase;
  const int small = printQuality ? base / 2 : base / 4;
  // The height is held at 1 or more so that a flat or empty box does not divide by zero.
  const float aspect = boxWidth / std::max(boxHeight, 1.0f);
  const float side = aspect >= 1.0f ? boxWidth : boxHeight;
  int s = small;
  if (side >= kLargeSide) {
    s = base;
  } else if (side >= kMediumSide) {
    s = base / 2;
  }
  if (aspect >= 1.0f) {
    width = s;
    height = static_cast<int>(static_cast<float>(s) / aspect);
  } else {
    height = s;
    width = static_cast<int>(aspect * static_cast<float>(s));
  }
  // A very long, narrow box can round its short side down to 0 pixels; a picture has at least 1
  // each way.
  width = std::max(width, 1);
  height = std::max(height, 1);
}

// Returns a unit vector. Heading 0 and pitch 0 look along +z, heading 90 along -x, and a positive
// pitch looks down. BakeTransform relies on this convention when it turns a direction back into a
// heading, so both have to change together.
Point3 Cad3DLabel::ViewDirection(float headingDegrees, float pitchDegrees) {
  const float h = headingDegrees * kRadiansPerDegree;
  const float p = pitchDegrees * kRadiansPerDegree;
  return Point3(-std::cos(p) * std::sin(h), -std::sin(p), std::cos(p) * std::cos(h));
}

void Cad3DLabel::RenderView(bool printQuality) {
  CalloutRenderer* callouts = GetCalloutRenderer();
  // Without a renderer or an eye, nothing changes and a picture from earlier stays.
  if (!callouts || !hasEye_) return;
  CalloutView view;
  PixelSize(boxSize_.x, boxSize_.y, printQuality, callouts->PrintBaseSize(), view.width,
            view.height);
  view.eye = eye_;
  view.target = eye_ + ViewDirection(heading_, pitch_) * kTargetDistance;
  view.heading = heading_ * kRadiansPerDegree;
  view.pitch = pitch_ * kRadiansPerDegree;
  view.printQuality = printQuality;
  view.printStyle = printStyle_;
  view.boxShape = boxShape_;
  // When no picture comes back, the old one and its viewShape_ are kept, so a callout does not
  // lose its picture to a render that gave none.
  if (std::shared_ptr<PlanPicture> picture = callouts->RenderView(view)) {
    view_ = std::move(picture);
    viewShape_ = boxShape_;
  }
  // 0 stands for "never".
  if (printQuality) lastPrintFrame_ = std::max<uint32_t>(GetFrameCounter(), 1u);
}

// Renders the print-quality view of each callout among the objects, skipping null entries and
// other kinds. The result is true when there is nothing to do, false when there is no renderer or
// the batch cannot begin, and otherwise whatever EndBatch reports.
bool Cad3DLabel::RenderViews(const std::vector<Object*>& objects) {
  std::vector<Cad3DLabel*> callouts;
  for (Object* object : objects) {
    if (object && object->IsKindOf(kClassId)) callouts.push_back(static_cast<Cad3DLabel*>(object));
  }
  if (callouts.empty()) return true;
  CalloutRenderer* renderer = GetCalloutRenderer();
  if (!renderer || !renderer->BeginBatch(static_cast<int>(callouts.size()))) return false;
  for (Cad3DLabel* callout : callouts) {
    callout->RenderView(true);
    // Cancelling leaves the loop but still reaches EndBatch, so a batch that was begun gets
    // closed. Views rendered up to then stay.
    if (renderer->IsCancelled()) break;
  }
  return renderer->EndBatch();
}

// Collects the callouts that are not hidden first and renders after the iteration has ended, so no
// rendering takes place while the scene is being walked.
bool Cad3DLabel::RenderAllViews() {
  std::vector<Object*> shown;
  SceneObjectIterator it;
  while (Object* object = it.Next()) {
    if (object->IsKindOf(kClassId) && !object->IsHidden()) shown.push_back(object);
  }
  return RenderViews(shown);
}

// ---- Per frame.

void Cad3DLabel::Update() {
  // A hidden callout keeps its needsLayout_ flag and catches up at the first update after it is
  // shown.
  if (IsHidden()) return;
  if (HasFlags(kObjectSurfaceChanged)) {
    if (needsLayout_) Layout(true);
    return;
  }
  // A print-quality view gives way to the preview a few frames after the
  // print (once: the preview that follows is no print).
  if (lastPrintFrame_ != 0 && GetFrameCounter() - lastPrintFrame_ > kPrintViewFrames) {
    lastPrintFrame_ = 0;
    needsLayout_ = true;
  }
  if (needsLayout_) Layout(true);
}

void Cad3DLabel::Select(bool on) {
  // Must come before the base call, which changes what IsSelected returns. The layout itself waits
  // for the next Update, which then renders or releases the preview.
  if (on != IsSelected()) needsLayout_ = true;
  Object::Select(on);
}

int Cad3DLabel::EndUpdate() {
  const int count = Object::EndUpdate();
  Layout(true);
  return count;
}

// ---- Drawing.

void Cad3DLabel::DrawPlan(RenderContext& context, float elevation, float opacity) {
  // Draws what the last Layout left and computes no geometry of its own apart from the picture's
  // corners. The order matters, as later parts cover earlier ones: sight line, leader and arrow,
  // picture or placeholder, frame, caption, marker.
  PlanRenderer* renderer = GetPlanRenderer();
  if (!renderer || !renderer->IsBoxVisible(context, GetBounds())) return;
  opacity = std::clamp(opacity, 0.0f, 1.0f);
  CalloutRenderer* callouts = GetCalloutRenderer();
  const bool highRes = callouts && callouts->IsRenderingHighRes();
  // The sight line and the camera marker are editing aids, so they stay out of high-resolution
  // pictures even when the callout is selected.
  const bool editing = IsSelected() && !highRes;

  if (editing && hasEye_) {
    // The sight line from the eye to the box.
    PlanLineStyle sight;
    sight.type = 1;
    sight.corner = 1;
    sight.width = lineStyle_.width;
    sight.colour = WithOpacity(lineStyle_.colour, opacity);
    renderer->DrawPolyline(context, sight,
                           {Point3(eye_.x, 0.0f, eye_.z), Point3(boxCentre_.x, 0.0f, boxCentre_.z)},
                           false, elevation);
  }

  DrawLeaderAndArrow(context, *renderer, leader_, lineStyle_, arrow_, arrowMatrix_, opacity);

  if (view_) {
    // The rendering covers the box, its top row on the far-z edge.
    const Point3 c(boxCentre_.x, 0.0f, boxCentre_.z);
    const float hw = boxSize_.x * 0.5f;
    const float hh = boxSize_.y * 0.5f;
    const Matrix4 turn = TurnAbout(c, angle_);
    float u = 1.0f;
    float v = 1.0f;
    // A padded texture is larger than its picture, so the coordinates stop at the picture's edge:
    // 100 by 75 pixels in a 128 by 128 texture give u = 0.78125 and v = 0.5859375. Using 1 would
    // show the padding.
    if (view_->IsPadded() && view_->TextureWidth() > 0 && view_->TextureHeight() > 0) {
      u = static_cast<float>(view_->PictureWidth()) / static_cast<float>(view_->TextureWidth());
      v = static_cast<float>(view_->PictureHeight()) / static_cast<float>(view_->TextureHeight());
    }
    PlanQuad quad;
    const Point3 corners[4] = {Point3(c.x - hw, 0.0f, c.z + hh), Point3(c.x + hw, 0.0f, c.z + hh),
                               Point3(c.x + hw, 0.0f, c.z - hh), Point3(c.x - hw, 0.0f, c.z - hh)};
    const Point2 uvs[4] = {Point2(0.0f, 0.0f), Point2(u, 0.0f), Point2(u, v), Point2(0.0f, v)};
    for (int i = 0; i < 4; ++i) {
      quad.position[i] = TransformCoord(corners[i], turn);
      quad.position[i].y = 0.0f;
      quad.uv[i] = uvs[i];
    }
    renderer->DrawPicture(context, *view_, quad, opacity, elevation, 0.0f);
  } else {
    // Works on a copy, because boxLoop_ has to stay at y = 0 for the frame outline and for
    // picking.
    std::vector<Point3> fan = boxLoop_;
    if (elevation != kPlanNoElevation) {
      for (Point3& point : fan) point.y = elevation;
    }
    if (fan.size() >= 3) {
      renderer->DrawFlatColourFan(context, fan, WithOpacity(kPlaceholderColour, opacity));
    }
    if (noteHeight_ > 0.0f) {
      const float pixels = renderer->ToPixels(context, noteHeight_);
      // Text that would come out too small on the screen is left out; the caption below follows
      // the same rule.
      if (pixels > kMinTextPixels) {
        renderer->DrawText(context, renderer->Project(context, noteAnchor_),
                           QString::fromLatin1(kNote), noteFont_, pixels, kNoteStyle, 0,
                           WithOpacity(kNoteColour, opacity), angle_);
      }
    }
  }

  DrawFrameOutline(context, *renderer, boxLoop_, lineStyle_, opacity, elevation);

  if (!text_.isEmpty()) {
    const float pixels = renderer->ToPixels(context, textHeight_);
    if (pixels > kMinTextPixels) {
      renderer->DrawText(context, renderer->Project(context, captionAnchor_), text_, font_, pixels,
                         textStyle_, lineAlign_, WithOpacity(textColour_, opacity), angle_);
    }
  }

  if (editing && marker_) {
    if (ObjectRenderer* objects = GetObjectRenderer()) objects->DrawModel(context, *marker_);
  }
}

void Cad3DLabel::AddFillToBatch(IdBuffer& buffer, float elevation) {
  PlanRenderer* renderer = GetPlanRenderer();
  // An unfilled box adds nothing to the id buffer. The material is made on the first call that
  // gets this far and is kept for later ones.
  if (!renderer || !boxFill_ || !boxFill_->IsFilled()) return;
  if (!idMaterial_) {
    idMaterial_ = std::make_unique<ObjectMaterial>();
    idMaterial_->SetTextureByName(QString::fromLatin1(kIdFillTexture));
  }
  renderer->DrawFillIds(buffer, *boxFill_, *idMaterial_, elevation);
}

// ---- Picking.

void Cad3DLabel::HitTest(PickContext& context) {
  // When PickLabel returns false, the marker is not tried either.
  if (!PickLabel(context, leaderOutline_, boxLoop_, &captionArea_)) return;

  // The camera marker shows, and picks, only while the callout is
  // selected; a hit on it is a hit on the whole callout.
  if (!IsSelected() || !marker_) return;
  PlanRenderer* renderer = GetPlanRenderer();
  if (!renderer) return;
  // The distance before the marker test shows whether the marker improved on the best hit so far.
  // Only then is the callout reported, so a marker further away cannot replace a nearer hit.
  const float before = context.bestDistance;
  renderer->PickModel(*marker_, context);
  if (context.bestDistance < before) {
    context.hitSubObject = -1;
    context.ReportObject(this);
  }
}

// Picks in the leader copy, which lacks the camera point, so that point cannot be grabbed as part
// of the leader. The indices still fit shape_.
void Cad3DLabel::PickShape(PickContext& context) { leaderShape_->Pick(context, this); }

void Cad3DLabel::PickSegments(PickContext& context) { leaderShape_->PickSegment(context, this); }

// The camera is the last point of curve 0, for example point 3 of four. A pair that contains it is
// turned down before the base class sees it, because the stretch from box centre to camera is not
// part of the leader.
bool Cad3DLabel::TestSubObjectPair(int32_t first, int32_t second) const {
  const int count = shape_->CountPoints();
  const auto isCamera = [count](int32_t id) {
    int32_t curve = 0;
    int32_t point = 0;
    SplitSubObjectId(id, curve, point);
    return curve == 0 && point == count - 1;
  };
  if (isCamera(first) || isCamera(second)) return false;
  return Object::TestSubObjectPair(first, second);
}

void Cad3DLabel::DeleteSubObjects(const std::vector<int32_t>& ids,
                                  std::vector<std::vector<uint8_t>>* saved) {
  const int count = shape_->CountPoints();
  // A curve at its minimum would go whole: never fewer than three points.
  int room = count - kMinPoints;
  std::vector<int32_t> leaderIds;
  for (int32_t id : ids) {
    int32_t curve = 0;
    int32_t point = 0;
    SplitSubObjectId(id, curve, point);
    if (room <= 0) break;
    // Ids with bits outside the point mask do not name points and are passed over. An id given
    // twice is taken once, as it would otherwise use up room without removing anything.
    const bool isPoint = (static_cast<uint32_t>(id) & ~static_cast<uint32_t>(kSubObjectPointIdMask)) == 0;
    if (isPoint && curve == 0 && point < count - kFixedPoints &&
        std::find(leaderIds.begin(), leaderIds.end(), id) == leaderIds.end()) {
      leaderIds.push_back(id);
      --room;
    }
  }
  Object::DeleteSubObjects(leaderIds, saved);
}

// ---- Placement.

void Cad3DLabel::Rotate(const Matrix4& start, const Point3& pivot, const Point3& anchor,
                        float startAngle, float turn) {
  // Sets the angle from the starting angle and the whole turn so far instead of adding to angle_.
  // With a start of 0.5, calls with 0.1 and then 0.2 end at 0.7, not 0.8.
  angle_ = WrapAngle(startAngle + turn);
  Object::Rotate(start, pivot, anchor, 0.0f, turn);
}

void Cad3DLabel::BakeTransform(const Matrix4& matrix) {
  // The caption's side is stored relative to the box, so a matrix that swaps the sides has to
  // exchange Left and Right. The other placements are kept.
  if ((placement_ == kLeft || placement_ == kRight) && SwapsSides(matrix))
    placement_ = placement_ == kLeft ? kRight : kLeft;
  shape_->TransformCurves(matrix);
  // The view direction follows the points: turned with a turn, mirrored
  // with a mirror.
  const Point3 origin = TransformCoord(Point3(0.0f, 0.0f, 0.0f), matrix);
  // The heading is taken without pitch, and the image of the origin is subtracted so that a
  // translation has no influence. For a heading of 30, a mirror in x turns the direction (-0.5, 0,
  // 0.866) into (0.5, 0, 0.866), which reads back as -30 and wraps to 330.
  const Point3 look = ViewDirection(heading_, 0.0f);
  const Point3 moved = TransformCoord(look, matrix) - origin;
  // A matrix that leaves the direction with almost no horizontal part gives no usable angle, so
  // the old heading stays.
  if (std::fabs(moved.x) > 1e-6f || std::fabs(moved.z) > 1e-6f) {
    heading_ = WrapDegrees360(std::atan2(-moved.x, moved.z) * kDegreesPerRadian);
  }
  Layout(false);
}

// ---- Properties.

const PropTable<Cad3DLabel>& Cad3DLabel::Props() {
  using Label = Cad3DLabel;
  using Row = PropRow<Label>;
  using Rows = LeaderRows<Label>;
  // The box's size and placement lay the label out again with a new view;
  // the rest without. The colour is read only by the drawing.
  static constexpr auto kLayout = [](Label& label) { label.Layout(false); };
  static constexpr auto kRefresh = [](Label& label) { label.Layout(true); };
  // A stored number that is not finite reads as zero (a missing one as its
  // default).
  static constexpr auto kZeroIfNotFinite = [](float value, float) {
    return std::isfinite(value) ? value : 0.0f;
  };
  const auto length = [](PropText label, int32_t decimals = 0) {
    return PropPanel::Number(label, ValueKind::Length, decimals);
  };
  // Builds the row of a float member. A missing entry reads as the default, for example 24 for the
  // arrow size, or as zero where the default is itself 0, as for the heading.
  const auto number = [](int32_t id, const char* key, float Label::*member, double def) {
    return Row::Field(id, key, member, def)
        .KeepBy(kZeroIfNotFinite)
        .Missing(def == 0.0 ? PropMissing::kZero : PropMissing::kDefault);
  };
  static const PropTable<Label> table(
      {Row::Field(kPropShape, "ShapeType", &Label::boxShape_, kRoundedRectangle)
           .Unsigned()
           .LoadedBy([](int64_t shape) { return shape <= kEllipse ? static_cast<int>(shape) : 0; })
           .Panel(PropPanel::List(PropText(kShapeId, kShapeItems)))
           .Missing(PropMissing::kZero)
           .Changed(kLayout),
       Rows::Arrow(kPropArrow).Changed(kLayout), Rows::ArrowName(),
       number(kPropArrowSize, "ArrowSize", &Label::arrowSize_, 24.0)
           .Limits(PropShown(0.1f, 120.0f))
           .Panel(length("Arrow size", 1))
           .Changed(kLayout),
       Row::Number(
           kPropWidth, [](const Label& label) { return label.size_.x; },
           [](Label& label, float width) { label.size_.x = width; }, 240.0)
           .Limits(PropShown(60.0f, 6000.0f))
           .Panel(length(kWidthId))
           .Changed(kRefresh),
       Row::Number(
           kPropHeight, [](const Label& label) { return label.size_.y; },
           [](Label& label, float height) { label.size_.y = height; }, kDefaultBoxHeight)
           .Limits(PropShown(60.0f, 6000.0f))
           .Panel(length(kHeightId))
           .Changed(kRefresh),
       number(kPropElevation, "Elevation", &Label::elevation_, 72.0)
           .Limits(PropShown(12.0f, 3600.0f))
           .Panel(length(kElevationId))
           .Changed(kRefresh),
       number(kPropDirection, "Heading", &Label::heading_, 0.0)
           .Limits(PropShown(0.0f, 360.0f))
           .Panel(PropPanel::Number(kDirectionId, ValueKind::Angle))
           .Changed(kRefresh),
       number(kPropPitch, "Pitch", &Label::pitch_, 0.0)
           .Limits(PropShown(-45.0f, 89.0f))
           .Panel(PropPanel::Number(kLeaderAngleId, ValueKind::Angle))
           .Changed(kRefresh),
       Row::Field(kPropPrintStyle, "PrintStyle", &Label::printStyle_, 1.0)
           .Unsigned()
           .LoadedBy([](int64_t style) { return static_cast<int>(std::min<int64_t>(style, 7)); })
           .Panel(PropPanel::List(kPrintStyleList))
           .Missing(PropMissing::kDefault)
           .Changed(kLayout),
       Rows::LineStyle(kPropLineStyle).Panel(PropPanel::Of(kUILineStyle, "1,0,2")).Changed(kLayout),
       number(kPropFileOnly, "Angle", &Label::angle_, 0.0),
       Rows::Text(kPropText, kDefaultText).Changed(kLayout), Rows::Font(kPropFont).Changed(kLayout),
       Rows::TextStyle(kPropTextStyle)
           .LoadedBy([](int64_t style) { return static_cast<int>(style & 3); })
           .Changed(kLayout),
       Rows::Index(kPropPlacement, "TextAlign", &Label::placement_, kAuto,
                   PropText(kAlignmentId, kPlacementItems))
           .LoadedBy([](int64_t placement) {
             // An entry past the end of the list loads as Auto, whereas an unknown box shape loads
             // as 0.
             return placement <= kAuto ? static_cast<int>(placement) : kAuto;
           })
           .Missing(PropMissing::kDefault)
           .Changed(kLayout),
       Rows::Height(kPropTextHeight)
           .KeepBy(kZeroIfNotFinite)
           .Missing(PropMissing::kDefault)
           .Changed(kLayout),
       Rows::TextColour(kPropTextColour).Missing(PropMissing::kDefault)},
      {.order = {"ShapeType", "ArrowName", "ArrowSize", "LineStyle", "Angle", "Text", "Font",
                 "TextStyle", "TextAlign", "TextHeight", "TextColor", "Elevation", "Heading",
                 "Pitch", "PrintStyle"}},
      kLeaderParsers);
  return table;
}

// The table's records in runs, with the arrow list, the point editing and
// the groups between them.
void Cad3DLabel::AddRecords(PropRecordList& list, const Cad3DLabel* label) {
  const QString className = ClassNameOf(kClassId);
  // Adds the rows of the table from the first id to the last. With a null label the records
  // describe the class rather than one callout, so the fallbacks below apply.
  const auto run = [&](int32_t first, int32_t last) { AddTableRecords(list, label, first, last); };
  list.Add(planprops::OptionsGroup(kPropOptions, className));
  run(kPropShape, kPropShape);
  // Without a label the arrow index is 1, the first entry after "None".
  list.Add(PropRecord::InitIndex(kPropArrow, label ? label->arrow_ : 1, kUIListBox,
                                 ArrowListLabel(), QString(), 0));
  run(kPropArrowSize, kPropLineStyle);
  // The preview button acts on one existing callout, so the class's own list does not have it.
  if (label) {
    list.Add(PropRecord(kPropPreview, QStringLiteral("Preview..."), kUIButton,
                        QStringLiteral("1,2"), QString()));
  }
  list.Add(PropRecord(kPropEditPoints, platform::LoadString(kEditPointsId), kUIToggle, QString(),
                      QString()));
  list.Add(PropRecord::InitIndex(kPropCurveType, label ? label->shape_->GetCommonPointKind() : 0,
                                 kUICurveType, platform::LoadString(kCurveTypeId), QString(), 0));
  list.Add(Group(kPropTextGroup, platform::LoadString(kTextId), false, className));
  run(kPropText, kPropTextColour);
}

// ---- Persistence.

void Cad3DLabel::Save(PersistStream& stream) {
  CadObject::Save(stream);
  // The table's order list decides which entries lie between the two names. The size is written as
  // one point between the two runs, so Load has to read the same three pieces in the same
  // sequence.
  Props().Save(*this, stream, "ShapeType", "LineStyle");
  stream.WritePoint2("Size", size_);
  Props().Save(*this, stream, "Angle", "PrintStyle");
  shape_->Save(stream);
}

void Cad3DLabel::Load(PersistStream& stream) {
  CadObject::Load(stream);
  // Damaged numbers must not spread into the bounds, the grid index and
  // the render sizes; lists take no entry beyond their ends.
  Props().Load(*this, stream, "ShapeType", "LineStyle", 0);
  stream.ReadPoint2("Size", size_, Point2(0.0f, 0.0f));
  size_ = Point2(Finite(size_.x, 0.0f), Finite(size_.y, 0.0f));
  Props().Load(*this, stream, "Angle", "PrintStyle", 0);
  shape_->Load(stream);
  // Set again after the shape has been read, so that a loaded callout has the same minimum as a
  // new one.
  shape_->minPoints = kMinPoints;
  // Comes last, because it needs the points as well as the size, angle and text settings read
  // above.
  Layout(false);
}

// ---- The creator.

ControlCreator* GetCreatorCad3DLabel() {
  // One creator serves all callers. It is built on the first call and lives until the program
  // ends, so callers must not delete it.
  static CreatorCad3DLabel creator;
  return &creator;
}
