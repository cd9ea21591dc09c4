/*
 * Turns a closed outline, an elevation and a set of style values into a deck with a model, bounds,
 * a fill and a surface outline. Changes either call Rebuild directly or set rebuild_, which Update
 * acts on later; while an update is open Rebuild refreshes only the lines, and EndUpdate asks for
 * the full build. Models come from a DeckBodyMaker that may be replaced, so each one is handed
 * back only to a maker still in force. Stairs are held as references. A place on the edge is kept
 * as an outline point plus a share of the edge after it, so it can be found again after the
 * outline changes.
 */
#include "objects/buildings/deck.h"

#include <algorithm>
#include <cmath>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/scenequeries.h"
#include "geometry/planoutline.h"
#include "geometry/polyline.h"
#include "geometry/shapedraw.h"
#include "objects/buildings/deckbody.h"
#include "objects/buildings/deckstairs.h"
#include "objects/general/accessory.h"
#include "objects/terrain/retwall.h"
#include "util/appservices.h"
#include "util/paths.h"
#include "util/edition.h"

namespace {

// Shared by all decks. While it is null, outline edits leave the attached stairs untold.
DeckStairsOutlineHook g_stairsOutlineHook = nullptr;

bool EqualsNoCase(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

DeckBodyMaker::~DeckBodyMaker() = default;

// ---- DeckEdgePoint.

void DeckEdgePoint::Clear() {
  deck = ControlRef();
  pos = Point3();
  id = 0;
  dist = 0.0f;
}

void DeckEdgePoint::Save(PersistStream& stream) const {
  deck.Write(stream);
  stream.WriteInt("ID", id);
  stream.WriteFloat("Dist", dist);
  stream.WritePoint3("Pos", pos);
}

// Values that are not finite are replaced by zero, as one bad number here would spread into every
// later length and position computed from the record.
void DeckEdgePoint::Load(PersistStream& stream) {
  ControlRef stored;
  stored.Read(stream);
  stream.ReadInt(QLatin1String("ID"), id, 0);
  stream.ReadFloat(QLatin1String("Dist"), dist, 0.0f);
  if (!std::isfinite(dist)) dist = 0.0f;
  stream.ReadPoint3(QLatin1String("Pos"), pos, Point3());
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z)) pos = Point3();
  // The stored reference names the deck as it was in the file; the deck
  // made for it while loading is the one meant.
  Control* control = stored.IsNone() ? nullptr : stream.LookupLoadedControl(stored);
  deck.Set(control);
}

// ---- Boards texture.

QString GetBoardsTexture(const QString& texture) {
  // Builds the name of the board variant beside the texture: "wood\oak.jpg" becomes
  // "wood\board\oak_boards.jpg". The variant is returned only if the file manager finds it;
  // otherwise the texture comes back unchanged, so callers can pass any name.
  if (texture.isEmpty()) return QString::fromLatin1(kBlankTextureName);
  QString suffix;
  const QString file = SplitEntryPath(texture, &suffix);
  // A "|" option is part of the suffix too.
  QString options = suffix;
  QString path = file;
  // When the split yields no suffix, a "|" option may still be in the name. It is cut off here so
  // that the file lookup sees a plain path, and is put back on the result.
  if (options.isEmpty()) {
    const int bar = texture.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
      path = texture.left(bar);
      options = texture.mid(bar);
    }
  }
  // Either slash may separate folders. With neither, the position is -1 and the folder becomes
  // empty, so "oak.jpg" gives "board\oak_boards.jpg".
  const int slash =
      std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  const QString folder = path.left(slash + 1);
  const QString name = path.mid(slash + 1);
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  const QString title = dot >= 0 ? name.left(dot) : name;
  const QString extension = dot >= 0 ? name.mid(dot) : QString();
  const QString boards =
      folder + QStringLiteral("board\\") + title + QStringLiteral("_boards") + extension;
  SuperFileMgr* files = GetSuperFileMgr();
  if (files && files->Exists(boards)) return boards + options;
  return texture;
}

// ---- Deck.

Deck::Deck(int id, uint32_t serial)
    : Object(id, serial),
      modelNumber_(GetAppServices()->NextRunningNumber()),
      outline_(std::make_unique<Shape>(0)) {
  const QString wood = QString::fromLatin1(kWoodTexture);
  const QString category = QStringLiteral("Decking");
  const QString label = QStringLiteral("Material");
  decking_.Init(kPropDeckingMaterial, wood, QString::fromLatin1(kDeckingFolders), label, category,
                kClassDeck, 248);
  fascia_.Init(kPropFasciaMaterial, wood, QString::fromLatin1(kDeckingFolders), label, category,
               kClassDeck, 0, 7);
  skirting_.Init(kPropSkirtingMaterial, QString::fromLatin1(kSkirtingTexture),
                 QString::fromLatin1(kSkirtingFolders), label, category, kClassDeck, 0, 7);
  railPostTexture_ = wood;
  topRailTexture_ = wood;
  bottomRailTexture_ = wood;
  frameTexture_ = wood;
  // Minimum above maximum marks the bounds as empty. GetAnchor and Rebuild test for this with
  // min.x and max.x, so a new deck is not taken for one lying at the origin.
  bounds_.min = Point3(kNoEdgePoint, kNoEdgePoint, kNoEdgePoint);
  bounds_.max = Point3(-kNoEdgePoint, -kNoEdgePoint, -kNoEdgePoint);
  InitOutlineOptions();
  // Needs decking_ to be initialised, since the boards name is derived from its texture.
  RefreshBoardsTexture();
  SetBalusterModel(QString::fromLatin1(kDefaultBaluster));
  SetFlags(kObjectCanReceiveShadows | kObjectCanCastShadows | kObjectSecondarySurface, true);
  if (Scene* scene = GetScene()) scene->AddListener(this);
}

Deck::~Deck() {
  accentOutline_.reset();
  ReleaseBaluster();
  ReleaseBody();
}

// These settings belong to the Shape, so they are applied again each time the outline is filled
// from points, copied from another shape or loaded.
void Deck::InitOutlineOptions() {
  outline_->SetMultiCurve(true);
  outline_->segmentData = true;
  // A point inserted on an edge takes the railing flag of that edge.
  outline_->SetParamMode(kParamRailing, kParamCopy);
}

QString Deck::GetModelName() const { return QStringLiteral("Deck%1").arg(modelNumber_); }

// Must run after the decking texture changes, as boards_ holds a derived name and does not follow
// by itself. The separate plan material is kept up only in the photo edition.
void Deck::RefreshBoardsTexture() {
  const QString boards = GetBoardsTexture(GetDeckingTexture());
  boards_.SetTextureByName(boards);
  if (!IsPhotoEdition()) return;
  boardsView_.GetPlanMaterial().SetTextureByName(
      GetBoardsTexture(decking_.GetPlanMaterial().GetTextureName()));
  boardsView_.SetCustomView(true);
}

void Deck::SetAccentOutline(std::unique_ptr<PlanOutline> outline) {
  accentOutline_ = std::move(outline);
}

// ---- Body.

bool Deck::SyncBodyMaker() {
  // Compares the maker in force with the one used last. On a change the old model, fill and part
  // pointers are dropped first, then new ones are taken. True means only that a maker exists: the
  // model can still be null, so Rebuild tests model_ as well.
  DeckBodyMaker* maker = GetMaker<DeckBodyMaker>();
  if (maker != bodyMaker_) ReleaseBody();
  if (!maker) return false;
  bodyMaker_ = maker;
  if (!model_) model_ = maker->TakeModel(GetModelName());
  if (!fill_) fill_ = maker->CreateFill();
  return true;
}

void Deck::ReleaseBody() {
  // The parts were found inside the model, so they are cleared before it goes and cannot be left
  // dangling.
  topPart_ = bodyPart_ = framePart_ = nullptr;
  if (!bodyMaker_) {
    model_ = nullptr;
    fill_ = nullptr;
    return;
  }
  // A maker that was replaced since is no longer asked: its objects went
  // with it.
  if (bodyMaker_ == GetMaker<DeckBodyMaker>()) {
    if (model_) bodyMaker_->ReleaseModel(model_);
    if (fill_) bodyMaker_->DeleteFill(fill_);
  }
  model_ = nullptr;
  fill_ = nullptr;
  bodyMaker_ = nullptr;
}

// Follows the same rule as ReleaseBody: the model is returned only if its maker is still the
// current one, otherwise the pointer is just forgotten.
void Deck::ReleaseBaluster() {
  if (baluster_ && balusterMaker_ && balusterMaker_ == GetMaker<DeckBodyMaker>())
    balusterMaker_->ReleaseModel(baluster_);
  baluster_ = nullptr;
  balusterMaker_ = nullptr;
}

// Turns the height above the elevation into an absolute one. With an elevation of 12 and a surface
// 30 above it, surfaceHeight_ is 42 and drapeOffset_ is 43.
void Deck::SetBuildResults(float surfaceAbove, float railingLength, float skirtingArea) {
  surfaceAbove_ = surfaceAbove;
  surfaceHeight_ = elevation_ + surfaceAbove;
  railingLength_ = railingLength;
  skirtingArea_ = skirtingArea;
  drapeOffset_ = surfaceHeight_ + 1.0f;
  // The surface outline lies at the surface height: the railing and the
  // stairs that follow the deck read it during the same build.
  for (Point3& p : surfaceOutline_.points) p.y = surfaceHeight_;
  // The points were changed in place, so the values the polyline caches from them are refreshed
  // before others read it.
  surfaceOutline_.UpdateCachedValues();
}

// ---- Creation.

void Deck::SetAllRailingFlags() {
  for (auto& curve : outline_->curves)
    for (CurvePoint& point : curve->points) point.params[kParamRailing] = 1.0f;
}

// Reads the class defaults rather than values of this deck. It sets styleName_, so it comes before
// LoadStyleFile in both creation paths.
void Deck::ApplyCreationDefaults() {
  const PropRecordList& defaults = ClassPropList();
  styleName_ = defaults.GetString(kPropStyle, QString());
  const float elevation = defaults.GetFloat(kPropElevation, 0.0f);
  elevation_ = std::isfinite(elevation) ? elevation : 0.0f;
}

// The order matters: the outline is filled first, then its options and railing flags are set on
// the new points, and Rebuild comes last to use the finished outline and style.
void Deck::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds) {
  ApplyCreationDefaults();
  outline_->SetFromPoints(Matrix4(), points, kinds, true);
  InitOutlineOptions();
  SetAllRailingFlags();
  LoadStyleFile();
  Rebuild();
}

void Deck::InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  InitOutlineOptions();
  // Everything later treats the outline as a loop, so an open source shape is closed here.
  for (auto& curve : outline_->curves) curve->closed = true;
  // A shape taken from another deck keeps its railing flags.
  if (classId != kClassDeck) SetAllRailingFlags();
  // The list only acts as a switch: its contents are not read, and the values come from the class
  // defaults. With null the deck keeps its present style and elevation.
  if (defaults) {
    ApplyCreationDefaults();
    LoadStyleFile();
  }
  Rebuild();
}

// ---- Rebuild.

void Deck::BuildSurfaceOutline() {
  // Makes the line that edge searches run along, from the first curve only. An empty outline
  // leaves it empty, which FindEdgePoint reports as no edge point.
  surfaceOutline_.Clear();
  if (outline_->curves.empty() || outline_->curves[0]->points.empty()) return;
  Curve curve = *outline_->curves[0];
  // Works on a copy, so the curve in outline_ keeps its local coordinates while the surface line
  // gets transformed ones.
  curve.Transform(outline_->xform);
  outline_->NumberPointIds(curve, 0);
  Polyline line;
  line.TessellateCurve(curve, 0, true, kFarValue, 0, kFarValue, false);
  std::vector<Point3> points = line.points;
  std::vector<CurveSampleInfo> attributes = line.attributes;
  // Points and attributes are matched by index from here on, so both lists must have the same
  // length.
  attributes.resize(points.size());
  // The curve's own points stay; tessellated points closer than 1 to
  // their neighbour go.
  std::vector<uint8_t> locked(points.size(), 0);
  for (size_t k = 0; k < points.size(); ++k) locked[k] = attributes[k].t == 0.0f ? 1 : 0;
  std::vector<int32_t> removed;
  SimplifyPolylineKeepLocked(points, line.closed, &removed, &locked, 1.0f);
  // Each erase shifts the attributes behind it, so this relies on the indexes coming in an order
  // in which each is still right at its turn. Otherwise points would carry the ids of their
  // neighbours.
  for (int32_t index : removed)
    if (index >= 0 && static_cast<size_t>(index) < attributes.size())
      attributes.erase(attributes.begin() + index);
  for (Point3& p : points) p.y = surfaceHeight_;
  surfaceOutline_.SetPoints(points, line.closed, &attributes);
}

void Deck::Rebuild() {
  if (IsReadingOpenedObjects()) {
    // The open builds the deck once, after the house and the ground.
    rebuild_ = true;
    return;
  }
  accentOutline_.reset();
  // A turned main material is set back to angle 0 before its transform is updated, so the
  // transform holds no rotation from there.
  if (decking_.GetMainMaterial().GetAngle() != 0.0f)
    decking_.SetProp(kPropDeckingAngle, QStringLiteral("0"));
  decking_.GetMainMaterial().UpdateTransform();
  // The outline takes the heights of the ground and paving under it.
  outline_->UpdateOutline(kSurfacePaving, 0.0f, kFarValue, false, kFarValue);
  // A provisional height using the result of the previous build; SetBuildResults replaces it once
  // the new one is known. The surface outline must exist before the body is built, because the
  // railing reads it.
  surfaceHeight_ = elevation_ + surfaceAbove_;
  BuildSurfaceOutline();
  if (IsUpdating()) {
    // While dragging or editing points only the lines follow.
    outline_->UpdateOutline(kSurfaceOwnHeight, surfaceHeight_, kFarValue, false, kFarValue);
    return;
  }
  DeckBuildResult result;
  // Without a maker or model the last known surface height stays in force instead of falling back
  // to the default of the result.
  result.surfaceAbove = surfaceAbove_;
  BoundingBox box;
  bool haveBox = false;
  if (SyncBodyMaker() && model_) {
    result = bodyMaker_->Build(*this, *model_, true);
    const DeckModelParts parts = bodyMaker_->FindParts(*model_);
    // Looked up anew after each build, since the pointers refer to the content of the model.
    // Hiding the decking comes after this because it needs the new top part.
    topPart_ = parts.top;
    bodyPart_ = parts.body;
    framePart_ = parts.frame;
    if (hideDecking_ && topPart_) bodyMaker_->SetPartVisible(topPart_, false);
    haveBox = bodyMaker_->GetModelBounds(*model_, box);
  }
  SetBuildResults(result.surfaceAbove, result.railingLength, result.skirtingArea);

  // The fill needs a loop that faces up. Only this copy is reversed, so the outline keeps its
  // direction and point order.
  std::vector<Point3> loop = outline_->outline.points;
  if (!IsPolygonFacingUp(loop)) ReversePoints(loop);
  if (!haveBox) {
    // Without a model the outline at the surface height bounds the deck.
    box = BoundingBox();
    box.min = Point3(kNoEdgePoint, kNoEdgePoint, kNoEdgePoint);
    box.max = Point3(-kNoEdgePoint, -kNoEdgePoint, -kNoEdgePoint);
    for (const Point3& p : surfaceOutline_.points) {
      box.min = Point3(std::min(box.min.x, p.x), std::min(box.min.y, elevation_),
                       std::min(box.min.z, p.z));
      box.max = Point3(std::max(box.max.x, p.x), std::max(box.max.y, surfaceHeight_),
                       std::max(box.max.z, p.z));
    }
  }
  // The deck's bounds also take in its attached stairs. Index -1 asks for the stairs of the whole
  // deck.
  std::vector<Object*> attached;
  TransferAttached(attached, -1);
  for (Object* stairs : attached) {
    const BoundingBox other = stairs->GetBounds();
    // Stairs with empty bounds, minimum above maximum, are skipped: their extreme values would
    // blow up the box.
    if (other.min.x > other.max.x) continue;
    box.min = Point3(std::min(box.min.x, other.min.x), std::min(box.min.y, other.min.y),
                     std::min(box.min.z, other.min.z));
    box.max = Point3(std::max(box.max.x, other.max.x), std::max(box.max.y, other.max.y),
                     std::max(box.max.z, other.max.z));
  }
  bounds_ = box;
  if (bodyMaker_ && fill_) bodyMaker_->BuildFill(*fill_, loop, outline_->outline.closed);
  // The new decking holds no accent: the accents lying on it are cut in
  // again now rather than at their next change.
  accentContributors_.clear();
  RegatherAccents();
  // Cleared at the end, so a request raised by the steps above does not start another build.
  rebuild_ = false;
  // Comes after bounds_ is set, so that the index is updated with the new extent.
  UpdateIndex();
}

void Deck::Update() {
  // During a walkthrough nothing is rebuilt. The flag stays set, so the work is done at the first
  // update afterwards.
  if (Scene* scene = GetScene(); scene && scene->IsWalkthroughRunning()) return;
  if (GetAppServices()->IsWalkthroughRunning()) return;
  if (HasFlags(kObjectRaisedChanged)) rebuild_ = true;
  if (rebuild_) Rebuild();
}

int Deck::EndUpdate() {
  const int count = Object::EndUpdate();
  // Runs after the base call has closed the update, because Rebuild stops at the lines while
  // IsUpdating holds.
  Rebuild();
  return count;
}

// ---- Placement.

void Deck::GetAnchor(Point3& out) const {
  // Empty bounds give the origin in place of a meaningless centre. The height is the elevation and
  // not the middle of the box, since a vertical Move adds its offset to this value to get the new
  // elevation.
  out = bounds_.min.x <= bounds_.max.x ? bounds_.Center() : Point3();
  out.y = elevation_;
}

void Deck::Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
                bool snap) {
  // A vertical move changes only the elevation and restores the starting matrix. With snap,
  // heights within 6 of zero become zero: an anchor at 10 moved by -5 gives 5 and so lands on 0. A
  // height that is not finite leaves the elevation as it was.
  if (vertical) {
    float height = anchor.y + offset.y;
    if (snap && std::fabs(height) < 6.0f) height = 0.0f;
    if (std::isfinite(height)) elevation_ = height;
    SetMatrix(start);
    return;
  }
  Matrix4 moved = start;
  moved.AddTranslation(offset);
  SetMatrix(moved);
}

Matrix4 Deck::GetMatrix() const { return outline_->xform; }

void Deck::SetMatrix(const Matrix4& matrix) {
  outline_->xform = matrix;
  // Even an unchanged matrix leads to a rebuild. The vertical branch of Move depends on this to
  // show the new elevation.
  Rebuild();
}

// ---- Outline edits.

int32_t Deck::InsertSubObject(const Point3& position, int32_t segmentId,
                              std::vector<uint8_t>* saved) {
  // In all four edit methods the base class changes the outline first and the stairs are told
  // afterwards, so the hook meets the finished outline.
  const int32_t result = Object::InsertSubObject(position, segmentId, saved);
  NotifyStairsOfOutlineEdit();
  return result;
}

void Deck::RestoreSubObject(const std::vector<uint8_t>& saved) {
  Object::RestoreSubObject(saved);
  NotifyStairsOfOutlineEdit();
}

void Deck::DeleteSubObjects(const std::vector<int32_t>& ids,
                            std::vector<std::vector<uint8_t>>* saved) {
  Object::DeleteSubObjects(ids, saved);
  NotifyStairsOfOutlineEdit();
}

void Deck::RestoreCurves(const std::vector<std::vector<uint8_t>>& saved) {
  Object::RestoreCurves(saved);
  NotifyStairsOfOutlineEdit();
}

// ---- Attached stairs.

float Deck::GetRailingLength() const {
  // The deck's own length comes from the last full build, while that of the stairs is asked for
  // now.
  float total = railingLength_;
  for (Object* object : LiveStairs()) {
    if (const auto* stairs = dynamic_cast<const DeckStairs*>(object))
      total += stairs->GetRailingLength();
  }
  return total;
}

float Deck::GetSkirtingArea() const {
  float total = skirtingArea_;
  for (Object* object : LiveStairs()) {
    if (const auto* stairs = dynamic_cast<const DeckStairs*>(object))
      total += stairs->GetSkirtingArea();
  }
  return total;
}

// References that no longer lead to an object, or lead to another kind, are skipped but stay in
// stairs_. The result is a separate list, which callers can walk while stairs_ changes.
std::vector<Object*> Deck::LiveStairs() const {
  std::vector<Object*> out;
  for (const ControlRef& ref : stairs_) {
    Object* object = ref.GetObject();
    if (object && object->IsKindOf(kClassDeckStairs)) out.push_back(object);
  }
  return out;
}

bool Deck::HasStairs(const Object* stairs) const {
  if (!stairs) return false;
  const ControlRef ref(stairs);
  return std::find(stairs_.begin(), stairs_.end(), ref) != stairs_.end();
}

void Deck::AddStairs(Object* stairs) {
  if (!stairs) return;
  if (!HasStairs(stairs)) stairs_.push_back(ControlRef(stairs));
  // Only marks the deck; the build follows in Update. If either object is in the middle of an
  // update the mark is left out, and the deck is built at its own EndUpdate.
  if (!IsUpdating() && !stairs->IsUpdating()) rebuild_ = true;
}

void Deck::RemoveStairs(Object* stairs) {
  if (!stairs || stairs_.empty()) return;
  const auto it = std::find(stairs_.begin(), stairs_.end(), ControlRef(stairs));
  if (it == stairs_.end()) return;
  stairs_.erase(it);
  if (!IsUpdating() && !stairs->IsUpdating()) rebuild_ = true;
}

void Deck::TransferAttached(std::vector<Object*>& targets, int index) {
  // Any other index means a part of the deck, and stairs are handed over only for the whole.
  if (index != -1) return;
  for (Object* stairs : LiveStairs()) {
    // Stairs count as attached only while they are in the index and their host is a deck. Those
    // already in the list are not added twice.
    if (!stairs->HasFlags(kObjectIndexed)) continue;
    Object* host = stairs->GetHost();
    if (!host || !host->IsKindOf(kClassDeck)) continue;
    if (std::find(targets.begin(), targets.end(), stairs) == targets.end())
      targets.push_back(stairs);
  }
}

// ---- Baluster model.

void Deck::SetBalusterModel(const QString& path) {
  const QString relative = MakePathRelative(path);
  DeckBodyMaker* maker = GetMaker<DeckBodyMaker>();
  // A missing model counts as a new path too. Material overrides were made for one particular
  // model, so they are dropped for a new path and kept when the same path is set again.
  const bool newPath = !baluster_ || !EqualsNoCase(relative, balusterPath_);
  if (newPath && balusterMaterials_) balusterMaterials_->ClearEntries();
  balusterPath_ = relative;
  ReleaseBaluster();
  if (maker) {
    baluster_ = maker->TakeBalusterModel(relative);
    // The maker is remembered only together with a model, so ReleaseBaluster knows whom to return
    // it to.
    balusterMaker_ = baluster_ ? maker : nullptr;
    if (!balusterMaterials_) balusterMaterials_ = maker->CreateMaterials();
  }
  // The model has just been taken afresh, so the kept overrides must be put on it again.
  // SetPartMaterials relies on this step to make its changes visible.
  if (baluster_ && balusterMaterials_ && !balusterMaterials_->IsEmpty())
    balusterMaterials_->ApplyTo(*baluster_);
  // Zero means not measured yet; a width already set survives a change of model. The negated test
  // below also catches a width that is not a number, which a plain "<= 0" would let through.
  if (balusterWidth_ == 0.0f) {
    BoundingBox box;
    if (baluster_ && maker && maker->GetModelBounds(*baluster_, box))
      balusterWidth_ = box.max.x - box.min.x;
    if (!(balusterWidth_ > 0.0f)) balusterWidth_ = kDefaultBalusterWidth;
  }
  rebuild_ = true;
}

void Deck::ReloadBalusterModel(const QString& path) {
  if (!EqualsNoCase(MakePathRelative(path), balusterPath_)) return;
  // Releasing first makes SetBalusterModel treat the file as new, which clears the overrides, and
  // the zero width makes it measure the model again. A path other than the current one is ignored.
  ReleaseBaluster();
  balusterWidth_ = 0.0f;
  SetBalusterModel(path);
}

void Deck::SetPartMaterials(const MaterialOverrides& list) {
  if (!balusterMaterials_) return;
  // An empty list is first filled from the model, so that the changes are applied against its
  // actual materials.
  if (balusterMaterials_->IsEmpty() && baluster_) balusterMaterials_->CaptureFrom(*baluster_);
  balusterMaterials_->TakeChangesFrom(list);
  SetBalusterModel(balusterPath_);
}

void Deck::GetPartMaterials(MaterialOverrides& out) const {
  if (!balusterMaterials_) return;
  // Fills the list on first use even though the method is const; with no model the list is copied
  // out as it is.
  if (balusterMaterials_->IsEmpty() && baluster_) balusterMaterials_->CaptureFrom(*baluster_);
  balusterMaterials_->CopyTo(out);
}

// ---- Effective values.

float Deck::GetFasciaHeight() const {
  // In this group of getters a default flag wins over the stored value, which is kept and counts
  // again once the flag is off. Default textures follow the decking. Builders should use these
  // getters and not the fields.
  return defaultFascia_ ? kDefaultFasciaHeight : fasciaHeight_;
}
QString Deck::GetFasciaTexture() const {
  return defaultFascia_ ? GetDeckingTexture() : fascia_.GetTextureName();
}
QString Deck::GetFrameTexture() const {
  return defaultFrame_ ? GetDeckingTexture() : frameTexture_;
}
float Deck::GetRailPostSize() const {
  return defaultRailPosts_ ? kDefaultRailPostSize : railPostSize_;
}
float Deck::GetRailPostSpacing() const {
  return defaultRailPosts_ ? kDefaultRailPostSpacing : railPostSpacing_;
}
bool Deck::GetRailPostInside() const { return defaultRailPosts_ ? false : railPostInside_; }
QString Deck::GetRailPostTexture() const {
  return defaultRailPosts_ ? GetDeckingTexture() : railPostTexture_;
}
bool Deck::IsRailingFlush() const { return defaultRailPosts_ ? false : capIndex_ == 0; }
float Deck::GetTopRailHeight() const {
  return defaultTopRail_ ? kDefaultTopRailHeight : topRailHeight_;
}
int Deck::GetTopRailIndex() const { return defaultTopRail_ ? 0 : topRailIndex_; }
QString Deck::GetTopRailTexture() const {
  return defaultTopRail_ ? GetDeckingTexture() : topRailTexture_;
}
int Deck::GetBottomRailIndex() const { return defaultBottomRail_ ? 0 : bottomRailIndex_; }
QString Deck::GetBottomRailTexture() const {
  return defaultBottomRail_ ? GetDeckingTexture() : bottomRailTexture_;
}
bool Deck::GetSupportBlocks() const { return defaultBottomRail_ ? false : addSupportBlocks_; }
float Deck::GetBalusterWidth() const {
  return defaultBalusters_ ? kDefaultBalusterWidth : balusterWidth_;
}
float Deck::GetBalusterSpacing() const {
  return defaultBalusters_ ? kDefaultBalusterSpacing : balusterSpacing_;
}
// Null tells the caller that no separate model is to be used, even when one is loaded.
Model* Deck::GetBalusterModel() const { return defaultBalusters_ ? nullptr : baluster_; }
float Deck::GetBalusterDepth() const {
  if (defaultBalusters_) return kDefaultBalusterDepth;
  BoundingBox box;
  DeckBodyMaker* maker = GetMaker<DeckBodyMaker>();
  // Without a measurable model the depth is taken to equal the width.
  if (!baluster_ || !maker || !maker->GetModelBounds(*baluster_, box)) return balusterWidth_;
  const float xExtent = box.max.x - box.min.x;
  const float zExtent = box.max.z - box.min.z;
  // A round or square baluster is as deep as it is wide.
  if (std::fabs(xExtent - zExtent) < 0.5f) return balusterWidth_;
  // Reached only when the sides differ by 0.5 or more: 1.5 by 3 gives a depth of 3, while 1.5 by
  // 1.75 gives the baluster width.
  return zExtent;
}

int Deck::GetEffectiveCapIndex() const {
  if (defaultRailPosts_) {
    DeckBodyMaker* maker = GetMaker<DeckBodyMaker>();
    return maker ? maker->FindCap(QString::fromLatin1(kDefaultCapName)) : 0;
  }
  // Indexes 0 and 1 both give 0, and 2 and up pass unchanged. IsRailingFlush still tells 0 from 1,
  // so the stored index must not be replaced by this one.
  return capIndex_ < 2 ? 0 : capIndex_;
}

int Deck::GetEffectiveTrimIndex() const {
  // A trim needs three things at once: one is chosen, the posts are not at their defaults, and
  // they stand inside.
  if (postTrimIndex_ != 0 && !defaultRailPosts_ && railPostInside_) return postTrimIndex_;
  return 0;
}

// ---- Edge positions.

float Deck::FindEdgePoint(const Point3& point, int snapKinds, DeckEdgePoint* record,
                          Point3* out) const {
  // Projects the point onto the surface outline, may snap it, then expresses the place as a share
  // of the edge between two curve points. Returns the distance to the edge, or kNoEdgePoint with
  // the record cleared and out left untouched.
  if (record) record->Clear();
  const std::vector<Point3>& line = surfaceOutline_.points;
  if (line.empty()) return kNoEdgePoint;
  Point3 nearest;
  float distance = kNoEdgePoint;
  int segment = -1;
  NearestPointOnPolyline(nearest, point, line, true, &distance, &segment);
  if (segment < 0 || distance >= kNoEdgePoint) return kNoEdgePoint;
  SceneSnapper* snapper = GetSceneSnapper();
  // Zero kinds switches snapping off, which UpdateEdgePoint uses so that a stored place is not
  // pulled elsewhere.
  if (snapKinds != 0 && snapper && snapper->IsSnapEnabled()) {
    // The outline's own points and the midpoints between them, then the
    // grid; the result is what the snap tip shows.
    const float tolerance = static_cast<float>(snapper->GetSnapTolerance());
    // The query takes the tolerance squared, and only kinds that both the caller and the user
    // settings allow.
    SnapQuery& query =
        snapper->BeginQuery(nearest, tolerance * tolerance,
                            static_cast<uint32_t>(snapKinds) & snapper->GetEnabledSnapKinds(), 0);
    if (OutlineSnapper* offer = GetOutlineSnapper()) {
      Polyline corners;
      std::vector<Point3> own;
      for (size_t k = 0; k < line.size(); ++k)
        if (k >= surfaceOutline_.attributes.size() || surfaceOutline_.attributes[k].t == 0.0f)
          own.push_back(line[k]);
      corners.SetPoints(own, true, nullptr);
      offer->OfferPolyline(query, corners);
    }
    snapper->TestGrid(query);
    if (GetScene()) snapper->KeepAsLast(query);
    Point3 snapped;
    if (snapper->Result(query, snapped)) {
      // A snapped point, for instance one on the grid, need not lie on the edge. It is projected
      // again, which also updates the segment, and the distance is measured from the point
      // originally asked for.
      NearestPointOnPolyline(nearest, snapped, line, true, nullptr, &segment);
      distance = point.Distance(nearest);
    }
  }
  const int n = static_cast<int>(line.size());
  const auto& attributes = surfaceOutline_.attributes;
  const bool haveAttributes = static_cast<int>(attributes.size()) == n;
  // The curve point that starts the segment: walk back over tessellated
  // points; the next curve point: walk forward, wrapping.
  int first = segment;
  // An edge may be split into several segments. With curve points at 0 and 3 and tessellated ones
  // at 1 and 2, a hit on segment 1 gives first 0 and last 3. The guard ends the walk after one
  // round if no curve point is found.
  if (haveAttributes) {
    for (int guard = 0; guard < n && attributes[static_cast<size_t>(first)].t != 0.0f; ++guard)
      first = (first + n - 1) % n;
  }
  int last = (segment + 1) % n;
  if (haveAttributes) {
    for (int guard = 0; guard < n && attributes[static_cast<size_t>(last)].t != 0.0f; ++guard)
      last = (last + 1) % n;
  }
  std::vector<Point3> run;
  // The guard test lets a loop with a single curve point, where first equals last, go all the way
  // round instead of ending at once.
  for (int k = first, guard = 0; guard <= n; k = (k + 1) % n, ++guard) {
    run.push_back(line[static_cast<size_t>(k)]);
    if (k == last && guard > 0) break;
  }
  const float runLength = PolylineLengthOf(run, false);
  // Sums the segments before the hit and then the part up to the nearest point. With 30 walked on
  // an edge of 120 the share is 0.25.
  float along = 0.0f;
  for (int k = first, guard = 0; k != segment && guard < n; k = (k + 1) % n, ++guard)
    along += line[static_cast<size_t>(k)].Distance(line[static_cast<size_t>((k + 1) % n)]);
  along += line[static_cast<size_t>(segment)].Distance(nearest);
  // Rounding could push the share just above 1, so it is capped; an edge of no length gives 0 and
  // avoids the division.
  const float relative = runLength > 0.0f ? std::min(along / runLength, 1.0f) : 0.0f;
  if (record) {
    record->deck.Set(this);
    record->pos = nearest;
    record->dist = relative;
    // The outline point is named by its own id, which stays while points
    // are inserted or removed before it.
    const CurvePoint* start =
        haveAttributes ? outline_->PointOfId(attributes[static_cast<size_t>(segment)].tag)
                       : nullptr;
    // Without a matching outline point the id is -1, and UpdateEdgePoint then searches by
    // position.
    record->id = start ? MakeSubObjectId(outline_->shapeId, 0, start->id) : -1;
  }
  if (out) *out = nearest;
  return distance;
}

void Deck::UpdateEdgePoint(DeckEdgePoint& record) const {
  // A record without an id and one whose outline point is gone both end up as -1. They are
  // attached anew at the edge nearest to the stored position, which also gives them a new id and
  // share.
  const int32_t pointId = record.id == -1 ? -1 : outline_->FindPointById(record.id);
  if (pointId == -1) {
    // The search clears the record first: it works from a copy of the
    // stored position.
    const Point3 stored = record.pos;
    FindEdgePoint(stored, 0, &record, nullptr);
    return;
  }
  const std::vector<Point3>& line = surfaceOutline_.points;
  const auto& attributes = surfaceOutline_.attributes;
  const int n = static_cast<int>(line.size());
  // With no usable surface outline the record keeps its last position.
  if (n == 0 || static_cast<int>(attributes.size()) != n) return;
  int first = -1;
  for (int k = 0; k < n; ++k)
    if (attributes[static_cast<size_t>(k)].tag == pointId) {
      first = k;
      break;
    }
  if (first < 0) return;
  std::vector<Point3> run{line[static_cast<size_t>(first)]};
  // Tessellated points share the tag of the curve point that begins their edge. The first point
  // with another tag ends the edge and is included: tags 4, 4, 4, 7 give a run of four points.
  for (int k = (first + 1) % n, guard = 0; guard < n; k = (k + 1) % n, ++guard) {
    run.push_back(line[static_cast<size_t>(k)]);
    if (attributes[static_cast<size_t>(k)].tag != pointId) break;
  }
  const float length = PolylineLengthOf(run, false);
  int segment = 0;
  float walked = 0.0f;
  Point3 pos = run.front();
  // The share is turned back into a length: 0.25 of an edge 80 long is 20, and 30 once the edge
  // has grown to 120. The place thus keeps its proportion when the edge is stretched.
  AdvanceAlongPolyline(run, record.dist * length, pos, segment, walked, false);
  record.pos = pos;
}

// Returns the hook in force before, so that a caller can put it back; null switches the notice
// off.
DeckStairsOutlineHook SetDeckStairsOutlineHook(DeckStairsOutlineHook hook) {
  DeckStairsOutlineHook previous = g_stairsOutlineHook;
  g_stairsOutlineHook = hook;
  return previous;
}

void Deck::NotifyStairsOfOutlineEdit() {
  if (!g_stairsOutlineHook) return;
  // The loop runs over a copy of the list, so a hook that adds or removes stairs does not disturb
  // it.
  for (Object* stairs : LiveStairs()) g_stairsOutlineHook(*stairs);
}

// ---- Persistence.

void Deck::Save(PersistStream& stream) {
  // The blocks are written in the order in which Load reads them, so a change here needs the same
  // change there.
  Object::Save(stream);
  Props().Save(*this, stream);
  WriteStyle(stream);
  outline_->Save(stream);
}

void Deck::Load(PersistStream& stream) {
  Object::Load(stream);
  const int32_t version = Props().Load(*this, stream);
  // Style values are stored as a block from version 200 on; lower versions hold them as single
  // keys.
  if (version >= 200)
    ReadStyle(stream);
  else
    LoadLegacy(stream, version);
  outline_->Load(stream);
  InitOutlineOptions();
  // While a file is being opened this only sets the rebuild flag, and the build follows later.
  Rebuild();
}

void Deck::LoadLegacy(PersistStream& stream, int32_t version) {
  QString texture;
  if (version == 0)
    stream.ReadPath(QLatin1String("Texture"), texture, QString::fromLatin1(kWoodTexture));
  decking_.Load(stream);
  // The oldest designs name the decking texture before the material block;
  // a block without a texture of its own must not lose it.
  if (version == 0 && decking_.GetMainMaterial().GetTextureName().isEmpty()) {
    decking_.GetMainMaterial().SetTextureByName(texture);
    // Read back through the block so that a plan without an appearance of
    // its own takes the texture too.
    DynMemStream memory;
    {
      // The inner block ends the writer before the memory is rewound and read.
      PersistStream writer(&memory, false, false);
      decking_.Save(writer);
    }
    memory.Rewind();
    PersistStream reader(&memory, true, false);
    decking_.Load(reader);
  }
  // Old key names do not always match the fields: "FrameHeight" fills the fascia height and
  // "RailSize" the baluster width. A missing key gives the default named in its line.
  ReadFloatKey(stream, "Elevation", elevation_, 0.0f);
  ReadFloatKey(stream, "FrameHeight", fasciaHeight_, kDefaultFasciaHeight);
  ReadFloatKey(stream, "BoardDir", boardDir_, 0.0f);
  ReadFloatKey(stream, "RailSize", balusterWidth_, kDefaultBalusterWidth);
  ReadFloatKey(stream, "RailHeight", topRailHeight_, kDefaultTopRailHeight);
  ReadFloatKey(stream, "RailSpacing", balusterSpacing_, kDefaultBalusterSpacing);
  int32_t capStyle = 0;
  stream.ReadInt(QLatin1String("CapStyle"), capStyle, 0);
  stream.ReadBool(QLatin1String("AddSupportPosts"), addPostsBeams_, true);
  stream.ReadBool(QLatin1String("HideDecking"), hideDecking_, false);
  static const char* const kLegacyCaps[] = {"None", "Flat1", "Ball1", "Pyramid1"};
  DeckBodyMaker* maker = GetMaker<DeckBodyMaker>();
  // The old style number picks a name, which is then looked up among the maker's caps: 2 means
  // "Ball1". A number outside 0 to 3 leaves capIndex_ alone, and without a maker the index is 0.
  if (capStyle >= 0 && capStyle <= 3)
    capIndex_ = maker ? maker->FindCap(QString::fromLatin1(kLegacyCaps[capStyle])) : 0;
  postTrimIndex_ = maker ? maker->FindTrim(QStringLiteral("None")) : 0;
  styleName_.clear();
  // The decking texture was replaced above, so the boards name is derived again.
  RefreshBoardsTexture();
}

ControlCreator* GetCreatorDeck() {
  // Created at the first call and kept until the program ends; every call returns the same object.
  static CreatorDeck creator;
  return &creator;
}
