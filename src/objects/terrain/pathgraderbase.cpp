#include "objects/terrain/pathgraderbase.h"

#include "core/persist.h"
#include "core/proprecord.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "objects/terrain/graderedit.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"

#include <cmath>

namespace {

constexpr float kPickReach = 3600.0f;
constexpr float kMoveTolerance = 0.00001f;

}  // namespace

PathGraderBase::PathGraderBase(int id, uint32_t serial)
    : Object(id, serial), outline_(std::make_unique<Shape>(0)) {
  SetFlags(kFlagsCleared, false);
  lineStyle_.Init(1, 1.0f, 1, kLineColour);
}

PathGraderBase::~PathGraderBase() = default;

bool PathGraderBase::TerrainIsUpdating() {
  const Terrain* terrain = FindSceneTerrain();
  return terrain && terrain->IsUpdating();
}

void PathGraderBase::HitTest(PickContext& context) {
  if (!context.Accepts(this) || context.viewKind != 1) return;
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

bool PathGraderBase::GetScreenRect(ScreenRect& out, int) {
  return outline_->GetScreenRect(out, nullptr);
}

void PathGraderBase::AddToIndex() {
  Object::AddToIndex();
  Rebuild(kRebuildChanged);
}

void PathGraderBase::RemoveFromIndex() {
  Object::RemoveFromIndex();
  InvalidateGroundUnder(bounds_);
}

void PathGraderBase::ApplyToTerrain(Terrain& terrain, const ScreenRect&) {
  TerrainHeights field = GetTerrainHeights(terrain);
  ApplyHeights(field, {});
}

void PathGraderBase::BeginUpdate(int flags) {
  Object::BeginUpdate(flags);
  BeginGroundEdit(bounds_);
}

int PathGraderBase::EndUpdate() {
  const int count = Object::EndUpdate();
  EndGroundEdit();
  Rebuild(kRebuildChanged);
  return count;
}

bool PathGraderBase::ShowsSelectionOutline() const {
  return GetLinkedObject() == nullptr || IsUpdating();
}

bool PathGraderBase::GridRect(const TerrainGridLayout& layout, ScreenRect* rect) const {
  if (!bounds_.IsValid() || !layout.IsValid()) return false;
  return BoxToGridRect(layout, bounds_, rect, 1) && !IsEmptyGridRect(*rect);
}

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
  Matrix4 kept = outline_->xform;
  kept.SetTranslation(matrix.GetTranslation());
  return kept.NearlyEquals(matrix, kMoveTolerance) ? kRebuildMoved : kRebuildChanged;
}

bool PathGraderBase::BuffersServe(const TerrainGridLayout& layout, const ScreenRect& rect) const {
  if (rect.Width() != bufferWidth_ || rect.Height() != bufferHeight_) return false;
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

void PathGraderBase::TakeLineStyle(const PropRecordList& defaults, int propertyId) {
  const QString style = defaults.GetString(propertyId, QString());
  if (!style.isEmpty()) lineStyle_.FromString(style);
}

void PathGraderBase::FinishLoad() {
  updatePriority_ = (updatePriority_ & 0x00FFFFFFu) | kPriorityGroup;
  Rebuild(kRebuildChanged);
}
