/*
 * Turns an outline path into a retaining wall and, when asked, into a cut in the terrain beside
 * it. Rebuild is the centre: it evaluates the outline, lets BuildLines make the wall's two faces,
 * hands them to the registered body maker through BuildBody, then renews the bounds and the cut
 * outline. ApplyHeights later lowers the terrain's heights inside that outline. The face lines,
 * corner kinds and point origins run parallel, one entry per outline vertex. Model and fill belong
 * to the body maker and are touched only while that same maker is registered.
 */
#include "objects/terrain/retwall.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/persist.h"
#include "core/renderbatch.h"
#include "core/scene.h"
#include "platform/cformat.h"
#include "util/appservices.h"
#include "util/units.h"
#include "geometry/matrix4.h"
#include "geometry/offsetter.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "geometry/shapedraw.h"
#include "geometry/drawsink.h"
#include "objects/terrain/heightgrid.h"
#include "objects/terrain/retwallbody.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"

namespace {

// Outline vertices that came from one of the path's control points lie at
// the start of their segment, or at the end of the last one.
bool IsControlPointVertex(const CurveSampleInfo& origin) {
  return origin.t == 0.0f || origin.t == 1.0f;
}

// The first crossing, nearest to a, of the plan segment a-b with the
// polyline's segments: the point and the index of the crossed segment.
struct Crossing {
  Point3 point;
  int segment = -1;
};

// Solves a + t(b - a) = p + u(q - p) in x and z, keeping hits with both t and u in 0 to 1. From
// (0, 0) to (10, 0) against (4, -1) to (4, 1), t is 8 / 20 = 0.4 and u is 10 / 20 = 0.5, so the
// crossing lies at x 4. The point takes its height from a.
std::optional<Crossing> FirstCrossing(const Point3& a, const Point3& b,
                                      const std::vector<Point3>& line, bool closed) {
  const int n = static_cast<int>(line.size());
  const int segments = closed ? n : n - 1;
  std::optional<Crossing> best;
  // Larger than any t that is accepted, so the first hit always replaces it.
  double bestT = 2.0;
  const double dx = b.x - a.x, dz = b.z - a.z;
  for (int k = 0; k < segments; ++k) {
    const Point3& p = line[static_cast<size_t>(k)];
    const Point3& q = line[static_cast<size_t>((k + 1) % n)];
    const double ex = q.x - p.x, ez = q.z - p.z;
    const double denom = dx * ez - dz * ex;
    // Skips parallel segments and those without length, which would divide by zero.
    if (std::fabs(denom) < 1e-12) continue;
    const double wx = p.x - a.x, wz = p.z - a.z;
    const double t = (wx * ez - wz * ex) / denom;
    const double u = (wx * dz - wz * dx) / denom;
    if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0) continue;
    // On a tie, as at a vertex shared by two segments, the lower segment index is kept.
    if (t < bestT) {
      bestT = t;
      best = Crossing{
          Point3(static_cast<float>(a.x + dx * t), a.y, static_cast<float>(a.z + dz * t)), k};
    }
  }
  return best;
}

Point3 PlanDirection(const Point3& from, const Point3& to) {
  Point3 d(to.x - from.x, 0.0f, to.z - from.z);
  const float length = std::sqrt(d.x * d.x + d.z * d.z);
  // Points that coincide in plan still give a unit vector, toward negative z, so callers can scale
  // the result without a check.
  if (length < 0.00001f) return Point3(0.0f, 0.0f, -1.0f);
  return Point3(d.x / length, 0.0f, d.z / length);
}

// A flat box passes; a box whose minimum exceeds its maximum on an axis does not.
bool IsValidBox(const BoundingBox& box) {
  return box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z;
}

// A stored number that is not finite (a damaged file) keeps the default.
void ReadFiniteFloat(PersistStream& stream, const char* key, float& value, float def) {
  stream.ReadFloat(QLatin1String(key), value, def);
  if (!std::isfinite(value)) value = def;
}

}  // namespace

void ReversePoints(std::vector<Point3>& points) { std::reverse(points.begin(), points.end()); }

uint8_t CornerKindOfParam(float value) { return LaidSurface::CornerKindOf(value); }

// ---- RetWall.

RetWall::RetWall(int id, uint32_t serial)
    : LaidSurface(id, serial, kCopingBullnose),
      LaidWall(12.0f),
      modelNumber_(GetAppServices()->NextRunningNumber()),
      lastSweep_(std::make_unique<RetWallSweep>()) {
  const QString category = QStringLiteral("Retaining Wall");
  wallMaterial_.Init(kPropWallMaterial, QString::fromLatin1(kWallTexture),
                     QString::fromLatin1(kWallFolders), QStringLiteral("Wall material"), category,
                     kClassRetWall, 0, kWallHideFlags);
  capMaterial_.Init(kPropCapMaterial, QString::fromLatin1(kCapTexture),
                    QString::fromLatin1(kCapFolders), QStringLiteral("Material"), category,
                    kClassRetWall, kCapOptionFlags);
  InitPathOptions();
}

RetWall::~RetWall() { ReleaseBody(); }

// Called again by InitFromShape and Load after they have replaced the outline's contents.
void RetWall::InitPathOptions() {
  // The height of each point is added to the evaluation height; dragging a
  // point up or down keeps it within 1 to 1200.
  outline_->SetHeightOptions(kParamHeight, kParamHeight + 1, kParamHeight + 2, 1.0f, 1200.0f, false);
  outline_->SetMultiCurve(false);
}

bool RetWall::IsClosed() const { return !outline_->curves.empty() && outline_->curves[0]->closed; }

// A terrain set on the wall goes before the scene's. The result is null without either, or when
// the scene's object is no Terrain, so callers have to check it.
Terrain* RetWall::GetWallTerrain() const {
  if (terrain_) return terrain_;
  Scene* scene = GetScene();
  return scene ? dynamic_cast<Terrain*>(scene->GetTerrain()) : nullptr;
}

void RetWall::InvalidateTerrain(const BoundingBox& box) const {
  if (Terrain* terrain = GetWallTerrain()) InvalidateTerrainBox(*terrain, box);
}

// Leaves out settings.height, because heights are stored per path point; InitFromPoints passes it
// to SetAllPointParams. Nothing is rebuilt here.
void RetWall::ApplySettings(const RetWallSettings& settings) {
  elevation_ = settings.elevation;
  copingType_ = static_cast<int32_t>(settings.copingType);
  cutTerrain_ = settings.cutTerrain;
  reverseCutDir_ = settings.reverseCutDir;
  autoWallHeight_ = settings.autoWallHeight;
  stepped_ = settings.stepped;
  width_ = settings.width;
  switchSides_ = settings.switchSides;
  copingHeight_ = settings.copingHeight;
  copingOverhang_ = settings.copingOverhang;
}

void RetWall::SetAllPointParams(float height) {
  for (auto& curve : outline_->curves)
    for (CurvePoint& p : curve->points) {
      p.params[kParamHeight] = height;
      p.params[kParamCorner] = kCornerMiter;
    }
}

void RetWall::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                             bool closed, const RetWallSettings& settings) {
  outline_->SetFromPoints(Matrix4(), points, kinds, closed);
  ApplySettings(settings);
  SetAllPointParams(settings.height);
  Rebuild(true);
}

void RetWall::InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  InitPathOptions();
  // An outline of another kind of object carries no wall heights.
  if (classId != kClassRetWall) SetAllPointParams(60.0f);
  // Without defaults the wall keeps its present materials and settings.
  if (defaults) {
    wallMaterial_.ApplyDefaultProps(*defaults);
    capMaterial_.SetTextureFromProps(*defaults);
    ApplySettings(SettingsFromProps(*defaults));
  }
  Rebuild(true);
}

void RetWall::SetCutTerrain(bool on) {
  // When the cut is turned off, the ground is marked while bounds_ still spans the cut area.
  // Turning it on marks nothing here; the next full Rebuild does that.
  if (cutTerrain_ && !on && IsValidBox(bounds_)) InvalidateTerrain(bounds_);
  cutTerrain_ = on;
}

// ---- Rebuild.

void RetWall::ComputeGroundLevel() {
  // The lowest ground under the outline; without ground the wall stands
  // on level 0. An empty outline leaves the level as it was, so that the
  // wall's next points are not evaluated at a far-off base.
  const std::vector<Point3>& vertices = outline_->outline.points;
  Terrain* terrain = GetWallTerrain();
  // Returns before the level is touched, also when there is no terrain.
  if (vertices.empty()) return;
  if (!terrain) {
    groundLevel_ = 0.0f;
    return;
  }
  float lowest = kFarValue;
  for (const Point3& p : vertices)
    lowest = std::min(lowest, terrain->GetInterpolatedHeight(p, true));
  groundLevel_ = lowest;
}

void RetWall::Rebuild(bool full) {
  // Automatic height rules out steps, and the stored setting is changed to match.
  if (autoWallHeight_) stepped_ = false;
  // A cutting wall is measured from level 0, not from ground that it lowers itself.
  if (cutTerrain_) groundLevel_ = 0.0f;
  const float base = GetBaseLevel();
  if (stepped_)
    outline_->UpdateSteppedOutline(0, base, IsUpdating(), kFarValue, false, kFarValue);
  else
    outline_->UpdateOutline(0, base, kFarValue, false, kFarValue);
  // Needs the outline points evaluated just above. BuildLines reads the base level again
  // afterwards, so it works with the new ground level.
  if (!cutTerrain_) ComputeGroundLevel();
  // While the wall is being edited only the outline and the index follow; EndUpdate runs the full
  // rebuild.
  if (IsUpdating()) {
    UpdateIndex();
    return;
  }
  BuildLines(full);
  BuildBody();
  // The reach of the cut equals the outline's length, and is 0 for a wall that does not cut.
  // UpdateBounds and BuildCutOutline both read it, so it is set before them.
  cutRadius_ = cutTerrain_ ? outline_->outline.GetLength() : 0.0f;
  if (full) {
    // The ground is marked twice: here with the old bounds, so that the former cut is undone, and
    // below with the new ones.
    if (cutTerrain_ && IsValidBox(bounds_)) InvalidateTerrain(bounds_);
    UpdateBounds();
    // Comes after UpdateBounds, because an open wall's cut area is closed along the edges of
    // bounds_.
    BuildCutOutline();
    if (cutTerrain_) InvalidateTerrain(bounds_);
    UpdateIndex();
  } else {
    // Update takes this branch when the ground has changed. It marks no terrain, so the wall's own
    // cut does not set off another round.
    UpdateBounds();
    BuildCutOutline();
    if (!IsUpdating()) UpdateIndex();
  }
}

void RetWall::BuildLines(bool full) {
  float base = GetBaseLevel();
  Terrain* terrain = GetWallTerrain();
  const bool closed = IsClosed();
  // A cutting wall keeps the lines of its last full build while the ground
  // changes under it: it must not follow ground it lowered itself.
  const bool reuse = cutTerrain_ && !full && !offsetLine_.empty() &&
                     offsetLine_.size() == topLine_.size() &&
                     cornerKinds_.size() == topLine_.size();
  if (!reuse) {
    if (autoWallHeight_)
      outline_->UpdateOutline(1, base, 6.0f, false, kFarValue);
    else if (stepped_)
      outline_->UpdateSteppedOutline(0, base, false, kFarValue, false, kFarValue);
    else
      outline_->UpdateOutline(0, base, kFarValue, false, kFarValue);
    topLine_ = outline_->outline.points;
    pointOrigins_ = outline_->outline.attributes;
    // Keeps one origin per vertex, as the corner loop below reads both by the same index.
    pointOrigins_.resize(topLine_.size());
    if (autoWallHeight_ && terrain)
      for (Point3& p : topLine_) p.y = terrain->GetInterpolatedHeight(p, true);

    offsetLine_.clear();
    if (topLine_.size() >= 2) {
      PolylineOffsetter offsetter(32.0);
      // The sign picks the side: a width of 12 gives an offset of 6, or -6 with the sides
      // switched.
      offsetter.Compute(topLine_, switchSides_ ? -0.5f * width_ : 0.5f * width_, closed, 1.0f);
      offsetter.GetPoints(offsetLine_);
    } else {
      offsetLine_ = topLine_;
    }
    // The loops below and in the reuse branch index both lines together, so their lengths have to
    // agree.
    offsetLine_.resize(topLine_.size());
    for (size_t i = 0; i < topLine_.size(); ++i) offsetLine_[i].y = topLine_[i].y;

    // 0 stands for vertices that did not come from a control point. A control point whose own kind
    // is 0 is therefore stored as a mitre.
    cornerKinds_.assign(topLine_.size(), 0);
    for (size_t i = 0; i < topLine_.size(); ++i) {
      const CurveSampleInfo& origin = pointOrigins_[i];
      if (!IsControlPointVertex(origin)) continue;
      // The end of an open line is recorded at the end of its last segment.
      const int kind =
          static_cast<int>(outline_->GetPointParam(kParamCorner, origin, origin.t == 1.0f));
      cornerKinds_[i] = static_cast<uint8_t>(kind == 0 ? kCornerMiter : kind);
    }
    // All four lists are turned round together, so that each index still means the same vertex.
    if (switchSides_) {
      ReversePoints(topLine_);
      ReversePoints(offsetLine_);
      std::reverse(cornerKinds_.begin(), cornerKinds_.end());
      std::reverse(pointOrigins_.begin(), pointOrigins_.end());
    }
  }
  if (autoWallHeight_ && !offsetLine_.empty()) {
    float lowest = kFarValue;
    for (size_t i = 0; i < topLine_.size(); ++i) {
      // The top runs 2 above the ground along the offset line: ground at 30 gives a top at 32.
      // When the lines are reused, these are the heights that ApplyHeights stored.
      topLine_[i].y = offsetLine_[i].y + 2.0f;
      lowest = std::min(lowest, offsetLine_[i].y);
    }
    // The bottom goes down to the lowest ground met, so no part of the wall hangs above it.
    if (lowest < base) base = lowest;
    outline_->UpdateOutline(0, base, kFarValue, false, kFarValue);
  }
  wallBottom_ = base;
}

// The box of the model; without a model (no maker, or nothing swept) the
// box of the wall's two faces from its bottom to its top. Grown over the
// cut area while the wall cuts.
void RetWall::UpdateBounds() {
  // Takes the top of the previous bounds, so it has to be read before they are cleared.
  drapeOffset_ = bounds_.max.y;
  bounds_.Clear();
  BoundingBox modelBox;
  // The model may be asked only through the maker it came from, and only while that maker is still
  // registered.
  if (model_ && bodyMaker_ && bodyMaker_ == GetMaker<RetWallBodyMaker>() &&
      bodyMaker_->GetModelBounds(*model_, modelBox)) {
    bounds_ = modelBox;
  } else {
    for (const std::vector<Point3>* line : {&topLine_, &offsetLine_})
      for (const Point3& p : *line) {
        bounds_.Extend(p);
        bounds_.Extend(Point3(p.x, wallBottom_, p.z));
      }
  }
  if (cutTerrain_ && IsValidBox(bounds_)) {
    Terrain* terrain = GetWallTerrain();
    const float cell = terrain ? terrain->CellSizeX() : TerrainCellSizeX();
    // With a radius of 200 and cells of 12, the box reaches at least 200 + 96 = 296 from its
    // centre in x and z. The growth is even on both sides, so the centre, which ApplyHeights
    // measures from, stays where it was.
    const float r = cutRadius_ + 8.0f * cell;
    const Point3 centre = bounds_.Center();
    bounds_.min.x = std::min(bounds_.min.x, centre.x - r);
    bounds_.min.z = std::min(bounds_.min.z, centre.z - r);
    bounds_.max.x = std::max(bounds_.max.x, centre.x + r);
    bounds_.max.z = std::max(bounds_.max.z, centre.z + r);
  }
}

void RetWall::BuildCutOutline() {
  cutOutline_.Clear();
  cutPathCount_ = 0;
  // Without a cut the outline stays empty and the path count 0, on which ApplyHeights returns
  // early.
  if (cutRadius_ < 0.00001f) return;
  const bool closed = IsClosed();
  std::vector<Point3> pts = offsetLine_;
  // The cut area of an open wall lies to one side of its direction, so turning the points round
  // selects the other side.
  if (reverseCutDir_) ReversePoints(pts);
  for (Point3& p : pts) p.y = elevation_;
  SimplifyPolyline(pts, closed, nullptr, 0.001f, kFarValue, nullptr);
  if (pts.size() < 2) return;

  // A closed wall encloses the area by itself, so every point belongs to the path.
  if (closed) {
    cutOutline_.SetPoints(pts, true, nullptr);
    cutPathCount_ = static_cast<int32_t>(pts.size());
    return;
  }

  const size_t n = pts.size();
  const Point3 p0 = pts[0], pn = pts[n - 1];
  // Both directions point outward, from the neighbouring point through the end.
  Point3 e0 = PlanDirection(pts[1], p0);
  Point3 e1 = PlanDirection(pts[n - 2], pn);
  const Point3 size = bounds_.Size();
  // Twice the box's diagonal in plan, long enough for a line that starts inside the box to leave
  // it on any side.
  const float reach = 2.0f * std::sqrt(size.x * size.x + size.z * size.z);

  // Each end's extension runs away from the wall's line; when both ways
  // cross the line there is no cut area.
  auto extend = [&](const Point3& p, Point3& e, Point3& far) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      far = p + e * reach;
      // The test starts 0.1 away from the end, so that the line's own end point is not taken for a
      // crossing.
      if (!FirstCrossing(p + e * 0.1f, far, pts, false)) return true;
      e = e * -1.0f;
    }
    return false;
  };
  Point3 a, b;
  if (!extend(p0, e0, a) || !extend(pn, e1, b)) return;
  // When the two extensions cross, exchanging their far points uncrosses them and the area's edge
  // does not cut through itself.
  if (SegmentsIntersectPlan(p0, a, pn, b)) std::swap(a, b);

  std::vector<Point3> box = {Point3(bounds_.min.x, elevation_, bounds_.min.z),
                             Point3(bounds_.max.x, elevation_, bounds_.min.z),
                             Point3(bounds_.max.x, elevation_, bounds_.max.z),
                             Point3(bounds_.min.x, elevation_, bounds_.max.z)};
  const std::optional<Crossing> start = FirstCrossing(p0, a, box, true);
  if (!start) return;
  // The crossing on segment k goes between corners k and k + 1, hence at index k + 1.
  size_t startIndex = static_cast<size_t>(start->segment) + 1;
  box.insert(box.begin() + static_cast<std::ptrdiff_t>(startIndex),
             Point3(start->point.x, elevation_, start->point.z));
  // Searched in the box that already holds the start point, so this index counts it.
  const std::optional<Crossing> end = FirstCrossing(pn, b, box, true);
  if (!end) return;
  const size_t endIndex = static_cast<size_t>(end->segment) + 1;
  box.insert(box.begin() + static_cast<std::ptrdiff_t>(endIndex),
             Point3(end->point.x, elevation_, end->point.z));
  // Inserting at or before the start point pushes it one place up. With the start at 3 and the end
  // put in at 2, the start is now at 4.
  if (endIndex <= startIndex) ++startIndex;

  std::vector<Point3> outline = pts;
  // Walks the box from the end's crossing round to the start's, wrapping at the last corner.
  // Joined to the wall's points, this closes the area.
  for (size_t k = endIndex;; k = (k + 1) % box.size()) {
    outline.push_back(box[k]);
    if (k == startIndex) break;
  }
  cutOutline_.SetPoints(outline, true, nullptr);
  // Only the first n points are the wall's own line; ApplyHeights uses this count to leave out the
  // box's points.
  cutPathCount_ = static_cast<int32_t>(n);
}

// ---- The body.

QString RetWall::GetModelName() const { return platform::CFormat("RetWall%u", modelNumber_); }

bool RetWall::SyncBodyMaker() {
  RetWallBodyMaker* current = GetMaker<RetWallBodyMaker>();
  // Nothing is given back here, since the maker that owns the two can no longer be reached.
  if (bodyMaker_ != current) {
    // The maker the body came from is no longer registered: its model and
    // fill are not followed any more.
    model_ = nullptr;
    fill_ = nullptr;
    bodyMaker_ = current;
  }
  if (!bodyMaker_) return false;
  // Only what is missing is fetched, so if one of the two cannot be had, the other is kept and the
  // next call tries again.
  if (!model_) model_ = bodyMaker_->TakeModel(GetModelName());
  if (!fill_) fill_ = bodyMaker_->CreateFill();
  return model_ != nullptr && fill_ != nullptr;
}

// Gives model and fill back only to the maker they came from. If that one is no longer registered,
// the pointers are just dropped.
void RetWall::ReleaseBody() {
  if (bodyMaker_ && bodyMaker_ == GetMaker<RetWallBodyMaker>()) {
    if (model_) bodyMaker_->ReleaseModel(model_);
    if (fill_) bodyMaker_->DeleteFill(fill_);
  }
  model_ = nullptr;
  fill_ = nullptr;
  bodyMaker_ = nullptr;
}

void RetWall::BuildBody() {
  RetWallSweep& sweep = *lastSweep_;
  // Starts from an empty sweep, so no runs of the previous build remain. It is filled even when no
  // maker is registered.
  sweep = RetWallSweep();
  sweep.width = width_;
  sweep.bottom = wallBottom_;
  sweep.capKind = GetCopingType();
  sweep.capHeight = copingHeight_;
  sweep.capOverhang = copingOverhang_;
  const bool closed = IsClosed();
  // A sweep needs two points.
  if (topLine_.size() >= 2) {
    if (stepped_) {
      sweep.runs = SplitSteppedWall(topLine_, cornerKinds_, closed, switchSides_, width_);
    } else {
      // A wall without steps is one run over the whole line, ending at its last index.
      RetWallPiece run;
      run.points = topLine_;
      run.cornerKinds = cornerKinds_;
      run.cornerKinds.resize(topLine_.size(), 0);
      run.closed = closed;
      run.last = static_cast<int>(topLine_.size()) - 1;
      sweep.runs.push_back(std::move(run));
    }
  }
  // The plan outline of a stepped wall shows its steps.
  if (stepped_) outline_->UpdateSteppedOutline(0, GetBaseLevel(), true, kFarValue, false, kFarValue);
  // Called even when the sweep has no runs, so the maker hears of a wall that has become too
  // short.
  if (SyncBodyMaker()) bodyMaker_->Build(*this, sweep, *model_, *fill_);
}

void RetWall::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  if (!state || !material || !bodyMaker_ || bodyMaker_ != GetMaker<RetWallBodyMaker>()) return;
  BindPart(bodyMaker_->PartIdOf(*material), *state, *material,
           {.coping = &capMaterial_, .wall = &wallMaterial_});
}

void RetWall::DrawOnTerrain(RenderContext& context, bool) { DrawModel(context); }

void RetWall::AddToRenderBatch(RenderBatch& batch) {
  if (model_ && bodyMaker_ && bodyMaker_ == GetMaker<RetWallBodyMaker>()) batch.AddModel(*model_);
}

bool RetWall::TangentHandlesShown(bool autoDim, bool selected, bool editing, bool pointEdit,
                                  int toolClass) {
  return autoDim && selected && editing && pointEdit && toolClass == kClassSubMoveTool;
}

void RetWall::DrawPlanOutline(RenderContext& context) {
  Object::DrawPlanOutline(context);
  const Scene* scene = GetScene();
  if (outline_ && TangentHandlesShown(GetDrawSettings().AutoDim(), IsSelected(), IsUpdating(),
                                   GetShapeSceneFlags().IsPointEditMode(),
                                   scene ? scene->Tools().GetCurrentToolClass() : 0)) {
    DrawShapeTangentHandles(context, *outline_);
  }
}

void RetWall::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  if (context.viewKind == 1) {
    Point3 onOutline;
    int segment = 0;
    // Within 8 pixels on screen.
    const float distance = outline_->outline.PickDistance(context, onOutline, segment, 64.0f);
    if (distance < kFarValue)
      context.ReportHit(this, onOutline, Point3(0.0f, 1.0f, 0.0f), distance, 0, 0);
  }
  if (model_ && bodyMaker_ && bodyMaker_ == GetMaker<RetWallBodyMaker>()) {
    // PickModel lowers the best distance when it finds something nearer, and only then is the wall
    // itself reported.
    const float before = context.bestDistance;
    bodyMaker_->PickModel(*model_, context, *this);
    if (context.bestDistance < before) context.ReportObject(this);
  }
}

bool RetWall::GetScreenRect(ScreenRect& out, int) {
  if (!model_ || !bodyMaker_ || bodyMaker_ != GetMaker<RetWallBodyMaker>()) return false;
  return bodyMaker_->GetScreenRect(*model_, out);
}

void RetWall::CollectResources(std::vector<Resource*>& list) {
  if (model_ && bodyMaker_ && bodyMaker_ == GetMaker<RetWallBodyMaker>())
    bodyMaker_->CollectResources(*this, *model_, list);
}

void RetWall::AddToLightmap(LMapMgr& builder) {
  if (model_ && bodyMaker_ && bodyMaker_ == GetMaker<RetWallBodyMaker>())
    bodyMaker_->AddToLightmap(*model_, builder);
}

void RetWall::ClearLightmaps() {
  if (model_ && bodyMaker_ && bodyMaker_ == GetMaker<RetWallBodyMaker>())
    bodyMaker_->ClearLightmaps(*model_);
}

void RetWall::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  const QString category = QStringLiteral("Building");
  const int kind = static_cast<int>(ValueKind::Length);
  // Wall and cap are listed with the same length, which takes in the closing segment of a closed
  // wall. Without a coping there is no cap entry.
  const float length = PolylineLengthOf(outline_->outline.points, IsClosed());
  scene->Materials().AddTextureToMaterialsList(category, QStringLiteral("Retaining Wall"),
                                               wallMaterial_.GetTextureName(), length, kind);
  if (copingType_ != kCopingNone)
    scene->Materials().AddTextureToMaterialsList(category, QStringLiteral("Retaining Wall Cap"),
                                                 capMaterial_.GetMainMaterial().GetTextureName(),
                                                 length, kind);
}

// ---- The terrain cut.

void RetWall::ApplyHeights(TerrainHeights& field, const std::vector<Object*>&) {
  // Runs even for a wall that does not cut. The heights stored here are what BuildLines puts the
  // top 2 above when it keeps its lines.
  if (autoWallHeight_) {
    if (Terrain* terrain = GetWallTerrain())
      for (Point3& p : offsetLine_) p.y = terrain->GetInterpolatedHeight(p, true);
  }
  if (!cutTerrain_ || cutRadius_ == 0.0f || cutPathCount_ == 0 || cutOutline_.Count() <= 2) return;
  if (!field.IsValid()) return;
  const TerrainGridLayout& layout = field.layout;
  ScreenRect rect;
  if (!BoxToGridRect(layout, bounds_, &rect, 2)) return;

  const bool closed = IsClosed();
  std::vector<Point2> poly;
  poly.reserve(cutOutline_.points.size());
  for (const Point3& p : cutOutline_.points) poly.emplace_back(p.x, p.z);
  ScreenRect maskRect;
  std::vector<uint8_t> mask;
  // Turning round the points of a closed outline does not change the area they enclose, so the
  // reversed direction is passed on as a flag.
  BuildOutlineMask(layout, rect, poly, closed && reverseCutDir_, &maskRect, mask);

  // Cuts the polygon back to the wall's own line, so that grid vertices are not drawn to the edges
  // of the bounding box.
  if (!closed)
    poly.resize(
        static_cast<size_t>(std::min<int32_t>(cutPathCount_, static_cast<int32_t>(poly.size()))));
  SnapVerticesToOutline(field, rect, mask, poly, closed);

  const Point3 centre = bounds_.Center();
  // Sixteenths truncated toward zero, held to what the heights can store.
  const int16_t base16 = static_cast<int16_t>(
      std::clamp(std::trunc(static_cast<double>(elevation_) * 16.0), -32768.0, 32767.0));
  const double r = cutRadius_;
  // The cut has its full depth up to nine tenths of the radius and fades out over the last tenth.
  const double inner = 0.9 * r;
  const int maskWidth = maskRect.right - maskRect.left;
  for (int j = rect.top; j < rect.bottom; ++j)
    for (int i = rect.left; i < rect.right; ++i) {
      int16_t& h = field.HeightAt(i, j);
      // The cut only lowers; ground at or below the elevation is left as it is.
      if (h <= base16) continue;
      // The mask's rows and columns count from the corner of maskRect, not from that of rect.
      const size_t m = static_cast<size_t>(j - maskRect.top) * static_cast<size_t>(maskWidth) +
                       static_cast<size_t>(i - maskRect.left);
      if (m >= mask.size() || mask[m] == 0) continue;
      const double dx = i * layout.cellX - centre.x;
      const double dz = j * layout.cellZ - centre.z;
      const double d2 = dx * dx + dz * dz;
      if (d2 < inner * inner) {
        h = base16;
      } else if (d2 < r * r) {
        // With a radius of 200 the fade starts at 180, so at 190 g is 0.5: a height of 320 over a
        // base of 160 goes down by 80 to 240.
        const double g = 1.0 - (std::sqrt(d2) - inner) / (r - inner);
        h = static_cast<int16_t>(h + static_cast<int32_t>(g * (base16 - h)));
      }
    }
  SmoothHeightGridRegionMasked(field.heights, HeightGridSize{layout.columns, layout.rows}, rect, 4,
                               field.xOffsets);
}

// ---- Object operations.

void RetWall::Update() {
  // A partial rebuild, in which a cutting wall keeps its lines. Without the flag there is nothing
  // to do.
  if (HasFlags(kObjectTerrainChanged)) Rebuild(false);
}

void RetWall::SetMatrix(const Matrix4& matrix) {
  outline_->xform = matrix;
  Rebuild(true);
}

void RetWall::BakeTransform(const Matrix4& matrix) {
  // A mirrored open wall keeps its body on the same side of the ground.
  if (!IsClosed()) switchSides_ = !switchSides_;
  Object::BakeTransform(matrix);
  Rebuild(true);
}

void RetWall::AddToIndex() {
  Object::AddToIndex();
  // The radius is above 0 only for a cutting wall; any other leaves the terrain unmarked.
  if (cutRadius_ >= 0.00001f) InvalidateTerrain(bounds_);
}

void RetWall::RemoveFromIndex() {
  Object::RemoveFromIndex();
  // Marks the same area on removal, so that the heights are worked out again without this wall.
  if (cutRadius_ >= 0.00001f) InvalidateTerrain(bounds_);
}

void RetWall::BeginUpdate(int flags) {
  Object::BeginUpdate(flags);
  // Pairs with the terrain's EndUpdate in EndUpdate below.
  if (Terrain* terrain = GetWallTerrain()) terrain->BeginUpdate(5);
}

int RetWall::EndUpdate() {
  const int count = Object::EndUpdate();
  if (Terrain* terrain = GetWallTerrain()) terrain->EndUpdate();
  // If an outer update is still open, Rebuild stops after the outline and the index; the full work
  // waits for the last EndUpdate.
  Rebuild(true);
  return count;
}

// ---- Persistence.

void RetWall::Save(PersistStream& stream) {
  Object::Save(stream);
  // Load chooses its branches by this number, so a change in what is written needs a higher one
  // and a matching test there.
  stream.WriteInt("Version", kVersion);
  wallMaterial_.Save(stream);
  capMaterial_.Save(stream);
  Props().Save(*this, stream, "ReverseCutDir", "SwitchSides");
  outline_->Save(stream);
  Props().Save(*this, stream, "CopingType", "CurAccentRow");
  for (const RetWallAccentRow& row : accentRows_) {
    stream.WriteBool("Enabled", row.enabled);
    stream.WriteFloat("Height", row.height);
    stream.WriteFloat("Offset", row.offset);
    row.material.Save(stream);
  }
  Props().Save(*this, stream, "CopingHeight", "CopingOverhang");
}

void RetWall::Load(PersistStream& stream) {
  Object::Load(stream);
  // A stream without a version reads as 0 and takes the oldest of the three layouts.
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  QString wallTexture = QString::fromLatin1(kWallTexture);
  QString capTexture = QString::fromLatin1(kCapTexture);
  if (version >= 300) {
    wallMaterial_.Load(stream);
    capMaterial_.Load(stream);
    // Before 302 the cap was a plain yes or no, turned here into a bullnose or no coping. Later
    // versions read the coping type further down.
    if (version < 302) {
      bool useCap = true;
      stream.ReadBool("UseCap", useCap, true);
      copingType_ = useCap ? kCopingBullnose : kCopingNone;
    }
    Props().Load(*this, stream, "ReverseCutDir", "SwitchSides", version);
    if (version < 303) {
      bool ignored = false;
      stream.ReadBool("FollowContour", ignored, false);
    }
  } else if (version >= 1) {
    bool useCap = false, ignoredFlag = false;
    float ignored = 0.0f;
    int32_t ignoredLevel = 0;
    stream.ReadString("Texture", wallTexture, wallTexture);
    stream.ReadBool("UseCap", useCap, false);
    stream.ReadString("CopingTexture", capTexture, capTexture);
    stream.ReadBool("ReverseCutDir", reverseCutDir_, reverseCutDir_);
    stream.ReadBool("AutoHeight", ignoredFlag, false);
    ReadFiniteFloat(stream, "CutHeight", elevation_, elevation_);
    stream.ReadFloat("CutRadius", ignored, 0.0f);
    stream.ReadUInt("UpdatePriority", updatePriority_, updatePriority_);
    stream.ReadInt("Level", ignoredLevel, 0);
    stream.ReadBool("CutTerrain", cutTerrain_, cutTerrain_);
    copingType_ = useCap ? kCopingBullnose : kCopingNone;
  } else {
    bool useCap = false, ignoredFlag = false;
    int32_t ignoredLevel = 0;
    stream.ReadBool("Upright", ignoredFlag, false);
    stream.ReadInt("Level", ignoredLevel, 0);
    stream.ReadString("Texture", wallTexture, wallTexture);
    stream.ReadBool("UseCap", useCap, false);
    stream.ReadString("CopingTexture", capTexture, capTexture);
    outline_->Load(stream);
    elevation_ = 0.0f;
    cutRadius_ = 0.0f;
    cutTerrain_ = false;
    copingType_ = useCap ? kCopingBullnose : kCopingNone;
  }
  // These versions stored texture names instead of whole materials, and the wall starts from a
  // width of 12.
  if (version < 300) {
    width_ = 12.0f;
    wallMaterial_.SetTextureByName(wallTexture);
    capMaterial_.GetMainMaterial().SetTextureByName(capTexture);
  }
  outline_->Load(stream);
  InitPathOptions();
  // Before version 4 the height slot held a width and slot 1 the height. The first curve's widths
  // are averaged, 10 and 14 giving 12, and then the heights move into their slot. The shift
  // further down uses this width.
  if (version < 4 && !outline_->curves.empty()) {
    Curve& first = *outline_->curves[0];
    if (!first.points.empty()) {
      float sum = 0.0f;
      for (const CurvePoint& p : first.points) sum += p.params[kParamHeight];
      width_ = sum / static_cast<float>(first.points.size());
      if (!std::isfinite(width_)) width_ = 12.0f;
      for (CurvePoint& p : first.points) p.params[kParamHeight] = p.params[1];
    }
  }
  // Keeps the lower 24 bits and sets the top byte to 4: 0x02000010 becomes 0x04000010.
  updatePriority_ = (updatePriority_ & 0x00FFFFFFu) | 0x04000000u;
  if (version <= 300) {
    // Older files stored the wall's centre line; the path is its face.
    outline_->BakeTransform();
    if (!outline_->curves.empty()) outline_->curves[0]->ShiftAlongNormals(-0.5f * width_);
  }
  if (version > 301) {
    Props().Load(*this, stream, "CopingType", "CurAccentRow", version);
    for (RetWallAccentRow& row : accentRows_) {
      stream.ReadBool("Enabled", row.enabled, false);
      ReadFiniteFloat(stream, "Height", row.height, 0.0f);
      ReadFiniteFloat(stream, "Offset", row.offset, 0.0f);
      row.material.Load(stream);
    }
  }
  if (version > 302) Props().Load(*this, stream, "CopingHeight", "CopingOverhang", version);
  // Runs once the points and their parameters are in their final form, and before Rebuild reads
  // the corner kinds.
  NormalizeCorners(*outline_, kParamCorner);
  Rebuild(true);
}

namespace {
CreatorRetWall gRetWallCreator;
}  // namespace

ControlCreator* GetCreatorRetWall() { return &gRetWallCreator; }
