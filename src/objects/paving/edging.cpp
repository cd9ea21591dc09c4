/*
 * Turns a drawn path into a low solid strip and carries its width, side and heights through
 * creation, the property panel and loading. The path is the source of everything: each way in
 * changes the path or the fields and ends in Rebuild, which lays the outline on the ground and
 * then lets BuildBody hand a snapshot from MakeBuild to the registered maker. Heights live in
 * parameter 0 of the path's points, while width and side are fields, so the two are read and
 * written by different routes. Points must therefore exist before a height is set.
 */
#include "objects/paving/edging.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "objects/paving/edgingbody.h"
#include "objects/paving/pavingprops.h"
#include "objects/terrain/retwall.h"
#include "platform/stringtable.h"
#include "util/edition.h"
#include "util/units.h"

namespace {

// Surface kind of the ground and what stands on it (patios, decking).
constexpr int kSurfacePaving = 2;
// The path is flattened in pieces of at most this many inches, so that
// the strip follows the ground between its points.
constexpr float kFlattenLength = 36.0f;
// Each ground height sampled for the strip's bottom is clamped to this range, so a single extreme
// sample cannot pull the bottom down without limit.
constexpr float kLowestGround = -3240.0f;
constexpr float kHighestGround = 1800.0f;

QString EdgingName() { return QStringLiteral("Edging"); }

PropRecord EdgingLength(int id, float value, float minimum, float maximum, const QString& label,
                        float sliderMaximum) {
  // The minimum goes in twice: as the lower limit of the value and as the lower end of the slider.
  // Only the upper ends differ.
  return paving::LengthRecord(id, value, 0, minimum, maximum, label, minimum, sliderMaximum);
}

}  // namespace

Edging::Edging(int id, uint32_t serial)
    : TexturedStrip(id, serial, "Edging", kObjectRaisedChanged, kPathKeys, EdgingName()) {
  InitHeightOptions();
  SetFlags(kObjectCanReceiveShadows | kObjectCanCastShadows, true);
}

void Edging::ApplyDefaults(const PropRecordList& defaults) {
  material_.SetTextureFromProps(defaults);
  Props().ApplyDefaults(*this, defaults);
  // The height is no row of Props(), so it is written to the path's points here; a list without
  // one gives 8.
  path_->SetPointParam(kParamHeight, defaults.GetFloat(kPropHeight, kDefaultHeight), true);
}

void Edging::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                            bool closed, const PropRecordList& defaults) {
  // The points come first because ApplyDefaults writes the height into the points already on the
  // path.
  path_->SetFromPoints(Matrix4(), points, kinds, closed);
  ApplyDefaults(defaults);
  Rebuild();
}

void Edging::InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) {
  CopyPath(shape);
  InitHeightOptions();
  // Given options override the copied heights. Without them another edging keeps its own heights,
  // but in a shape of another class parameter 0 need not be a height, so it is replaced by the
  // default.
  if (defaults)
    ApplyDefaults(*defaults);
  else if (classId != kClassEdging)
    path_->SetPointParam(kParamHeight, kDefaultHeight, true);
  Rebuild();
}

// ---- Rebuild.

void Edging::Rebuild() {
  path_->UpdateOutline(kSurfacePaving, 0.0f, kFlattenLength, false, kFarValue);
  // During an update only the outline follows the change; the model, bounds and drape offset keep
  // their last state until a Rebuild outside an update.
  if (!IsUpdating()) BuildBody();
}

void Edging::BuildBody() {
  if (EdgingBodyMaker* maker = SyncBody(true))
    maker->Build(*this, MakeBuild(), *body_.GetModel(), *body_.GetFill());
  BoundingBox box;
  // Without bounds from a body, the outline's box stands in, so the drape offset and the scene
  // index still have something to work from.
  bounds_ = body_.GetBounds(box) ? box : OutlineBounds();
  drapeOffset_ = bounds_.max.y;
  UpdateIndex();
}

EdgingBuild Edging::MakeBuild() const {
  EdgingBuild build;
  build.points = path_->outline.points;
  // Starts as all 0, so points beyond the end of the attributes count as plain samples and not as
  // the path's own points.
  build.curvePoints.assign(build.points.size(), 0);
  const std::vector<CurveSampleInfo>& origins = path_->outline.attributes;
  for (size_t i = 0; i < build.points.size() && i < origins.size(); ++i)
    build.curvePoints[i] = origins[i].t == 0.0f ? 1 : 0;
  if (switchSides_) {
    // Reversing the direction of travel puts the thickness on the other side. The marks must be
    // reversed too, or they would belong to the wrong points.
    ReversePoints(build.points);
    std::reverse(build.curvePoints.begin(), build.curvePoints.end());
  }
  float lowest = kFarValue;
  for (const Point3& p : build.points)
    lowest = std::min(
        lowest, std::clamp(CurveSurfaceHeight(p, kSurfacePaving), kLowestGround, kHighestGround));
  // Ground heights of 10, 4 and 7 give a bottom of 4. The far value survives only when there are
  // no points, and the bottom is then 0.
  build.bottom = lowest == kFarValue ? 0.0f : lowest;
  build.width = width_;
  build.closed = IsClosed();
  return build;
}

// ---- The body.

void Edging::HitTest(PickContext& context) {
  if (context.viewKind == 1 || context.viewKind == 5) PickPathThenBody(context);
}

void Edging::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Materials().AddTextureToMaterialsList(QStringLiteral("Landscaping - Other"), EdgingName(),
                                               material_.GetMainMaterial().GetTextureName(),
                                               OutlineLength(),
                                               static_cast<int>(ValueKind::Length));
}

// ---- Object operations.

void Edging::BakeTransform(const Matrix4& matrix) {
  BakeSwitchingSides(matrix, switchSides_, !IsClosed());
}

// ---- Properties.

const PropTable<Edging>& Edging::Props() {
  using Row = PropRow<Edging>;
  static constexpr auto kRebuild = [](Edging& edging) { edging.Rebuild(); };
  // The add tool's options show the width under a label of their own
  // (ClassPropList); the switch comes after the path's Closed record and
  // is no option of the tool.
  static const PropTable<Edging> table(
      {Row::Field(kPropWidth, "Width", &Edging::width_, 4.0)
           .Limits(PropFinite(1.0f, 60.0f))
           .Panel(PropPanel::Number("Width", ValueKind::Length).Sliders(1.0f, 24.0f).ObjectOnly())
           .Missing(PropMissing::kDefault)
           .Changed(kRebuild),
       Row::Field(kPropSwitchSides, "SwitchSides", &Edging::switchSides_)
           .Panel(PropPanel::Check("Switch sides").ObjectOnly())
           .Missing(PropMissing::kZero)
           .Changed(kRebuild)},
      {}, {.number = paving::ParsedFloat, .flag = paving::ParsedFlag});
  return table;
}

PropRecordList& Edging::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own
  // way.
  static PropRecordList lists[2];
  // Filled on the first call for each edition; later calls return the same list, so a caller's
  // changes to it persist.
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (!list.IsEmpty()) return list;
  AddClassHeadRecords(list, EdgingName(), EdgingName());
  // The default, limits and slider end repeat the width row of Props() by hand; change both
  // together.
  list.Add(EdgingLength(kPropWidth, 4.0f, 1.0f, 60.0f, QStringLiteral("Wall width"), 24.0f));
  AddClassPathRecords(list, kPathKeys, 1);
  list.Add(EdgingLength(kPropHeight, kDefaultHeight, kMinHeight, kMaxHeight,
                        QStringLiteral("Height"), 36.0f));
  return list;
}

void Edging::GetProps(PropRecordList& list) {
  AddHeadRecords(list, EdgingName());
  // Adding one id at a time lets the Closed record (14) stand between the width (12) and the
  // switch (13).
  Props().AddRecords(*this, list, kPropWidth, kPropWidth);
  list.Add(ClosedRecord());
  Props().AddRecords(*this, list, kPropSwitchSides, kPropSwitchSides);
  AddPathRecords(list);
  list.Add(EdgingLength(kPropHeight, path_->GetCommonPointParam(kParamHeight), kMinHeight,
                        kMaxHeight, QStringLiteral("Height"), 36.0f));
  AddLengthInfo(list, kPropInfoGroup, QStringLiteral("Information"), EdgingName(), kPropLength,
                QStringLiteral("Length"));
}

bool Edging::SetPartProp(int propertyId, const QString& text, const BlobList* blocks) {
  // The base class gets the first chance at an id; only what it declines is tested for the height.
  if (TexturedStrip::SetPartProp(propertyId, text, blocks)) return true;
  if (propertyId != kPropHeight) return false;
  SetHeightProp(text, blocks);
  return true;
}

bool Edging::GetPartProp(int propertyId, QString& out, BlobList* blocks) const {
  if (TexturedStrip::GetPartProp(propertyId, out, blocks)) return true;
  if (propertyId != kPropHeight) return false;
  GetHeightProp(out, blocks);
  return true;
}

// ---- Persistence.

void Edging::Save(PersistStream& stream) { SaveVersioned(stream); }

void Edging::Load(PersistStream& stream) {
  const int32_t version = LoadVersioned(stream);
  if (version == 0) {
    // The upright or level profile and the separate cap are gone.
    bool dropped = false;
    QString texture, ignored;
    stream.ReadBool("Upright", dropped, false);
    stream.ReadBool("Level", dropped, false);
    stream.ReadString("Texture", texture, QString::fromLatin1(kTexture));
    stream.ReadBool("UseCap", dropped, false);
    stream.ReadString("CapTexture", ignored, QString());
    ObjectMaterial& main = material_.GetMainMaterial();
    main.SetTextureByName(texture);
    // The one texture served the plan view too.
    material_.CopyMainTextureToPlan();
    // Only a fallback: version 0 also passes through the averaging below, which replaces it when
    // the first curve has points and a finite average.
    width_ = 4.0f;
  }
  ReadPath(stream);
  InitHeightOptions();
  if (version < 100 && !path_->curves.empty()) {
    // Older files kept each point's width in parameter 0 and its height in
    // parameter 1; the strip takes the average width.
    Curve& first = *path_->curves[0];
    if (!first.points.empty()) {
      float sum = 0.0f;
      for (CurvePoint& p : first.points) {
        // The old width must be added up before the next line overwrites it, since the height
        // moves into the same parameter 0. Widths of 4, 6 and 8 give a strip 6 wide.
        sum += p.params[0];
        p.params[kParamHeight] = p.params[1];
      }
      const float average = sum / static_cast<float>(first.points.size());
      if (std::isfinite(average)) width_ = average;
    }
  }
  if (version <= 100) {
    // Older files stored the strip's centre line; the path is its face.
    path_->BakeTransform();
    // Uses the width settled above, so this step must follow the averaging: a width of 6 shifts
    // the path by -3. Version 100 files get this step alone, version 101 files neither conversion.
    if (!path_->curves.empty()) path_->curves[0]->ShiftAlongNormals(-0.5f * width_);
  }
  // Runs last so that the outline and body are made from the converted path and width.
  Rebuild();
}

namespace {
CreatorEdging gEdgingCreator;
}  // namespace

// The creator is a static object of this module; callers must not delete it.
ControlCreator* GetCreatorEdging() { return &gEdgingCreator; }
