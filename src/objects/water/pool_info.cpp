// The pool's information values (water area, perimeter and volume; finish,
// coping and tile areas) and its materials-list lines.

#include "core/proprecord.h"
#include "core/scene.h"
#include "objects/water/pool.h"
#include "objects/water/poolbody.h"
#include "objects/water/poollist.h"
#include "util/materialslist.h"
#include "util/units.h"

namespace {

// Row backgrounds, Windows colour values (red in the low byte).
constexpr uint32_t kWaterAreaBackground = 0xFFDAA8;
constexpr uint32_t kPerimeterBackground = 0xA4FFFF;

struct AreaRequest {
  int partId;
  int mode;
};
// Mode 3 counts every triangle, mode 1 only those facing up.
constexpr AreaRequest kAreaRequests[] = {
    {Pool::kPartFinish, 3}, {Pool::kPartTile, 3}, {Pool::kPartCoping, 1},
    {Pool::kPartAccentA, 1}, {Pool::kPartAccentB, 1}};

QString AmountText(ValueKind kind, float value, int decimals) {
  return value > 0.0f ? FormatValue(kind, value, decimals) : QString();
}

}  // namespace

QString Pool::InformationText(int propertyId) const {
  switch (propertyId) {
    case kPropWaterArea:
      return AmountText(ValueKind::Area, waterArea_, 0);
    case kPropWaterPerimeter:
      return AmountText(ValueKind::Length, waterPerimeter_, 0);
    case kPropWaterVolume:
      if (!(waterVolume_ > 0.0f)) return QString();
      return FormatValue(ValueKind::Volume, waterVolume_, 1) + QStringLiteral(" (") +
             FormatValue(ValueKind::LiquidVolume, waterVolume_, 0) + QStringLiteral(")");
    case kPropFinishArea:
      return AmountText(ValueKind::Area, finishArea_, 1);
    case kPropCopingArea:
      return AmountText(ValueKind::Area, copingArea_, 1);
    case kPropTileArea:
      return AmountText(ValueKind::Area, tileArea_, 1);
    default:
      return QString();
  }
}

void Pool::AddInformationRecords(PropRecordList& list) const {
  list.Add(PropRecord(kPropInfoGroup, QStringLiteral("Information"), kUIGroup, QStringLiteral("0"),
                      QStringLiteral("Pool")));
  struct Row {
    int id;
    const char* label;
    uint32_t background;  // 0: none
  };
  static constexpr Row kRows[] = {
      {kPropWaterArea, "Water area", kWaterAreaBackground},
      {kPropWaterPerimeter, "Water perimeter", kPerimeterBackground},
      {kPropWaterVolume, "Water volume", 0},
      {kPropFinishArea, "Finish", 0},
      {kPropCopingArea, "Coping", 0},
      {kPropTileArea, "Tile", 0},
  };
  for (const Row& row : kRows) {
    const QString value = InformationText(row.id);
    const QString extra =
        row.background != 0 && !value.isEmpty() ? QString::number(row.background) : QString();
    list.Add(PropRecord(row.id, value, kUIStatic, QString::fromLatin1(row.label), extra));
  }
}

void Pool::AddToMaterialsList() {
  // Measured with the pools after this one, as for the walkthrough.
  const std::vector<Pool*> later = LaterPoolsOf(*this);
  Rebuild(&later, true, true);
  RebuildFloorAttachments();
  copingArea_ = 0.0f;
  tileArea_ = 0.0f;
  finishArea_ = 0.0f;
  if (!model_ || !bodyMaker_) return;
  Scene* scene = GetScene();
  const QString category = QStringLiteral("Pool");
  const int unit = static_cast<int>(ValueKind::Area);
  for (const AreaRequest& request : kAreaRequests) {
    std::vector<PoolSurfaceArea> areas;
    bodyMaker_->CollectSurfaceAreas(*model_, request.partId, request.mode, areas);
    for (const PoolSurfaceArea& entry : areas) {
      if (entry.area == 0.0f) continue;
      QString item;
      QString texture = entry.texture;
      float* amount = &finishArea_;
      if (request.partId == kPartCoping) {
        item = QStringLiteral("Pool Coping");
        amount = &copingArea_;
      } else if (request.partId == kPartTile) {
        item = QStringLiteral("Pool Tile");
        amount = &tileArea_;
      } else if (request.partId == kPartFinish) {
        item = QStringLiteral("Pool Finish");
      } else if (entry.foreign) {
        // An accent laid on the floor in the finish's own material.
        item = QStringLiteral("Pool Finish");
        texture = finishMaterial_.GetMainMaterial().GetTextureName();
      } else {
        item = QStringLiteral("Pool Accent");
      }
      if (scene)
        scene->Materials().AddTextureToMaterialsList(category, item, texture, entry.area, unit);
      *amount += entry.area;
    }
  }
}

void Pool::AfterMaterialsList(bool keep) {
  const float length = outlineLength_;
  const float perimeter = waterPerimeter_;
  const float tile = tileArea_;
  const float finish = finishArea_;
  const float coping = copingArea_;
  const float area = waterArea_;
  const float volume = waterVolume_;
  const std::vector<std::vector<Point3>> lines = perimeterLines_;
  // The water-area meshes wait in a body of their own while the pool goes
  // back to its normal state.
  PoolBody* aside = nullptr;
  if (body_ && bodyMaker_) {
    aside = bodyMaker_->CreateBody();
    if (aside) bodyMaker_->MoveWaterAreaMeshes(*body_, *aside);
  }
  Rebuild(nullptr, true, true);
  outlineLength_ = length;
  waterPerimeter_ = perimeter;
  tileArea_ = tile;
  finishArea_ = finish;
  copingArea_ = coping;
  waterArea_ = area;
  waterVolume_ = volume;
  perimeterLines_ = lines;
  if (aside) {
    if (body_ && bodyMaker_) {
      bodyMaker_->ClearWaterAreaMeshes(*body_);
      bodyMaker_->MoveWaterAreaMeshes(*aside, *body_);
    }
    if (bodyMaker_) bodyMaker_->DeleteBody(aside);
  }
  if (!keep) ResetInformation();
}

void Pool::AddToMaterialsListLate(bool flag) { AfterMaterialsList(flag); }

void Pool::CalculateInformation() {
  // The figures come from a whole materials list (seats and stairs add
  // their finish to their pool's), kept afterwards; without a scene the
  // pool measures itself.
  if (Scene* scene = GetScene()) {
    MaterialsList list;
    scene->Materials().BuildMaterialsList(list, true, true);
    return;
  }
  AddToMaterialsList();
  AfterMaterialsList(true);
}
