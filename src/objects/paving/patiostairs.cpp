/*
 * Turns a path and a few step dimensions into stairs standing at a set elevation above the lowest
 * ground under the path. Set-up, loading and property edits change the path or the values and then
 * call Rebuild, which places the outline and has the registered maker build the body. The step
 * count, plan lines and bounds of that build are kept, and drawing and the materials list work
 * from them until the next one. Loading also accepts a record without a version, which ties the
 * stairs to an edge of a patio, and converts it to a free path.
 */
#include "objects/paving/patiostairs.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "objects/paving/patio.h"
#include "objects/paving/patiostairsbody.h"
#include "objects/paving/pavingprops.h"
#include "platform/stringtable.h"
#include "util/edition.h"
#include "util/units.h"

namespace {

constexpr int kSurfaceOwnHeight = 0;

QString StairsName() { return QStringLiteral("Patio Stairs"); }

}  // namespace

PatioStairs::PatioStairs(int id, uint32_t serial)
    : TexturedStrip(id, serial, "PatioStairs", kObjectRaisedChanged, kPathKeys,
                    QString::fromLatin1(Patio::kCategory)) {
  SetFlags(kObjectCanReceiveShadows | kObjectCanCastShadows | kObjectSecondarySurface, true);
}

void PatioStairs::InitFromPoints(const std::vector<Point3>& points,
                                 const std::vector<int32_t>& kinds, bool closed,
                                 const PropRecordList& defaults) {
  Props().ApplyDefaults(*this, defaults);
  material_.SetTextureFromProps(ClassPropList());
  // The identity matrix keeps the points where they were given. The path and the values must both
  // be in place before Rebuild reads them.
  path_->SetFromPoints(Matrix4(), points, kinds, closed);
  Rebuild();
}

void PatioStairs::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  CopyPath(shape);
  // Without a list the stairs keep the material and dimensions they already have and take only the
  // path.
  if (defaults) {
    material_.SetTextureFromProps(*defaults);
    Props().ApplyDefaults(*this, *defaults);
  }
  Rebuild();
}

// ---- Rebuild.

void PatioStairs::Rebuild() {
  // With the lowest ground at 12 and an elevation of 36 the top is 48, and the whole outline is
  // set to that height.
  top_ = paving::LowestTerrainUnder(*path_) + elevation_;
  path_->UpdateOutline(kSurfaceOwnHeight, top_, kFarValue, false, kFarValue);
  // During an update only the top and the outline are refreshed. Step count, plan lines and bounds
  // still describe the previous build until Rebuild runs outside an update.
  if (IsUpdating()) return;
  // Cleared before the maker is asked for, so that without a maker no steps or lines of an earlier
  // body remain.
  stepCount_ = 0;
  planLines_.clear();
  BoundingBox box;
  if (PatioStairsBodyMaker* maker = SyncBody(false)) {
    stepCount_ = maker->Build(*this, MakeBuild(), *body_.GetModel(), planLines_);
    if (!body_.GetBounds(box)) box.Clear();
  }
  // A minimum above the maximum marks an empty box: there was no maker, or the model had no
  // bounds. The outline's points then give the extent, so the stairs still have bounds.
  if (box.min.x > box.max.x)
    for (const Point3& p : path_->outline.points) box.Extend(p);
  bounds_ = box;
  planHeight_ = bounds_.max.y;
  UpdateIndex();
}

// The typed total rise is passed along even when the automatic flag is set; choosing between them
// is left to the maker. The path is not copied, as the maker receives the stairs themselves.
PatioStairsBuild PatioStairs::MakeBuild() const {
  PatioStairsBuild build;
  build.rise = rise_;
  build.run = run_;
  build.top = top_;
  build.autoTotalRise = autoTotalRise_;
  build.totalRise = totalRise_;
  build.switchSides = switchSides_;
  return build;
}

// ---- The body.

void PatioStairs::DrawFootprint(RenderContext& context) {
  paving::DrawStyledPlanLines(context, material_, planLines_, false, planHeight_, false);
}

void PatioStairs::HitTest(PickContext& context) {
  if (context.viewKind == 7 || !context.Accepts(this)) return;
  const Point3 up(0.0f, 1.0f, 0.0f);
  // In this view the path itself can be picked, and a closed path also by its inside: the pick ray
  // is cut with a horizontal plane and the hit tested against the outline. The body is picked
  // afterwards in every accepted view, so one pick can report several hits.
  if (context.viewKind == 1) {
    PickPath(context);
    if (IsClosed()) {
      Plane ground;
      ground.b = 1.0f;
      Point3 hit;
      if (IntersectSegmentPlane(context.origin, context.end, ground, &hit) &&
          path_->outline.ContainsPoint(hit)) {
        context.ReportHit(this, hit, up, (hit - context.origin).Length(), -1, 0);
      }
    }
  }
  body_.Pick(context, *this);
}

void PatioStairs::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  // "Building", "Patio Stairs", counted in "Steps".
  scene->Materials().AddToMaterialsList(6064, 6092, material_.GetMainMaterial().GetTextureName(),
                                        static_cast<float>(stepCount_), 0, 6105);
}

// ---- Object operations.

void PatioStairs::Update() {
  if (Scene* scene = GetScene(); scene && scene->IsWalkthroughRunning()) return;
  PathBodyObject::Update();
}

void PatioStairs::BakeTransform(const Matrix4& matrix) {
  BakeSwitchingSides(matrix, switchSides_, !IsClosed());
}

// The height given is the elevation, not a world height: stairs with their top at 48 over ground
// at 12 give 36. Move hands the same value to DraggedMatrix.
void PatioStairs::GetAnchor(Point3& out) const {
  out = bounds_.Center();
  out.y = elevation_;
}

void PatioStairs::Move(const Matrix4& start, const Point3& anchor, const Point3& offset,
                       bool vertical, bool snap) {
  SetMatrix(DraggedMatrix(start, anchor, offset, vertical, snap, elevation_));
}

// ---- Properties.

const PropTable<PatioStairs>& PatioStairs::Props() {
  using Row = PropRow<PatioStairs>;
  // Every row below names this as its change action. A new value that affects the body needs it
  // too, or the old body would stay.
  static constexpr auto kRebuild = [](PatioStairs& stairs) { stairs.Rebuild(); };
  // A stored number that is not finite (a damaged design), like a missing
  // one, reads as 0.
  static const PropTable<PatioStairs> table(
      {Row::Field(kPropRise, "Rise", &PatioStairs::rise_, 7.0)
           .Limits(PropFinite(4.0f, 36.0f))
           .Panel(PropPanel::Number("Max rise", ValueKind::Length, 1).Sliders(4.0f, 36.0f))
           .Missing(PropMissing::kZero)
           .Changed(kRebuild),
       Row::Field(kPropRun, "Run", &PatioStairs::run_, 11.0)
           .Limits(PropFinite(4.0f, 36.0f))
           .Panel(PropPanel::Number("Tread run", ValueKind::Length, 1).Sliders(4.0f, 36.0f))
           .Missing(PropMissing::kZero)
           .Changed(kRebuild),
       Row::Field(kPropElevation, "Elevation", &PatioStairs::elevation_, 36.0)
           .Limits(PropFinite(-1800.0f, 1800.0f))
           .Panel(PropPanel::Number("Elevation", ValueKind::Length).Sliders(0.0f, 360.0f))
           .Missing(PropMissing::kZero)
           .Changed(kRebuild),
       Row::Field(kPropAutoTotalRise, "AutoTotalRise", &PatioStairs::autoTotalRise_, 1.0)
           .Panel(PropPanel::Check("Auto-calculate total rise"))
           .Missing(PropMissing::kZero)
           .Changed(kRebuild),
       Row::Field(kPropTotalRise, "TotalRise", &PatioStairs::totalRise_, 36.0)
           .Limits(PropFinite(6.0f, 600.0f))
           .Panel(PropPanel::Number("Total rise", ValueKind::Length).Sliders(4.0f, 360.0f))
           .Missing(PropMissing::kZero)
           .Changed(kRebuild),
       // Shown after the path's Closed record, and never among the defaults.
       Row::Field(kPropSwitchSides, "SwitchSides", &PatioStairs::switchSides_)
           .Panel(PropPanel::Check("Switch sides").ObjectOnly())
           .Missing(PropMissing::kZero)
           .Changed(kRebuild)},
      {}, {.number = paving::ParsedFloat, .flag = paving::ParsedFlag});
  return table;
}

PropRecordList& PatioStairs::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own
  // way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  // Each edition's list is filled once, on its first use, and then shared by reference.
  if (!list.IsEmpty()) return list;
  AddClassHeadRecords(list, StairsName(), QString::fromLatin1(Patio::kCategory));
  Props().AddDefaultRecords(list);
  AddClassPathRecords(list, kPathKeys, 0);
  return list;
}

void PatioStairs::GetProps(PropRecordList& list) {
  AddHeadRecords(list, StairsName());
  // The rows are added in two ranges so that the Closed record can stand between the total rise
  // and the switch for the sides.
  Props().AddRecords(*this, list, kPropRise, kPropTotalRise);
  list.Add(ClosedRecord());
  Props().AddRecords(*this, list, kPropSwitchSides, kPropSwitchSides);
  AddPathRecords(list);
}

// ---- Persistence.

void PatioStairs::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WriteInt("Version", kVersion);
  Props().Save(*this, stream);
  material_.Save(stream);
  path_->Save(stream);
}

void PatioStairs::Load(PersistStream& stream) {
  Object::Load(stream);
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  // A missing version reads as 0 and selects the attached form. Neither branch places the outline
  // or builds the body, so both need the Rebuild at the end.
  if (version != 0) {
    Props().Load(*this, stream);
    material_.Load(stream);
    ReadPath(stream);
  } else {
    LoadAttached(stream);
  }
  Rebuild();
}

// Converts stairs stored as a matrix, a width and a reference to a patio's point into an open path
// of two points.
void PatioStairs::LoadAttached(PersistStream& stream) {
  Matrix4 xform;
  stream.ReadMatrix("Xform", xform, Matrix4());
  float width = 0.0f, height = 0.0f, ignored = 0.0f;
  paving::ReadFiniteFloat(stream, "Width", width, 0.0f);
  paving::ReadFiniteFloat(stream, "Rise", rise_, 0.0f);
  paving::ReadFiniteFloat(stream, "Run", run_, 0.0f);
  stream.ReadBool("AutoHeight", autoTotalRise_, false);
  paving::ReadFiniteFloat(stream, "Height", height, 0.0f);
  // The stored height serves as the total rise, and without a patio as the elevation too.
  totalRise_ = height;
  ControlRef ref;
  ref.Read(stream);
  int32_t pointId = 0;
  stream.ReadInt("ID", pointId, 0);
  stream.ReadFloat(QLatin1String("Dist"), ignored, 0.0f);
  // A reference that finds nothing, or an object of another class, gives null and leads to the
  // branch without a patio.
  auto* patio = dynamic_cast<Patio*>(stream.LookupLoadedControl(ref));
  if (patio) {
    // The edge the stairs stood on becomes straight.
    Shape& outline = *patio->GetShape();
    const int32_t id = outline.FindPointById(pointId);
    if (id >= 0) {
      // The edge runs from the stored point to the next one, so both ends are set to line. This
      // changes the patio's own outline.
      if (CurvePoint* point = outline.PointOfId(id)) point->kind = kPointLine;
      if (CurvePoint* next = outline.PointOfId(outline.NextPointId(id))) next->kind = kPointLine;
    }
    // One rise below the patio's top, but at least 1 inch above the slab's underside. With the top
    // at 48 and a rise of 7, a slab 12 high gives max(41, 37) = 41, and one 2 high gives max(41,
    // 47) = 47.
    elevation_ = std::max(patio->GetTop() - rise_, patio->GetTop() - patio->GetHeight() + 1.0f);
    const ObjectMaterial& paving = patio->GetPavingMaterial().GetMainMaterial();
    ObjectMaterial& main = material_.GetMainMaterial();
    main.SetTextureByName(paving.GetTextureName());
    main.SetProp(kPropMaterial + ObjectMaterial::kSize, PropFloatText(paving.GetSize()));
    main.UpdateTransform();
    // Copied last, so that the plan gets the patio's texture and not the earlier one.
    material_.CopyMainTextureToPlan();
  } else {
    elevation_ = height;
    // With no patio the stored matrix is dropped, and the path lies centred on the origin along x.
    xform = Matrix4();
  }
  // The width is split evenly about the matrix's origin: 48 gives ends at x = -24 and x = 24.
  const std::vector<Point3> ends{Point3(-width / 2.0f, 0.0f, 0.0f),
                                 Point3(width / 2.0f, 0.0f, 0.0f)};
  path_->SetFromPoints(xform, ends, {0, 0}, false);
}

namespace {
CreatorPatioStairs gPatioStairsCreator;
}  // namespace

ControlCreator* GetCreatorPatioStairs() { return &gPatioStairsCreator; }
