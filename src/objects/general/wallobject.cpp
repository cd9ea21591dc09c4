#include "objects/general/wallobject.h"

#include <algorithm>
#include <cmath>

#include "core/controltable.h"
#include "core/filemgr.h"
#include "core/objectiterator.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/sceneobjectlist.h"
#include "core/viewmaterial.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "objects/general/accessory.h"
#include "objects/general/walltrim.h"
#include "objects/plan/cadshape.h"
#include "objects/plan/cadsymbol.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/edition.h"
#include "util/paths.h"

namespace {

// String ids of the panel.
constexpr int kModelId = 6329;
constexpr int kWidthId = 6425;
constexpr int kHeightId = 6303;
constexpr int kElevationId = 6289;
constexpr int kSymbolLabelId = 6122;      // "Symbol"
constexpr int kSymbolsCategoryId = 5367;  // "Symbols"
constexpr int kEnableBumpId = 9198;

constexpr int kKindLength = 1;
constexpr int32_t kVersion = 101;
constexpr float kLowestElevation = -120.0f;
constexpr float kHighestElevation = 1800.0f;
constexpr float kElevationSliderMax = 240.0f;

const QString& DefaultModelFolder() {
  static const QString folder = QStringLiteral("data\\default\\");
  return folder;
}

const QString& DefaultModel() {
  static const QString path = QStringLiteral("data\\default\\default.qvm");
  return path;
}

QString Text(int id) { return platform::LoadString(id); }

bool NearlyZero(const Point3& p) {
  constexpr float kTiny = 0.00001f;
  return std::fabs(p.x) <= kTiny && std::fabs(p.y) <= kTiny && std::fabs(p.z) <= kTiny;
}

// A float from a file or a panel kept finite.
float Finite(float value, float def) { return std::isfinite(value) ? value : def; }

PropRecord SizeRecord(int id, int labelId, float value, float minimum, float maximum) {
  return PropRecord::InitFloat(id, kKindLength, value, 0, minimum, maximum, Text(labelId), minimum,
                               maximum, 1, 0);
}

WallTrimPainter* gTrimPainter = nullptr;

PropRecord SymbolRecord(const QString& path) {
  return PropRecord::InitPicker(WallObject::kPropSymbol, path, kUISymbol, Text(kSymbolLabelId),
                                QString::fromLatin1(WallObject::kSymbolFolder),
                                Text(kSymbolsCategoryId), kClassWallObject, 0);
}

// A symbol part's plan extent as the symbol file placed it: a plan shape's
// outline points, any other part's bounds.
BoundingBox WallSymbolPartBounds(Object& part) {
  if (part.IsKindOf(kClassCadShape)) {
    if (const Shape* shape = part.GetShape()) return shape->outline.bounds;
  }
  return part.GetBounds();
}

// The opening band of a door or window symbol: a closed, opaque plan shape
// of four outline points, two of them on the symbol's lowest z.
bool IsWallSymbolReference(Object& part, float lowestZ) {
  if (!part.IsKindOf(kClassCadShape)) return false;
  const auto& shape = static_cast<CadShape&>(part);
  const Shape* outline = shape.GetShape();
  if (!outline || outline->outline.points.size() != 4 || !shape.IsClosed()) return false;
  if (shape.GetTransparency() >= 0.00001f) return false;
  int onLowest = 0;
  for (const Point3& p : outline->outline.points) {
    if (std::fabs(p.z - lowestZ) < 1.0f) ++onLowest;
  }
  return onLowest == 2;
}

// The placement that stretches a box of parts to the fitted size: its
// middle (x) and its start (z) or middle (z) to the origin, then scaled.
Matrix4 WallSymbolFit(float cx, float cz, float sx, float sz, float dz) {
  Matrix4 m = Matrix4::Translation(-cx, 0.0f, -cz) * Matrix4::Scaling(sx, 1.0f, sz);
  m.AddTranslationXYZ(0.0f, 0.0f, dz);
  return m;
}

}  // namespace

// ---- The registration and the tint.

WallTrimPainter::~WallTrimPainter() = default;

WallTrimPainter* GetWallTrimPainter() { return gTrimPainter; }

WallTrimPainter* SetWallTrimPainter(WallTrimPainter* painter) {
  WallTrimPainter* previous = gTrimPainter;
  gTrimPainter = painter;
  return previous;
}

void TintWallTexturePixels(uint32_t* pixels, int count, uint32_t colour, bool lowEnd) {
  const uint32_t red = (colour >> 16) & 0xFF;
  const uint32_t green = (colour >> 8) & 0xFF;
  const uint32_t blue = colour & 0xFF;
  for (int i = 0; i < count; ++i) {
    uint32_t& pixel = pixels[i];
    const uint32_t alpha = pixel >> 24;
    const uint32_t rgb = pixel & 0x00FFFFFF;
    if (alpha < 0x66) {
      pixel = rgb;
    } else if (alpha <= 0x80) {
      pixel = (lowEnd ? 0xFF000000u : 0xB4000000u) | rgb;
    } else if (alpha <= 0xC0) {
      const uint32_t l =
          150 * ((pixel >> 8) & 0xFF) + 76 * ((pixel >> 16) & 0xFF) + 28 * (pixel & 0xFF);
      pixel =
          0xFF000000u | (((l * red) >> 16) << 16) | (((l * green) >> 16) << 8) | ((l * blue) >> 16);
    } else {
      pixel = 0xFF000000u | rgb;
    }
  }
}

// ---- The attachment.

WallHost::~WallHost() = default;

WallHost* AsWallHost(Control* control) {
  if (!control || !control->IsKindOf(kClassBuilding)) return nullptr;
  return dynamic_cast<WallHost*>(control);
}

void OutlineAttachment::Save(PersistStream& stream) const {
  host.Write(stream);
  stream.WriteInt("ID", pointId);
  stream.WriteFloat("Dist", position);
}

void OutlineAttachment::Load(PersistStream& stream) {
  host.Read(stream);
  stream.ReadInt("ID", pointId, 0);
  stream.ReadFloat("Dist", position, 0.0f);
  position = Finite(position, 0.0f);
}

// ---- Life cycle.

WallObject::WallObject(int id, uint32_t serial) : GateBase(id, serial) {
  if (IsPhotoEdition()) {
    if (ControlTable* table = ControlTable::Current())
      symbol_.Set(table->CreateControl(kClassCadSymbol));
  }
}

WallObject::~WallObject() {
  if (WallHost* host = Host()) host->RemoveWallObject(*this);
  attachment_.host = ControlRef();
  if (!GetAppServices()->IsShuttingDown()) {
    if (ControlTable* table = ControlTable::Current()) {
      if (Control* symbol = symbol_.Get()) table->QueueControlDeletion(symbol);
    }
  }
}

WallHost* WallObject::Host() const { return AsWallHost(attachment_.host.Get()); }

Object* WallObject::GetHost() const {
  WallHost* host = Host();
  return host ? &host->AsObject() : nullptr;
}

// ---- Measuring.

BoundingBox WallObject::LocalBounds() const {
  AccessoryModelMaker* maker = Maker();
  if (!model_ || !maker) return BoundingBox(Point3(), Point3(1.0f, 1.0f, 1.0f));
  const Matrix4 root = maker->GetRootMatrix(*model_);
  maker->PlaceModel(*model_, kIdentityMatrix, enableBump_);
  const BoundingBox box = maker->GetBounds(*model_, false);
  maker->PlaceModel(*model_, root, enableBump_);
  if (box.min.x > box.max.x) return BoundingBox(Point3(), Point3());
  return box;
}

void WallObject::RefreshBounds() {
  AccessoryModelMaker* maker = Maker();
  bounds_.Clear();
  if (model_ && maker) {
    bounds_ = maker->GetBounds(*model_, false);
  } else {
    // Without a model the object stands for a box of its size at its
    // placement.
    BoundingBox box(Point3(), size_);
    box.Transform(root_);
    bounds_ = box;
  }
  AddSymbolBounds();
}

void WallObject::AddSymbolBounds() {
  CadSymbol* symbol = GetPlanSymbol();
  if (!symbol) return;
  BoundingBox plan = symbol->GetBounds();
  if (!plan.IsValid()) return;
  // The symbol is flat: it covers the model's height range.
  if (bounds_.IsValid()) {
    plan.min.y = bounds_.min.y;
    plan.max.y = bounds_.max.y;
  }
  bounds_.Extend(plan.min);
  bounds_.Extend(plan.max);
}

void WallObject::GetAnchor(Point3& out) const {
  const Point3 t = root_.GetTranslation();
  out = Point3(t.x, elevation_, t.z);
}

void WallObject::GetScale(Point3& out) const {
  out = Point3(size_.x / naturalSize_.x, size_.y / naturalSize_.y, size_.z / naturalSize_.z);
}

float WallObject::ClampElevationToWall() const {
  WallHost* host = Host();
  if (!host) return elevation_;
  float wallHeight = host->GetWallHeight();
  if (host->IsPointParamPositive(attachment_.pointId) && wallHeight < kTallWallHeight)
    wallHeight = kTallWallHeight;
  const BoundingBox local = LocalBounds();
  const float lower = -local.min.y - kElevationMargin;
  const float upper = wallHeight - size_.y / naturalSize_.y * local.max.y + kElevationMargin;
  float value = std::min(elevation_, upper);
  value = std::max(value, lower);
  return value;
}

// ---- Placing.

bool WallObject::ComputeWallMatrix(const OutlineAttachment& attachment, Matrix4& matrix,
                                   Matrix4* frame) const {
  WallHost* host = AsWallHost(attachment.host.Get());
  if (!host) return false;
  const Point3 scale(size_.x / naturalSize_.x, size_.y / naturalSize_.y, size_.z / naturalSize_.z);
  Matrix4 placed;
  if (!host->PlaceOnWall(placed, attachment, ClampElevationToWall(), scale)) return false;
  if (frame) *frame = placed;

  const BoundingBox local = LocalBounds();
  float depth = -local.max.z;
  if (local.max.z - local.min.z < kThinModel) depth -= kThinModelSetBack;
  Matrix4 m;
  if (mirrored_) {
    const Point3 c = local.Center();
    m = Matrix4::Translation(-c.x, -c.y, -c.z) * Matrix4::Scaling(-1.0f, 1.0f, 1.0f) *
        Matrix4::Translation(c.x, c.y, c.z);
  }
  m.AddTranslationXYZ(0.0f, 0.0f, depth);
  matrix = m * placed;
  return true;
}

Point3 WallObject::WallPointOf(const Matrix4& matrix) const {
  if (!matrix.IsMirrored()) return matrix.GetTranslation();
  // A mirrored placement turns the model about the middle of its bounds,
  // so its origin lies across the model from the wall point: the model's
  // point that the mirroring takes onto the origin stands for it.
  return TransformCoord(Point3(2.0f * LocalBounds().Center().x, 0.0f, 0.0f), matrix);
}

void WallObject::SetMatrix(const Matrix4& matrix) {
  Matrix4 placed = matrix;
  Matrix4 frame = matrix;
  WallHost* host = Host();
  if (host) {
    // A building being edited re-places its wall objects when it is done.
    if (host->AsObject().IsUpdating()) return;
    OutlineAttachment found;
    Point3 wallPoint;
    const float distance = host->FindWallPoint(WallPointOf(matrix), found, 0, wallPoint);
    if (distance < WallHost::kNoWallPoint) {
      attachment_.host = found.host;
      attachment_.pointId = found.pointId;
      attachment_.position = found.position;
      Matrix4 inWall;
      Matrix4 inFrame;
      if (ComputeWallMatrix(attachment_, inWall, &inFrame)) {
        placed = inWall;
        frame = inFrame;
      }
    }
    host = Host();
  }
  root_ = placed;
  // The root matrix and every mesh's surface-detail switch.
  if (AccessoryModelMaker* maker = Maker(); maker && model_)
    maker->PlaceModel(*model_, root_, enableBump_);
  FitSymbol(frame);
  RefreshBounds();
  if (host) planHeight_ = host->AsObject().GetDrapeOffset() + 1.0f;
  UpdateIndex();
}

void WallObject::SetModel(const QString& path, const Matrix4& matrix) {
  const QString stored = MakePathRelative(path);
  if (overrides_) {
    if (!model_ || !Maker() ||
        Maker()->GetFileName(*model_).compare(stored, Qt::CaseInsensitive) != 0)
      overrides_->ClearEntries();
  }
  // The path asked for is kept (and saved) even when the file is missing
  // and the fallback model stands in for it, so that a design saved
  // meanwhile still names its own model.
  path_ = stored;
  TakeModel(stored);

  WallHost* host = Host();
  if (model_) {
    if (host) {
      trimColour_ = host->GetTrimColour();
      if (WallTrimPainter* painter = GetWallTrimPainter())
        painter->ColourTrim(*model_, trimColour_);
    }
    if (HasPartMaterials()) overrides_->ApplyTo(*model_);
  }

  const BoundingBox local = LocalBounds();
  const Point3 extent = local.min.x <= local.max.x ? local.Size() : Point3();
  naturalSize_ = Point3(extent.x > 1.0f ? extent.x : 1.0f, extent.y > 1.0f ? extent.y : 1.0f,
                        extent.z > 1.0f ? extent.z : 1.0f);
  if (NearlyZero(size_)) size_ = naturalSize_;
  size_.z = naturalSize_.z;

  SetMatrix(matrix);

  WallTrimPainter* painter = GetWallTrimPainter();
  if (Host() && model_ && painter) painter->TintTextures(*model_, trimColour_);
}

void WallObject::Setup(const QString& path, const Point3& position, float elevation) {
  elevation_ = Finite(elevation, 0.0f);
  size_ = Point3();
  Matrix4 at;
  at.SetTranslation(position);
  SetModel(path, at);
}

void WallObject::InitAt(const Point3& position, const PropRecordList& defaults) {
  Setup(defaults.GetString(kDefaultModelRecord, DefaultModel()), position,
        defaults.GetFloat(kDefaultElevationRecord, 0.0f));
  if (GetPlanSymbol())
    LoadSymbol(GetDefaultSymbol(defaults.GetString(kDefaultSymbolRecord, QString())));
}

bool WallObject::AttachToWall(const OutlineAttachment& given) {
  // A copy: the caller may pass the object's own attachment, which Detach
  // clears.
  const OutlineAttachment attachment = given;
  WallHost* host = AsWallHost(attachment.host.Get());
  Matrix4 placed;
  if (!host || !ComputeWallMatrix(attachment, placed)) return false;
  Detach();
  attachment_ = attachment;
  host->AddWallObject(*this);
  SetModel(path_, placed);
  return true;
}

void WallObject::FollowHost() {
  WallHost* host = Host();
  Matrix4 placed;
  Matrix4 frame;
  if (!host || !ComputeWallMatrix(attachment_, placed, &frame)) return;
  root_ = placed;
  if (AccessoryModelMaker* maker = Maker(); maker && model_)
    maker->PlaceModel(*model_, root_, enableBump_);
  FitSymbol(frame);
  if (host->GetTrimColour() != trimColour_) SetModel(path_, placed);
  RefreshBounds();
  planHeight_ = host->AsObject().GetDrapeOffset() + 1.0f;
  UpdateIndex();
}

bool WallObject::FindHostPoint(Object& candidate, const Point3& point, int snapMode,
                               OutlineAttachment& found, float& score) {
  WallHost* host = AsWallHost(&candidate);
  if (!host) return false;
  Point3 wallPoint;
  const float distance = host->FindWallPoint(point, found, snapMode, wallPoint);
  if (distance >= WallHost::kNoWallPoint) return false;
  score = distance + 0.01f * host->GetElevation();
  return true;
}

void WallObject::LeaveHost() {
  if (WallHost* host = Host()) host->RemoveWallObject(*this);
}

int WallObject::EndUpdate() {
  const int count = Object::EndUpdate();
  SetMatrix(root_);
  return count;
}

void WallObject::SetElevation(float inches) { elevation_ = Finite(inches, elevation_); }

void WallObject::Move(const Matrix4& start, const Point3& anchor, const Point3& offset,
                      bool vertical, bool snap) {
  if (WallHost* host = Host()) {
    const Object& building = host->AsObject();
    if (building.HasFlags(kObjectIndexed) && building.IsSelected()) return;
  }
  if (vertical) {
    elevation_ = Finite(offset.y + std::max(anchor.y, 0.0f), elevation_);
    elevation_ = ClampElevationToWall();
    if (snap && std::fabs(elevation_) < kElevationSnap) elevation_ = 0.0f;
    SetMatrix(start);
    return;
  }
  Matrix4 moved = start;
  moved.AddTranslation(offset);
  SetMatrix(moved);
}

void WallObject::Scale(const Matrix4& start, const Point3& pivot, const Point3& anchor,
                       const Point3& startScale, const Point3& factor) {
  const Point3 k(1.0f + factor.x, 1.0f + factor.y, 1.0f + factor.z);
  const Point3 position(pivot.x + (anchor.x - pivot.x) * k.x, pivot.y + (anchor.y - pivot.y) * k.y,
                        pivot.z + (anchor.z - pivot.z) * k.z);
  size_ = Point3(naturalSize_.x * startScale.x * k.x, naturalSize_.y * startScale.y * k.y,
                 naturalSize_.z * startScale.z * k.z);
  size_.x = std::clamp(Finite(size_.x, naturalSize_.x), minSize_, maxSize_);
  size_.y = std::clamp(Finite(size_.y, naturalSize_.y), minSize_, maxSize_);
  size_.z = naturalSize_.z;
  Matrix4 placed = root_;
  placed.SetTranslation(position);
  SetMatrix(placed);
}

bool WallObject::SnapPoint(Point3& out, const Point3& point, int mode) {
  out = point;
  WallHost* host = Host();
  if (!host) return false;
  OutlineAttachment found;
  Point3 wallPoint;
  if (host->FindWallPoint(point, found, mode, wallPoint) >= WallHost::kNoWallPoint) return false;
  out = wallPoint;
  return true;
}

void WallObject::BakeTransform(const Matrix4& matrix) {
  flipHoriz_ = !flipHoriz_;
  mirrored_ = !mirrored_;
  SetMatrix(GetMatrix() * matrix);
}

void WallObject::Flip() {
  flipHoriz_ = !flipHoriz_;
  attachment_.position = 1.0f - attachment_.position;
  mirrored_ = !mirrored_;
}

// ---- The plan symbol.

CadSymbol* WallObject::GetPlanSymbol() const { return symbol_.GetObject<CadSymbol>(); }

QString WallObject::GetSymbolPath() const {
  const CadSymbol* symbol = GetPlanSymbol();
  return symbol ? symbol->GetPath() : QString();
}

bool WallObject::UsesPlanSymbol() const {
  if (!GetPlanSymbol() || CadObject::MainViewKind() != kObjectViewPlan) return false;
  WallHost* host = Host();
  if (!host) return false;
  const ViewMaterial* appearance = host->AsObject().GetViewMaterial();
  return appearance && appearance->IsCustomView();
}

void WallObject::LoadSymbol(const QString& name) {
  CadSymbol* symbol = GetPlanSymbol();
  if (!symbol) return;
  QString path = name;
  bool found = false;
  if (!path.isEmpty()) {
    SuperFileMgr* files = GetSuperFileMgr();
    found = files && files->Exists(SplitEntryPath(path));
  }
  if (!found) path = GetDefaultSymbol(path);

  // At the origin in its own size: the fitting places it.
  if (symbol->SetSymbol(path, Point3(), Point2(0.0f, 0.0f), 0.0f, 0.0f, false, false)) {
    symbolPartMatrices_ = symbol->GetPartMatrices();
    openingParts_.clear();
    swingParts_.clear();
    const int count = symbol->GetPartCount();
    const BoundingBox all = symbol->GetBounds();
    int reference = -1;
    for (int i = 0; i < count && all.IsValid(); ++i) {
      Object* part = symbol->GetPart(i);
      if (part && IsWallSymbolReference(*part, all.min.z)) {
        reference = i;
        break;
      }
    }
    if (reference >= 0) {
      // The opening band and what lies on it stay in the wall; the other
      // shapes swing out of it. Other kinds of parts keep their place.
      openingParts_.push_back(reference);
      const BoundingBox band = symbol->GetPart(reference)->GetBounds();
      for (int i = 0; i < count; ++i) {
        Object* part = symbol->GetPart(i);
        if (i == reference || !part || !part->IsKindOf(kClassCadShape)) continue;
        const BoundingBox box = part->GetBounds();
        if (band.ContainsWithin(box.min, 1.0f) && band.ContainsWithin(box.max, 1.0f)) {
          openingParts_.push_back(i);
        } else {
          swingParts_.push_back(i);
        }
      }
    } else {
      // No opening band: the whole symbol is scaled as one.
      for (int i = 0; i < count; ++i) swingParts_.push_back(i);
    }
  }
  PlaceAgain();
}

void WallObject::PlaceAgain() {
  // In a wall the place comes from the attachment: a mirrored matrix's
  // origin lies off the attachment point, and searching the wall from
  // there would move the object along the wall.
  if (Host()) {
    FollowHost();
  } else {
    SetMatrix(root_);
  }
}

void WallObject::FitSymbol(const Matrix4& frame) {
  CadSymbol* symbol = GetPlanSymbol();
  if (!symbol) return;
  const float width = size_.x > kMinSymbolWidth ? size_.x : kMinSymbolWidth;
  const int parts = static_cast<int>(symbolPartMatrices_.size());
  if (WallHost* host = Host()) {
    float line = kMinPlanLineWidth;
    if (const ViewMaterial* appearance = host->AsObject().GetViewMaterial()) {
      const float w = appearance->GetPlanLineStyle().width;
      if (w > kMinPlanLineWidth) line = w;
    }
    // The parts' extents as the symbol file placed them.
    const auto extent = [&](const std::vector<int>& list) {
      BoundingBox box;
      for (int i : list) {
        Object* part = symbol->GetPart(i);
        if (!part || i >= parts) continue;
        part->SetMatrix(symbolPartMatrices_[static_cast<size_t>(i)]);
        const BoundingBox b = WallSymbolPartBounds(*part);
        if (!b.IsValid()) continue;
        box.Extend(b.min);
        box.Extend(b.max);
      }
      return box;
    };
    const BoundingBox swing = extent(swingParts_);
    const BoundingBox opening = extent(openingParts_);

    if (!swingParts_.empty() && swing.IsValid()) {
      // Kept in proportion, as wide as the opening, from the face of the
      // plan wall line out to one side.
      const Point3 size = swing.Size();
      const float w = size.x > 1.0f ? size.x : 1.0f;
      const float k = width / w;
      const float sx = flipHoriz_ ? -k : k;
      const float sz = flipVert_ ? k : -k;
      const float d = flipVert_ ? line * 0.5f : -line * 0.5f;
      const Matrix4 m = WallSymbolFit(swing.Center().x, swing.min.z, sx, sz, d);
      for (int i : swingParts_) {
        if (i < parts) symbol->SetPartMatrix(i, symbolPartMatrices_[static_cast<size_t>(i)] * m);
      }
    }
    if (!openingParts_.empty() && opening.IsValid()) {
      // A band as wide as the opening, a little thicker than the wall line,
      // on the wall's centre line.
      const float thickness = line + std::min(line * 1.05f, 0.25f);
      const Point3 size = opening.Size();
      const float wx = size.x > 1.0f ? size.x : 1.0f;
      const float wz = size.z > 1.0f ? size.z : 1.0f;
      float sx = width / wx;
      float sz = -(thickness / wz);
      if (flipHoriz_) sx = -sx;
      if (flipVert_) sz = -sz;
      const Point3 c = opening.Center();
      const Matrix4 m = WallSymbolFit(c.x, c.z, sx, sz, 0.0f);
      for (int i : openingParts_) {
        if (i < parts) symbol->SetPartMatrix(i, symbolPartMatrices_[static_cast<size_t>(i)] * m);
      }
    }
  }
  // The frame scales the model to the object's size; the symbol takes the
  // position and turn alone, its parts keeping the sizes fitted above. The
  // model's own mirroring does not apply to it.
  const auto ratio = [](float natural, float size) {
    return std::isfinite(size) && std::fabs(size) > 0.00001f ? natural / size : 1.0f;
  };
  Matrix4 unscale;
  unscale.ScaleBy(Point3(ratio(naturalSize_.x, size_.x), ratio(naturalSize_.y, size_.y),
                         ratio(naturalSize_.z, size_.z)));
  symbol->SetMatrix(unscale * frame);
}

// ---- Drawing, picking and the walkthrough.

void WallObject::DrawPlanOutline(RenderContext& context) {
  if (IsUpdating()) return;
  if (UsesPlanSymbol()) {
    GetPlanSymbol()->DrawPlanOutline(context);
    return;
  }
  Object::DrawPlanOutline(context);
}

void WallObject::DrawModel(RenderContext& context) {
  if (!UsesPlanSymbol()) {
    Object::DrawModel(context);
    return;
  }
  // Drawn with the plan drawings after the walls, lower ones first.
  PlanRenderer* plan = GetPlanRenderer();
  ObjectRenderer* renderer = GetObjectRenderer();
  if (!plan || !renderer) return;
  const float depthKey = renderer->GetCameraHeight(context) - planHeight_;
  const ControlRef self = GetRef();
  plan->QueueDeferredDraw(context, depthKey, [self](RenderContext& target) {
    auto* object = self.GetObject<WallObject>();
    CadSymbol* symbol = object ? object->GetPlanSymbol() : nullptr;
    if (symbol) symbol->DrawPlan(target, object->planHeight_, 1.0f);
  });
}

void WallObject::DrawIds(IdBuffer& buffer) {
  if (UsesPlanSymbol()) GetPlanSymbol()->AddFillToBatch(buffer, planHeight_);
}

void WallObject::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  if (context.viewKind != 1 && context.viewKind != 5) return;
  if (UsesPlanSymbol()) {
    // The symbol lies flat in the plan: picked where the ray meets the
    // ground plane inside its outline.
    const Polyline& outline = GetPlanSymbol()->GetFootprint();
    Point3 crossing;
    if (outline.points.size() < 3 ||
        !IntersectSegmentPlane(context.origin, context.end, Plane(0.0f, 1.0f, 0.0f, 0.0f),
                               &crossing) ||
        !outline.ContainsPoint(crossing)) {
      return;
    }
    context.ReportHit(this, crossing, Point3(0.0f, 1.0f, 0.0f),
                      Point3::Distance(context.origin, crossing), 0, -1);
    return;
  }
  PickModel(context);
}

bool WallObject::GetScreenRect(ScreenRect& out, int flag) {
  if (UsesPlanSymbol()) return GetPlanSymbol()->GetScreenRect(out, flag);
  return GateBase::GetScreenRect(out, flag);
}

void WallObject::ReplaceModel(Model* model, const QString& newPath) {
  AccessoryModelMaker* maker = Maker();
  if (!model || !model_ || !maker || !maker->IsSourceOf(*model, *model_)) return;
  SetModel(newPath, root_);
}

// ---- Part materials.

void WallObject::SetPartMaterials(const MaterialOverrides& list) {
  if (TakePartMaterials(list)) SetModel(path_, root_);
}

void WallObject::GetPartMaterials(MaterialOverrides& out) const { CopyPartMaterials(out); }

// ---- Properties.

const PropTable<WallObject>& WallObject::Props() {
  using Row = PropRow<WallObject>;
  // Placed again with the new value.
  static constexpr auto kPlace = [](WallObject& object) { object.SetMatrix(object.root_); };
  // A size's record has the object's own size limits (AddRecords), and
  // the size is saved and read by hand: a file's size is taken once the
  // model's natural size is known. The panel shows the elevation kept
  // within reach of the wall; the file keeps the one asked for. A number
  // that is not finite keeps the object's value.
  static const PropTable<WallObject> table({
      Row::Field(kPropFileOnly, "Elevation", &WallObject::elevation_)
          .Limits(PropFinite(kLowestElevation, kHighestElevation))
          .Missing(PropMissing::kZero),
      Row::Number(
          kPropWidth, [](const WallObject& object) { return object.size_.x; },
          [](WallObject& object, float value) { object.size_.x = value; })
          .Limits(PropFinite(kMinSize, kMaxSize))
          .Changed(kPlace),
      Row::Number(
          kPropHeight, [](const WallObject& object) { return object.size_.y; },
          [](WallObject& object, float value) { object.size_.y = value; })
          .Limits(PropFinite(kMinSize, kMaxSize))
          .Changed(kPlace),
      Row::Number(
          kPropElevation, [](const WallObject& object) { return object.ClampElevationToWall(); },
          [](WallObject& object, float value) {
            object.elevation_ = Finite(value, object.elevation_);
          })
          .Limits(PropShown(kLowestElevation, kHighestElevation))
          .Panel(
              PropPanel::Number(kElevationId, ValueKind::Length).Sliders(0.0f, kElevationSliderMax))
          .Changed(kPlace),
      Row::Field(kPropFileOnly, "FlipHoriz", &WallObject::flipHoriz_).Missing(PropMissing::kZero),
      Row::Field(kPropFileOnly, "FlipVert", &WallObject::flipVert_).Missing(PropMissing::kZero),
      Row::Field(kPropFileOnly, "Mirrored", &WallObject::mirrored_).Missing(PropMissing::kZero),
      Row::Field(kPropEnableBump, "EnableBump", &WallObject::enableBump_, 1.0)
          .Since(101)
          .Panel(PropPanel::Check(kEnableBumpId).ObjectOnly())
          .Changed(kPlace),
  });
  return table;
}

void WallObject::AddRecords(PropRecordList& list) {
  list.Add(OptionsGroupRecord(GetClassName()));
  if (GetPlanSymbol()) list.Add(SymbolRecord(GetSymbolPath()));
  list.Add(LibraryModelRecord(path_, DefaultModelFolder(), QString(), 0, 8));
  list.Add(SizeRecord(kPropWidth, kWidthId, size_.x, minSize_, maxSize_));
  list.Add(SizeRecord(kPropHeight, kHeightId, size_.y, minSize_, maxSize_));
  Props().AddRecords(*this, list, kPropElevation, kPropElevation);
}

void WallObject::AddBumpRecord(PropRecordList& list) {
  Props().AddRecords(*this, list, kPropEnableBump, kPropEnableBump);
}

void WallObject::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) list.Add(PropRecord(kPropTitle, QString(), kUITitle, QString(), QString()));
  AddRecords(list);
}

void WallObject::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  switch (propertyId) {
    case kPropModel: {
      out = path_;
      if (AccessoryMaterials* overrides = blocks ? Overrides() : nullptr)
        overrides->ToBlob(*blocks, size_);
      // The symbol goes with the model: undoing a model change brings back
      // the symbol it replaced.
      if (blocks && GetPlanSymbol()) blocks->SetString(GetSymbolPath(), kSymbolBlock);
      return;
    }
    case kPropSymbol:
      if (GetPlanSymbol()) out = GetSymbolPath();
      return;
    default:
      Props().Get(*this, propertyId, out);
      return;
  }
}

void WallObject::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  switch (propertyId) {
    case kPropModel: {
      if (!blocks) {
        // A new model comes at its natural size, with the symbol of its
        // kind.
        size_ = Point3();
        SetModel(text, root_);
        if (GetPlanSymbol()) LoadSymbol(GetDefaultSymbol(GetSymbolPath()));
        return;
      }
      SetModel(text, root_);
      if (AccessoryMaterials* overrides = Overrides()) {
        Point3 size = size_;
        if (overrides->FromBlob(*blocks, size)) {
          if (std::isfinite(size.x) && std::isfinite(size.y) && std::isfinite(size.z))
            size_ = size;
          if (model_) overrides->ApplyTo(*model_);
        }
        SetModel(text, root_);
      }
      if (GetPlanSymbol()) LoadSymbol(blocks->GetString(kSymbolBlock));
      return;
    }
    case kPropSymbol:
      LoadSymbol(text);
      return;
    default:
      Props().Set(*this, propertyId, text);
      return;
  }
}

PropRecordList& WallObject::ClassPropList() {
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, QString(), kUITitle, QString(), QString()));
    list.Add(OptionsGroupRecord(ClassNameOf(kClassId)));
    if (IsPhotoEdition()) list.Add(SymbolRecord(QString::fromLatin1(kDefaultSymbol)));
    list.Add(PropRecord::InitPicker(kPropModel, DefaultModel(), kUIModelPicture, Text(kModelId),
                                    DefaultModelFolder(), QString(), 0, 0));
    Props().AddDefaultRecords(list);
  }
  return list;
}

// ---- Keys.

void WallObject::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WriteInt("Version", kVersion);
  stream.WritePath("Path", path_);
  stream.WriteMatrix("Xform", root_);
  Props().Save(*this, stream, "Elevation", "Elevation");
  stream.WriteFloat("Width", size_.x);
  stream.WriteFloat("Height", size_.y);
  Props().Save(*this, stream, "FlipHoriz", "Mirrored");
  if (GetPlanSymbol()) stream.WritePath("Symbol", GetSymbolPath());
  attachment_.Save(stream);
  Props().Save(*this, stream, "EnableBump", "EnableBump");
  SavePartMaterials(stream);
}

void WallObject::Load(PersistStream& stream) {
  Object::Load(stream);
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  QString path;
  stream.ReadPath("Path", path, QString());
  Matrix4 xform;
  stream.ReadMatrix("Xform", xform, kIdentityMatrix);
  Props().Load(*this, stream, "Elevation", "Elevation", version);
  float width = 0.0f;
  float height = 0.0f;
  stream.ReadFloat("Width", width, 0.0f);
  stream.ReadFloat("Height", height, 0.0f);
  Props().Load(*this, stream, "FlipHoriz", "Mirrored", version);
  // The plan symbol; Hortane Pro reads past it.
  QString symbol;
  stream.ReadPath("Symbol", symbol, QString());
  OutlineAttachment stored;
  stored.Load(stream);
  // Files before version 101 have no surface detail switch.
  Props().Load(*this, stream, "EnableBump", "EnableBump", version);
  int32_t customMaterials = 0;
  stream.ReadInt("CustMats", customMaterials, 0);

  Point3 t = FiniteTranslation(xform);
  Matrix4 at;
  at.SetTranslation(t);

  // The model at its natural size first, then at the stored size.
  size_ = Point3();
  SetModel(path, at);
  // A missing symbol takes the kind's default.
  if (GetPlanSymbol()) LoadSymbol(symbol);
  // A mirrored object's wall point is not its origin (the model's bounds
  // are known now).
  if (const Point3 w = WallPointOf(xform);
      std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z)) {
    t = w;
    at.SetTranslation(t);
  }
  size_.x = Finite(width, size_.x);
  size_.y = Finite(height, size_.y);
  SetModel(path, at);

  if (customMaterials == 1 && LoadPartMaterials(stream)) SetModel(path, at);

  const ControlRef storedHost = stored.host;
  ResolveLoadedHost(stream, stored);
  attachment_ = stored;
  pendingAttach_ = false;
  if (WallHost* building = Host()) {
    building->AddWallObject(*this);
    return;
  }
  AttachToNearestWall(t);
  if (!Host()) {
    pendingAttach_ = true;
    pendingHost_ = storedHost;
    pendingPoint_ = t;
  }
}

void WallObject::AttachToNearestWall(const Point3& point) {
  // The stored building is gone (or not one): the nearest wall of any
  // building takes the object at the height it stood at.
  AttachTo(point, 0, WallHost::kNoWallPoint, nullptr);
  if (WallHost* building = Host()) {
    elevation_ = point.y - building->GetWallFootHeight();
    const float clamped = ClampElevationToWall();
    if (clamped != elevation_) {
      elevation_ = clamped;
      SetMatrix(root_);
    }
  }
}

void WallObject::RemapRefs(PersistStream& stream) {
  Object::RemapRefs(stream);
  if (!pendingAttach_ || Host()) return;
  pendingAttach_ = false;
  const ControlRef stored = pendingHost_;
  if (!stored.IsNone()) {
    Control* host = stream.LookupLoadedControl(stored);
    if (WallHost* building = AsWallHost(host)) {
      attachment_.host = ControlRef(host);
      building->AddWallObject(*this);
      SetMatrix(root_);
      return;
    }
  }
  AttachToNearestWall(pendingPoint_);
}

// ---- The creator.

void CreatorWallObject::BuildPropList() {
  // Registered at every start-up pass, so that a store cleared in between
  // gets the list again; the list itself is built once.
  RegisterDefaultProps(kClassWallObject, &WallObject::ClassPropList());
}

ControlCreator* GetCreatorWallObject() {
  static CreatorWallObject creator;
  return &creator;
}
