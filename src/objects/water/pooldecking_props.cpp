// The pool decking's property records, its edits and the add tool's
// default-property list.

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "objects/paving/pavingprops.h"
#include "objects/water/pooldecking.h"
#include "objects/water/waterprops.h"
#include "util/strings.h"
#include "util/units.h"
#include "util/edition.h"

namespace {

using paving::Checkbox;
using paving::LengthRecord;
using paving::ParsedFloat;
using paving::ParsedFlag;
using paving::StoreUndo;
using paving::UndoOf;

constexpr int kDeckingNameId = 6503;  // "Pool Decking"

static_assert(PoolDecking::kCopingNone == water::kCopingNone &&
              PoolDecking::kCopingRoughCut == water::kCopingRoughCut);

QString DeckingName() { return water::LoadedName(kDeckingNameId, QStringLiteral("Pool Decking")); }

QString Kind() { return QStringLiteral("PoolDecking"); }
constexpr water::TileIds kTileIds{PoolDecking::kPropTileGroup, PoolDecking::kPropAddTile,
                                  PoolDecking::kPropTileMaterial, PoolDecking::kPropSingleTile,
                                  PoolDecking::kPropTileSize};

PropRecord DeckingGroup(int id, const QString& label, bool open) {
  return paving::Group(id, label, open, Kind());
}

void AddOptionRecords(PropRecordList& list, float elevation, float height, bool autoTrim) {
  list.Add(water::ElevationRecord(PoolDecking::kPropElevation, elevation));
  list.Add(LengthRecord(PoolDecking::kPropHeight, height, 0, 1.0f, 600.0f,
                        QStringLiteral("Height"), 1.0f, 240.0f));
  list.Add(Checkbox(PoolDecking::kPropAutoTrim, autoTrim, QStringLiteral("Auto trim to pools")));
  list.Add(water::EditPointsRecord(PoolDecking::kPropEditPoints, QStringLiteral("0,2")));
  list.Add(PropRecord::InitText(PoolDecking::kPropShapeOptions, kUIShapeOptions, QString()));
}

void AddCopingSizes(PropRecordList& list, float length, float height, float overhang) {
  list.Add(LengthRecord(PoolDecking::kPropCopingLength, length, 0, 2.0f, 24.0f,
                        QStringLiteral("Length"), 2.0f, 24.0f));
  list.Add(water::CopingHeightRecord(PoolDecking::kPropCopingHeight, height));
  list.Add(water::CopingOverhangRecord(PoolDecking::kPropCopingOverhang, overhang));
}

}  // namespace

PropRecordList& PoolDecking::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (!list.IsEmpty()) return list;
  const intptr_t context = kClassPoolDecking;
  const QString label = QStringLiteral("Material");
  list.Add(PropRecord(kPropTitle, paving::TitleText(true, DeckingName()), kUITitle, QString(),
                      QString()));
  list.Add(DeckingGroup(kPropDeckingGroup, QStringLiteral("Decking Material"), true));
  AddViewTexturePropRecord(kPropDeckingMaterial, QString::fromLatin1(kDeckingTexture),
                           QString::fromLatin1(kDeckingFolders), label,
                           QStringLiteral("Pool Decking"), list, context, kViewMaterialFlags);
  list.Add(DeckingGroup(kPropOptionsGroup, QStringLiteral("Options"), true));
  AddOptionRecords(list, 0.0f, 2.0f, true);
  list.Add(water::CurveTypeRecord(kPropCurveType, 0));
  list.Add(DeckingGroup(kPropCopingGroup, QStringLiteral("Coping"), false));
  AddViewTexturePropRecord(kPropCopingMaterial, QString::fromLatin1(kCopingTexture),
                           QString::fromLatin1(kCopingFolders), label,
                           QStringLiteral("Pool Coping"), list, context, kViewMaterialFlags);
  list.Add(PropRecord::InitText(kPropCopingDivider, kUIDivider, QString()));
  list.Add(water::CopingTypeRecord(kPropCopingType, kCopingBullnose, QStringLiteral("Type")));
  AddCopingSizes(list, 9.0f, 2.0f, 0.0f);
  water::AddDefaultTileRecords(list, kTileIds, Kind(), kTileTexture, kTileFolders, context);
  return list;
}

void CreatorPoolDecking::BuildPropList() {
  // Registered at every start-up pass, so that a store cleared in between
  // gets the list again; the list itself is built once.
  RegisterDefaultProps(kClassPoolDecking, &PoolDecking::ClassPropList());
}

PanelRequest PoolDecking::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

void PoolDecking::GetProps(PropRecordList& list) {
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, paving::TitleText(false, DeckingName()), kUITitle, QString(),
                        QString()));
  list.Add(DeckingGroup(kPropDeckingGroup, QStringLiteral("Decking Material"), true));
  deckingMaterial_.GetProps(list);
  list.Add(DeckingGroup(kPropOptionsGroup, QStringLiteral("Options"), true));
  AddOptionRecords(list, elevation_, height_, autoTrim_);
  list.Add(water::CommonCurveTypeRecord(kPropCurveType, *outline_));
  list.Add(water::CornerTypeRecord(kPropCornerType, *outline_, kParamCorner));
  list.Add(DeckingGroup(kPropCopingGroup, QStringLiteral("Coping"), false));
  copingMaterial_.GetProps(list);
  list.Add(PropRecord::InitText(kPropCopingDivider, kUIDivider, QString()));
  list.Add(water::CopingTypeRecord(kPropCopingType, static_cast<int32_t>(copingType_),
                                   QStringLiteral("Coping type")));
  AddCopingSizes(list, copingLength_, copingHeight_, copingOverhang_);
  list.Add(water::EditCopingRecord(kPropEditCoping, kEditCopingStringId));
  water::AddTileRecords(list, kTileIds, Kind(), addTile_, tileMaterial_, singleTile_, tileSize_);
  list.Add(DeckingGroup(kPropInfoGroup, QStringLiteral("Information"), false));
  list.Add(PropRecord(kPropArea, area_ > 0.0f ? FormatValue(ValueKind::Area, area_, 1) : QString(),
                      kUIStatic, QStringLiteral("Area"), QString::number(kAreaColour)));
  list.Add(PropRecord(kPropPerimeter,
                      perimeter_ > 0.0f ? FormatValue(ValueKind::Length, perimeter_, 0) : QString(),
                      kUIStatic, QStringLiteral("Perimeter"), QString::number(kPerimeterColour)));
  list.Add(PropRecord(kPropCalculate, FormatNumberTag(kCalculateStringId), kUIButton, QString(),
                      QString()));
}

void PoolDecking::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (deckingMaterial_.SetProp(propertyId, text, blocks) ||
      copingMaterial_.SetProp(propertyId, text, blocks) ||
      tileMaterial_.SetProp(propertyId, text, blocks)) {
    if (!IsUpdating()) Rebuild();
    return;
  }
  ShapeUndoData undo;
  switch (propertyId) {
    case kPropElevation:
      elevation_ = ParsedFloat(text, elevation_);
      break;
    case kPropHeight:
      height_ = ParsedFloat(text, height_);
      break;
    case kPropCopingLength:
      copingLength_ = ParsedFloat(text, copingLength_);
      break;
    case kPropCopingHeight:
      copingHeight_ = ParsedFloat(text, copingHeight_);
      break;
    case kPropCopingOverhang:
      copingOverhang_ = ParsedFloat(text, copingOverhang_);
      break;
    case kPropTileSize:
      tileSize_ = ParsedFloat(text, tileSize_);
      break;
    case kPropCopingType:
      // A kind the builder does not know would lay no coping profile.
      copingType_ = static_cast<uint32_t>(water::ValidCopingType(water::ParsedInt(text)));
      break;
    case kPropAutoTrim: {
      const bool on = ParsedFlag(text);
      if (on != autoTrim_) {
        autoTrim_ = on;
        // The draw order follows the render priority, which follows the
        // trim setting.
        Scene* scene = GetScene();
        if (scene && scene->GetObjectList().Contains(this)) scene->GetObjectList().Reorder(this);
      }
      break;
    }
    case kPropAddTile:
      addTile_ = ParsedFlag(text);
      break;
    case kPropSingleTile:
      singleTile_ = ParsedFlag(text);
      break;
    case kPropCurveType:
      if (!outline_->SetPointKindText(text, UndoOf(blocks, undo))) return;
      break;
    case kPropCornerType:
      if (!outline_->SetPointParamText(kParamCorner, text, UndoOf(blocks, undo))) return;
      break;
    default:
      return;
  }
  Rebuild();
}

void PoolDecking::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (deckingMaterial_.GetProp(propertyId, out, blocks) ||
      copingMaterial_.GetProp(propertyId, out, blocks) ||
      tileMaterial_.GetProp(propertyId, out, blocks))
    return;
  ShapeUndoData undo;
  switch (propertyId) {
    case kPropElevation:
      out = PropFloatText(elevation_);
      break;
    case kPropHeight:
      out = PropFloatText(height_);
      break;
    case kPropCopingLength:
      out = PropFloatText(copingLength_);
      break;
    case kPropCopingHeight:
      out = PropFloatText(copingHeight_);
      break;
    case kPropCopingOverhang:
      out = PropFloatText(copingOverhang_);
      break;
    case kPropTileSize:
      out = PropFloatText(tileSize_);
      break;
    case kPropAutoTrim:
      out = PropIntText(autoTrim_ ? 1 : 0);
      break;
    case kPropCopingType:
      out = PropIntText(static_cast<int32_t>(copingType_));
      break;
    case kPropAddTile:
      out = PropIntText(addTile_ ? 1 : 0);
      break;
    case kPropSingleTile:
      out = PropIntText(singleTile_ ? 1 : 0);
      break;
    case kPropCurveType:
      outline_->GetPointKindText(out, undo);
      break;
    case kPropCornerType:
      outline_->GetPointParamText(kParamCorner, out, undo);
      break;
    default:
      return;
  }
  StoreUndo(blocks, undo);
}
