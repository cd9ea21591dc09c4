#pragma once
// StreetBand: what a road and a sidewalk share of the band of walk and
// curb laid beside a street: the labels, limits and panel rows of its
// sizes, the curb type that brings its curb's width along, and the curb
// ramps that find their places again after every edit of the path.
//
// A road holds the band's values for the sidewalks it builds; a sidewalk
// holds them for itself. Their keys and their rules for missing values
// differ, so each declares its own rows with these parts.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/proptable.h"
#include "objects/paving/curbrampmgr.h"

class BlobList;

struct StreetBand {
  // Labels of the band's records.
  static constexpr int kWalkGroupId = 7253;      // "Sidewalk Material"
  static constexpr int kCurbGroupId = 7241;      // "Curb Material"
  static constexpr int kWalkCategoryId = 8104;   // "Sidewalks"
  static constexpr int kCurbCategoryId = 8103;   // "Curbs"
  static constexpr int kWidthId = 6425;          // "Width"
  static constexpr int kHeightId = 6303;         // "Height"
  static constexpr int kSlabLengthId = 7244;     // "Slab length"
  static constexpr int kJointTypeId = 7249;      // "Joint type"
  static constexpr int kJointItemsId = 7250;     // "None,Expansion,Expansion and False"
  static constexpr int kCurbTypeId = 7251;       // "Curb type"
  static constexpr int kCurbItemsId = 7243;      // "None,Standard,Standard w/Gutter,Rounded"
  static constexpr int kCurbWidthId = 7252;      // "Curb width"

  // The band's sizes.
  enum Size { kWidth, kHeight, kSlabLength, kCurbWidth };
  // The row of a size: a length with one decimal under the size's label,
  // kept finite within the panel's limits.
  template <class T>
  static PropRow<T> SizeRow(Size size, int32_t id, const char* key, float T::*member,
                            double def) {
    static constexpr PropLimits kLimits[] = {PropFinite(24.0f, 240.0f), PropFinite(2.0f, 12.0f),
                                             PropFinite(24.0f, 144.0f), PropFinite(2.0f, 36.0f)};
    static constexpr int32_t kLabelIds[] = {kWidthId, kHeightId, kSlabLengthId, kCurbWidthId};
    return PropRow<T>::Field(id, key, member, def)
        .Limits(kLimits[size])
        .Panel(PropPanel::Number(kLabelIds[size], ValueKind::Length, 1));
  }
  static constexpr PropPanel JointTypeList() {
    return PropPanel::List({kJointTypeId, kJointItemsId});
  }

  // An integer of a property value; a float text ("2.000000") counts by
  // its integer part, text that is no number as 0.
  static int32_t ParseInt(const QString& text);

  // A new curb type: an undone or redone change brings the width it had
  // back with it (block 0), a new type takes the width of its straight
  // curb piece.
  static void SetCurbType(int type, const BlobList* blocks, int& curbType, float& curbWidth);
  // The curb width that goes with a curb type's value, into block 0.
  static void GetCurbWidth(const float& curbWidth, BlobList* blocks);
};

// A road or sidewalk that carries curb ramps: after every sub-object edit
// of its path the ramps find their places again by position, and the
// ramps go along with it where it is copied.
template <class Base>
class StreetBandHost : public Base {
 public:
  using Base::Base;

  int32_t InsertSubObject(const Point3& position, int32_t segmentId,
                          std::vector<uint8_t>* saved) override {
    const int32_t id = Base::InsertSubObject(position, segmentId, saved);
    BandRamps().ResetRampPointIds();
    return id;
  }
  void RestoreSubObject(const std::vector<uint8_t>& saved) override {
    Base::RestoreSubObject(saved);
    BandRamps().ResetRampPointIds();
  }
  void DeleteSubObjects(const std::vector<int32_t>& ids,
                        std::vector<std::vector<uint8_t>>* saved) override {
    Base::DeleteSubObjects(ids, saved);
    BandRamps().ResetRampPointIds();
  }
  void RestoreCurves(const std::vector<std::vector<uint8_t>>& saved) override {
    Base::RestoreCurves(saved);
    BandRamps().ResetRampPointIds();
  }
  void TransferAttached(std::vector<Object*>& targets, int index) override {
    BandRamps().CollectRamps(targets, index);
  }

 protected:
  virtual CurbRampMgrBase& BandRamps() = 0;
};
