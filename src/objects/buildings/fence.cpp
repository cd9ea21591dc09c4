/*
 * Keeps a fence in step with its drawn line, the ground, its style values and its gates. Edits
 * either call Rebuild at once or set rebuild_, which Update later turns into one build. A build
 * has a fixed order: the outline is set on the ground, the parts are laid out from MakeModelInput,
 * the registered maker fills a visible and a pick model, and the gates are placed again. Gates are
 * kept as references that may have gone dead, so code that needs the gate itself goes through
 * LiveGates. The models belong to the maker, so they are used only while LiveMaker confirms it is
 * still registered.
 */
#include "objects/buildings/fence.h"

#include <algorithm>
#include <cmath>

#include "core/panelrequest.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "objects/buildings/fencegatelink.h"
#include "objects/buildings/fenceline.h"
#include "platform/cformat.h"
#include "util/appservices.h"

namespace {

// The ground with what stands on it (patios, pool decking).
constexpr int kSurfacePaving = 2;
// Every outline point is a corner.
constexpr int32_t kPointKindLine = 0;
// A gate's centre keeps this far from either end of the fence beyond half
// its width.
constexpr float kGateEndClearance = 8.0f;
// The pick kinds that pick the simplified pick shape.
constexpr int kPickKindTool = 1;
constexpr int kPickKindShapes = 4;
// Within 8 pixels of the line.
constexpr float kLinePickTolerance = 64.0f;

float GroundUnder(const Point3& p) { return CurveSurfaceHeight(p, kSurfacePaving); }

}  // namespace

FenceBodyMaker::~FenceBodyMaker() = default;

FenceGateLink::~FenceGateLink() = default;

// Null and controls of other classes give null, so callers can pass whatever a reference returns.
// The class test comes first and the cast then finds the link interface on the same object.
FenceGateLink* AsFenceGate(Control* control) {
  if (!control || !control->IsKindOf(kClassFenceGate)) return nullptr;
  return dynamic_cast<FenceGateLink*>(control);
}

Fence::Fence(int id, uint32_t serial)
    : Object(id, serial),
      outline_(std::make_unique<Shape>(0)),
      texture_(QString::fromLatin1(kDefaultTexture)),
      styleTexture_(QString::fromLatin1(kStyleTexture)) {
  outline_->SetMultiCurve(false);
  AppServices* services = GetAppServices();
  // The two numbers go into the model names, which keeps the models of different fences apart.
  // Without services both stay 0.
  modelNumber_ = services ? services->NextRunningNumber() : 0;
  pickNumber_ = services ? services->NextRunningNumber() : 0;
  SetFlags(kObjectCanReceiveShadows | kObjectCanCastShadows, true);
}

Fence::~Fence() { ReleaseModels(); }

QString Fence::GetModelName() const { return platform::CFormat("Fence%u", modelNumber_); }

QString Fence::GetPickModelName() const { return platform::CFormat("FenceSel%u", pickNumber_); }

QString Fence::BoardModelPath(int boardStyle) {
  static const char* const kBoards[] = {
      "fence_board_square.qvm",       "fence_board_round.qvm",
      "fence_board_dogear.qvm",       "fence_board_gothic.qvm",
      "fence_board_frenchgothic.qvm", "fence_board_contemporary.qvm",
      "fence_board_mediterranean.qvm"};
  // Style 0 and anything outside 1 to 6 fall back to the first entry, so a bad saved value cannot
  // index past the table. Style 3, for example, gives the gothic board.
  const int index = boardStyle >= 1 && boardStyle <= 6 ? boardStyle : 0;
  return QString::fromLatin1(kModelFolder) + QString::fromLatin1(kBoards[index]);
}

// ---- Set-up.

void Fence::ApplyDefaults(const PropRecordList& defaults) {
  style_ = defaults.GetString(kPropStyle, QString());
  elevation_ = defaults.GetFloat(kPropElevation, 0.0f);
  if (!std::isfinite(elevation_)) elevation_ = 0.0f;
  stepped_ = defaults.GetBool(kPropStepped, false);
  switchSides_ = defaults.GetBool(kPropSwitchSides, false);
  shadowBox_ = defaults.GetBool(kPropShadowBox, false);
}

void Fence::InitFromPoints(const std::vector<Point3>& points, const PropRecordList& defaults) {
  ApplyDefaults(defaults);
  // The points are stored as given under an identity matrix, each one a corner, as one open line.
  outline_->SetFromPoints(Matrix4(), points, std::vector<int32_t>(points.size(), kPointKindLine),
                          false);
  // Must follow ApplyDefaults, which sets the style name that is read here, and come before the
  // rebuild that uses the proportions.
  LoadStyle(true);
  Rebuild();
}

void Fence::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  // The copied shape may be closed or have curved points. These calls reduce it to what a fence
  // can follow: a single open line of corners.
  outline_->SetMultiCurve(false);
  outline_->SetClosed(false, false);
  outline_->SetPointKind(kPointKindLine, true);
  // Without defaults no style file is read and the fence keeps the values it already has.
  if (defaults) {
    ApplyDefaults(*defaults);
    LoadStyle(true);
  }
  Rebuild();
}

// ---- Building.

void Fence::PrepareOutline() {
  outline_->SetPointKind(kPointKindLine, true);
  outline_->UpdateOutline(kSurfacePaving, elevation_, kFarValue, false, kFarValue);
}

void Fence::Rebuild() {
  if (IsReadingOpenedObjects()) {
    // The open builds the fence once, after what it stands on.
    rebuild_ = true;
    return;
  }
  // Runs even inside an update, so the line stays on the ground while the costly build waits for
  // the Rebuild in EndUpdate.
  PrepareOutline();
  if (IsUpdating()) return;
  BuildGeometry();
  // Gates come after BuildGeometry because GetGateMatrix reads builtElevation_, which that call
  // has just set.
  for (FenceGateLink* gate : LiveGates()) gate->RefreshOnFence();
  // After the gates: their requests do not cause another build.
  rebuild_ = false;
  UpdateIndex();
}

// Collects the line, the gate openings and the proportions into one value, so the layout code
// needs no access to the fence.
FenceModelInput Fence::MakeModelInput() const {
  FenceModelInput input;
  outline_->GetFirstCurvePoints(input.points);
  for (FenceGateLink* gate : LiveGates()) {
    const OutlineAttachment* attachment = gate->GetFenceAttachment();
    if (!attachment) continue;
    // An attachment names its point by id, which is turned into the point's current index here. A
    // gate without an attachment, or whose point is gone, cuts no opening.
    const int index = outline_->FindPointById(attachment->pointId);
    if (index < 0) continue;
    input.openings.push_back({index, attachment->position, gate->GetGateWidth()});
  }
  input.postHeight = postHeight_;
  input.boardWidth = boardWidth_;
  input.boardHeight = boardHeight_;
  input.boardSpacing = boardSpacing_;
  input.boardOffset = boardOffset_;
  input.postSpacing = postSpacing_;
  input.railOffset = railOffset_;
  input.railStyle = railStyle_;
  input.numRails = numRails_;
  input.stepped = stepped_;
  input.switchSides = switchSides_;
  input.shadowBox = shadowBox_;
  input.caps = capStyle_ > 0;
  input.ground = &GroundUnder;
  return input;
}

void Fence::BuildGeometry() {
  ++buildCount_;
  // Written as a negated comparison so that NaN is caught along with values that are too small.
  // The corrected spacing is stored in the field, so the panel and a save see it too.
  if (!(postSpacing_ > kFenceMinPostSpacing)) postSpacing_ = kFenceMinPostSpacing;
  BuildFenceModel(MakeModelInput(), layout_);
  builtLength_ = layout_.builtLength;
  builtElevation_ = elevation_;
  bounds_ = FenceLayoutBounds(layout_, elevation_);
  // A layout without parts gives no valid box. The outline points then stand in, so the fence
  // still has bounds.
  if (!bounds_.IsValid())
    for (const Point3& p : outline_->outline.points) bounds_.Extend(p);
  // Layout, length and bounds are already up to date here. Without a maker only the models are
  // left out.
  if (SyncModels()) maker_->Build(*this, layout_, *model_, *pickModel_);
}

// ---- The models.

FenceBodyMaker* Fence::LiveMaker() const {
  // A non-null result promises that model_ is set and came from the maker registered now. It
  // promises nothing about pickModel_, which HitTest tests for itself.
  return model_ && maker_ && maker_ == GetMaker<FenceBodyMaker>() ? maker_ : nullptr;
}

bool Fence::SyncModels() {
  FenceBodyMaker* current = GetMaker<FenceBodyMaker>();
  if (maker_ != current) {
    // The pointers came from a maker that is no longer the registered one, so they are forgotten,
    // not released through the new one.
    model_ = nullptr;
    pickModel_ = nullptr;
    maker_ = current;
  }
  if (!maker_) return false;
  // Each model is taken once and then filled again by later builds. If only one could be had, the
  // next build asks for the other.
  if (!model_) model_ = maker_->TakeModel(GetModelName());
  if (!pickModel_) pickModel_ = maker_->TakeModel(GetPickModelName());
  return model_ && pickModel_;
}

void Fence::ReleaseModels() {
  // Models are given back only to the maker they came from, and only while it is still registered.
  // Otherwise the pointers are just cleared.
  if (maker_ && maker_ == GetMaker<FenceBodyMaker>()) {
    if (model_) maker_->ReleaseModel(model_);
    if (pickModel_) maker_->ReleaseModel(pickModel_);
  }
  model_ = nullptr;
  pickModel_ = nullptr;
  maker_ = nullptr;
}

Model* Fence::GetModel() const { return LiveMaker() ? model_ : nullptr; }

void Fence::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  // The tool kind tries the line first, so a fence can be picked near its line even without a
  // maker. The model test below still runs and may find a closer hit.
  if (context.viewKind == kPickKindTool) {
    Point3 onLine;
    int segment = 0;
    const float distance =
        outline_->outline.PickDistance(context, onLine, segment, kLinePickTolerance);
    if (distance < kFarValue)
      context.ReportHit(this, onLine, Point3(0.0f, 1.0f, 0.0f), distance, 0, 0);
  }
  FenceBodyMaker* maker = LiveMaker();
  if (!maker) return;
  Model* target = context.viewKind == kPickKindTool || context.viewKind == kPickKindShapes
                      ? pickModel_
                      : model_;
  if (!target) return;
  // The maker reports its hits into the context. Comparing the best distance before and after
  // tells whether this fence came closer than everything tested earlier, and only then is it
  // reported as the object.
  const float before = context.bestDistance;
  maker->PickModel(*target, context, *this);
  if (context.bestDistance < before) context.ReportObject(this);
}

bool Fence::GetScreenRect(ScreenRect& out, int) {
  FenceBodyMaker* maker = LiveMaker();
  return maker && maker->GetScreenRect(*model_, out);
}

void Fence::CollectResources(std::vector<Resource*>& list) {
  if (FenceBodyMaker* maker = LiveMaker()) maker->CollectResources(*model_, list);
  // Gates add their resources even when the fence itself has no live model.
  for (FenceGateLink* gate : LiveGates()) gate->GateObject().CollectResources(list);
}

void Fence::AddToLightmap(LMapMgr& builder) {
  if (FenceBodyMaker* maker = LiveMaker()) maker->AddToLightmap(*model_, builder);
}

void Fence::ClearLightmaps() {
  if (FenceBodyMaker* maker = LiveMaker()) maker->ClearLightmaps(*model_);
}

void Fence::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Materials().AddTextureToMaterialsList(QStringLiteral("Building"), QStringLiteral("Fence"),
                                               texture_, builtLength_, 1);
}

// ---- Object operations.

void Fence::Update() {
  AppServices* services = GetAppServices();
  // The return leaves rebuild_ set, so a request made during a walkthrough is carried out by the
  // first update after it.
  if (services && services->IsWalkthroughRunning()) return;
  if (HasFlags(kObjectRaisedChanged)) rebuild_ = true;
  if (rebuild_) Rebuild();
}

Matrix4 Fence::GetMatrix() const { return outline_->xform; }

void Fence::SetMatrix(const Matrix4& matrix) {
  // The ground under the line may differ at the new place, so a move needs a full rebuild, not
  // just a new matrix.
  outline_->xform = matrix;
  Rebuild();
}

void Fence::BakeTransform(const Matrix4& matrix) {
  // The mirror keeps the boards on the same side as seen after it; the
  // base class turns the line and flips the gates.
  switchSides_ = !switchSides_;
  Object::BakeTransform(matrix);
  Rebuild();
}

void Fence::BeginUpdate(int flags) { Object::BeginUpdate(flags); }

int Fence::EndUpdate() {
  // The base class ends the update first, because Rebuild stops before the build while IsUpdating
  // is still true.
  const int count = Object::EndUpdate();
  Rebuild();
  return count;
}

void Fence::GetAnchor(Point3& out) const {
  out = bounds_.IsValid() ? bounds_.Center() : Point3();
  // The height is the elevation above the ground, not a scene height. Move reads anchor.y in the
  // same way.
  out.y = elevation_;
}

void Fence::Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
                 bool snap) {
  Matrix4 matrix = start;
  if (vertical) {
    // A vertical drag changes only the elevation and leaves the matrix at its start. With anchor.y
    // 10 and an offset of -6 the result is 4, which snapping turns into 0; a result of exactly 6
    // stays 6. A value that is not finite is ignored.
    const float elevation = anchor.y + offset.y;
    if (std::isfinite(elevation))
      elevation_ = snap && std::fabs(elevation) < 6.0f ? 0.0f : elevation;
  } else {
    // The offset is added to the start matrix, not the current one, so repeated calls during a
    // drag do not add up.
    matrix.AddTranslation(offset);
  }
  SetMatrix(matrix);
}

int32_t Fence::InsertSubObject(const Point3& position, int32_t segmentId,
                               std::vector<uint8_t>* undo) {
  const int32_t id = Object::InsertSubObject(position, segmentId, undo);
  // Editing points changes the segments the gates are attached to, so each edit of the line ends
  // with a refit.
  RefitGates();
  return id;
}

void Fence::RestoreSubObject(const std::vector<uint8_t>& saved) {
  Object::RestoreSubObject(saved);
  RefitGates();
}

void Fence::DeleteSubObjects(const std::vector<int32_t>& ids,
                             std::vector<std::vector<uint8_t>>* undo) {
  Object::DeleteSubObjects(ids, undo);
  RefitGates();
}

void Fence::RestoreCurves(const std::vector<std::vector<uint8_t>>& saved) {
  Object::RestoreCurves(saved);
  RefitGates();
}

void Fence::TransferAttached(std::vector<Object*>& targets, int index) {
  // Only -1 asks for the attached gates; other indices add nothing. Objects already in the list
  // are not added twice.
  if (index != -1) return;
  for (FenceGateLink* gate : LiveGates()) {
    Object& object = gate->GateObject();
    if (!object.HasFlags(kObjectIndexed) || !object.IsAttached()) continue;
    if (std::find(targets.begin(), targets.end(), &object) == targets.end())
      targets.push_back(&object);
  }
}

PanelRequest Fence::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

// ---- Gates.

std::vector<FenceGateLink*> Fence::LiveGates() const {
  // Dead references and controls that are not fence gates are passed over, but stay in gates_.
  std::vector<FenceGateLink*> live;
  for (const ControlRef& ref : gates_)
    if (FenceGateLink* gate = AsFenceGate(ref.Get())) live.push_back(gate);
  return live;
}

void Fence::RequestRebuildFrom(const Object& gate) {
  // Only sets the flag, so several gate changes before the next Update cost one build.
  if (!IsUpdating() && !gate.IsUpdating()) rebuild_ = true;
}

void Fence::AddGate(Object& gate) {
  const ControlRef ref(&gate);
  // A gate already listed is not added again, but the rebuild is still requested, so its opening
  // follows the change.
  if (std::find(gates_.begin(), gates_.end(), ref) == gates_.end()) gates_.push_back(ref);
  RequestRebuildFrom(gate);
}

void Fence::RemoveGate(Object& gate) {
  const ControlRef ref(&gate);
  const auto found = std::find(gates_.begin(), gates_.end(), ref);
  if (found != gates_.end()) gates_.erase(found);
  RequestRebuildFrom(gate);
}

void Fence::RefitGates() {
  for (FenceGateLink* gate : LiveGates()) {
    Object& object = gate->GateObject();
    // Each gate is given its own matrix again, which makes its SetMatrix find its place on the
    // changed line.
    object.SetMatrix(object.GetMatrix());
  }
}

// Works on the segment from the attached point to the next one. The position is a fraction of that
// segment's length, and it is written back when the gate has to move away from an end.
bool Fence::GetGateMatrix(Matrix4& out, OutlineAttachment& attachment, float gateWidth) const {
  const int i = outline_->FindPointById(attachment.pointId);
  if (i < 0 || outline_->curves.empty()) return false;
  const std::vector<CurvePoint>& points = outline_->curves[0]->points;
  const int count = static_cast<int>(points.size());
  // The last point starts no segment: with 4 points, indices 0 to 2 can hold a gate and 3 cannot.
  if (i >= count - 1) return false;
  Point3 p0 = TransformCoord(points[i].position, outline_->xform);
  Point3 p1 = TransformCoord(points[i + 1].position, outline_->xform);
  // Heights are dropped, so the length is measured in plan and the gate stands upright on sloping
  // ground.
  p0.y = p1.y = 0.0f;
  Point3 d = p1 - p0;
  const float length = d.Length();
  if (length > 0.00001f) d = d * (1.0f / length);
  Point3 side(-d.z, 0.0f, d.x);  // d x (0, 1, 0)
  if (side.Length() > 0.00001f) side.Normalize();
  Matrix4 m;
  MakeFacingMatrix(m, p0, p0 + side, Point3(0.0f, 1.0f, 0.0f));

  const float half = gateWidth * 0.5f;
  const float clearance = half + kGateEndClearance;
  float position = std::isfinite(attachment.position) ? attachment.position : 0.0f;
  float along = position * length;
  if (length > 0.00001f) {
    // Only the fence's two ends push a gate away, not its inner corners. For a width of 48 the
    // clearance is 24 + 8 = 32; on a first segment of length 100, position 0.1 becomes 0.32.
    if (i == 0 && clearance > along) {
      along = std::min(clearance, length);
      attachment.position = along / length;
    }
    // True on the last segment only. It runs second, so on a single short segment the far end
    // wins: with length 50 and clearance 32, a gate at 0 goes to 32 and then back to 18.
    if (count == i + 2 && clearance > length - along) {
      along = std::max(length - clearance, 0.0f);
      attachment.position = along / length;
    }
  }
  m = Matrix4::Translation(along, 0.0f, 0.0f) * m;

  const Point3 centre = m.GetTranslation();
  // The highest ground under the centre and both ends counts, so on a slope the gate is not placed
  // below any of the three.
  float ground = GroundUnder(centre);
  ground = std::max(ground, GroundUnder(TransformCoord(Point3(-half, 0.0f, 0.0f), m)));
  ground = std::max(ground, GroundUnder(TransformCoord(Point3(half, 0.0f, 0.0f), m)));
  // Uses the elevation of the last build, so the gate matches the fence as it stands even when
  // elevation_ has changed since.
  m = Matrix4::Translation(0.0f, ground + builtElevation_, 0.0f) * m;
  // The scale is applied before the placement, so it stretches the gate's model to the post height
  // without moving it.
  out = Matrix4::Scaling(1.0f, postHeight_ / kFencePartModelHeight, 1.0f) * m;
  return true;
}

float Fence::FindGatePoint(const Point3& point, OutlineAttachment* attachment, int snapKinds,
                           Point3* nearest) {
  return FindFenceLinePoint(*this, *outline_, point, attachment, snapKinds, nearest);
}

// ---- Persistence.

void Fence::Save(PersistStream& stream) {
  Object::Save(stream);
  Props().Save(*this, stream);
  outline_->Save(stream);
  // Tells Load that the style values follow. Load must read everything in the order written here.
  stream.WriteBool("StylePropsPresent", 1);
  WriteStyleProps(stream);
}

void Fence::Load(PersistStream& stream) {
  Object::Load(stream);
  Props().Load(*this, stream);
  outline_->Load(stream);
  outline_->SetMultiCurve(false);
  bool present = false;
  // Stays false when the entry is missing. The proportions then come from the style file, while
  // the texture just loaded with the properties is kept.
  stream.ReadBool(QLatin1String("StylePropsPresent"), present, false);
  if (present)
    ReadStyleProps(stream, false);
  else
    LoadStyle(false);
  // While objects are being opened this only sets rebuild_, and a later Update does the build.
  Rebuild();
}

namespace {
CreatorFence gFenceCreator;
}  // namespace

ControlCreator* GetCreatorFence() { return &gFenceCreator; }
