/*
 * Keeps a pool wall's outline, its values and its drawn body in step. Set-up, loading and
 * transforms change the outline or the values and then call Rebuild, which samples the outline,
 * finds the base level from nearby pools and the ground, and outside an update has the body maker
 * build the mesh. Coping flag, height and corner kind are stored per point in the outline's
 * parameters, while the other values belong to the whole wall. Drawing, picking and resource
 * listing go through the body, and the bounds fall back to the outline when there is none.
 */
#include "objects/water/poolwall.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/renderbatch.h"
#include "core/scene.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "objects/terrain/retwall.h"
#include "objects/terrain/terrain.h"
#include "core/walkthroughstate.h"
#include "objects/water/poolwalllevel.h"
#include "platform/cformat.h"
#include "util/appservices.h"
#include "util/units.h"

namespace {

constexpr const char* kPoolCategory = "Pool";

}  // namespace

PoolWall::PoolWall(int id, uint32_t serial)
    : LaidSurface(id, serial, kCopingBullnose),
      LaidWall(0.0f),
      modelNumber_(GetAppServices()->NextRunningNumber()) {
  const intptr_t context = kClassPoolWall;
  wallMaterial_.Init(kPropWallMaterial, QString::fromLatin1(kWallTexture),
                     QString::fromLatin1(kWallFolders), QStringLiteral("Wall material"),
                     QStringLiteral("Pool Wall Materials"), context, 0, kHideFlags);
  InitPoolEdge(copingMaterial_, kPropCopingMaterial, tileMaterial_, kPropTileMaterial, context);
  InitOutlineOptions();
  // Nothing is built yet: the bounds stay empty until an Init call or Load fills the outline and
  // rebuilds.
  bounds_.Clear();
}

PoolWall::~PoolWall() = default;

// Called by the constructor and again after an outline is copied or loaded, so that the wall's own
// options hold whatever outline came in.
void PoolWall::InitOutlineOptions() {
  outline_->SetMultiCurve(false);
  // Parameter 0 (the coping flag) belongs to the segment that starts at
  // its point.
  outline_->segmentData = true;
  // Each point lies its height (parameter 1) above the evaluation height;
  // dragging a point up or down keeps it within 1 to 240.
  outline_->SetHeightOptions(kParamHeight, kParamHeight + 1, kParamHeight + 2, kMinHeight,
                             kMaxHeight, false);
}

// Looks at the first curve alone, since a wall has one curve. An empty outline counts as open.
bool PoolWall::IsClosed() const {
  return !outline_->curves.empty() && outline_->curves[0]->closed;
}

// The running number taken in the constructor tells the models apart: number 7 gives "PoolWall7".
QString PoolWall::GetModelName() const { return platform::CFormat("PoolWall%u", modelNumber_); }

// Prefers the terrain set on the wall and otherwise takes the scene's. The result is null without
// a scene or when the scene has no Terrain, so callers must test it.
Terrain* PoolWall::GetWallTerrain() const {
  if (terrain_) return terrain_;
  Scene* scene = GetScene();
  return scene ? dynamic_cast<Terrain*>(scene->GetTerrain()) : nullptr;
}

// Writes one parameter on every point and does not rebuild, so callers make all their changes
// first and rebuild once.
void PoolWall::SetAllPointParams(int index, float value) {
  for (auto& curve : outline_->curves)
    for (CurvePoint& p : curve->points) p.params[index] = value;
}

// ---- Set-up.

void PoolWall::ApplyDefaults(const PropRecordList& defaults) {
  // The height is not taken here because it belongs to the points; callers write it with
  // SetAllPointParams. Values missing from the list become 0 or false.
  wallMaterial_.ApplyDefaultProps(defaults);
  tileMaterial_.ApplyDefaultProps(defaults);
  copingMaterial_.SetTextureFromProps(defaults);
  elevation_ = defaults.GetFloat(kPropElevation, 0.0f);
  width_ = defaults.GetFloat(kPropWidth, 0.0f);
  copingType_ = defaults.GetInt(kPropCopingType, 0);
  copingHeight_ = defaults.GetFloat(kPropCopingHeight, 0.0f);
  copingOverhang_ = defaults.GetFloat(kPropCopingOverhang, 0.0f);
  addTile_ = defaults.GetBool(kPropAddTile, false);
  singleTile_ = defaults.GetBool(kPropSingleTile, false);
  tileSize_ = defaults.GetFloat(kPropTileSize, 0.0f);
  switchSides_ = defaults.GetBool(kPropSwitchSides, false);
}

void PoolWall::InitFromPoints(const std::vector<Point3>& points,
                              const std::vector<int32_t>& kinds, bool closed,
                              const PropRecordList& defaults) {
  ApplyDefaults(defaults);
  const float height = defaults.GetFloat(kPropHeight, 0.0f);
  outline_->SetFromPoints(Matrix4(), points, kinds, closed);
  // The point values must follow SetFromPoints, which makes the points they are written to. A
  // coping value above 0 means the segment has coping.
  SetAllPointParams(kParamCoping, 1.0f);
  SetAllPointParams(kParamHeight, height);
  SetAllPointParams(kParamCorner, kCornerMiter);
  Rebuild();
}

void PoolWall::InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  InitOutlineOptions();
  // An outline of another kind of object carries no wall values.
  if (classId != kClassPoolWall) {
    SetAllPointParams(kParamHeight, kDefaultHeight);
    SetAllPointParams(kParamCoping, 1.0f);
    SetAllPointParams(kParamCorner, kCornerMiter);
  }
  if (defaults) {
    ApplyDefaults(*defaults);
    // With a defaults list one height replaces those of all points, even when the outline came
    // from another pool wall. Its coping flags and corner kinds are kept.
    SetAllPointParams(kParamHeight, defaults->GetFloat(kPropHeight, 0.0f));
  }
  Rebuild();
}

// ---- Rebuild.

void PoolWall::Rebuild() {
  // The outline's heights depend on the base level, and the base level is found from the outline,
  // so the outline is sampled with the old level first and again if the level moved. With
  // elevation 2 and a level going from 0 to -12, the evaluation height goes from 2 to -10.
  const float old = baseLevel_;
  outline_->UpdateOutline(0, old + elevation_, kFarValue, false, kFarValue);
  ComputeBaseLevel();
  if (std::fabs(old - baseLevel_) >= 0.00001f)
    outline_->UpdateOutline(0, baseLevel_ + elevation_, kFarValue, false, kFarValue);
  // While the wall is being edited only its outline follows.
  if (IsUpdating()) return;
  BuildMesh();
  // The bounds are read from the model just built, and the drape offset from the bounds, so this
  // order must stay.
  UpdateBounds();
  drapeOffset_ = bounds_.max.y;
  UpdateIndex();
}

void PoolWall::ComputeBaseLevel() {
  const std::vector<Point3>& points = outline_->outline.points;
  BoundingBox box;
  box.Clear();
  for (const Point3& p : points) box.Extend(p);
  std::vector<PoolLevelSource> pools;
  if (!points.empty()) {
    // The search box grows by the wall's width to the sides and by 3600 up and down, so pools at
    // quite different heights are still found. An outline from x = 0 to 120 with width 12 searches
    // from -12 to 132.
    box.min = box.min - Point3(width_, 3600.0f, width_);
    box.max = box.max + Point3(width_, 3600.0f, width_);
    CollectPoolsInBox(box, pools);
  }
  // Stays 0 when there is no terrain.
  float lowestGround = 0.0f;
  if (Terrain* terrain = GetWallTerrain()) terrain->GetHeightRange(points, &lowestGround, nullptr);
  baseLevel_ = CombineBaseLevel(points, pools, lowestGround);
}

// Copies the wall's values into a plain record and turns the per-point parameters into one coping
// byte and one corner byte per sampled point.
PoolWallBuild PoolWall::MakeBuild() const {
  PoolWallBuild build;
  build.width = width_;
  build.footHeight = baseLevel_ + elevation_;
  build.closed = IsClosed();
  build.copingType = GetCopingType();
  build.copingHeight = copingHeight_;
  build.copingOverhang = copingOverhang_;
  build.addTile = addTile_;
  build.tileSize = tileSize_;
  build.singleTile = singleTile_;
  build.updating = IsUpdating();

  const Polyline& line = outline_->outline;
  build.points = line.points;
  const size_t n = build.points.size();
  build.cornerBytes.assign(n, 0);
  build.copingBytes.assign(n, 0);
  for (size_t i = 0; i < n && i < line.attributes.size(); ++i) {
    const CurveSampleInfo& sample = line.attributes[i];
    // A sample's tag is the id of the point that starts its segment. When that point is not found,
    // both bytes stay 0.
    const CurvePoint* start = outline_->PointOfId(sample.tag);
    if (!start) continue;
    build.copingBytes[i] = start->params[kParamCoping] > 0.0f ? 1 : 0;
    // A corner lies exactly on a Line or Bezier Corner point; the end of an
    // open path is recorded at the end of its last segment.
    const CurvePoint* at = nullptr;
    // A sample at t = 0 sits on the start point and one at t = 1 on the next point. One in
    // between, such as t = 0.5, is no corner and keeps byte 0.
    if (sample.t == 0.0f) {
      at = start;
    } else if (sample.t == 1.0f) {
      const int32_t next = outline_->NextPointId(sample.tag);
      // The test for -1 has to come before the shape id is merged in, since -1 stays -1 under the
      // bitwise or and would be looked up as an id.
      if (next != -1) at = outline_->PointOfId(next | MakeSubObjectId(outline_->shapeId, 0, 0));
    }
    if (!at || (at->kind != kPointLine && at->kind != kPointBezierCorner)) continue;
    const int kind = static_cast<int>(at->params[kParamCorner]);
    // A stored kind of 0 counts as a miter and other values are held to 1 to 3, so 5 becomes 3 and
    // -2 becomes 1.
    build.cornerBytes[i] = static_cast<uint8_t>(kind == 0 ? kCornerMiter : std::clamp(kind, 1, 3));
  }
  // Switching sides is done by running the path backwards. The test for n also keeps the rotation
  // below from stepping past the end of an empty list.
  if (switchSides_ && n > 0) {
    ReversePoints(build.points);
    std::reverse(build.cornerBytes.begin(), build.cornerBytes.end());
    std::reverse(build.copingBytes.begin(), build.copingBytes.end());
    // Each byte belongs again to the segment that starts at its point.
    std::rotate(build.copingBytes.begin(), build.copingBytes.begin() + 1, build.copingBytes.end());
  }
  return build;
}

void PoolWall::BuildMesh() {
  // The maker and model are dereferenced below, so a failed Sync has to return first.
  if (!body_.Sync(GetModelName(), true)) return;
  body_.Live()->Build(*this, MakeBuild(), *body_.GetModel(), *body_.GetFill());
}

// The model's box; without a model (no maker, or nothing built) the box of
// the outline from the wall's foot up.
void PoolWall::UpdateBounds() {
  bounds_.Clear();
  if (body_.GetBounds(bounds_)) return;
  // Cleared again so that nothing written by a failed query mixes with the outline's box.
  bounds_.Clear();
  const float foot = baseLevel_ + elevation_;
  for (const Point3& p : outline_->outline.points) {
    bounds_.Extend(p);
    // Adding the foot under each point gives the box its full height: a point at 38 over a foot at
    // -10 spans -10 to 38.
    bounds_.Extend(Point3(p.x, foot, p.z));
  }
}

// ---- Drawing and picking.

void PoolWall::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  if (!state || !material) return;
  BindPart(body_.PartIdOf(*material), *state, *material,
           {.coping = &copingMaterial_, .tile = &tileMaterial_, .wall = &wallMaterial_});
}

void PoolWall::DrawOnTerrain(RenderContext& context, bool) { DrawModel(context); }

void PoolWall::DrawPlanOutline(RenderContext& context) {
  // In coping edit mode the selection drawing takes the place of the base object's plan outline.
  if (editMode_ == kEditCoping) {
    outline_->DrawSelected(context);
    return;
  }
  Object::DrawPlanOutline(context);
}

void PoolWall::AddToRenderBatch(RenderBatch& batch) {
  if (body_.Live()) batch.AddModel(*body_.GetModel());
}

void PoolWall::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  if (context.viewKind == 1) {
    Point3 onOutline;
    int segment = 0;
    // Within 8 pixels on screen.
    const float distance = outline_->outline.PickDistance(context, onOutline, segment, 64.0f);
    // A miss comes back as kFarValue or more. After a hit the body is still tested below.
    if (distance < kFarValue)
      context.ReportHit(this, onOutline, Point3(0.0f, 1.0f, 0.0f), distance, 0, 0);
  }
  body_.Pick(context, *this);
}

bool PoolWall::GetScreenRect(ScreenRect& out, int) { return body_.GetScreenRect(out); }

void PoolWall::CollectResources(std::vector<Resource*>& list) {
  if (PoolWallBodyMaker* maker = body_.Live())
    maker->CollectResources(*this, *body_.GetModel(), list);
}

void PoolWall::AddToLightmap(LMapMgr& builder) { body_.AddToLightmap(builder); }

void PoolWall::ClearLightmaps() { body_.ClearLightmaps(); }

void PoolWall::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  const QString category = QString::fromLatin1(kPoolCategory);
  if (PoolWallBodyMaker* maker = body_.Live()) {
    std::vector<PoolWallArea> areas;
    maker->CollectAreas(*body_.GetModel(), areas);
    for (const PoolWallArea& area : areas) {
      // Surfaces without area add no row.
      if (area.area == 0.0f) continue;
      const QString item = area.partId == PoolWallBodyMaker::kTilePart
                               ? QStringLiteral("Pool Wall Tile")
                               : QStringLiteral("Pool Wall Coping");
      scene->Materials().AddTextureToMaterialsList(category, item, area.textureName, area.area,
                                                   static_cast<int>(ValueKind::Area));
    }
  }
  // The wall itself is listed by length, not area, and also when there is no body. A closed square
  // of side 10 counts 40, the same path left open 30.
  scene->Materials().AddTextureToMaterialsList(
      category, QStringLiteral("Pool Wall"), wallMaterial_.GetTextureName(),
      PolylineLengthOf(outline_->outline.points, IsClosed()), static_cast<int>(ValueKind::Length));
}

// ---- Object operations.

void PoolWall::Update() {
  if (!WalkthroughRunningInScene() && HasFlags(kObjectSurfaceChanged)) Rebuild();
}

void PoolWall::SetMatrix(const Matrix4& matrix) {
  outline_->xform = matrix;
  Rebuild();
}

// An open wall flips its side setting whatever the matrix is, so two calls in a row bring the
// setting back. A closed wall keeps it.
void PoolWall::BakeTransform(const Matrix4& matrix) {
  if (!IsClosed()) switchSides_ = !switchSides_;
  Object::BakeTransform(matrix);
  Rebuild();
}

int PoolWall::EndUpdate() {
  // The base call comes first because Rebuild stops after the outline while IsUpdating holds. The
  // mesh left out during the edit is built here.
  const int count = Object::EndUpdate();
  Rebuild();
  return count;
}

// ---- Persistence.

void PoolWall::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WriteInt("PoolWallVersion", kVersion);
  wallMaterial_.Save(stream);
  copingMaterial_.Save(stream);
  tileMaterial_.Save(stream);
  // The wall's values are written in two runs with the outline between them, and Load follows the
  // same order.
  Props().Save(*this, stream, "CopingType", "Width");
  outline_->Save(stream);
  Props().Save(*this, stream, "SwitchSides", "SingleTile");
}

void PoolWall::Load(PersistStream& stream) {
  Object::Load(stream);
  int32_t version = 0;
  stream.ReadInt("PoolWallVersion", version, 0);
  wallMaterial_.Load(stream);
  copingMaterial_.Load(stream);
  tileMaterial_.Load(stream);
  // Save writes CopingType to Width as one run. It is read in two parts so that the old coping
  // width can be read at its place between them.
  Props().Load(*this, stream, "CopingType", "CopingType", version);
  if (version <= 100) {
    // Older walls stored a coping width, which the wall no longer has.
    float ignored = 0.0f;
    stream.ReadFloat("CopingWidth", ignored, 0.0f);
  }
  Props().Load(*this, stream, "AddTile", "Width", version);
  outline_->Load(stream);
  // The outline options are set after the outline is read, and the corner kinds are normalized
  // before Rebuild, because MakeBuild turns them into corner bytes.
  InitOutlineOptions();
  Props().Load(*this, stream, "SwitchSides", "SingleTile", version);
  NormalizeCorners(*outline_, kParamCorner);
  Rebuild();
}

namespace {
CreatorPoolWall gPoolWallCreator;
}  // namespace

ControlCreator* GetCreatorPoolWall() { return &gPoolWallCreator; }
