/*
 * Maintains an accent: an outer loop with optional holes, whose polygons are either cut into a
 * surface that carries them or draped over the terrain. EvaluateOutline settles the height,
 * SetSurfaces and BuildBorder fill surfaces_, and FinishBuild brings the bounds and index up to
 * date. ClipToSupport swaps a support's polygons for the accent's own where the two overlap. If
 * supports_ is still empty when ClearTransientFlags runs on an indexed accent that is not being
 * edited, the accent drapes itself. DropSurface clears what these steps left behind, so that the
 * choice is made afresh.
 */
#include "objects/paving/accent.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/helpstatus.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/scenequeries.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/offsetter.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "objects/paving/accentbody.h"
#include "objects/paving/pavingprops.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "util/units.h"

namespace {

// Doubles as a marker for "nothing found": FindElevation starts from its negative, and HitTest
// accepts a loop distance only below it.
constexpr float kFar = 9999999.0f;
// The vertical reach of picks and plan solids.
constexpr float kPickHeight = 3600.0f;
// Solids reach this far both above and below zero, so that clipping against them depends on the
// plan position for geometry within that range.
constexpr float kSolidHeight = 1800.0f;
// The segment length of the first, rough evaluation of the outline.
constexpr float kRoughSegment = 24.0f;
constexpr uint32_t kSurfaceFlags =
    kObjectGroundSurface | kObjectRaisedSurface | kObjectSecondarySurface;

// A null normal leaves the vertex's present one in place.
void SetVertexHeight(Vertex& v, float height, const Point3* normal) {
  v.y = height;
  if (normal) {
    v.nx = normal->x;
    v.ny = normal->y;
    v.nz = normal->z;
  }
}

}  // namespace

// Turns an indexed mesh into separate triangles with their own vertex copies. One or two left-over
// indices are ignored, so 7 indices give at most 2 triangles, and a triangle naming a vertex that
// does not exist is dropped.
VertexPolygonList BuilderTriangles(const MeshBuilder& builder) {
  VertexPolygonList out;
  const std::vector<Vertex>& vertices = builder.Vertices();
  const std::vector<uint32_t>& indices = builder.Indices();
  out.reserve(indices.size() / 3);
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (std::max({indices[i], indices[i + 1], indices[i + 2]}) >= vertices.size()) continue;
    out.push_back({vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]});
  }
  return out;
}

AccentSupportSurface::~AccentSupportSurface() = default;
AccentBodyMaker::~AccentBodyMaker() = default;

// ---- AccentObject.

AccentObject::AccentObject(int id, uint32_t serial)
    : Object(id, serial), outline_(std::make_unique<Shape>(0)) {
  material_.Init(kPropMaterial, QString::fromLatin1(kDefaultTexture),
                 QString::fromLatin1(kTextureFolders), QStringLiteral("Material"),
                 QString::fromLatin1(kMaterialCategory), kClassAccentObject, kMaterialOptions);
  SetFlags(kFlagsSet, true);
  SetFlags(kFlagsCleared, false);
  // Bounds stay invalid until a build sets them; picking and CanRestOn refuse the accent until
  // then.
  bounds_.Clear();
}

AccentObject::~AccentObject() {
  // The help bar message and the maker's meshes live outside this object, so they are given up
  // while its members still exist.
  ShowCrossingError(false);
  if (AccentBodyMaker* maker = GetMaker<AccentBodyMaker>()) maker->Release(*this);
}

int AccentObject::ChangeCode() {
  return MakeNotifyCode(Scene::kClassId, Scene::kEventGroundObjectChanged);
}

void AccentObject::AnnounceChange() {
  if (Scene* scene = GetScene()) scene->Document().NotifyGroundObjectChanged(*this);
}

void AccentObject::AssignRenderPriority() {
  renderPriority_ = NextScenePriority(kRenderPriorityGroup, PriorityKind::kRender, this);
}

// ---- Building.

float AccentObject::FindElevation() {
  // Heights are sampled at the outline's points alone, and the highest counts. Any support other
  // than ground wins over ground, even a lower one: ground at 3 and a deck at 12 give 12; ground
  // alone at 3 with a limit of 10 gives 3.
  const float limit = maxElev_;
  // Only surfaces whose top lies below the accent's highest elevation, and
  // nothing being edited, can carry it.
  const PickFilter filter = [limit](const PickContext&, Object* object) {
    if (!object || object->IsUpdating() || !object->HasFlags(kSurfaceFlags)) return false;
    // The 0.01 slack admits a surface whose top is level with the limit: at 10 and 10, 9.99 < 10
    // holds.
    return object->GetBounds().max.y - 0.01f < limit;
  };
  float ground = -kFar;
  float support = -kFar;
  for (const Point3& p : outline_->outline.points) {
    bool hit = false;
    Object* object = nullptr;
    const float height = GetSurfaceHeight(Point3(p.x, kPickHeight, p.z), &hit, nullptr, &object,
                                          this, kSurfaceAny, nullptr, 0, 0, filter);
    if (!hit || !object) continue;
    if (object->HasFlags(kObjectGroundSurface))
      ground = std::max(ground, height);
    else
      support = std::max(support, height);
  }
  // No cap is applied here, because the filter has already turned away objects whose tops lie
  // above the limit by 0.01 or more.
  if (support != -kFar) return support;
  // Nothing under the outline at all (no terrain, an outline off the
  // ground): the accent stays at ground level rather than sinking out of
  // reach.
  if (ground == -kFar) return std::min(maxElev_, 0.0f);
  return std::min(maxElev_, ground);
}

void AccentObject::EvaluateOutline() {
  // FindElevation reads the points of this pass, so it has to come first. Its short segments give
  // samples along the edges too, and the second pass then evaluates the outline at the height
  // found.
  outline_->UpdateOutline(kSurfaceOwnHeight, 0.0f, kRoughSegment, false, kFar);
  elevation_ = FindElevation();
  outline_->UpdateOutline(kSurfaceOwnHeight, elevation_, kFar, false, kFar);
}

void AccentObject::DropSurface() {
  planOutlines_.clear();
  planOutlinesBuilt_ = false;
  surfaces_.clear();
  // The stamp moves on whenever surfaces_ is dropped or replaced, so anything derived from an
  // older list can be told from the current one.
  ++surfaceStamp_;
  // An empty list is what lets ClearTransientFlags drape the accent again.
  supports_.clear();
  draped_ = false;
  terrainLit_ = false;
}

bool AccentObject::ResetForBuild() {
  // While an update is open the old surface is left untouched and the caller is told not to build.
  if (IsUpdating()) return false;
  DropSurface();
  return true;
}

void AccentObject::SetSurfaces(AccentSurfaceList surfaces) {
  surfaces_ = std::move(surfaces);
  ++surfaceStamp_;
}

void AccentObject::FinishBuild() {
  // UpdateIndex announces the change for an indexed accent, so the bounds have to be current
  // before it runs.
  UpdateBounds();
  UpdateIndex();
}

void AccentObject::UpdateBounds() {
  bounds_ = outline_->outline.bounds;
  if (outline_->outline.points.empty()) bounds_.Clear();
  for (const Polyline& loop : loops_) {
    if (loop.points.empty()) continue;
    bounds_.Extend(loop.bounds.min);
    bounds_.Extend(loop.bounds.max);
  }
  // Gives a flat accent some depth downwards: one lying at 5 gets the range 3 to 5. The top is
  // left exact because HitTest uses it as the height of the picking plane.
  if (bounds_.IsValid()) bounds_.min.y -= 2.0f;
}

float AccentObject::GetArea(float* perimeter) const {
  if (perimeter) {
    *perimeter = 0.0f;
    for (const Polyline& loop : loops_) *perimeter += loop.GetLength();
  }
  if (loops_.empty()) return 0.0f;
  // Loop 0 is the outer boundary and the rest are holes. Absolute values make the winding
  // irrelevant: an outer area of 100 with holes of 20 and 30 gives 50, and a negative result
  // becomes 0. The perimeter above counts the edges of holes as well.
  float area = std::fabs(loops_[0].Area());
  for (size_t i = 1; i < loops_.size(); ++i) area -= std::fabs(loops_[i].Area());
  return area > 0.0f ? area : 0.0f;
}

const std::vector<PlanOutline>& AccentObject::GetPlanOutlines() {
  // The solids are kept until DropSurface clears the flag. Code that changes the plan shape of
  // loops_ has to go through it, or clipping goes on with the old shape.
  if (planOutlinesBuilt_) return planOutlines_;
  planOutlines_.clear();
  for (size_t i = 0; i < loops_.size(); ++i) {
    PlanOutline solid;
    // Every loop faces up, so each solid's inside is the loop's inside; the
    // outer one keeps what lies inside it, the holes what lies outside.
    std::vector<Point3> points = loops_[i].points;
    if (!IsPolygonFacingUp(points)) std::reverse(points.begin(), points.end());
    solid.Build(points, -kSolidHeight, kSolidHeight,
                i == 0 ? PlanOutline::kKeepInside : PlanOutline::kKeepOutside);
    planOutlines_.push_back(std::move(solid));
  }
  planOutlinesBuilt_ = true;
  return planOutlines_;
}

void AccentObject::BuildBorder() {
  // Needs the uncut fill as input. Pieces of other parts are not carried over, so running this on
  // its own result would lose the border made before.
  if (surfaces_.empty()) return;
  const float inset = GetBorderInset();
  VertexPolygonList fill;
  for (const AccentSurface& surface : surfaces_)
    if (surface.part == AccentSurface::kFillPart)
      fill.insert(fill.end(), surface.polygons.begin(), surface.polygons.end());
  VertexPolygonList border;
  for (size_t i = 0; i < loops_.size(); ++i) {
    std::vector<Point3> points = loops_[i].points;
    if (points.size() < 3) continue;
    if (!IsPolygonFacingUp(points)) std::reverse(points.begin(), points.end());
    // Into the fill: inwards from the outer loop, outwards from a hole.
    PolylineOffsetter offsetter(32.0);
    // The sign picks the side: with an inset of 6 the outer loop is offset by -6 and a hole by 6,
    // so a 100 by 60 rectangle leaves a fill of 88 by 48.
    offsetter.Compute(points, i == 0 ? -inset : inset, true, 0.1f);
    std::vector<Point3> offset;
    offsetter.GetPoints(offset);
    if (!IsPolygonFacingUp(offset)) std::reverse(offset.begin(), offset.end());
    PlanOutline solid;
    // If no solid comes of the offset, this loop gets no border and the fill passes on unchanged.
    if (!solid.Build(offset, -kSolidHeight, kSolidHeight, PlanOutline::kKeepInside)) continue;
    // The band between the loop and its offset: outside the outer loop's
    // offset, inside a hole's.
    const int keepFill = i == 0 ? PlanOutline::kKeepInside : PlanOutline::kKeepOutside;
    VertexPolygonList kept;
    for (const VertexPolygon& polygon : fill) solid.ClipPolygon(polygon, kept, &border, keepFill);
    // The next loop cuts just what this one left, so where two bands overlap the area goes into
    // the border once.
    fill = std::move(kept);
  }
  if (fill.empty() && border.empty()) return;
  AccentSurfaceList surfaces;
  if (!fill.empty()) {
    AccentSurface piece;
    piece.part = AccentSurface::kFillPart;
    piece.polygons = std::move(fill);
    surfaces.push_back(std::move(piece));
  }
  if (!border.empty()) {
    AccentSurface piece;
    piece.part = AccentSurface::kBorderPart;
    piece.colour = borderColor_;
    piece.polygons = std::move(border);
    surfaces.push_back(std::move(piece));
  }
  SetSurfaces(std::move(surfaces));
}

// ---- Draping.

bool AccentObject::DrapeOnTerrain() {
  Terrain* terrain = FindSceneTerrain();
  const TerrainGrid* grid = GetTerrainGrid();
  // Fails before any state is touched, so a later call can try again once there is a terrain.
  if (!terrain || !grid) return false;
  draped_ = true;
  // The pieces are new: none carries the light map yet.
  terrainLit_ = false;
  // The pieces are cut along the terrain's grid at the step it draws the
  // area with, and lifted onto the ground.
  AccentSurfaceList surfaces = surfaces_;
  GridRect rect;
  if (bounds_.IsValid() && grid->BoxToGridRect(bounds_, 0, rect)) {
    // A step of at least 1 keeps the cut spacing from becoming zero. With cells of 10 and a step
    // of 4, the pieces are cut every 40 units.
    const int step = std::max(1, grid->ChooseTileStep(rect));
    const Point2 cell = grid->CellSize();
    for (AccentSurface& surface : surfaces) {
      VertexPolygonList pieces = surface.polygons;
      SplitPolygonsByGrid(pieces, GridToWorld(0, 0), cell.x * static_cast<float>(step),
                          cell.y * static_cast<float>(step));
      MeshBuilder builder(true);
      DrapePolygons(pieces, kSurfaceTerrain, builder);
      surface.polygons = BuilderTriangles(builder);
    }
  }
  SetSurfaces(std::move(surfaces));
  // Recording the terrain as a support also stops ClearTransientFlags from draping the accent
  // again before the next DropSurface.
  supports_.push_back(terrain->GetRef());
  terrain->AddAccentObject(this);

  // The loops follow the ground; only the height range of the bounds takes
  // the new values.
  outline_->UpdateOutline(1, 0.0f, kFar, false, kFar);
  for (Polyline& loop : loops_) {
    std::vector<Point3> points = loop.points;
    // Points are moved in height alone, so area tests and plan solids keep their shape.
    for (Point3& p : points) p.y = grid->InterpolatedHeight(p, nullptr);
    loop.SetPoints(points, loop.closed, nullptr);
  }
  const BoundingBox before = bounds_;
  UpdateBounds();
  if (before.IsValid() && bounds_.IsValid()) {
    bounds_.min.x = before.min.x;
    bounds_.max.x = before.max.x;
    bounds_.min.z = before.min.z;
    bounds_.max.z = before.max.z;
  }
  return true;
}

void AccentObject::ShowCrossingError(bool show) {
  if (show == showsCrossingError_) return;
  showsCrossingError_ = show;
  if (show)
    GetHelpStatusLine().SetStatusText(QString::fromLatin1(kCrossingErrorText), kClassId);
  else
    GetHelpStatusLine().ClearStatusText(kClassId);
}

void AccentObject::ClearTransientFlags() {
  Object::ClearTransientFlags();
  // While its points are edited, an outline that crosses itself is
  // reported on the help bar. Each accent takes back only the message it
  // put up, so that the others, not being edited, leave it standing.
  ObjectScene* scene = GetObjectScene();
  ShowCrossingError(IsUpdating() && scene && scene->IsSubObjectMode() && crossesItself_);
  // A recorded support means the accent is already carried, by another surface or by the terrain,
  // and an accent under edit waits for its rebuild.
  if (!supports_.empty() || IsUpdating()) return;
  if (!HasFlags(kObjectIndexed)) return;
  DrapeOnTerrain();
}

// ---- Supports.

bool AccentObject::CanRestOn(const BoundingBox& box) const {
  // Refuses a box whose top is above the accent's limit by more than 0.01: with a limit of 10, a
  // top of 10.005 passes and 10.02 does not.
  if (maxElev_ < box.max.y - 0.01f) return false;
  if (!bounds_.IsValid()) return false;
  BoundingBox grown = bounds_;
  grown.min.y -= 1.0f;
  grown.max.y += 1.0f;
  // Touching counts as overlap. The height range is widened by 1 on top of the 2 that UpdateBounds
  // adds below, so a flat accent at 5 still meets a box whose top is at 2.
  return grown.min.x <= box.max.x && grown.max.x >= box.min.x && grown.min.y <= box.max.y &&
         grown.max.y >= box.min.y && grown.min.z <= box.max.z && grown.max.z >= box.min.z;
}

void AccentObject::AddSupport(const Control* support) {
  if (!support) return;
  const ControlRef ref(support);
  if (std::find(supports_.begin(), supports_.end(), ref) == supports_.end())
    supports_.push_back(ref);
}

// Lays the accent into one support. Its pieces are clipped to the given solids, moved to the
// support's height and appended to supportSets, after the area they cover has been cut from the
// polygons already there. Returns false with supportSets unchanged when nothing of the accent lies
// within the solids.
bool AccentObject::ClipToSupport(SurfacePolygonSetList& supportSets,
                                 const std::vector<const PlanOutline*>& solids, float height,
                                 const AccentSupportSurface* surface, float cellX, float cellZ) {
  AccentBodyMaker* maker = GetMaker<AccentBodyMaker>();
  SurfacePolygonSetList own;
  // Works on copies, so surfaces_ stays whole and can be clipped to another support as well.
  for (const AccentSurface& piece : surfaces_) {
    SurfacePolygonSet set;
    set.polygons = piece.polygons;
    if (maker) set.material = maker->MakeMaterial(*this, piece);
    set.accent = this;
    own.push_back(std::move(set));
  }
  // The solids are applied one after another, each to what the one before left over; null entries
  // are skipped.
  for (const PlanOutline* solid : solids) {
    if (!solid) continue;
    for (SurfacePolygonSet& set : own) {
      VertexPolygonList kept;
      for (const VertexPolygon& polygon : set.polygons)
        solid->ClipPolygon(polygon, kept, nullptr, PlanOutline::kDefaultMode);
      set.polygons = std::move(kept);
    }
  }
  const bool any = std::any_of(own.begin(), own.end(),
                               [](const SurfacePolygonSet& set) { return !set.polygons.empty(); });
  if (!any) return false;
  // Splitting comes before the heights are set, so that the new vertices on the cell lines take
  // heights of their own and follow an uneven surface. A cell size of zero leaves the pieces
  // unsplit.
  if (cellX > 0.0f && cellZ > 0.0f)
    for (SurfacePolygonSet& set : own)
      SplitPolygonsByGrid(set.polygons, Point3(0.0f, 0.0f, 0.0f), cellX, cellZ);
  for (SurfacePolygonSet& set : own) {
    for (VertexPolygon& polygon : set.polygons) {
      for (Vertex& v : polygon) {
        // Without a surface, or where it gives no height, the vertex is put at the flat height
        // passed in.
        float h = height;
        Point3 normal(0.0f, 1.0f, 0.0f);
        if (surface && surface->HeightAt(Point3(v.x, v.y, v.z), h, normal))
          SetVertexHeight(v, h, &normal);
        else
          SetVertexHeight(v, height, &normal);
      }
    }
  }
  // The support keeps what lies outside the outer loop or inside a hole;
  // an outline that crosses itself cuts nothing.
  if (!crossesItself_) {
    const std::vector<PlanOutline>& outlines = GetPlanOutlines();
    if (!outlines.empty() && !outlines[0].IsEmpty()) {
      for (SurfacePolygonSet& set : supportSets) {
        VertexPolygonList keep;
        for (const VertexPolygon& polygon : set.polygons) {
          VertexPolygonList inside;
          // What lies outside the outer loop goes straight to keep; the rest goes on to the holes.
          outlines[0].ClipPolygon(polygon, inside, &keep, PlanOutline::kKeepInside);
          // Each hole hands the part within it back to keep and passes on the remainder. What is
          // left after the last hole is the accent's own area and is dropped: a support of 100
          // with an outer loop of 40 and a hole of 10 keeps 60 + 10 = 70.
          for (size_t h = 1; h < outlines.size() && !inside.empty(); ++h) {
            if (outlines[h].IsEmpty()) continue;
            VertexPolygonList notInHole;
            for (const VertexPolygon& piece : inside)
              outlines[h].ClipPolygon(piece, keep, &notInHole, PlanOutline::kKeepInside);
            inside = std::move(notInHole);
          }
        }
        set.polygons = std::move(keep);
      }
    }
  }
  // Appended last, since pieces added before the cut would be cut away with the support's.
  for (SurfacePolygonSet& set : own) supportSets.push_back(std::move(set));
  return true;
}

// ---- Object operations.

void AccentObject::Update() {
  if (HasFlags(kObjectSurfaceChanged)) BuildMesh();
}

void AccentObject::SetRenderPriority(uint32_t value) {
  renderPriority_ = value;
  BuildMesh();
}

void AccentObject::AddToIndex() {
  Object::AddToIndex();
  AnnounceChange();
}

void AccentObject::RemoveFromIndex() {
  Object::RemoveFromIndex();
  ShowCrossingError(false);
  // The change is announced while the surface and supports_ are still in place; they are dropped
  // afterwards.
  AnnounceChange();
  DropSurface();
  // The meshes drawn from the surface go with it.
  if (AccentBodyMaker* maker = GetMaker<AccentBodyMaker>()) maker->Release(*this);
}

void AccentObject::OnVisibilityChanged(bool wasHidden) {
  AnnounceChange();
  // Hiding needs only the announcement; an accent that comes back into view is rebuilt too.
  if (wasHidden) BuildMesh();
}

void AccentObject::AddToLightmap(LMapMgr&) {
  // A draped accent is lit by the terrain's light map.
  if (draped_) terrainLit_ = true;
}

void AccentObject::ClearLightmaps() {
  if (draped_) terrainLit_ = false;
}

int AccentObject::EndUpdate() {
  // The base call goes first because ResetForBuild refuses to start while the object counts as
  // updating.
  const int count = Object::EndUpdate();
  BuildMesh();
  return count;
}

void AccentObject::GetAssetName(QString& out) const {
  out = material_.GetMainMaterial().GetTextureName();
}

void AccentObject::UpdateIndex() {
  Object::UpdateIndex();
  // Outside the index there is no change for others to react to, so nothing is sent.
  if (HasFlags(kObjectIndexed)) AnnounceChange();
}

Matrix4 AccentObject::GetMatrix() const { return outline_->xform; }

void AccentObject::SetMatrix(const Matrix4& matrix) {
  outline_->xform = matrix;
  BuildMesh();
}

void AccentObject::AddToMaterialsList() {
  // An accent cut into a support adds nothing here; its pieces and their materials went into the
  // support's polygon sets.
  if (!draped_) return;
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Materials().AddTextureToMaterialsList(
      QStringLiteral("Landscaping - Other"), QStringLiteral("Accent"),
      material_.GetMainMaterial().GetTextureName(), GetArea(), static_cast<int>(ValueKind::Area));
}

// ---- Drawing and picking.

void AccentObject::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  AccentBodyMaker* maker = GetMaker<AccentBodyMaker>();
  if (maker && state && material) maker->BindPart(*this, *state, *material);
}

void AccentObject::DrawModel(RenderContext& context) {
  AccentBodyMaker* maker = GetMaker<AccentBodyMaker>();
  // Here a draped accent is drawn in plan view alone, while DrawOnTerrain draws it without asking
  // about the view. An accent that is not draped is skipped by both.
  if (!maker || !draped_ || !maker->IsPlanView(context)) return;
  maker->DrawSurface(*this, context);
}

void AccentObject::DrawOnTerrain(RenderContext& context, bool) {
  AccentBodyMaker* maker = GetMaker<AccentBodyMaker>();
  if (!maker || !draped_) return;
  maker->DrawSurface(*this, context);
}

void AccentObject::DrawPlanOutline(RenderContext& context) {
  const int32_t lit = HasFlags(kObjectHighlighted) ? 1 : 0;
  const uint32_t colour = crossesItself_ ? kCrossingColour : 0xFFFFFFFFu;
  for (const Polyline& loop : loops_)
    loop.DrawPlanOutline(context, lit, static_cast<int32_t>(colour));
  // While points are edited, the outline's points and handles too.
  ObjectScene* scene = GetObjectScene();
  if (scene && scene->IsSubObjectMode()) {
    const bool selected = IsSelected();
    outline_->Draw(context, selected, selected, 1.0f, lit, static_cast<int32_t>(colour));
  }
}

void AccentObject::HitTest(PickContext& context) {
  if (!context.Accepts(this) || !bounds_.IsValid()) return;
  // A cheap first test against the plan extent. The box is stretched over the whole pick height so
  // that a ray is not refused merely because the ground lies above or below the stored bounds.
  BoundingBox column = bounds_;
  column.min.y = -kPickHeight;
  column.max.y = kPickHeight;
  if (!IntersectRayBox(column, context.origin, context.direction, context.range)) return;
  const Point3 up(0.0f, 1.0f, 0.0f);
  for (const Polyline& loop : loops_) {
    Point3 on;
    int segment = 0;
    const float distance = loop.PickDistance(context, on, segment, 64.0f);
    if (distance < kFar) context.ReportHit(this, on, up, distance, 0, 0);
  }
  if (loops_.empty()) return;
  Point3 hit;
  bool found = false;
  if (draped_) {
    Plane ground;
    ground.b = 1.0f;
    ground.d = 0.0f;
    bool groundHit = false;
    const TerrainGrid* grid = GetTerrainGrid();
    if (grid) {
      // The ground under the ray: walk the segment's plane crossing at the
      // terrain height found there, a few times to settle.
      Point3 probe;
      if (IntersectSegmentPlane(context.origin, context.end, ground, &probe)) {
        // Starting from the crossing with height 0, each round moves the probe to where the ray
        // meets the level of the ground beneath it. On flat ground at 12 the first round already
        // lands on 12 and the others change nothing. If a crossing fails, the last probe stands.
        for (int i = 0; i < 4; ++i) {
          Plane level;
          level.b = 1.0f;
          level.d = -grid->InterpolatedHeight(probe, nullptr);
          Point3 next;
          if (!IntersectSegmentPlane(context.origin, context.end, level, &next)) break;
          probe = next;
        }
        hit = probe;
        groundHit = true;
      }
    }
    // With no terrain grid, the plane at height 0 stands in for the ground.
    if (!groundHit) groundHit = IntersectSegmentPlane(context.origin, context.end, ground, &hit);
    found = groundHit;
  } else {
    Plane top;
    top.b = 1.0f;
    top.d = -bounds_.max.y;
    found = IntersectSegmentPlane(context.origin, context.end, top, &hit);
  }
  if (!found) return;
  int count = 0;
  // The outer loop counts 1 and each hole takes 1 away, so a point on the paving gives 1, and one
  // inside a hole gives 1 - 1 = 0 and is no hit.
  for (size_t i = 0; i < loops_.size(); ++i)
    if (loops_[i].ContainsPoint(hit)) count += i == 0 ? 1 : -1;
  if (count != 1) return;
  context.ReportHit(this, hit, up, (hit - context.origin).Length(), -1, 0);
}

bool AccentObject::GetScreenRect(ScreenRect& out, int) {
  ScreenRect rect;
  bool any = outline_->GetScreenRect(rect, nullptr);
  if (any) out = rect;
  for (const Polyline& loop : loops_) {
    ScreenRect part;
    if (!loop.GetScreenRect(part, nullptr)) continue;
    // The first rectangle found is copied and not merged, because out holds nothing usable before
    // that. If none is found, out is left as the caller passed it.
    if (!any) {
      out = part;
      any = true;
      continue;
    }
    out.left = std::min(out.left, part.left);
    out.top = std::min(out.top, part.top);
    out.right = std::max(out.right, part.right);
    out.bottom = std::max(out.bottom, part.bottom);
  }
  return any;
}
