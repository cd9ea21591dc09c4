/*
 * Keeps a sidewalk's path, sizes and two materials, and turns them into a mesh, plan lines, a pick
 * area and property records. Set-up, loading and edits change the fields; Rebuild then refreshes
 * the path's outline and the ramps, and BuildMesh passes a SidewalkBuildInput to the geometry
 * builder and keeps the results for drawing and picking. Many edits only set dirty_, which Update
 * turns into a rebuild later. The joint textures are derived from the materials' texture names, so
 * they must be looked up again after a material changes. The piece library is shared by all
 * sidewalks and loaded on first need.
 */
#include "objects/paving/sidewalk.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/filemgr.h"
#include "core/persist.h"
#include "core/propidnumbering.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "core/walkthroughstate.h"
#include "geometry/curve.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "objects/paving/pavingprops.h"
#include "platform/stringtable.h"
#include "util/units.h"
#include "util/edition.h"

namespace {

// The terrain alone: a sidewalk follows the ground, not what stands on it.
constexpr int kSurfaceTerrain = 1;
// The path's outline is flattened in pieces of at most this many inches.
constexpr float kOutlineStep = 60.0f;

constexpr int kNameId = 8304;            // "Sidewalk"
constexpr int kOptionsId = 6229;         // "Options"
constexpr int kWalkCategoryId = StreetBand::kWalkCategoryId;
constexpr int kCurbCategoryId = StreetBand::kCurbCategoryId;
constexpr int kSwitchSidesId = 6395;     // "Switch sides"
constexpr int kInformationId = 1928;     // "Information"
constexpr int kLengthId = 6310;          // "Length"
constexpr int kRoadCategoryId = 7238;    // "Road"
constexpr int kMaterialsItemId = 8204;   // "Sidewalk"
constexpr int kLengthValueKind = 1;

QString Text(int id) { return platform::LoadString(id); }
QString ClassName() { return QStringLiteral("Sidewalk"); }

// The kind defaults to the sidewalk's own name; AddSidewalkProps passes GetClassName() instead, so
// that a derived kind labels its groups itself.
PropRecord SidewalkGroup(int id, int labelId, bool open, const QString& kind = ClassName()) {
  return paving::Group(id, Text(labelId), open, kind);
}

// The list box takes its caption and its items as one comma separated string, caption first.
PropRecord CurbTypeList(int id, int index) {
  return PropRecord::InitIndex(
      id, index, kUIListBox,
      Text(StreetBand::kCurbTypeId) + QLatin1Char(',') + Text(StreetBand::kCurbItemsId),
      QString(), 0);
}

// Without a file manager nothing exists, so JointTextureOf then returns its fallback.
bool Exists(const QString& path) {
  SuperFileMgr* files = GetSuperFileMgr();
  return files && files->Exists(path);
}

// "<drive><folder>joint\<name><suffix>.tga", else the same ".png", else
// the fallback.
QString JointTextureOf(const QString& texture, const char* suffix, const char* fallback) {
  // Drive and folder end at the last backslash; the name stops before the
  // extension.
  const int slash = texture.lastIndexOf(QLatin1Char('\\'));
  // With no backslash, slash is -1: the folder is empty and the name is the whole text.
  // "walks\Brick.jpg" with the suffix " Joint" is looked for as "walks\joint\Brick Joint.tga",
  // then as the same ".png".
  const QString folder = texture.left(slash + 1);
  QString name = texture.mid(slash + 1);
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);
  // A texture key's colour adjustment is no part of the file's name.
  const int star = name.indexOf(QLatin1Char('*'));
  if (star >= 0) name.truncate(star);
  const QString base = folder + QStringLiteral("joint\\") + name + QLatin1String(suffix);
  for (const char* extension : {".tga", ".png"}) {
    const QString candidate = base + QLatin1String(extension);
    if (Exists(candidate)) return candidate;
  }
  return QString::fromLatin1(fallback);
}

}  // namespace

// ---- The piece library.

bool LoadSidewalkPieces() {
  // Safe to call repeatedly: a loaded library returns at once, while a missing maker or a failed
  // load leaves it unloaded, so the next call tries again.
  SidewalkPieceLibrary& library = SharedSidewalkPieces();
  if (library.IsLoaded()) return true;
  SidewalkBodyMaker* maker = GetMaker<SidewalkBodyMaker>();
  if (!maker) return false;
  if (!maker->LoadPieces(library)) {
    // A failed load may have filled part of the library, and half a set must not be used.
    library.Clear();
    return false;
  }
  library.SetLoaded(true);
  return true;
}

// Loads the pieces first because it may be called before any sidewalk exists. A failed load is not
// reported; the width is then asked of a library without pieces.
float GetDefaultCurbWidth(int curbType) {
  LoadSidewalkPieces();
  return SharedSidewalkPieces().CurbWidthOf(curbType);
}

// ---- Set-up.

Sidewalk::Sidewalk(int id, uint32_t serial)
    : StreetBandHost(id, serial, "Sidewalk", kObjectTerrainChanged, kPathKeys) {
  LoadSidewalkPieces();
  walk_.Init(kPropWalkMaterial, QString::fromLatin1(kWalkTexture), QString::fromLatin1(kWalkFolders),
             Text(kWalkCategoryId), Text(kWalkCategoryId), kClassSidewalk, kMaterialOptions);
  curb_.Init(kPropCurbMaterial, QString::fromLatin1(kCurbTexture), QString::fromLatin1(kCurbFolders),
             Text(kCurbCategoryId), Text(kCurbCategoryId), kClassSidewalk, kMaterialOptions);
  // Has to follow both Init calls, since the joint names are made from the materials' texture
  // names.
  LoadJointTextures();
  SetFlags(kObjectCanCastShadows, false);
  SetFlags(kObjectCanReceiveShadows | kObjectRaisedSurface, true);
  ramps_.SetHost(this);
}

Sidewalk::~Sidewalk() = default;

void Sidewalk::LoadJointTextures() {
  // All three names are cleared first, so a material without a texture leaves its joint names
  // empty. MakeBuildInput passes that on as having no joint texture.
  walkJoint_.clear();
  walkFalseJoint_.clear();
  curbJoint_.clear();
  const QString& walk = walk_.GetMainMaterial().GetTextureName();
  if (!walk.isEmpty()) {
    walkJoint_ = JointTextureOf(walk, " Joint", kDefaultWalkJoint);
    walkFalseJoint_ = JointTextureOf(walk, " False Joint", kDefaultWalkFalseJoint);
  }
  const QString& curb = curb_.GetMainMaterial().GetTextureName();
  if (!curb.isEmpty()) curbJoint_ = JointTextureOf(curb, " Joint", kDefaultCurbJoint);
}

// Replaces the options with those of the list. A number missing from the list becomes 0 rather
// than keeping its present value, so the list has to be complete; ClassPropList carries the
// default sizes for that reason.
void Sidewalk::ApplyDefaults(const PropRecordList& defaults) {
  width_ = defaults.GetFloat(kPropWidth, 0.0f);
  height_ = defaults.GetFloat(kPropHeight, 0.0f);
  slabLength_ = defaults.GetFloat(kPropSlabLength, 0.0f);
  switchSides_ = defaults.GetBool(kPropSwitchSides, false);
  jointType_ = defaults.GetInt(kPropJointType, 0);
  curbType_ = defaults.GetInt(kPropCurbType, 0);
  curbWidth_ = defaults.GetFloat(kPropCurbWidth, 0.0f);
  jointLineStyle_ = ViewMaterial::LineStyle();
  jointLineStyle_.FromString(defaults.GetString(kPropJointLineStyle, QString()));
  // A curb's options hold the list index, one below the type.
  if (IsCurb()) ++curbType_;
  // A list without a material's picker (a curb's has no walk material)
  // leaves that material as it is.
  if (defaults.Find(kPropWalkMaterial) >= 0) walk_.SetTextureFromProps(defaults);
  if (defaults.Find(kPropCurbMaterial) >= 0) curb_.SetTextureFromProps(defaults);
  LoadJointTextures();
}

void Sidewalk::InitFromPoints(const std::vector<Point3>& points,
                              const std::vector<int32_t>& kinds, bool closed,
                              const PropRecordList& defaults) {
  // Path and options are both set before the single Rebuild, which reads them together.
  path_->SetFromPoints(Matrix4(), points, kinds, closed);
  ApplyDefaults(defaults);
  Rebuild();
}

void Sidewalk::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  CopyPath(shape);
  // Without a list the sidewalk keeps the options it has and takes only the path.
  if (defaults) ApplyDefaults(*defaults);
  Rebuild();
}

void Sidewalk::InitFromRoad(const Curve& curve, bool closed, const ViewMaterial& walk,
                            const ViewMaterial& curb, float width, float height, float slabLength,
                            int jointType, const ViewMaterial::LineStyle& jointLineStyle,
                            int curbType, float curbWidth, float baseElevation) {
  // The road has turned its curves so that the band lies off the road: a
  // hole's loop faces down and must stay so.
  path_->SetFromCurve(Matrix4(), curve, closed, kFacingLeave);
  walk_ = walk;
  curb_ = curb;
  width_ = width;
  height_ = height;
  slabLength_ = slabLength;
  jointType_ = jointType;
  jointLineStyle_ = jointLineStyle;
  curbType_ = curbType;
  curbWidth_ = curbWidth;
  baseElevation_ = baseElevation;
  // The materials were copied from the road, so the joint names found for the earlier ones no
  // longer fit.
  LoadJointTextures();
  Rebuild();
}

// ---- Rebuilding.

void Sidewalk::Rebuild() {
  // The order matters: the mesh is built from the outline's points and the ramp spans, so both
  // must be fresh first.
  path_->UpdateOutline(kSurfaceTerrain, 0.0f, kOutlineStep, false, kFarValue);
  ramps_.RebuildRamps();
  // During an update the mesh is skipped although dirty_ is cleared below; EndUpdate sets dirty_
  // again, so the next Update builds it.
  if (!IsUpdating()) BuildMesh();
  dirty_ = false;
  UpdateIndex();
}

// Gathers copies of everything the geometry builder needs, so that the builder works from plain
// values and never reaches into the sidewalk.
SidewalkBuildInput Sidewalk::MakeBuildInput() const {
  SidewalkBuildInput input;
  input.path = path_->outline.points;
  // One flag for each outline point, set where the point's curve parameter is 0, the start of a
  // segment. Parameters 0, 0.5, 0 give 1, 0, 1; points without an origin record stay 0.
  input.corners.assign(input.path.size(), 0);
  const std::vector<CurveSampleInfo>& origins = path_->outline.attributes;
  for (size_t i = 0; i < input.path.size() && i < origins.size(); ++i)
    input.corners[i] = origins[i].t == 0.0f ? 1 : 0;
  input.closed = IsClosed();
  input.isCurb = IsCurb();
  input.curbType = curbType_;
  input.width = width_;
  input.height = height_;
  input.slabLength = slabLength_;
  input.curbWidth = curbWidth_;
  input.jointType = jointType_;
  input.switchSides = switchSides_;
  input.baseElevation = baseElevation_;
  input.ramps = ramps_.GetMeshRampSpans();
  input.walkJointTexture = !walkJoint_.isEmpty();
  input.walkFalseJointTexture = !walkFalseJoint_.isEmpty();
  input.curbJointTexture = !curbJoint_.isEmpty();
  // The curb line is asked for only when the curb has its own plan view with a line style other
  // than 0; DrawFootprint draws it.
  input.withCurbLine = curb_.IsCustomView() && curb_.GetPlanLineStyle().type != 0;
  // Captures nothing, so it stays valid apart from this sidewalk, and it samples the terrain only.
  input.ground = [](float x, float z) {
    return CurveSurfaceHeight(Point3(x, 0.0f, z), kSurfaceTerrain);
  };
  return input;
}

void Sidewalk::BuildMesh() {
  ++buildCount_;
  // The geometry lives only for this call. What drawing and picking need later is copied into
  // fields, and the maker has to take what it wants from the meshes during Build.
  SidewalkGeometry geometry;
  BuildSidewalkGeometry(MakeBuildInput(), SharedSidewalkPieces(), geometry);
  joints_ = geometry.joints;
  outline_ = geometry.outline;
  curbLine_ = geometry.curbLine;
  topHeight_ = geometry.topHeight;
  totalWidth_ = geometry.totalWidth;

  // The bounds come from the mesh vertices, end caps included.
  bounds_.Clear();
  for (const SidewalkBandMeshes& band : geometry.bands) {
    for (const auto& builder : band.groups)
      for (const Vertex& v : builder->Vertices()) bounds_.Extend(Point3(v.x, v.y, v.z));
    for (const auto& builder : band.caps)
      for (const Vertex& v : builder->Vertices()) bounds_.Extend(Point3(v.x, v.y, v.z));
  }
  // With no vertices at all, the plan outline at the top height and the path's points stand in, so
  // that the sidewalk still has a box to be picked by.
  if (!bounds_.IsValid()) {
    for (const Point3& p : outline_) bounds_.Extend(Point3(p.x, topHeight_, p.z));
    for (const Point3& p : path_->outline.points) bounds_.Extend(p);
  }
  // Without a maker there is no model, but the outline, joints and bounds above are up to date all
  // the same.
  if (SidewalkBodyMaker* maker = SyncBody(false)) maker->Build(*this, geometry, *body_.GetModel());
}

void Sidewalk::Update() {
  // Returning before dirty_ is touched keeps a pending rebuild waiting until the walkthrough has
  // ended.
  if (WalkthroughRunningInScene()) return;
  if (HasFlags(kObjectTerrainChanged)) dirty_ = true;
  if (dirty_) Rebuild();
}

void Sidewalk::BakeTransform(const Matrix4& matrix) {
  BakeSwitchingSides(matrix, switchSides_, true);
}

int Sidewalk::EndUpdate() {
  const int count = Object::EndUpdate();
  // Rebuilds made during the update cleared dirty_ without making a mesh, so it is set here
  // whatever the update changed.
  dirty_ = true;
  return count;
}

// ---- Drawing and picking.

void Sidewalk::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  // Binds the curb's or the walk's material according to the part the render material belongs to;
  // a material of neither part is left unbound here.
  if (!state || !material) return;
  const int part = body_.PartIdOf(*material);
  if (part == SidewalkBodyMaker::kCurbPart)
    curb_.Apply(*state, *material);
  else if (part == SidewalkBodyMaker::kWalkPart)
    walk_.Apply(*state, *material);
}

void Sidewalk::DrawModel(RenderContext& context) {
  SidewalkBodyMaker* maker = body_.Live();
  ObjectRenderer* renderer = GetObjectRenderer();
  // In plan view a walk with its own plan look is drawn without its decals. The test for maker
  // comes first, so a sidewalk without a body never reaches ShowDecals.
  const bool hideDecals = maker && renderer && walk_.IsCustomView() &&
                          renderer->GetViewKind(context) == kObjectViewPlan;
  const bool hidden = hideDecals && maker->ShowDecals(*body_.GetModel(), false);
  Object::DrawModel(context);
  // The model is shared by all views, so the decals are shown again straight after drawing, but
  // only if this call hid them.
  if (hidden) maker->ShowDecals(*body_.GetModel(), true);
}

void Sidewalk::DrawFootprint(RenderContext& context) {
  // One inch above the top, so that the lines are not buried in the surface.
  const float height = topHeight_ + 1.0f;
  if (curbLine_.size() >= 2)
    paving::DrawStyledPlanLines(context, curb_, std::vector<std::vector<Point3>>{curbLine_},
                                IsClosed(), height, true);
  std::vector<std::vector<Point3>> walkLines{outline_};
  // On a closed walk the path itself is a second loop beside outline_, so both are drawn.
  if (IsClosed()) walkLines.push_back(path_->outline.points);
  paving::DrawStyledPlanLines(context, walk_, walkLines, true, height, true);
  // Joint lines need a line style, a plan target and real joints: style 0, a perspective view and
  // false joints draw none.
  if (jointLineStyle_.type == 0 || joints_.empty()) return;
  DrawTarget* target = GetDrawTarget(context);
  if (!target || target->ViewMode() == kViewModePerspective) return;
  for (const SidewalkJoint& joint : joints_) {
    if (joint.isFalse) continue;
    const Point3 line[2] = {Point3(joint.startX, height, joint.startZ),
                            Point3(joint.endX, height, joint.endZ)};
    target->DrawPlanCurve(line, 2, false, true, jointLineStyle_.colour);
  }
}

void Sidewalk::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  // A cheap test that ends most misses early. It is passed over when there are no valid bounds,
  // since it could not tell anything then.
  if (bounds_.IsValid() && !IntersectRayBox(bounds_, context.origin, context.direction,
                                            context.range))
    return;
  // Line picks take the path within 8 pixels on screen, then the model.
  if (context.viewKind == 1) PickPath(context);
  if (context.viewKind == 2 || context.viewKind == 7) {
    // The ground under the pick: the terrain, else the plane y = 0.
    bool found = false;
    Point3 ground;
    Scene* scene = GetScene();
    if (Object* terrain = scene ? scene->GetTerrain() : nullptr) {
      // The terrain gets a pick context of its own, so that its hit is not recorded in the
      // caller's as the thing picked.
      PickContext terrainPick;
      terrainPick.Init(context.origin, context.end, 0x10000, nullptr, nullptr, nullptr,
                       context.viewKind);
      terrain->HitTest(terrainPick);
      if (terrainPick.hasHit) {
        ground = terrainPick.hitPoint;
        found = true;
      }
    }
    // Without a terrain hit the ray is met with y = 0; one that is nearly horizontal is left out,
    // as the division would blow up. From y = 100 with a direction of y = -0.5, t is 200; a
    // negative t lies behind the origin.
    if (!found && std::fabs(context.direction.y) > 1e-6f) {
      const float t = -context.origin.y / context.direction.y;
      if (t >= 0.0f) {
        ground = context.origin + context.direction * t;
        found = true;
      }
    }
    // In these views the pick must fall inside the outline as seen from above, so without ground
    // or a real polygon the sidewalk cannot be picked.
    if (!found || outline_.size() < 3) return;
    std::vector<Point2> polygon;
    polygon.reserve(outline_.size());
    for (const Point3& p : outline_) polygon.push_back(Point2(p.x, p.z));
    if (!IsPointInPolygon2(polygon, Point2(ground.x, ground.z))) return;
  }
  body_.Pick(context, *this);
}

void Sidewalk::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  // Lists the walk's texture by the path's length; the curb's material is not entered here.
  scene->Materials().AddTextureToMaterialsList(Text(kRoadCategoryId), Text(kMaterialsItemId),
                                               walk_.GetMainMaterial().GetTextureName(),
                                               OutlineLength(), kLengthValueKind);
}

// ---- Properties.

PropRecordList& Sidewalk::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  // Filled on the first call for the edition. Callers get the list itself, so a change they make
  // to it lasts for later calls.
  if (!list.IsEmpty()) return list;
  paving::AddTitle(list, kPropTitle, true, Text(kNameId));
  // The options a new sidewalk is drawn with, at the sidewalk's defaults:
  // without them every value read from this list would be 0, and a drawn
  // sidewalk would have no width.
  list.Add(SidewalkGroup(kPropWalkGroup, StreetBand::kWalkGroupId, false));
  AddViewTexturePropRecord(kPropWalkMaterial, QString::fromLatin1(kWalkTexture),
                           QString::fromLatin1(kWalkFolders), Text(kWalkCategoryId),
                           Text(kWalkCategoryId), list, kClassSidewalk, kMaterialOptions);
  AddPhotoLineStyleRecords(list, QString());
  list.Add(SidewalkGroup(kPropCurbGroup, StreetBand::kCurbGroupId, false));
  AddViewTexturePropRecord(kPropCurbMaterial, QString::fromLatin1(kCurbTexture),
                           QString::fromLatin1(kCurbFolders), Text(kCurbCategoryId),
                           Text(kCurbCategoryId), list, kClassSidewalk, kMaterialOptions);
  list.Add(SidewalkGroup(kPropOptionsGroup, kOptionsId, true));
  Props().AddDefaultRecords(list, kPropWidth, kPropJointType);
  // The curb type's row in the table is for the file only, so its list is added by hand between
  // the two ranges of table records.
  list.Add(CurbTypeList(kPropCurbType, kDefaultCurbType));
  Props().AddDefaultRecords(list, kPropCurbWidth, kPropSwitchSides);
  AddClassPathRecords(list, kPathKeys, 1);
  return list;
}

// Lists the values this sidewalk has now, in the same group order as ClassPropList, with the
// closed flag and the length added.
void Sidewalk::AddSidewalkProps(PropRecordList& list) {
  paving::AddTitle(list, kPropTitle, false, Text(kNameId));
  // The groups carry the kind's own name (a curb's say "Curb").
  const QString kind = GetClassName();
  list.Add(SidewalkGroup(kPropWalkGroup, StreetBand::kWalkGroupId, false, kind));
  walk_.GetProps(list);
  AddPhotoLineStyleRecords(list, jointLineStyle_.ToString());
  list.Add(SidewalkGroup(kPropCurbGroup, StreetBand::kCurbGroupId, false, kind));
  curb_.GetProps(list);
  list.Add(SidewalkGroup(kPropOptionsGroup, kOptionsId, true, kind));
  Props().AddRecords(*this, list, kPropWidth, kPropJointType);
  // A curb's type 1 is index 0 in the list, so one is taken off here and added back in SetProp; a
  // sidewalk's type is the index itself.
  list.Add(CurbTypeList(kPropCurbType, IsCurb() ? curbType_ - 1 : curbType_));
  Props().AddRecords(*this, list, kPropCurbWidth, kPropCurbWidth);
  list.Add(ClosedRecord());
  Props().AddRecords(*this, list, kPropSwitchSides, kPropSwitchSides);
  AddPathRecords(list);
  AddLengthInfo(list, kPropInfoGroup, Text(kInformationId), kind, kPropLength,
                Text(kLengthId));
}

void Sidewalk::GetProps(PropRecordList& list) { AddSidewalkProps(list); }

void Sidewalk::AddPhotoLineStyleRecords(PropRecordList& list, const QString& jointStyle,
                                        int blockStart, int jointId) {
  // The photo edition edits the material's outline style and the joint
  // style side by side, on the material's Plan tab.
  if (!IsPhotoEdition()) return;
  const int outlineId =
      PropIdNumbering::BlockRecordId(blockStart, PropIdNumbering::kPlanLineStyle);
  // The outline record is searched for in the list, so the material's records have to be added
  // before this is called; if it is absent, only the joint style is added.
  if (const PropRecord* outline = list.Get(outlineId)) {
    // Worked on as a copy, because adding to the list may move the record this pointer refers to.
    PropRecord placed = *outline;
    placed.label = QStringLiteral("1,0,2");
    placed.extra = platform::LoadString(kOutlineStyleCaptionId);
    list.Add(placed);
  }
  list.Add(PropRecord(jointId, jointStyle, kUILineStyle, QStringLiteral("1,1,2"),
                      platform::LoadString(kJointStyleCaptionId)));
}

const PropTable<Sidewalk>& Sidewalk::Props() {
  using Row = PropRow<Sidewalk>;
  // Table edits only mark the sidewalk, so several in a row cost one rebuild at the next Update.
  static constexpr auto kMarkDirty = [](Sidewalk& walk) { walk.dirty_ = true; };
  static const PropTable<Sidewalk> table(
      {// Shown on the material's plan tab in the photo edition.
       Row::Field(kPropJointLineStyle, "JointLineStyle", &Sidewalk::jointLineStyle_)
           .Missing(PropMissing::kZero)
           .Changed(kMarkDirty),
       StreetBand::SizeRow(StreetBand::kWidth, kPropWidth, "Width", &Sidewalk::width_,
                           kDefaultWidth)
           .Changed(kMarkDirty),
       StreetBand::SizeRow(StreetBand::kHeight, kPropHeight, "Height", &Sidewalk::height_,
                           kDefaultHeight)
           .Changed(kMarkDirty),
       StreetBand::SizeRow(StreetBand::kSlabLength, kPropSlabLength, "SlabLength",
                           &Sidewalk::slabLength_, kDefaultSlabLength)
           .Changed(kMarkDirty),
       Row::Field(kPropJointType, "JointType", &Sidewalk::jointType_, kDefaultJointType)
           .Panel(StreetBand::JointTypeList())
           .Changed(kMarkDirty),
       // Its record and edits count a curb's types from 1 (below).
       Row::Field(kPropFileOnly, "CurbType", &Sidewalk::curbType_),
       StreetBand::SizeRow(StreetBand::kCurbWidth, kPropCurbWidth, "CurbWidth",
                           &Sidewalk::curbWidth_, kDefaultCurbWidth)
           .Changed(kMarkDirty),
       Row::Field(kPropSwitchSides, "SwitchSides", &Sidewalk::switchSides_)
           .Panel(PropPanel::Check(kSwitchSidesId))
           .Missing(PropMissing::kZero)
           .Changed(kMarkDirty)},
      {},
      {.number = paving::ParsedFloat, .integer = StreetBand::ParseInt, .flag = paving::ParsedFlag});
  return table;
}

void Sidewalk::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  // The id is offered to the materials, the path, the table and the curb type in turn, and the
  // first taker ends the search. A new material may bring other joint textures, so they are looked
  // up again.
  if (walk_.SetProp(propertyId, text, blocks) || curb_.SetProp(propertyId, text, blocks)) {
    LoadJointTextures();
    dirty_ = true;
    return;
  }
  // The closed flag and the curve type rebuild at once.
  if (SetPathProp(propertyId, text, blocks)) return;
  // An id the table does not take is ignored unless it is the curb type, which is handled below.
  if (Props().Set(*this, propertyId, text) || propertyId != kPropCurbType) return;
  // A curb's list counts its types from 1.
  StreetBand::SetCurbType(StreetBand::ParseInt(text) + (IsCurb() ? 1 : 0), blocks, curbType_,
                          curbWidth_);
  // The file-only row has no change handler, so the mark is set by hand.
  dirty_ = true;
}

void Sidewalk::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  // Asks in the same order as SetProp, so that an id is read from the place it is written to.
  if (walk_.GetProp(propertyId, out, blocks) || curb_.GetProp(propertyId, out, blocks)) return;
  if (GetPathProp(propertyId, out, blocks) || Props().Get(*this, propertyId, out)) return;
  if (propertyId != kPropCurbType) return;
  // The opposite of the step in SetProp: a curb of type 3 reads as 2, and setting 2 gives 3 again.
  out = PropIntText(IsCurb() ? curbType_ - 1 : curbType_);
  StreetBand::GetCurbWidth(curbWidth_, blocks);
}

// ---- Persistence.

void Sidewalk::Save(PersistStream& stream) {
  // Load reads the parts in this same order, so a part added here has to be added there too.
  Object::Save(stream);
  walk_.Save(stream);
  curb_.Save(stream);
  Props().Save(*this, stream);
  path_->Save(stream);
}

void Sidewalk::Load(PersistStream& stream) {
  Object::Load(stream);
  walk_.Load(stream);
  curb_.Load(stream);
  // A key that is missing or no number (a damaged design) keeps the value
  // the sidewalk has: a walk of no width or height would not be seen.
  jointLineStyle_ = ViewMaterial::LineStyle();
  Props().Load(*this, stream);
  ReadPath(stream);
  // The joint names are not saved, so they are worked out from the materials just read. Rebuild
  // comes last because it needs the materials, options and path together.
  LoadJointTextures();
  Rebuild();
}

namespace {
CreatorSidewalk gSidewalkCreator;
}  // namespace

// The creator is a static of this program, so the caller must not delete it.
ControlCreator* GetCreatorSidewalk() { return &gSidewalkCreator; }
