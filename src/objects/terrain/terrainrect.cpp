/*
 * Turns a ground rectangle's position, size and angle into an outline for drawing and picking and
 * into height changes for the terrain. Move, Rotate, Scale and BakeTransform store the new
 * placement first, recompute the world matrix from it, and only then call the subclass's Rebuild.
 * The height pass pulls its deltas through a cache, which calls back into BuildDeltas when it has
 * to fill itself. Edits also hold an update open on the terrain, counted in a member, so
 * BeginUpdate and EndUpdate have to be paired.
 */
#include "objects/terrain/terrainrect.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scenequeries.h"
#include "geometry/drawsink.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "geometry/queries.h"
#include "objects/terrain/heightgrid.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/strings.h"

namespace {

// The vertical reach of the pick box.
constexpr float kPickReach = 3600.0f;
// String ids of the shared labels.
constexpr int kEditFormatId = 6445;  // "Edit %s"
constexpr int kAddFormatId = 6438;   // "Add %s"
// Typed sizes closer than this to the current one change nothing.
constexpr float kSameSize = 0.00001f;

// Filters a value before std::clamp sees it: every comparison with NaN fails, so clamp alone would
// let NaN through.
float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

// The comparisons are negated so that a NaN bound also counts as empty. Height is ignored, and a
// box with min equal to max is not empty.
bool IsEmptyTerrainBox(const BoundingBox& box) {
  return !(box.min.x <= box.max.x) || !(box.min.z <= box.max.z);
}

TerrainRect::TerrainRect(int id, uint32_t serial) : Object(id, serial), corners_(4) {
  SetFlags(kFlagsCleared, false);
  lineStyle_ = DefaultLineStyle();
}

TerrainRect::~TerrainRect() = default;

void TerrainRect::HitTest(PickContext& context) {
  if (!context.Accepts(this) || context.viewKind != 1) return;
  // Works on a copy so that bounds_ stays intact. With y widened to -3600..3600 this is only a
  // quick test of the footprint, and the stored height cannot reject a ray.
  BoundingBox box = bounds_;
  if (IsEmptyTerrainBox(box)) return;
  box.min.y = -kPickReach;
  box.max.y = kPickReach;
  if (!IntersectRayBox(box, context.origin, context.direction, context.range)) return;
  Point3 point;
  Point3 normal;
  if (!PickGroundUnderRay(context, &point, &normal)) return;
  // The box is aligned to the axes, so for a turned rectangle it also covers ground outside the
  // outline.
  if (!outline_.ContainsPoint(point)) return;
  context.ReportHit(this, point, normal, Point3::Distance(context.origin, point), -1, 0);
}

bool TerrainRect::GetScreenRect(ScreenRect& out, int) { return outline_.GetScreenRect(out, nullptr); }

bool TerrainRect::ShowsSelectionOutline() const {
  return GetLinkedObject() == nullptr || IsUpdating();
}

void TerrainRect::ApplyToTerrain(Terrain& terrain, const ScreenRect&) {
  TerrainHeights field = GetTerrainHeights(terrain);
  // ApplyHeights ignores its modifier list, so an empty one will do.
  ApplyHeights(field, {});
}

void TerrainRect::Move(const Matrix4&, const Point3& anchor, const Point3& offset, bool, bool) {
  // Anchor plus offset is an absolute position, so repeated calls from one anchor do not add up.
  // Each coordinate falls back on its own: a bad x still lets z change.
  pos_.x = FiniteOr(anchor.x + offset.x, pos_.x);
  pos_.z = FiniteOr(anchor.z + offset.z, pos_.z);
  pos_.y = 0.0f;
  UpdateWorldMatrix();
  Rebuild(kRebuildMove);
}

void TerrainRect::Rotate(const Matrix4&, const Point3& centre, const Point3& startPosition,
                         float startAngle, float angle) {
  // Turns the start position, not the current one, about the centre, so calling again with a
  // larger angle replaces the earlier result.
  const Point3 turned =
      TransformCoord(Point3(startPosition.x - centre.x, 0.0f, startPosition.z - centre.z),
                     Matrix4::RotationY(angle));
  pos_.x = FiniteOr(centre.x + turned.x, pos_.x);
  pos_.z = FiniteOr(centre.z + turned.z, pos_.z);
  pos_.y = 0.0f;
  angle_ = FiniteOr(startAngle + angle, angle_);
  UpdateWorldMatrix();
  Rebuild(kRebuildGeometry);
}

void TerrainRect::Scale(const Matrix4&, const Point3& centre, const Point3& startPosition,
                        const Point3& startScale, const Point3& addedScale) {
  // The factor is 1 plus the added scale: with the centre at 0, a start x of 100 and 0.5 added, x
  // becomes 150 and a start width of 200 becomes 300.
  pos_.x = FiniteOr(centre.x + (startPosition.x - centre.x) * (1.0f + addedScale.x), pos_.x);
  pos_.z = FiniteOr(centre.z + (startPosition.z - centre.z) * (1.0f + addedScale.z), pos_.z);
  pos_.y = 0.0f;
  // A factor below zero ends at the minimum: 200 with -1.5 added gives -100, stored as 60.
  width_ = std::clamp(FiniteOr((1.0f + addedScale.x) * startScale.x, width_), kTerrainRectMinSize,
                      maxSize_);
  length_ = std::clamp(FiniteOr((1.0f + addedScale.z) * startScale.z, length_),
                       kTerrainRectMinSize, maxSize_);
  UpdateWorldMatrix();
  Rebuild(kRebuildGeometry);
}

// Corners at x 300 and 100 give width 200 centred on 200. A side of 40 is widened to 60 about the
// same centre. maxSize must be at least 60, as std::clamp requires ordered limits. The world
// matrix is not refreshed here.
void TerrainRect::SetRectangle(const Point3& low, const Point3& high, float maxSize) {
  const float x0 = std::min(low.x, high.x), x1 = std::max(low.x, high.x);
  const float z0 = std::min(low.z, high.z), z1 = std::max(low.z, high.z);
  maxSize_ = maxSize;
  width_ = std::clamp(FiniteOr(x1 - x0, 0.0f), kTerrainRectMinSize, maxSize);
  length_ = std::clamp(FiniteOr(z1 - z0, 0.0f), kTerrainRectMinSize, maxSize);
  pos_ = Point3(FiniteOr((x0 + x1) * 0.5f, 0.0f), 0.0f, FiniteOr((z0 + z1) * 0.5f, 0.0f));
  angle_ = 0.0f;
}

QString TerrainRect::TitleText(bool adding, int nameId) {
  return platform::FormatWithArg(platform::LoadString(adding ? kAddFormatId : kEditFormatId),
                                 GetResourceStringLine(0, nameId));
}

ViewMaterial::LineStyle TerrainRect::DefaultLineStyle() {
  ViewMaterial::LineStyle style;
  style.Init(1, 1.0f, 1, kLineColour);
  return style;
}

void TerrainRect::SaveRectangle(PersistStream& stream) const {
  stream.WritePoint3("Pos", pos_);
  stream.WriteFloat("Width", width_);
  stream.WriteFloat("Length", length_);
  stream.WriteFloat("Angle", angle_);
}

void TerrainRect::LoadRectangle(PersistStream& stream) {
  const auto readFinite = [&stream](const char* key, float& value) {
    stream.ReadFloat(QLatin1String(key), value, 0.0f);
    if (!std::isfinite(value)) value = 0.0f;
  };
  stream.ReadPoint3("Pos", pos_, Point3());
  // One bad coordinate resets the whole position, so a good x is never paired with a made-up z.
  if (!std::isfinite(pos_.x) || !std::isfinite(pos_.z)) pos_ = Point3();
  pos_.y = 0.0f;
  readFinite("Width", width_);
  readFinite("Length", length_);
  readFinite("Angle", angle_);
}

void TerrainRect::SavePriorityAndStyle(PersistStream& stream) const {
  stream.WriteUInt("UpdatePriority", updatePriority_);
  stream.WriteString("LineStyle", lineStyle_.ToString());
}

void TerrainRect::LoadPriorityAndStyle(PersistStream& stream) {
  stream.ReadUInt("UpdatePriority", updatePriority_, updatePriority_);
  // Keeps the low 24 bits and replaces the top byte: 0x0712ABCD becomes 0x0412ABCD.
  updatePriority_ = (updatePriority_ & 0x00FFFFFFu) | kPriorityGroup;
  QString style;
  // The current style serves as the default, so a missing entry leaves it in force.
  stream.ReadString("LineStyle", style, lineStyle_.ToString());
  lineStyle_.FromString(style);
}

// Size refers to the member being edited. No rebuild runs here; the result tells the caller
// whether something changed.
bool TerrainRect::SetSize(float& size, const QString& text) {
  const float value = ParsePropFloat(text);
  if (std::fabs(value - size) < kSameSize) return false;
  size = value;
  UpdateWorldMatrix();
  return true;
}

void TerrainRect::AddToIndex() {
  Object::AddToIndex();
  Rebuild(ContentRebuildKind());
}

void TerrainRect::RemoveFromIndex() {
  Object::RemoveFromIndex();
  if (!IsInert()) InvalidateBounds();
}

void TerrainRect::BeginUpdate(int flags) {
  Object::BeginUpdate(flags);
  if (!HoldsTerrainFor(flags)) return;
  Terrain* terrain = FindSceneTerrain();
  if (!terrain) return;
  // Marks the old footprint before the edit can change the bounds; afterwards that ground could no
  // longer be found from them.
  if (!IsInert()) InvalidateBounds();
  terrain->BeginUpdate(5);
  // Counted only when a terrain was actually held, so EndUpdate never releases more than was
  // opened here.
  ++pendingTerrainUpdates_;
}

int TerrainRect::EndUpdate() {
  // The base class goes first so that IsUpdating() below already reflects this end.
  const int count = Object::EndUpdate();
  if (pendingTerrainUpdates_ > 0) {
    --pendingTerrainUpdates_;
    if (Terrain* terrain = FindSceneTerrain()) terrain->EndUpdate();
  }
  // While an outer edit is still open only a refresh runs; the last end runs the full content
  // rebuild.
  Rebuild(IsUpdating() ? kRebuildRefresh : ContentRebuildKind());
  return count;
}

void TerrainRect::BakeTransform(const Matrix4& matrix) {
  // The extra matrix is applied after the object's own placement, so it acts in world space.
  const Matrix4 m = worldMatrix_ * matrix;
  Point3 translation;
  const float plan = m.DecomposePlan(&translation);
  if (std::isfinite(translation.x) && std::isfinite(translation.z)) {
    pos_ = Point3(translation.x, 0.0f, translation.z);
  }
  if (std::isfinite(plan)) angle_ = WrapAngle(plan);
  // Must come before UpdateWorldMatrix, which asks IsMirrored(): a subclass can change that answer
  // in Mirrored.
  Mirrored(m);
  UpdateWorldMatrix();
  Rebuild(kRebuildGeometry);
}

// The order matters: flip in local z, turn, then shift; shifting first would turn the rectangle
// about the world origin. Mirrored, at angle 0 and position (100, 50), local (10, 0, 20) lands on
// (110, 0, 30).
void TerrainRect::UpdateWorldMatrix() {
  worldMatrix_.SetIdentity();
  if (IsMirrored()) worldMatrix_ = Matrix4::Scaling(1.0f, 1.0f, -1.0f);
  worldMatrix_ = worldMatrix_ * Matrix4::RotationY(angle_) *
                 Matrix4::Translation(pos_.x, 0.0f, pos_.z);
}

// Needs an up-to-date world matrix. The outline receives the corners while they are still flat,
// and only afterwards are the corners raised to the ground.
void TerrainRect::UpdateCorners() {
  const float w = 0.5f * width_;
  const float l = 0.5f * length_;
  const Point3 local[4] = {Point3(-w, 0, -l), Point3(-w, 0, l), Point3(w, 0, l), Point3(w, 0, -l)};
  corners_.resize(4);
  for (int i = 0; i < 4; ++i) corners_[i] = TransformCoord(local[i], worldMatrix_);
  outline_.SetPoints(corners_, true, nullptr);
  for (Point3& corner : corners_) corner.y = GetSurfaceHeight(corner, kSurfaceTerrain);
}

void TerrainRect::DropDeltas() { deltas_.Drop(); }

void TerrainRect::InvalidateBounds() {
  if (IsEmptyTerrainBox(bounds_)) return;
  if (Terrain* terrain = FindSceneTerrain()) InvalidateTerrainBox(*terrain, bounds_);
}

void TerrainRect::DrawOutline(RenderContext& context) {
  outline_.DrawPlanOutline(context, HasFlags(kObjectHighlighted) ? 1 : 0, -1);
  if (!IsSelected() || !GetDrawSettings().AutoDim() || corners_.size() != 4) return;
  DrawTarget* target = GetDrawTarget(context);
  if (!target) return;
  // The +x side and the +z side, each measured beside the rectangle, moved
  // out by the width of the plan line.
  std::vector<Point3> positions;
  std::vector<Point3> directions;
  std::vector<float> lengths;
  const Point3 centre = TransformCoord(Point3(), worldMatrix_);
  // Corner 3 to 2 is the +x side, corner 2 to 1 the +z side.
  for (int i : {3, 2}) {
    const Point3& from = corners_[i];
    const Point3& to = corners_[i - 1];
    // Height is dropped so that the length is the plan size even on a slope.
    Point3 direction(to.x - from.x, 0.0f, to.z - from.z);
    const float length = direction.Length();
    // Skips a side without length, which would divide by zero below; the negated test also catches
    // NaN.
    if (!(length > 0.0f)) continue;
    direction = direction * (1.0f / length);
    Point3 middle = (from + to) * 0.5f;
    Point3 outward(middle.x - centre.x, 0.0f, middle.z - centre.z);
    if (outward.Length() > 0.0f) middle = middle + outward * (lineStyle_.width / outward.Length());
    positions.push_back(middle);
    directions.push_back(direction);
    lengths.push_back(length);
  }
  if (!positions.empty()) target->DrawTickMarks(positions, directions, lengths, 0, 1.0f, nullptr);
}

// The lambda holds a bare this, so it must not outlive the object. IsInert is asked when the cache
// calls, not when the builder is made.
HeightDeltaCache::Builder TerrainRect::DeltaBuilder() {
  return [this](int16_t* deltas, const ScreenRect& cells) {
    return !IsInert() && BuildDeltas(deltas, cells);
  };
}

const int16_t* TerrainRect::GetHeightDeltas(const TerrainGridLayout& layout, ScreenRect* rect) {
  return deltas_.Get(layout, bounds_, rect, DeltaBuilder());
}

void TerrainRect::ApplyHeights(TerrainHeights& heights, const std::vector<Object*>&) {
  // Uses the same cache, bounds and builder as GetHeightDeltas, so both work from the same deltas.
  deltas_.AddTo(heights, bounds_, DeltaBuilder());
}
