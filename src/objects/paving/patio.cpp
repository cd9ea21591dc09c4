/*
 * Turns a drawn outline into a level paved slab with an optional border, and cuts the accents
 * lying on it into the paving. Almost every change ends in Rebuild, which finds the top height,
 * lays the outline there, has the registered maker fill the model and plan fill, and then
 * refreshes bounds and accents. Accent changes take a shorter route: OnNotify only raises a flag,
 * and ClearTransientFlags later regathers from the paths kept in lastBuild_. The height top_ is
 * shared by building, picking, bounds and plan drawing, so it must be current before any of them.
 * Without a maker the outline, values and bounds still work.
 */
#include "objects/paving/patio.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/renderbatch.h"
#include "core/scene.h"
#include "geometry/attachedmeshes.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "objects/builders/insetaccents.h"
#include "objects/paving/accent.h"
#include "objects/paving/patiobody.h"
#include "objects/paving/pavingprops.h"
#include "objects/terrain/retwall.h"
#include "platform/cformat.h"
#include "util/appservices.h"
#include "util/units.h"

namespace {

// Passed to UpdateOutline together with top_, the height the slab has worked out for itself.
constexpr int kSurfaceOwnHeight = 0;

}  // namespace

Patio::Patio(int id, uint32_t serial)
    : LaidSurface(id, serial, kCopingFlat),
      LaidSlab(10.0f),
      modelNumber_(GetAppServices()->NextRunningNumber()) {
  const QString folders = QString::fromLatin1(kFolders);
  const QString label = QStringLiteral("Material");
  const QString category = QString::fromLatin1(kCategory);
  paving_.Init(kPropPavingMaterial, QString::fromLatin1(kPavingTexture), folders, label, category,
               kClassPatio, kMaterialFlags);
  border_.Init(kPropBorderMaterial, QString::fromLatin1(kBorderTexture), folders, label, category,
               kClassPatio, kMaterialFlags);
  bounds_.Clear();
  InitOutlineOptions();
  SetFlags(kObjectCanReceiveShadows | kObjectCanCastShadows | kObjectRaisedSurface, true);
  // Accents announce their changes through the scene.
  if (Scene* scene = GetScene()) scene->AddListener(this);
}

Patio::~Patio() = default;

// Run again after every copy or load of the outline, so that these settings hold whatever the
// source shape carried.
void Patio::InitOutlineOptions() {
  outline_->SetMultiCurve(true);
  // The border flag of a point belongs to the segment that starts there.
  outline_->segmentData = true;
  outline_->SetParamMode(kParamBorder, kParamCopy);
}

QString Patio::GetModelName() const { return platform::CFormat("Patio%u", modelNumber_); }

// Only stores the values; the caller has to rebuild for them to show.
void Patio::ApplySettings(const PatioSettings& settings) {
  elevation_ = settings.elevation;
  height_ = settings.height;
  copingType_ = static_cast<int32_t>(settings.copingType);
  copingHeight_ = settings.copingHeight;
  copingLength_ = settings.copingLength;
  copingOverhang_ = settings.copingOverhang;
}

void Patio::SetAllBorders() {
  outline_->SetPointParam(kParamBorder, 1.0f, true);
  outline_->SetPointParam(kParamCorner, kCornerMiter, true);
}

void Patio::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                           const PatioSettings& settings) {
  outline_->SetFromPoints(Matrix4(), points, kinds, true);
  ApplySettings(settings);
  // The points must be in place first, because the border and corner values are written onto them.
  SetAllBorders();
  Rebuild();
}

void Patio::InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  InitOutlineOptions();
  // The source may be an open line, but a slab needs a closed edge.
  outline_->SetClosed(true, false);
  // A shape taken from another patio keeps its own border flags and corners; one from any other
  // class gets a border all round.
  if (classId != kClassPatio) SetAllBorders();
  // With no defaults, the materials and sizes set at construction stay.
  if (defaults) {
    paving_.SetTextureFromProps(*defaults);
    border_.SetTextureFromProps(*defaults);
    // The overhang stays as it was.
    PatioSettings settings = SettingsFromProps(*defaults);
    settings.copingOverhang = copingOverhang_;
    ApplySettings(settings);
  }
  Rebuild();
}

float Patio::GetArea() const { return outline_->outline.Area(); }

float Patio::GetPerimeter() const { return outline_->outline.planLength; }

// ---- Rebuild.

void Patio::Rebuild() {
  // Cleared even when the build below is put off, so no solids of the former shape linger.
  solids_.clear();
  // The outline on the ground: the slab stands on its lowest point (an
  // empty outline on level 0).
  top_ = paving::LowestTerrainUnder(*outline_) + height_ + elevation_;
  // With the lowest terrain at 20, a height of 4 and an elevation of 2, top_ is 26 and the slab's
  // underside lies at 22.
  outline_->UpdateOutline(kSurfaceOwnHeight, top_, kFarValue, false, kFarValue);
  // During an update only the outline and the index are refreshed. EndUpdate calls Rebuild again,
  // and that call makes the body.
  if (IsUpdating()) {
    UpdateIndex();
    return;
  }
  // An opened design's patio builds its body once, on the ground and the
  // decks read after it; what is read meanwhile (its stairs) finds the top.
  if (LeaveBuildToOpen()) return;
  // Kept as a member because RegatherAccents needs the paths long after this call has returned.
  lastBuild_ = MakeBuild();
  borderLines_.clear();
  const bool built = body_.Sync(GetModelName(), true);
  if (built) {
    PatioBodyMaker& maker = *body_.Live();
    maker.Build(*this, lastBuild_, *body_.GetModel(), borderLines_);
    // The loop is a copy, so turning it to face up for the fill leaves the outline's own point
    // order alone.
    std::vector<Point3> loop = outline_->outline.points;
    if (!IsPolygonFacingUp(loop)) ReversePoints(loop);
    maker.BuildFill(*body_.GetFill(), loop, outline_->outline.closed);
  }
  // Has to come before the accents are regathered, since that step is given bounds_.
  UpdateBounds();
  if (built) {
    // The new paving holds no accent: the accents lying on the patio are
    // cut in again now rather than at their next change, so that they
    // survive every rebuild.
    accents_.clear();
    RegatherAccents();
  }
  UpdateIndex();
}

// Rebuild must have set top_ already: the paths are flattened at that height.
PatioBuild Patio::MakeBuild() const {
  PatioBuild build;
  build.top = top_;
  build.height = height_;
  build.copingType = GetCopingType();
  build.copingHeight = copingHeight_;
  build.copingOverhang = copingOverhang_;
  // Seamless borders are laid in short pieces that read as one.
  build.seamless = copingType_ == kCopingSeamless;
  // The stored piece length is left alone: with copingLength_ at 9 a seamless border is built with
  // 2, and the 9 counts again once another type is chosen.
  build.copingLength = build.seamless ? 2.0f : copingLength_;
  FlattenOutline(*outline_, top_, kParamBorder, kParamCorner, false, build.paths,
                 build.borderFlags, build.cornerKinds);
  return build;
}

void Patio::UpdateBounds() {
  BoundingBox box;
  // A model's own bounds take precedence over the outline's.
  if (body_.GetBounds(box)) {
    bounds_ = box;
    return;
  }
  // Without a model: the outline from the slab's bottom to its top.
  bounds_.Clear();
  // Each point is added at both levels, for example 26 and 22 for a slab 4 high. An empty outline
  // leaves the box cleared.
  for (const Point3& p : outline_->outline.points) {
    bounds_.Extend(Point3(p.x, top_, p.z));
    bounds_.Extend(Point3(p.x, top_ - height_, p.z));
  }
}

// ---- The body.

void Patio::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  if (!state || !material || !body_.Live()) return;
  // The border material is handed over for the coping parts and the paving material for the rest.
  BindPart(body_.PartIdOf(*material), *state, *material, {.coping = &border_, .other = &paving_});
}

void Patio::DrawOnTerrain(RenderContext& context, bool) { DrawModel(context); }

void Patio::DrawPlanOutline(RenderContext& context) {
  // While the border panel is open the selected outline replaces the usual plan outline instead of
  // being drawn over it.
  if (panelMode_ == kPanelBorder) {
    outline_->DrawSelected(context);
    return;
  }
  Object::DrawPlanOutline(context);
}

void Patio::DrawFootprint(RenderContext& context) {
  Object::DrawFootprint(context);
  // The lines are passed one unit above top_. They come from the maker's last build, so without a
  // model there are none to draw.
  paving::DrawStyledPlanLines(context, border_, borderLines_, true, top_ + 1.0f, true);
}

void Patio::AddToRenderBatch(RenderBatch& batch) {
  if (body_.Live()) batch.AddModel(*body_.GetModel());
}

void Patio::HitTest(PickContext& context) {
  // PickSlab decides whether the model is tested at all.
  if (PickSlab(*this, context, bounds_, *outline_, top_)) body_.Pick(context, *this);
}

bool Patio::GetScreenRect(ScreenRect& out, int) {
  // Taken from the outline rather than the model, so it also works when no maker is registered.
  return outline_->GetScreenRect(out, nullptr);
}

void Patio::CollectResources(std::vector<Resource*>& list) {
  if (PatioBodyMaker* maker = body_.Live())
    maker->CollectResources(*this, *body_.GetModel(), list);
}

void Patio::AddToLightmap(LMapMgr& builder) { body_.AddToLightmap(builder); }

void Patio::ClearLightmaps() { body_.ClearLightmaps(); }

void Patio::AddToMaterialsList() {
  Scene* scene = GetScene();
  PatioBodyMaker* maker = body_.Live();
  // The areas are measured on the model, so without one nothing is listed.
  if (!scene || !maker) return;
  const QString category = QStringLiteral("Building");
  const int area = static_cast<int>(ValueKind::Area);
  std::vector<PatioSurfaceArea> areas;
  maker->CollectSurfaceAreas(*body_.GetModel(), {kPavingPart, 30, 39, kBorderPart}, areas);
  for (const PatioSurfaceArea& entry : areas) {
    // Parts without any surface would only add empty entries.
    if (entry.area == 0.0f) continue;
    // Border and paving are listed under their own textures. Of the remaining parts, those with an
    // owner count as patio under the main paving texture, and those without one are listed as
    // accents.
    if (entry.id == kBorderPart)
      scene->Materials().AddTextureToMaterialsList(category, QStringLiteral("Patio Border"),
                                                   entry.texture, entry.area, area);
    else if (entry.id == kPavingPart)
      scene->Materials().AddTextureToMaterialsList(category, QStringLiteral("Patio"), entry.texture,
                                                   entry.area, area);
    else if (entry.owner)
      scene->Materials().AddTextureToMaterialsList(category, QStringLiteral("Patio"),
                                                   paving_.GetMainMaterial().GetTextureName(),
                                                   entry.area, area);
    else
      scene->Materials().AddTextureToMaterialsList(category, QStringLiteral("Patio Accent"),
                                                   entry.texture, entry.area, area);
  }
}

// ---- Accents.

void Patio::OnNotify(Control* sender, int code, void* data, int size) {
  Object::OnNotify(sender, code, data, size);
  // Only noted here, so that several accent changes in a row cost one regather in
  // ClearTransientFlags.
  if (AccentChangeConcerns(*this, code, data, size, accents_, bounds_)) regather_ = true;
}

void Patio::ClearTransientFlags() {
  Object::ClearTransientFlags();
  if (regather_) RegatherAccents();
}

// Works from the last build's paths, so accents can change without a full rebuild. The flag is
// lowered here, which means a rebuild also settles a request still waiting.
void Patio::RegatherAccents() {
  regather_ = false;
  RegatherInsetAccents(*this, body_, lastBuild_.paths, false, solids_, bounds_, top_, accents_);
}

// ---- Object operations.

void Patio::Update() {
  // Nothing is rebuilt during a walkthrough, not even after a terrain change.
  if (Scene* scene = GetScene(); scene && scene->IsWalkthroughRunning()) return;
  // Also makes the body that Rebuild left undone while a design was opening.
  if (BuildLeftToOpen() || HasFlags(kObjectTerrainChanged)) Rebuild();
}

void Patio::SetMatrix(const Matrix4& matrix) {
  outline_->xform = matrix;
  Rebuild();
}

int Patio::EndUpdate() {
  // The base's update must end first: while IsUpdating holds, Rebuild stops before the body.
  const int count = Object::EndUpdate();
  Rebuild();
  return count;
}

// ---- Persistence.

void Patio::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WriteInt("Version", kVersion);
  // The order written here is the order Load reads back: slab sizes, paving, border, coping,
  // outline.
  Props().Save(*this, stream, "Elevation", "Height");
  paving_.Save(stream);
  border_.Save(stream);
  Props().Save(*this, stream, "CopingType", "CopingOverhang");
  outline_->Save(stream);
}

void Patio::Load(PersistStream& stream) {
  Object::Load(stream);
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  // Three layouts are read. Version 0 has a single texture with size and angle, versions 1 to 300
  // have a paving material but no border or coping values, and later ones have everything Save
  // writes.
  if (version != 0) {
    Props().Load(*this, stream, "Elevation", "Height", version);
    paving_.Load(stream);
    if (version > 300) {
      border_.Load(stream);
      // A file without the piece length reads 9.
      copingLength_ = 9.0f;
      Props().Load(*this, stream, "CopingType", "CopingOverhang", version);
    }
  } else {
    QString texture;
    stream.ReadString("Texture", texture, QString::fromLatin1(kPavingTexture));
    Props().Load(*this, stream, "Elevation", "Height", version);
    float size = 0.0f, angle = 0.0f;
    paving::ReadFiniteFloat(stream, "MatSize", size, 0.0f);
    paving::ReadFiniteFloat(stream, "MatAngle", angle, 0.0f);
    ObjectMaterial& main = paving_.GetMainMaterial();
    main.SetTextureByName(texture);
    // The material recognises its values by the base id plus an offset and takes them as text,
    // hence the conversion.
    main.SetProp(kPropPavingMaterial + ObjectMaterial::kSize, PropFloatText(size));
    main.SetProp(kPropPavingMaterial + ObjectMaterial::kAngle, PropFloatText(angle));
    // Called once both size and angle are set, so that the transform takes in the two together.
    main.UpdateTransform();
    // The one texture served the plan view too.
    paving_.CopyMainTextureToPlan();
  }
  outline_->Load(stream);
  // Repeated because the outline has just been read from the file.
  InitOutlineOptions();
  outline_->SetClosed(true, false);
  // A file of version 300 is treated this way, while one of version 301 keeps the border flags and
  // coping type it was saved with.
  if (version <= 300) {
    // Older patios had a border all round, and it was not drawn.
    outline_->SetPointParam(kParamBorder, 1.0f, true);
    // Without this line an old patio would keep the coping type given at construction and show a
    // border.
    copingType_ = kCopingNone;
  }
  NormalizeCorners(*outline_, kParamCorner);
  // Comes last, once sizes, materials, outline and corners are all in place.
  Rebuild();
}

namespace {
// The program's one patio creator. GetCreatorPatio lends out its address, so callers must not
// delete it.
CreatorPatio gPatioCreator;
}  // namespace

ControlCreator* GetCreatorPatio() { return &gPatioCreator; }
