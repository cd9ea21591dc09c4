/*
 * Hangs a flight of stairs on the edge of a deck and keeps its model in step with that deck.
 * Attaching picks the best edge point among the decks and stores it in edge_, which names the
 * deck; the deck keeps its own list of stairs, so each change of edge_ goes with AddStairs or
 * RemoveStairs. A rebuild brings the edge point up to date, finds the stretch of outline the
 * stairs cover and has the registered body maker build the model. Stairs that change ask the deck
 * to rebuild, while stairs that follow a changed deck do not. Drawing, picking and materials work
 * from the last build, and use the model only while its maker is still the registered one.
 */
#include "objects/buildings/deckstairs.h"

#include <algorithm>
#include <cmath>

#include "core/objectiterator.h"
#include "core/panelrequest.h"
#include "core/persist.h"
#include "core/proptable.h"
#include "core/renderbatch.h"
#include "core/scene.h"
#include "core/scenequeries.h"
#include "core/walkthroughstate.h"
#include "geometry/drawsink.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "objects/buildings/deckstairsbody.h"
#include "objects/buildings/deckstairslayout.h"
#include "platform/cformat.h"
#include "util/appservices.h"

namespace {

// The objects the automatic height may find under the stairs: the ground,
// paving and walkable surfaces.
constexpr uint32_t kGroundObjectFlags = 0x1C00;
// Two edge points this close in every coordinate are one place.
constexpr float kSamePlace = 0.00001f;
// How much each unit of elevation adds to a deck's distance in AttachTo. Decks 5 away at
// elevations 24 and 120 score 5.24 and 6.2, so the lower wins; a deck 100 higher has to be more
// than 1 nearer to be chosen.
constexpr float kElevationWeight = 0.01f;
// The string ids of the materials-list line.
constexpr int kBuildingCategoryId = 6064;
constexpr int kDeckStairsItemId = 6615;
constexpr int kStepsUnitId = 6105;

// The difference is tested per coordinate, not as a distance. A coordinate that is not a number
// fails the test, so SetAttachment then rebuilds.
bool SamePoint(const Point3& a, const Point3& b) {
  return std::fabs(a.x - b.x) <= kSamePlace && std::fabs(a.y - b.y) <= kSamePlace &&
         std::fabs(a.z - b.z) <= kSamePlace;
}

Deck* DeckOf(Control* control) {
  if (!control || !control->IsKindOf(kClassDeck)) return nullptr;
  return dynamic_cast<Deck*>(control);
}

Deck* DeckOf(const ControlRef& ref) { return DeckOf(ref.Get()); }

bool InPlanView() {
  ObjectScene* scene = GetObjectScene();
  return scene && scene->GetActiveViewKind() == kObjectViewPlan;
}

// The deck shows a plan texture of its own that differs from its decking.
bool DeckShowsOwnPlanTexture(const Deck& deck) {
  const ViewMaterial& view = deck.GetDeckingMaterial();
  return view.IsCustomView() &&
         view.GetPlanMaterial().GetTextureName().compare(view.GetMainMaterial().GetTextureName(),
                                                         Qt::CaseInsensitive) != 0;
}

void ForgetEdgePointId(Object& object) {
  if (auto* stairs = dynamic_cast<DeckStairs*>(&object)) stairs->ClearEdgePointId();
}

}  // namespace

// ---- The maker registration.

DeckStairsBodyMaker::~DeckStairsBodyMaker() = default;

Deck* NextDeckInScene(SceneObjectIterator& it) {
  while (Object* object = it.Next())
    if (Deck* deck = DeckOf(object)) return deck;
  return nullptr;
}

// ---- Life cycle.

DeckStairs::DeckStairs(int id, uint32_t serial)
    : Object(id, serial), modelNumber_(GetAppServices()->NextRunningNumber()) {
  SetFlags(kOwnFlags, true);
  InitMaterials();
  // The deck tells its stairs through this hook when its outline points
  // were edited; it is in place before any stairs can hang from a deck.
  SetDeckStairsOutlineHook(&ForgetEdgePointId);
}

// The deck holds a plain pointer to its stairs, so it has to drop it before the object is gone.
// GetDeck reads edge_, which is why edge_ is cleared only afterwards.
DeckStairs::~DeckStairs() {
  if (Deck* deck = GetDeck()) deck->RemoveStairs(this);
  edge_.Clear();
  ReleaseBody();
}

void DeckStairs::InitMaterial(ObjectMaterial& material, int baseId, const QString& label) {
  material.Init(baseId, QString::fromLatin1(kWoodTexture), QString::fromLatin1(kMaterialFolders),
                label, QStringLiteral("Decking"), kClassId, 0, kMaterialHideFlags);
}

void DeckStairs::InitMaterials() {
  InitMaterial(tread_, kPropTreadMaterial, QStringLiteral("Tread"));
  InitMaterial(riser_, kPropRiserMaterial, QStringLiteral("Riser"));
  InitMaterial(stringer_, kPropStringerMaterial, QStringLiteral("Stringer"));
}

// Makes sure there is a model from the maker registered now, and is called only when a build is
// due. If no model can be had, model_ stays null and the next rebuild asks again. After a change
// of maker the old model is dropped without ReleaseModel, since the call would go to a maker that
// may be gone.
bool DeckStairs::SyncBodyMaker() {
  DeckStairsBodyMaker* current = GetMaker<DeckStairsBodyMaker>();
  if (bodyMaker_ != current) {
    // The maker the model came from is no longer registered: its model is
    // not followed any more.
    model_ = nullptr;
    bodyMaker_ = current;
  }
  if (!bodyMaker_) return false;
  // The running number from the constructor keeps the names apart: number 7 gives "DeckStairs7".
  if (!model_) model_ = bodyMaker_->TakeModel(platform::CFormat("DeckStairs%u", modelNumber_));
  return model_ != nullptr;
}

// Compares the kept maker with the registered one without calling it, so it works even if the kept
// pointer is stale. Code outside a rebuild has to ask this before it uses model_.
bool DeckStairs::HasLiveModel() const {
  return model_ && bodyMaker_ && bodyMaker_ == GetMaker<DeckStairsBodyMaker>();
}

void DeckStairs::ReleaseBody() {
  if (HasLiveModel()) bodyMaker_->ReleaseModel(model_);
  model_ = nullptr;
  bodyMaker_ = nullptr;
}

Deck* DeckStairs::GetDeck() const { return DeckOf(edge_.deck); }

Object* DeckStairs::GetHost() const { return GetDeck(); }

float DeckStairs::GetDrapeOffset() const {
  const Deck* deck = GetDeck();
  return deck ? deck->GetSurfaceHeight() + 1.0f : 0.0f;
}

// ---- Attaching.

void DeckStairs::AttachTo(const Point3& given, int snapMode, float maxDistance,
                          const std::vector<Object*>* candidates) {
  // A copy: the caller may pass the stairs' own edge point, which Detach
  // clears.
  const Point3 point = given;
  // Detaching comes before the search, so stairs that find no deck near enough end up without one.
  Detach();
  std::vector<Object*> all;
  if (!candidates) {
    SceneObjectIterator it;
    while (Deck* deck = NextDeckInScene(it)) all.push_back(deck);
    candidates = &all;
  }
  DeckEdgePoint best;
  // The limit applies to the score, height included: with a maximum of 10, an edge 9.9 away on a
  // deck at elevation 24 scores 10.14 and is refused.
  float bestScore = maxDistance;
  bool found = false;
  for (Object* candidate : *candidates) {
    Deck* deck = DeckOf(candidate);
    if (!deck) continue;
    DeckEdgePoint record;
    const float distance = deck->FindEdgePoint(point, snapMode, &record, nullptr);
    // Written as a negated comparison so that a distance that is not a number is skipped too.
    if (!(distance < Deck::kNoEdgePoint)) continue;
    // Of equally near decks the lower one takes the stairs.
    const float score = distance + kElevationWeight * deck->GetElevation();
    if (score < bestScore) {
      bestScore = score;
      best = record;
      found = true;
    }
  }
  if (found) SetAttachment(best);
}

void DeckStairs::Detach() {
  if (Deck* deck = GetDeck()) deck->RemoveStairs(this);
  edge_.Clear();
}

void DeckStairs::SetAttachment(const DeckEdgePoint& given) {
  // A copy: the caller may pass the stairs' own record, which Detach
  // clears.
  const DeckEdgePoint record = given;
  Deck* deck = DeckOf(record.deck);
  if (!deck) return;
  // The old place and deck are noted before Detach clears them; the test below needs both.
  const Point3 before = edge_.pos;
  const Deck* previous = GetDeck();
  Detach();
  edge_ = record;
  deck->AddStairs(this);
  // The short way is for stairs put back on the same deck at the same place, as when AddToIndex
  // passes edge_ itself. AttachTo has already detached by now, so previous is null and it takes
  // the rebuild.
  if (previous == deck && SamePoint(before, edge_.pos)) {
    UpdateIndex();
  } else {
    Rebuild();
  }
}

// Takes the point in edge_ as a wish and finds the nearest place for it on the stairs' own deck.
// With that deck as the only candidate and no real distance limit, moved stairs slide along its
// edge and never jump to another deck. While the deck is updating only the placement follows.
void DeckStairs::Reattach() {
  edge_.pos.y = 0.0f;
  placement_ = Matrix4::Translation(edge_.pos.x, edge_.pos.y, edge_.pos.z);
  Deck* deck = GetDeck();
  if (deck && !deck->IsUpdating()) {
    const std::vector<Object*> only{deck};
    AttachTo(edge_.pos, 0, Deck::kNoEdgePoint, &only);
  }
}

void DeckStairs::AttachAfterLoad(const ControlRef& stored) {
  // A stored deck that can be found is taken with the loaded edge point as it stands, without a
  // search or a rebuild; otherwise the nearest deck is looked for.
  if (Deck* deck = DeckOf(stored)) {
    edge_.deck.Set(deck);
    deck->AddStairs(this);
    return;
  }
  AttachTo(edge_.pos, 0, Deck::kNoEdgePoint, nullptr);
}

void DeckStairs::AddToIndex() {
  Object::AddToIndex();
  SetAttachment(edge_);
}

void DeckStairs::RemoveFromIndex() {
  Object::RemoveFromIndex();
  // Unlike Detach, this keeps edge_, so that AddToIndex can hang the stairs back on the same deck
  // at the same place.
  if (Deck* deck = GetDeck()) deck->RemoveStairs(this);
}

bool DeckStairs::SnapPoint(Point3& out, const Point3& point, int mode) {
  out = point;
  Deck* deck = GetDeck();
  if (!deck) return false;
  Point3 found;
  if (!(deck->FindEdgePoint(point, mode, nullptr, &found) < Deck::kNoEdgePoint)) return false;
  out = found;
  return true;
}

// ---- Moving.

void DeckStairs::SetMatrix(const Matrix4& matrix) {
  const Point3 t = matrix.GetTranslation();
  // Only x and z count, since the deck gives the height. A translation that is not finite leaves
  // the old place.
  if (std::isfinite(t.x) && std::isfinite(t.z)) edge_.pos = Point3(t.x, 0.0f, t.z);
  // During an update the model is not rebuilt, so the last build is moved instead:
  // inversePlacement_ takes out the place it was built at before the new matrix is applied. Built
  // at x 100 and dragged to 130, the model gets a shift of 30.
  if (IsUpdating() && IsAttached() && HasLiveModel())
    bodyMaker_->SetRootMatrix(*model_, inversePlacement_ * matrix);
  Reattach();
}

void DeckStairs::BakeTransform(const Matrix4& matrix) {
  std::swap(leftRailing_, rightRailing_);
  SetMatrix(GetMatrix() * matrix);
}

// Counts the place from the other end, 0.25 becoming 0.75, and swaps the railings to match. The
// point in edge_.pos is left alone and nothing is rebuilt here.
void DeckStairs::Flip() {
  std::swap(leftRailing_, rightRailing_);
  edge_.dist = 1.0f - edge_.dist;
}

int DeckStairs::EndUpdate() {
  // The base class has to close the update first: Rebuild stops short of the model while
  // IsUpdating still holds.
  const int count = Object::EndUpdate();
  Rebuild();
  return count;
}

void DeckStairs::Update() {
  if (WalkthroughRunningInScene()) return;
  // The deck re-files itself after each rebuild, which marks what stands
  // in its cells: the stairs follow it.
  if (HasFlags(kObjectRaisedChanged | kObjectSurfaceChanged)) FollowDeck();
}

// ---- Rebuilding.

void DeckStairs::Rebuild() { RebuildFrom(true); }

void DeckStairs::FollowDeck() { RebuildFrom(false); }

bool DeckStairs::SplitOutlineAtOpening(std::vector<Point3>& outline,
                                       std::vector<int32_t>& pointData,
                                       std::vector<uint8_t>& insertedFlags,
                                       std::vector<int32_t>& starts,
                                       std::vector<int32_t>& ends) const {
  // The leading :: picks the free function; the plain name would find this member instead.
  return ::SplitOutlineAtOpening(outline, edge_.pos, width_, pointData, insertedFlags, starts,
                                 ends);
}

// Works in two halves. The first refreshes the edge point, the placement and the covered edge, and
// runs during an update as well, because the placing line is drawn from them. The second, after
// the IsUpdating test, builds the model and files the stairs again.
void DeckStairs::RebuildFrom(bool askDeck) {
  Deck* deck = GetDeck();
  if (!deck) return;
  UpdateBoardsTexture();
  deck->UpdateEdgePoint(edge_);
  edge_.pos.y = 0.0f;
  placement_ = Matrix4::Translation(edge_.pos.x, edge_.pos.y, edge_.pos.z);

  // The outline is always walked so that it faces up: its outside is then
  // on the offsetter's positive side.
  std::vector<Point3> outline = deck->GetSurfaceOutline().points;
  if (!IsPolygonFacingUp(outline)) std::reverse(outline.begin(), outline.end());
  std::vector<int32_t> pointData;
  std::vector<uint8_t> insertedFlags;
  std::vector<int32_t> starts;
  std::vector<int32_t> ends;
  wholeOutline_ = SplitOutlineAtOpening(outline, pointData, insertedFlags, starts, ends);
  coveredEdge_ = CoveredEdgeOf(outline, starts.empty() ? 0 : starts.back(),
                               ends.empty() ? 0 : ends.back(), wholeOutline_);

  if (IsUpdating()) return;
  // The last build's results are cleared first, so that without a maker, or with fewer than two
  // covered points, no old step lines or totals remain.
  stepLines_.clear();
  treadCount_ = 0;
  railingLength_ = 0.0f;
  skirtingArea_ = 0.0f;
  if (coveredEdge_.size() >= 2 && SyncBodyMaker()) bodyMaker_->Build(*this, *deck, *model_);
  // Remembers where this model was built; SetMatrix needs it to move the model during a drag.
  inversePlacement_ = placement_;
  inversePlacement_.Invert();
  RefreshBounds();
  // The deck cuts its railing round the opening and counts the stairs'
  // railing and skirting with its own. A rebuild that follows the deck's
  // own leaves it alone, so the two never keep each other rebuilding.
  if (askDeck) deck->SetNeedsRebuild();
  SetFlags(kObjectTransientMarks, false);
  UpdateIndex();
}

float DeckStairs::ComputeHeight() {
  // A fixed height is returned as it is. The automatic one depends on coveredEdge_ and
  // wholeOutline_, which RebuildFrom sets before it starts the build. The probe passes over
  // objects in the middle of an update, as well as those that fail the ground flag test.
  if (!autoHeight_) return height_;
  // The ground and whatever stands on it in front of the edge; the stairs'
  // own model (still the last build's) is left out.
  const StairsGroundProbe probe = [this](const Point3& from, const Point3& to, Point3& hit) {
    const PickFilter filter = [](const PickContext&, Object* object) {
      return object && !object->IsUpdating() && object->HasFlags(kGroundObjectFlags);
    };
    return PickScene(from, to, &hit, nullptr, nullptr, this, nullptr, 0, 0, kDefaultPickViewKind,
                     filter);
  };
  return ComputeStairsAutoHeight(coveredEdge_, wholeOutline_, rise_, run_, probe);
}

void DeckStairs::SetBuildResults(int treadCount, float effectiveHeight,
                                 std::vector<std::vector<Point3>> stepLines, float railingLength,
                                 float skirtingArea) {
  treadCount_ = treadCount;
  effectiveHeight_ = effectiveHeight;
  stepLines_ = std::move(stepLines);
  railingLength_ = railingLength;
  skirtingArea_ = skirtingArea;
}

void DeckStairs::RefreshBounds() {
  bounds_.Clear();
  // False also means a model that holds no meshes, so the box then comes from the lines below.
  if (HasLiveModel() && bodyMaker_->GetModelBounds(*model_, bounds_)) return;
  // Without a model the stairs stand for the box of their lines.
  for (const Point3& p : coveredEdge_) bounds_.Extend(p);
  for (const std::vector<Point3>& line : stepLines_)
    for (const Point3& p : line) bounds_.Extend(p);
}

// ---- Materials.

void DeckStairs::UpdateBoardsTexture() {
  // The tread material's size, angle and mapping, with the texture the
  // treads show (the matrices stay the tread material's).
  boards_ = tread_;
  boards_.SetTextureByName(GetTreadTexture());
}

// The deck's boards texture comes first if the treads follow a deck. Otherwise the tread's own
// texture is used, plain when the gap lines are hidden and in its boards form when they are not.
// Risers that follow the deck take its decking texture instead, and stringers its frame texture.
QString DeckStairs::GetTreadTexture() const {
  if (const Deck* deck = GetDeck(); deck && treadUseDeck_)
    return deck->GetBoardsMaterial().GetTextureName();
  if (hideGapLines_) return tread_.GetTextureName();
  return GetBoardsTexture(tread_.GetTextureName());
}

QString DeckStairs::GetRiserTexture() const {
  if (const Deck* deck = GetDeck(); deck && riserUseDeck_) return deck->GetDeckingTexture();
  return riser_.GetTextureName();
}

QString DeckStairs::GetStringerTexture() const {
  if (const Deck* deck = GetDeck(); deck && stringerUseDeck_) return deck->GetFrameTexture();
  return stringer_.GetTextureName();
}

void DeckStairs::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  if (!state || !material || !bodyMaker_ || bodyMaker_ != GetMaker<DeckStairsBodyMaker>()) return;
  Deck* deck = GetDeck();
  if (!deck) return;
  const int part = bodyMaker_->PartIdOf(*material);
  // In the plan, a deck with a plan texture of its own binds treads, risers and stringers alike,
  // even those set to use their own material.
  const bool planOwn = InPlanView() && DeckShowsOwnPlanTexture(*deck);
  switch (part) {
    case kPartDecking:
      if (HasFlags(kObjectIndexed)) deck->BindPartMaterial(state, material);
      return;
    case kPartTread:
      if (treadUseDeck_ || planOwn) {
        deck->BindPartMaterial(state, material);
      } else if (hideGapLines_) {
        tread_.Apply(*state, *material);
      } else {
        boards_.Apply(*state, *material);
      }
      return;
    case kPartRiser:
      if (riserUseDeck_ || planOwn) {
        deck->BindPartMaterial(state, material);
      } else {
        riser_.Apply(*state, *material);
      }
      return;
    case kPartStringer:
      if (stringerUseDeck_ || planOwn) {
        deck->BindPartMaterial(state, material);
      } else {
        stringer_.Apply(*state, *material);
      }
      return;
    default:
      return;
  }
}

// Makes the same choices as BindPartMaterial, so that the mapping fits the texture shown. The
// plan's special case is not repeated here.
void DeckStairs::MapPartMaterial(Mesh* mesh) {
  if (!mesh || !bodyMaker_ || bodyMaker_ != GetMaker<DeckStairsBodyMaker>()) return;
  Deck* deck = GetDeck();
  if (!deck) return;
  const int part = bodyMaker_->PartIdOfMesh(*mesh);
  switch (part) {
    case kPartDecking:
      deck->MapPartMaterial(mesh);
      return;
    case kPartTread:
      if (treadUseDeck_) {
        deck->MapPartMaterial(mesh);
      } else if (hideGapLines_) {
        tread_.ApplyToMeshPart(*mesh, 0);
      } else {
        boards_.ApplyToMeshPart(*mesh, 0);
      }
      return;
    case kPartRiser:
      if (riserUseDeck_) {
        deck->MapPartMaterial(mesh);
      } else {
        riser_.ApplyToMeshPart(*mesh, 0);
      }
      return;
    case kPartStringer:
      if (stringerUseDeck_) {
        deck->MapPartMaterial(mesh);
      } else {
        stringer_.ApplyToMeshPart(*mesh, 0);
      }
      return;
    default:
      return;
  }
}

// ---- Drawing and picking.

void DeckStairs::Draw(RenderContext* context) {
  Deck* deck = GetDeck();
  ObjectRenderer* renderer = GetObjectRenderer();
  if (context && renderer && deck && !deck->IsUpdating()) {
    // While the stairs are being placed their covered edge shows in every
    // view; otherwise only the step lines, outside the perspective view.
    // Pictures and prints rendered off-screen never show the placing line.
    const DrawTarget* target = GetDrawTarget(*context);
    const bool offscreen = target && target->IsOffscreen();
    const bool placing =
        IsUpdating() && GetLink().IsNone() && !WalkthroughRunningInScene() && !offscreen;
    const int view = renderer->GetViewKind(*context);
    if (placing || view != kObjectViewPerspective) {
      // Kept in a member because the queued drawing comes back later through DrawFootprint, which
      // is given only the context.
      highlight_ = placing;
      // Drawn from the largest key down: lower objects first.
      const float depthKey = renderer->GetCameraHeight(*context) - GetDrapeOffset();
      // With the camera at 500, a deck surface at 24 gives an offset of 25 and a key of 475, and
      // one at 120 gives 379, so the lower deck's lines are drawn first and the higher ones cover
      // them.
      renderer->QueueDeferred(*context, depthKey, *this, false, true);
    }
  }
  Object::Draw(context);
}

void DeckStairs::DrawFootprint(RenderContext& context) { DrawPlanLines(context, highlight_); }

void DeckStairs::DrawPlanLines(RenderContext& context, bool highlight) {
  Deck* deck = GetDeck();
  DrawTarget* target = GetDrawTarget(context);
  if (!deck || !target) return;
  const float height = deck->GetSurfaceHeight() + 1.0f;
  if (highlight && coveredEdge_.size() >= 2) {
    const size_t n = coveredEdge_.size();
    // Five points make five segments when the whole outline is covered and four when it is an open
    // run; only the closed one reaches the wrap from the last point to the first.
    const size_t segments = wholeOutline_ ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
      Point3 a = coveredEdge_[i];
      Point3 b = coveredEdge_[(i + 1) % n];
      a.y = height;
      b.y = height;
      target->DrawBand(a, b, kPlacingLineWidth, kPlacingColour);
    }
  }
  if (target->ViewMode() == kViewModePerspective) return;
  uint32_t colour = kStepLineColour;
  const ViewMaterial& view = deck->GetDeckingMaterial();
  if (view.IsCustomView() && view.GetPlanLineStyle().type != 0)
    colour = view.GetPlanLineStyle().colour;
  for (const std::vector<Point3>& line : stepLines_) {
    if (line.empty()) continue;
    // A copy is raised, since stepLines_ has to last until the next build. The whole line takes
    // the height of its first point plus 1, so a line that starts at 8 is drawn flat at 9.
    std::vector<Point3> raised = line;
    const float y = line.front().y + 1.0f;
    for (Point3& p : raised) p.y = y;
    target->DrawPlanCurve(raised.data(), static_cast<int>(raised.size()), wholeOutline_, true,
                          colour);
  }
}

bool DeckStairs::HidesFrameInView(int viewKind) const {
  // A deck with a plan appearance of its own and visible boards shows only
  // the treads in the plan.
  const Deck* deck = GetDeck();
  return deck && viewKind == kObjectViewPlan && deck->GetDeckingMaterial().IsCustomView() &&
         !deck->GetHideDecking();
}

void DeckStairs::DrawModel(RenderContext& context) {
  ObjectRenderer* renderer = GetObjectRenderer();
  if (!renderer || !HasLiveModel()) return;
  const bool hideFrame = HidesFrameInView(renderer->GetViewKind(context));
  // The switch is on the model itself, which other views draw too, so the frame has to be shown
  // again right after this draw.
  if (hideFrame) bodyMaker_->SetFrameVisible(*model_, false);
  renderer->DrawModel(context, *model_);
  if (hideFrame) bodyMaker_->SetFrameVisible(*model_, true);
}

void DeckStairs::DrawIds(IdBuffer& buffer) {
  ObjectRenderer* renderer = GetObjectRenderer();
  if (!renderer || !HasLiveModel()) return;
  // The ids leave out the same parts as DrawModel, so a hidden frame does not answer in the plan.
  const bool hideFrame = HidesFrameInView(renderer->GetViewKind(buffer));
  if (hideFrame) bodyMaker_->SetFrameVisible(*model_, false);
  renderer->DrawModelIds(buffer, *model_);
  if (hideFrame) bodyMaker_->SetFrameVisible(*model_, true);
}

void DeckStairs::AddToRenderBatch(RenderBatch& batch) {
  if (HasLiveModel()) batch.AddModel(*model_);
}

void DeckStairs::HitTest(PickContext& context) {
  if (!HasLiveModel()) return;
  if (!context.Accepts(this)) return;
  const float before = context.bestDistance;
  bodyMaker_->PickModel(*model_, context, *this);
  // The stairs are reported only if their model was hit nearer than anything the context had found
  // before.
  if (context.bestDistance < before) context.ReportObject(this);
}

bool DeckStairs::GetScreenRect(ScreenRect& out, int) {
  if (!HasLiveModel()) return false;
  return bodyMaker_->GetScreenRect(*model_, out);
}

void DeckStairs::AddToLightmap(LMapMgr& builder) {
  if (HasLiveModel()) bodyMaker_->AddToLightmap(*model_, builder);
}

void DeckStairs::ClearLightmaps() {
  if (HasLiveModel()) bodyMaker_->ClearLightmaps(*model_);
}

void DeckStairs::CollectResources(std::vector<Resource*>& list) {
  if (!GetDeck()) return;
  if (HasLiveModel()) bodyMaker_->CollectResources(*this, *model_, list);
}

void DeckStairs::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene || !GetDeck()) return;
  scene->Materials().AddToMaterialsList(kBuildingCategoryId, kDeckStairsItemId, GetTreadTexture(),
                                        static_cast<float>(treadCount_), 0, kStepsUnitId);
}

PanelRequest DeckStairs::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

// ---- Keys.

void DeckStairs::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WriteInt("Version", kVersion);
  // The keys are written in runs, with the edge point and the three materials in between. Load
  // reads the same runs in the same order, so a change here needs its match there.
  Props().Save(*this, stream, "Width", "RightRailing");
  edge_.Save(stream);
  Props().Save(*this, stream, "TreadUseDeck", "HideGapLines");
  tread_.Save(stream);
  riser_.Save(stream);
  stringer_.Save(stream);
  Props().Save(*this, stream, "AddSkirting", "RoundNosing");
}

void DeckStairs::Load(PersistStream& stream) {
  Object::Load(stream);
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  Matrix4 xform;
  stream.ReadMatrix("Xform", xform, kIdentityMatrix);
  Props().Load(*this, stream, "Width", "RightRailing", version);
  edge_.Load(stream);
  // Version 0 also stands for a missing version key. The place then comes from the stored matrix,
  // or is the origin if that is not finite.
  if (version == 0) {
    const Point3 t = xform.GetTranslation();
    edge_.pos = std::isfinite(t.x) && std::isfinite(t.z) ? Point3(t.x, 0.0f, t.z) : Point3();
  }
  if (version == 200) {
    // In this version one switch covered all three parts and each part stored only a texture name,
    // so the switch is copied to the three members. A missing name reads as the wood texture.
    bool useDeck = true;
    stream.ReadBool("UseDeckMaterial", useDeck, true);
    treadUseDeck_ = useDeck;
    riserUseDeck_ = useDeck;
    stringerUseDeck_ = useDeck;
    const QString wood = QString::fromLatin1(kWoodTexture);
    QString texture;
    stream.ReadPath("TreadTex", texture, wood);
    tread_.SetTextureByName(texture);
    stream.ReadPath("RiserTex", texture, wood);
    riser_.SetTextureByName(texture);
    stream.ReadPath("StringerTex", texture, wood);
    stringer_.SetTextureByName(texture);
    tread_.UpdateTransform();
    riser_.UpdateTransform();
    stringer_.UpdateTransform();
  }
  // The keys of later versions (the table's rows say which).
  Props().Load(*this, stream, "TreadUseDeck", "HideGapLines", version);
  if (version > 200) {
    tread_.Load(stream);
    riser_.Load(stream);
    stringer_.Load(stream);
  }
  Props().Load(*this, stream, "AddSkirting", "RoundNosing", version);

  pendingAttach_ = false;
  if (Deck* deck = GetDeck()) {
    deck->AddStairs(this);
    Rebuild();
  } else {
    // Attaching by the stored point rebuilds.
    AttachTo(edge_.pos, 0, Deck::kNoEdgePoint, nullptr);
    // A deck stored after its stairs is read later: the stairs look for it
    // again once the whole block is in.
    if (!GetDeck()) pendingAttach_ = true;
  }
}

void DeckStairs::RemapRefs(PersistStream& stream) {
  Object::RemapRefs(stream);
  if (!pendingAttach_ || GetDeck()) return;
  // Cleared before the search, so the second try is made only once.
  pendingAttach_ = false;
  AttachTo(edge_.pos, 0, Deck::kNoEdgePoint, nullptr);
}
