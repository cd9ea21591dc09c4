/*
 * Implements the behaviour graders share: picking, terrain edit brackets, saved keys and the
 * decision whether a built grid can be reused. Index entry and the end of an edit both lead to
 * Regrade(true), while a terrain change reported by flag leads to Regrade(false). In path graders
 * Regrade becomes Rebuild with a matching kind. The buffer record (size, grid corner, bounds
 * corner) ties a grid to the place where it was built, so bounds_ must be current before it is
 * recorded or compared.
 */
#include "objects/terrain/pathgraderbase.h"

#include "core/persist.h"
#include "core/proprecord.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "objects/terrain/graderedit.h"
#include "objects/terrain/pathgraderprops.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"

#include <cmath>

namespace {

constexpr float kPickReach = 3600.0f;
constexpr float kMoveTolerance = 0.00001f;

}  // namespace

// ---- GraderBase.

GraderBase::GraderBase(int id, uint32_t serial)
    : Object(id, serial), outline_(std::make_unique<Shape>(0)) {
  SetFlags(kFlagsCleared, false);
  lineStyle_ = NewLineStyle();
}

GraderBase::~GraderBase() = default;

ViewMaterial::LineStyle GraderBase::NewLineStyle() {
  ViewMaterial::LineStyle style;
  style.Init(1, 1.0f, 1, kLineColour);
  return style;
}

bool GraderBase::TerrainIsUpdating() {
  const Terrain* terrain = FindSceneTerrain();
  return terrain && terrain->IsUpdating();
}

// Passing false gives path graders kRebuildRefresh, so following the ground is not treated as a
// change of the grader itself.
void GraderBase::Update() {
  if (HasFlags(kObjectTerrainChanged)) Regrade(false);
}

void GraderBase::HitTest(PickContext& context) {
  if (!context.Accepts(this) || context.viewKind != 1) return;
  // Stretches a copy, leaving bounds_ as it is. The box only rejects rays early; the outline test
  // on the ground point decides the hit.
  BoundingBox box = bounds_;
  box.min.y = -kPickReach;
  box.max.y = kPickReach;
  if (!IntersectRayBox(box, context.origin, context.direction, context.range)) return;
  Point3 point;
  Point3 normal;
  if (!PickGroundUnderRay(context, &point, &normal)) return;
  if (!outline_->outline.ContainsPoint(point)) return;
  context.ReportHit(this, point, normal, Point3::Distance(context.origin, point), -1, 0);
}

bool GraderBase::GetScreenRect(ScreenRect& out, int) {
  return outline_->GetScreenRect(out, nullptr);
}

void GraderBase::AddToIndex() {
  Object::AddToIndex();
  Regrade(true);
}

// Leaves the index before marking the ground, so the grader is no longer indexed when its old area
// is marked.
void GraderBase::RemoveFromIndex() {
  Object::RemoveFromIndex();
  InvalidateGroundUnder(bounds_);
}

void GraderBase::ApplyToTerrain(Terrain& terrain, const ScreenRect&) {
  TerrainHeights field = GetTerrainHeights(terrain);
  ApplyHeights(field, {});
}

void GraderBase::BeginUpdate(int flags) {
  Object::BeginUpdate(flags);
  BeginGroundEdit(bounds_);
}

int GraderBase::EndUpdate() {
  const int count = Object::EndUpdate();
  // The ground edit opened in BeginUpdate is closed before regrading, so the regrade falls outside
  // this bracket.
  EndGroundEdit();
  Regrade(true);
  return count;
}

bool GraderBase::ShowsSelectionOutline() const {
  return GetLinkedObject() == nullptr || IsUpdating();
}

// ---- PathGraderBase.

PathGraderBase::PathGraderBase(int id, uint32_t serial) : GraderBase(id, serial) {}

PathGraderBase::~PathGraderBase() = default;

bool PathGraderBase::GridRect(const TerrainGridLayout& layout, ScreenRect* rect) const {
  if (!bounds_.IsValid() || !layout.IsValid()) return false;
  return BoxToGridRect(layout, bounds_, rect, 1) && !IsEmptyGridRect(*rect);
}

// Height is left alone: an outline from x = 0 to 240 gives a box from -120 to 360. With no points
// the box stays as constructed.
BoundingBox PathGraderBase::WidenedOutlineBox() const {
  BoundingBox box;
  if (outline_->outline.Count() == 0) return box;
  box = outline_->outline.bounds;
  box.min.x -= kBoundsMargin;
  box.min.z -= kBoundsMargin;
  box.max.x += kBoundsMargin;
  box.max.z += kBoundsMargin;
  return box;
}

void PathGraderBase::InvalidateOldAndNew(const BoundingBox& old) const {
  InvalidateGroundUnder(old);
  InvalidateGroundUnder(bounds_);
}

int PathGraderBase::RebuildKindFor(const Matrix4& matrix) const {
  // Puts the new translation into the current transform; whatever difference remains is rotation,
  // scale or shear. Call it before the outline takes the new matrix, or every change looks like a
  // move.
  Matrix4 kept = outline_->xform;
  kept.SetTranslation(matrix.GetTranslation());
  return kept.NearlyEquals(matrix, kMoveTolerance) ? kRebuildMoved : kRebuildChanged;
}

bool PathGraderBase::BuffersServe(const TerrainGridLayout& layout, const ScreenRect& rect) const {
  if (rect.Width() != bufferWidth_ || rect.Height() != bufferHeight_) return false;
  // Drift is the rectangle's travel minus the bounds' travel. With 12 inch cells, a 30 inch move
  // that shifts the rectangle 3 cells drifts 36 - 30 = 6, just within half a cell. If the
  // rectangle stays put, drift is -30 and the buffers are refused.
  const float driftX = (rect.left - builtLeft_) * layout.cellX - (bounds_.min.x - builtCorner_.x);
  const float driftZ = (rect.top - builtTop_) * layout.cellZ - (bounds_.min.z - builtCorner_.z);
  return std::fabs(driftX) <= 0.5f * layout.cellX && std::fabs(driftZ) <= 0.5f * layout.cellZ;
}

void PathGraderBase::RecordBuffers(const ScreenRect& rect) {
  bufferWidth_ = rect.Width();
  bufferHeight_ = rect.Height();
  builtLeft_ = rect.left;
  builtTop_ = rect.top;
  builtCorner_ = bounds_.min;
}

// Zero sizes are enough, because BuffersServe compares sizes before it reads the recorded corners.
void PathGraderBase::ForgetBuffers() {
  bufferWidth_ = 0;
  bufferHeight_ = 0;
}

void PathGraderBase::SaveGraderKeys(PersistStream& stream, int32_t version) {
  Object::Save(stream);
  stream.WriteInt("Version", version);
  stream.WriteUInt("UpdatePriority", updatePriority_);
  stream.WriteString("LineStyle", lineStyle_.ToString());
}

int32_t PathGraderBase::LoadGraderKeys(PersistStream& stream) {
  Object::Load(stream);
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  // The current priority is also the default, so a missing key leaves it unchanged.
  stream.ReadUInt("UpdatePriority", updatePriority_, updatePriority_);
  return version;
}

void PathGraderBase::LoadLineStyle(PersistStream& stream) {
  QString style;
  stream.ReadString("LineStyle", style, lineStyle_.ToString());
  lineStyle_.FromString(style);
}

void PathGraderBase::TakeLineStyle(const PropRecordList& defaults, int propertyId) {
  const QString style = defaults.GetString(propertyId, QString());
  if (!style.isEmpty()) lineStyle_.FromString(style);
}

void PathGraderBase::FinishLoad() {
  // Keeps the low 24 bits as the place in the group and replaces the top byte: 0x01000005 becomes
  // 0x04000005.
  updatePriority_ = (updatePriority_ & 0x00FFFFFFu) | kPriorityGroup;
  Rebuild(kRebuildChanged);
}

bool PathGraderBase::GetPointProp(int propertyId, QString& out, BlobList* blocks) const {
  const PointProp point = PointPropOf(propertyId);
  if (!point.shape) return false;
  pathgraderprops::GetPointText(*point.shape, point.param, out, blocks);
  return true;
}

bool PathGraderBase::SetPointProp(int propertyId, const QString& text, const BlobList* blocks) {
  const PointProp point = PointPropOf(propertyId);
  if (!point.shape) return false;
  if (pathgraderprops::SetPointText(*point.shape, point.param, text, blocks)) {
    Rebuild(kRebuildChanged);
  }
  // True means the property was handled, even when no point changed and no rebuild ran.
  return true;
}
