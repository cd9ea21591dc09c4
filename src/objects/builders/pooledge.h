#pragma once
// The property records of the edge the pool decking and the pool wall lay
// along a pool: the closed coping group with the coping material, its kind
// and measures, and the tile band under it. T names its ids (kPropCoping...,
// kPropTile..., kPropAddTile, kPropSingleTile, kPropEditCoping), its table
// (T::Props()) and its "Edit Coping" string (kEditCopingStringId); the
// measures run from the table's row `firstMeasure` to the overhang.
// Header-only: the water library compiles it.

#include <QString>

#include "core/proprecord.h"
#include "core/viewmaterial.h"
#include "objects/builders/laidsurface.h"
#include "objects/paving/pavingprops.h"
#include "objects/water/waterprops.h"

static_assert(LaidSurface::kCopingNone == water::kCopingNone &&
              LaidSurface::kCopingRoughCut == water::kCopingRoughCut);

template <class T>
constexpr water::TileIds PoolEdgeTileIds() {
  return {T::kPropTileGroup, T::kPropAddTile, T::kPropTileMaterial, T::kPropSingleTile,
          T::kPropTileSize};
}

// The add tool's records; kind is the class name the groups belong to.
template <class T>
void AddDefaultPoolEdgeRecords(PropRecordList& list, const QString& kind) {
  const intptr_t context = T::kClassId;
  list.Add(paving::Group(T::kPropCopingGroup, QStringLiteral("Coping"), false, kind));
  AddViewTexturePropRecord(T::kPropCopingMaterial, QString::fromLatin1(T::kCopingTexture),
                           QString::fromLatin1(T::kCopingFolders), QStringLiteral("Material"),
                           QStringLiteral("Pool Coping"), list, context, T::kCopingOptionFlags);
  list.Add(PropRecord::InitText(T::kPropCopingDivider, kUIDivider, QString()));
  T::Props().AddDefaultRecords(list, T::kPropCopingType, T::kPropCopingOverhang);
  water::AddDefaultTileRecords(list, PoolEdgeTileIds<T>(), kind, T::kTileTexture, T::kTileFolders,
                               context);
}

// An object's records.
template <class T>
void AddPoolEdgeRecords(const T& object, PropRecordList& list, const QString& kind,
                        int firstMeasure) {
  list.Add(paving::Group(T::kPropCopingGroup, QStringLiteral("Coping"), false, kind));
  object.GetCopingMaterial().GetProps(list);
  list.Add(PropRecord::InitText(T::kPropCopingDivider, kUIDivider, QString()));
  list.Add(water::CopingTypeRecord(T::kPropCopingType, static_cast<int32_t>(object.GetCopingType()),
                                   QStringLiteral("Coping type")));
  T::Props().AddRecords(object, list, firstMeasure, T::kPropCopingOverhang);
  list.Add(water::EditCopingRecord(T::kPropEditCoping, T::kEditCopingStringId));
  water::AddTileRecords(list, PoolEdgeTileIds<T>(), kind, object.GetAddTile(),
                        object.GetTileMaterial(), object.GetSingleTile(), object.GetTileSize());
}
