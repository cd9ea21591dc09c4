// The pool decking object: construction, set-up from drawn points or
// shapes, the design-file keys and the object operations that end in a
// rebuild. The property records live in pooldecking_props.cpp, the
// rebuild, trimming and accents in pooldecking_build.cpp, drawing, picking
// and the materials list in pooldecking_draw.cpp.

#include "objects/water/pooldecking.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/walkthroughstate.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "objects/paving/pavingprops.h"
#include "objects/terrain/terrain.h"
#include "platform/cformat.h"
#include "util/appservices.h"

PoolDecking::PoolDecking(int id, uint32_t serial)
    : LaidSurface(id, serial, kCopingBullnose),
      LaidSlab(9.0f),
      modelNumber_(GetAppServices()->NextRunningNumber()) {
  // The bounds stay cleared until a rebuild computes them; GetAnchor reads them when the model has
  // no box.
  bounds_.Clear();
  InitOutlineOptions();
  const intptr_t context = kClassPoolDecking;
  const QString label = QStringLiteral("Material");
  deckingMaterial_.Init(kPropDeckingMaterial, QString::fromLatin1(kDeckingTexture),
                        QString::fromLatin1(kDeckingFolders), label,
                        QStringLiteral("Pool Decking"), context, kViewMaterialFlags);
  InitPoolEdge(copingMaterial_, kPropCopingMaterial, tileMaterial_, kPropTileMaterial, context);
  SetFlags(kOwnFlags, true);
  // Accents announce their changes through the scene.
  if (Scene* scene = GetScene()) scene->AddListener(this);
}

PoolDecking::~PoolDecking() {
  // Members are destroyed after this body has run, so body_ and its model can still be reached
  // here.
  if (PoolDeckingBodyMaker* maker = body_.Live()) maker->ClearAreaHighlight(*body_.GetModel());
}

void PoolDecking::InitOutlineOptions() {
  outline_->SetMultiCurve(true);
  // The coping flag of a point belongs to the segment that starts there: a
  // change reaches a selected point only when the next one is selected too.
  outline_->segmentData = true;
}

QString PoolDecking::GetModelName() const {
  return platform::CFormat("PoolDecking%u", modelNumber_);
}

// A terrain set by hand wins over the scene's. The result is null without a scene, or when the
// scene's terrain is not a Terrain.
Terrain* PoolDecking::GetDeckingTerrain() const {
  if (terrain_) return terrain_;
  Scene* scene = GetScene();
  return scene ? dynamic_cast<Terrain*>(scene->GetTerrain()) : nullptr;
}

void PoolDecking::GetAssetName(QString& out) const {
  out = deckingMaterial_.GetMainMaterial().GetTextureName();
}

// ---- Set-up.

void PoolDecking::SetAllPointParams(int index, float value, bool firstCurveOnly) {
  for (size_t c = 0; c < outline_->curves.size(); ++c) {
    if (firstCurveOnly && c > 0) break;
    for (CurvePoint& p : outline_->curves[c]->points) p.params[index] = value;
  }
}

// A number missing from the list becomes 0 and a missing switch becomes false, replacing even
// autoTrim_'s initial true. Switches count as on only above 0, and a negative coping type is
// raised to 0.
void PoolDecking::ApplyDefaults(const PropRecordList& defaults) {
  deckingMaterial_.SetTextureFromProps(defaults);
  copingMaterial_.SetTextureFromProps(defaults);
  tileMaterial_.ApplyDefaultProps(defaults);
  copingType_ = std::max(0, defaults.GetInt(kPropCopingType, 0));
  copingLength_ = defaults.GetFloat(kPropCopingLength, 0.0f);
  copingHeight_ = defaults.GetFloat(kPropCopingHeight, 0.0f);
  copingOverhang_ = defaults.GetFloat(kPropCopingOverhang, 0.0f);
  elevation_ = defaults.GetFloat(kPropElevation, 0.0f);
  height_ = defaults.GetFloat(kPropHeight, 0.0f);
  autoTrim_ = defaults.GetInt(kPropAutoTrim, 0) > 0;
  addTile_ = defaults.GetInt(kPropAddTile, 0) > 0;
  singleTile_ = defaults.GetInt(kPropSingleTile, 0) > 0;
  tileSize_ = defaults.GetFloat(kPropTileSize, 0.0f);
}

void PoolDecking::InitFromPoints(const std::vector<Point3>& points,
                                 const std::vector<int32_t>& kinds,
                                 const PropRecordList* defaults) {
  outline_->SetFromPoints(Matrix4(), points, kinds, true);
  // Set again after the outline's contents are replaced, so that both options hold whatever the
  // call left behind. InitFromShape and Load do the same.
  InitOutlineOptions();
  ApplyDefaults(defaults ? *defaults : ClassPropList());
  // Coping goes on the outer boundary only, while the corner kind goes to every curve.
  SetAllPointParams(kParamCoping, 1.0f, true);
  SetAllPointParams(kParamCorner, kCornerMiter, false);
  Rebuild();
}

void PoolDecking::InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  InitOutlineOptions();
  outline_->SetClosed(true, false);
  // A shape from another decking already carries coping and corner values in parameters 0 and 1,
  // and they are kept. For other classes both are overwritten, here on the holes too.
  if (classId != kClassPoolDecking) {
    SetAllPointParams(kParamCoping, 1.0f, false);
    SetAllPointParams(kParamCorner, kCornerMiter, false);
  }
  // Without defaults the current values stay, unlike InitFromPoints, which falls back to the class
  // list.
  if (defaults) ApplyDefaults(*defaults);
  Rebuild();
}

// ---- Object operations.

void PoolDecking::Update() {
  if (WalkthroughRunningInScene()) return;
  // The last argument keeps the measurements, because the user has not edited the decking itself.
  if (HasFlags(kObjectTerrainChanged)) Rebuild(nullptr, nullptr, false);
}

void PoolDecking::SetMatrix(const Matrix4& matrix) {
  outline_->xform = matrix;
  Rebuild();
}

void PoolDecking::GetAnchor(Point3& out) const {
  BoundingBox box;
  out = body_.GetBounds(box) ? box.Center() : bounds_.Center();
  // Only x and z come from the box; the height is replaced by the elevation setting.
  out.y = elevation_;
}

void PoolDecking::BeginUpdate(int flags) {
  Object::BeginUpdate(flags);
  ClearMeasurements();
}

int PoolDecking::EndUpdate() {
  const int count = Object::EndUpdate();
  // Must follow the base call: a rebuild during an open update leaves out the meshes, bounds and
  // index.
  Rebuild();
  return count;
}

void PoolDecking::AddToIndex() {
  Object::AddToIndex();
  Rebuild();
}

void PoolDecking::Select(bool on) {
  // Compared before the base call changes the selection state. Selecting an already selected
  // decking keeps its measurements.
  if (on != IsSelected()) ClearMeasurements();
  Object::Select(on);
}

// Zeroing both values makes IsMeasured false; the lines and the highlight go with them so that no
// stale measurement is drawn.
void PoolDecking::ClearMeasurements() {
  area_ = 0.0f;
  perimeter_ = 0.0f;
  perimeterLines_.clear();
  if (PoolDeckingBodyMaker* maker = body_.Live()) maker->ClearAreaHighlight(*body_.GetModel());
}

void PoolDecking::SetEditDisplay(int32_t mode) {
  if (mode == editDisplay_) return;
  editDisplay_ = mode;
  ClearMeasurements();
}

// ---- Persistence.

void PoolDecking::Save(PersistStream& stream) {
  // Load reads in this same order, so a change here needs a matching branch there and a new
  // kVersion. The two names given to Props() are the first and last records of a run. The top
  // height and trim state are not written, as the rebuild after loading derives them.
  Object::Save(stream);
  stream.WriteInt("DeckingVersion", kVersion);
  deckingMaterial_.Save(stream);
  Props().Save(*this, stream, "Elevation", "Height");
  copingMaterial_.Save(stream);
  Props().Save(*this, stream, "CopingType", "AutoTrim");
  tileMaterial_.Save(stream);
  Props().Save(*this, stream, "AddTile", "TileSize");
  outline_->Save(stream);
}

void PoolDecking::Load(PersistStream& stream) {
  Object::Load(stream);
  int32_t version = 0;
  // A missing version reads as 0 and takes the oldest path. Version 100 reads the coping type,
  // width, length and AutoTrim but no tile, so addTile_ is switched off; version 101 reads the
  // tile records too; 102 takes the first branch.
  stream.ReadInt("DeckingVersion", version, 0);
  deckingMaterial_.Load(stream);
  Props().Load(*this, stream, "Elevation", "Height", version);
  copingMaterial_.Load(stream);
  if (version >= 102) {
    Props().Load(*this, stream, "CopingType", "AutoTrim", version);
    tileMaterial_.Load(stream);
    Props().Load(*this, stream, "AddTile", "TileSize", version);
  } else {
    Props().Load(*this, stream, "CopingType", "CopingType", version);
    // Older deckings stored a coping width, which is no longer used.
    float ignored = 0.0f;
    stream.ReadFloat(QLatin1String("CopingWidth"), ignored, 0.0f);
    Props().Load(*this, stream, "CopingLength", "CopingLength", version);
    if (version >= 100) Props().Load(*this, stream, "AutoTrim", "AutoTrim", version);
    if (version >= 101) {
      tileMaterial_.Load(stream);
      Props().Load(*this, stream, "AddTile", "TileSize", version);
    } else {
      addTile_ = false;
    }
  }
  outline_->Load(stream);
  InitOutlineOptions();
  NormalizeCorners(*outline_, kParamCorner);
  // Seamless coping of the oldest designs was laid in the deck's own
  // material.
  const uint32_t fileVersion = stream.FileVersion();
  // Only the last two digits of the file version count: 307 gives 7 and passes, 308 gives 8 and
  // does not. Version 0 is excluded explicitly, since its remainder would pass.
  if (copingType_ == kCopingSeamless && fileVersion != 0 && fileVersion % 100 <= 7) {
    const ObjectMaterial& deck = deckingMaterial_.GetMainMaterial();
    ObjectMaterial& coping = copingMaterial_.GetMainMaterial();
    // The two materials number their properties from different base ids, so each is addressed by
    // its offset k from its own base. A property the deck cannot supply leaves the coping's value
    // alone.
    for (int k = ObjectMaterial::kTexture; k <= ObjectMaterial::kOffsetY; ++k) {
      QString text;
      if (deck.GetProp(deck.GetBaseId() + k, text)) coping.SetProp(coping.GetBaseId() + k, text);
    }
    // Runs once, after the whole texture-to-offset range has been copied, so the transform is
    // computed from the final values.
    coping.UpdateTransform();
  }
  // Comes last because the geometry depends on the outline, corners and materials settled above.
  Rebuild();
}

namespace {
CreatorPoolDecking gPoolDeckingCreator;
}  // namespace

// The creator is a static object, so callers must not delete the pointer.
ControlCreator* GetCreatorPoolDecking() { return &gPoolDeckingCreator; }
