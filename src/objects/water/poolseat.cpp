// Pool seats and pool stairs: construction, the rebuild through the body
// maker, drawing, picking, material binding and the materials list. Their
// property records, edits, keys and set-up are in poolseat_props.cpp.

#include "objects/water/poolseat.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/proprecord.h"
#include "core/renderbatch.h"
#include "core/scene.h"
#include "core/viewmaterial.h"
#include "core/walkthroughstate.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "objects/water/pool.h"
#include "objects/water/poolseatbody.h"
#include "util/appservices.h"
#include "util/units.h"

namespace {

// A change of the reference height below this does not evaluate the
// outline a second time.
constexpr float kHeightChange = 0.00001f;
// The plan lines and the pick plane lie this far above the top.
constexpr float kPlanLift = 1.0f;
// The squared pick tolerance on screen: 8 pixels.
constexpr float kPickTolerance = 64.0f;
constexpr int kTopView = 1;
// Pick kinds: 1 the perspective view's line pick, 8 the plan pick that
// leaves the plane alone.
constexpr int kLinePick = 1;
constexpr int kPlanPickWithoutPlane = 8;

}  // namespace

PoolSeatBase::PoolSeatBase(int id, uint32_t serial, bool stairs)
    : Object(id, serial), outline_(std::make_unique<Shape>(0)), stairs_(stairs) {
  // A seat may be drawn as several curves; stairs are one flight.
  outline_->SetMultiCurve(!stairs);
  const intptr_t context = stairs ? kClassPoolStairs : kClassPoolSeat;
  finishMaterial_.Init(kPropFinishMaterial, QString::fromLatin1(kFinishTexture),
                       QString::fromLatin1(kFinishFolders), QStringLiteral("Material"),
                       QStringLiteral("Pool Decking"), context, 0, kHideFlags);
  if (stairs) {
    nosingMaterial_.Init(PoolStairs::kPropNosingMaterial,
                         QString::fromLatin1(PoolStairs::kNosingTexture),
                         QString::fromLatin1(kBandFolders), QStringLiteral("Material"),
                         QStringLiteral("Pool Nosing"), context, 0, kHideFlags);
    tileMaterial_.Init(PoolStairs::kPropTileMaterial, QString::fromLatin1(PoolStairs::kTileTexture),
                       QString::fromLatin1(kBandFolders), QStringLiteral("Material"),
                       QStringLiteral("Pool Tile"), context, 0, kHideFlags);
  }
  SetFlags(kOwnFlags, true);
  if (AppServices* services = GetAppServices()) modelNumber_ = services->NextRunningNumber();
  SyncBodyMaker();
}

PoolSeatBase::~PoolSeatBase() { ReleaseBody(); }

QString PoolSeatBase::GetModelName() const {
  return QStringLiteral("%1%2")
      .arg(QLatin1String(stairs_ ? "PoolStairs" : "PoolSeat"))
      .arg(modelNumber_);
}

// ---- The body.

bool PoolSeatBase::SyncBodyMaker() {
  PoolSeatBodyMaker* current = GetMaker<PoolSeatBodyMaker>();
  if (bodyMaker_ != current) {
    // What came from a maker that is no longer registered is not followed.
    model_ = nullptr;
    solid_ = nullptr;
    bodyMaker_ = current;
  }
  if (!bodyMaker_) return false;
  if (!model_) model_ = bodyMaker_->TakeModel(GetModelName());
  return model_ != nullptr;
}

void PoolSeatBase::ReleaseBody() {
  if (bodyMaker_ && bodyMaker_ == GetMaker<PoolSeatBodyMaker>()) {
    if (solid_) bodyMaker_->DeleteSolid(solid_);
    if (model_) bodyMaker_->ReleaseModel(model_);
  }
  solid_ = nullptr;
  model_ = nullptr;
  bodyMaker_ = nullptr;
}

Object* PoolSeatBase::GetLivePool() const {
  auto* pool = pool_.GetObject<Object>();
  if (!pool || !pool->IsKindOf(kClassPool)) return nullptr;
  // A pool taken out of the design (deleted, held by the undo history)
  // does not count: every pool of a design is filed in its index.
  if (GetObjectScene() && !pool->HasFlags(kObjectIndexed)) return nullptr;
  return pool;
}

// ---- Rebuild.

void PoolSeatBase::EvaluateOutline(float height) {
  outline_->UpdateOutline(0, height, kFarValue, false, kFarValue);
}

void PoolSeatBase::Rebuild() {
  EvaluateOutline(referenceHeight_ - depth_);
  if (IsUpdating()) return;
  const bool live = SyncBodyMaker();
  if (solid_ && bodyMaker_) bodyMaker_->DeleteSolid(solid_);
  solid_ = nullptr;

  const float previous = referenceHeight_;
  PoolSeatBuilt built;
  if (live) {
    PoolSeatBuild build;
    build.stairs = stairs_;
    build.nosingSize = nosingSize_;
    build.addNosing = addNosing_;
    build.addTile = addTile_;
    build.tileSize = tileSize_;
    build.rise = rise_;
    build.run = run_;
    // The count is stored as given (a file or a typed value may hold any
    // integer); no flight is built with more steps than a pool could hold.
    build.numSteps = std::min(numSteps_, kMaxBuiltSteps);
    build.depth = depth_;
    bodyMaker_->Build(*this, build, *model_, built);
    ++buildCount_;
    // A height the builder could not make stays where it was.
    if (std::isfinite(built.referenceHeight)) referenceHeight_ = built.referenceHeight;
  }
  pool_ = built.pool;
  planLines_ = std::move(built.planLines);
  solid_ = built.solid;

  // The nosing band's texture size (the seat's nosing material, which
  // publishes no records, is reached through its own base id all the same).
  nosingMaterial_.SetProp(nosingMaterial_.GetBaseId() + ObjectMaterial::kSize,
                          PropFloatText(nosingSize_));
  nosingMaterial_.UpdateTransform();

  if (std::fabs(referenceHeight_ - previous) >= kHeightChange)
    EvaluateOutline(referenceHeight_ - depth_);
  drawnHeight_ = referenceHeight_ - depth_;

  // The bounds of the outline where it ended up (a build that moved the
  // reference height moved the outline with it), and of the model.
  bounds_ = outline_->outline.bounds;
  BoundingBox modelBox;
  if (live && bodyMaker_->GetModelBounds(*model_, modelBox)) {
    bounds_.Extend(modelBox.min);
    bounds_.Extend(modelBox.max);
  }
  UpdateIndex();
}

// ---- Fixed answers and object operations.

Matrix4 PoolSeatBase::GetMatrix() const { return outline_->xform; }

void PoolSeatBase::SetMatrix(const Matrix4& matrix) {
  outline_->xform = matrix;
  Rebuild();
}

bool PoolSeatBase::GetScreenRect(ScreenRect& out, int) {
  return outline_->GetScreenRect(out, nullptr);
}

void PoolSeatBase::AddToRenderBatch(RenderBatch& batch) {
  if (model_ && bodyMaker_ && bodyMaker_ == GetMaker<PoolSeatBodyMaker>()) batch.AddModel(*model_);
}

void PoolSeatBase::AddToLightmap(LMapMgr& builder) {
  if (model_ && bodyMaker_ && bodyMaker_ == GetMaker<PoolSeatBodyMaker>())
    bodyMaker_->AddToLightmap(*model_, builder);
}

void PoolSeatBase::ClearLightmaps() {
  if (model_ && bodyMaker_ && bodyMaker_ == GetMaker<PoolSeatBodyMaker>())
    bodyMaker_->ClearLightmaps(*model_);
}

int PoolSeatBase::EndUpdate() {
  const int result = Object::EndUpdate();
  Rebuild();
  return result;
}

void PoolSeatBase::Update() {
  if (WalkthroughRunningInScene() || !HasFlags(kRefiledFlag)) return;
  Rebuild();
}

void PoolSeatBase::AfterMaterialsList() { Rebuild(); }

PanelRequest PoolSeatBase::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(GetClassId(), selection);
}

// ---- Drawing.

void PoolSeatBase::DrawModel(RenderContext& context) {
  Object::DrawModel(context);
  ObjectRenderer* renderer = GetObjectRenderer();
  if (!renderer) return;
  const int view = renderer->GetViewKind(context);
  // Seats show their lines in the plan and top views; stairs in every view
  // but the perspective one.
  const bool planLines =
      stairs_ ? view != kObjectViewPerspective : (view == kObjectViewPlan || view == kTopView);
  if (!planLines) return;
  const float depthKey = renderer->GetCameraHeight(context) - (referenceHeight_ - depth_);
  renderer->QueueDeferred(context, depthKey, *this, false, true);
}

void PoolSeatBase::DrawFootprint(RenderContext& context) { DrawPlanLines(context); }

void PoolSeatBase::DrawPlanLines(RenderContext& context) {
  auto* pool = dynamic_cast<Pool*>(GetLivePool());
  DrawTarget* target = GetDrawTarget(context);
  if (!pool || !target) return;
  uint32_t colour = kPlanLineColor;
  const ViewMaterial& look = pool->FinishMaterial();
  if (look.IsCustomView() && look.GetPlanLineStyle().type != 0)
    colour = look.GetPlanLineStyle().colour;
  for (const std::vector<Point3>& line : planLines_) {
    if (line.empty()) continue;
    // The seat's lines at its top; each flight line at its own step.
    const float y = (stairs_ ? line.front().y : drawnHeight_) + kPlanLift;
    std::vector<Point3> raised = line;
    for (Point3& p : raised) p.y = y;
    target->DrawPlanCurve(raised.data(), static_cast<int>(raised.size()), false, true, colour);
  }
}

// ---- Picking.

void PoolSeatBase::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  const Point3 up(0.0f, 1.0f, 0.0f);
  if ((context.IsPlanKind() && context.viewKind != kPlanPickWithoutPlane) ||
      context.viewKind == kLinePick) {
    const float height = referenceHeight_ - depth_ + kPlanLift;
    const Plane plane(0.0f, 1.0f, 0.0f, -height);
    Point3 hit;
    if (plane.SignedDistance(context.origin) > -kHeightChange &&
        IntersectSegmentPlane(context.origin, context.end, plane, &hit) &&
        outline_->outline.ContainsPoint(hit)) {
      context.ReportHit(this, hit, up, (hit - context.origin).Length(), -1, 0);
    }
  }
  if (context.viewKind == kLinePick) {
    Point3 onOutline;
    int segment = 0;
    const float distance = outline_->outline.PickDistance(context, onOutline, segment,
                                                          kPickTolerance);
    if (distance < kFarValue) context.ReportHit(this, onOutline, up, distance, -1, 0);
  }
  if (model_ && bodyMaker_ && bodyMaker_ == GetMaker<PoolSeatBodyMaker>()) {
    const float before = context.bestDistance;
    bodyMaker_->PickModel(*model_, context, *this);
    if (context.bestDistance < before) context.ReportObject(this);
  }
}

// ---- Materials.

bool PoolSeatBase::HasPoolPlanLook(Object* pool, int viewKind) const {
  auto* livePool = dynamic_cast<Pool*>(pool);
  if (!livePool || viewKind != kObjectViewPlan) return false;
  const ViewMaterial& look = livePool->FinishMaterial();
  return look.IsCustomView() &&
         look.GetPlanMaterial().GetTextureName() != look.GetMainMaterial().GetTextureName();
}

void PoolSeatBase::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  if (!state || !material || !bodyMaker_ || bodyMaker_ != GetMaker<PoolSeatBodyMaker>()) return;
  const int part = bodyMaker_->PartIdOf(*material);
  auto* pool = dynamic_cast<Pool*>(GetLivePool());
  const ObjectScene* scene = GetObjectScene();
  const int view = scene ? scene->GetActiveViewKind() : kObjectViewPerspective;
  const bool planLook = HasPoolPlanLook(pool, view);
  // The pool's look: its plan material where the view shows its plan look,
  // else its own finish.
  auto applyPoolLook = [&] {
    ViewMaterial& look = pool->FinishMaterial();
    if (planLook) {
      ObjectMaterial plan = look.GetPlanMaterial();
      plan.Apply(*state, *material);
    } else {
      look.Apply(*state, *material);
    }
  };
  switch (part) {
    case kTilePart:
      tileMaterial_.Apply(*state, *material);
      return;
    case kFinishPart:
      if (!pool || (!usePoolMaterial_ && !planLook)) {
        finishMaterial_.Apply(*state, *material);
      } else {
        applyPoolLook();
      }
      return;
    case kNosingPart:
      if (!pool || !planLook) {
        nosingMaterial_.Apply(*state, *material);
      } else {
        applyPoolLook();
      }
      return;
    default:
      return;
  }
}

void PoolSeatBase::CollectResources(std::vector<Resource*>& list) {
  if (model_ && bodyMaker_ && bodyMaker_ == GetMaker<PoolSeatBodyMaker>())
    bodyMaker_->CollectResources(*this, *model_, list);
}

void PoolSeatBase::AddToMaterialsList() {
  auto* pool = dynamic_cast<Pool*>(GetLivePool());
  if (!pool) return;
  Rebuild();
  if (!model_ || !bodyMaker_ || bodyMaker_ != GetMaker<PoolSeatBodyMaker>()) return;
  std::vector<PoolSeatArea> areas;
  bodyMaker_->CollectAreas(*model_, areas);

  // The finish surfaces by texture, in the order met; the nosing and tile
  // bands count with the first of them. Each surface is counted once.
  std::vector<std::pair<QString, float>> finish;
  float bands = 0.0f;
  for (const PoolSeatArea& area : areas) {
    if (area.partId == kFinishPart) {
      auto it = std::find_if(finish.begin(), finish.end(),
                             [&](const auto& entry) { return entry.first == area.textureName; });
      if (it == finish.end()) {
        finish.emplace_back(area.textureName, area.area);
      } else {
        it->second += area.area;
      }
    } else if (area.partId == kNosingPart || area.partId == kTilePart) {
      bands += area.area;
    }
  }
  if (finish.empty()) finish.emplace_back(QString(), 0.0f);
  finish.front().second += bands;

  Scene* scene = ::GetScene();
  const QString category = QStringLiteral("Pool");
  const QString item = QStringLiteral("Pool Finish");
  const int unit = static_cast<int>(ValueKind::Area);
  for (const auto& [texture, amount] : finish) {
    if (amount == 0.0f) continue;
    if (usePoolMaterial_) {
      if (scene) {
        scene->Materials().AddTextureToMaterialsList(
            category, item, pool->FinishMaterial().GetMainMaterial().GetTextureName(), amount,
            unit);
      }
      pool->AddFinishArea(amount);
    } else if (scene) {
      scene->Materials().AddTextureToMaterialsList(category, item, texture, amount, unit);
    }
  }
}
