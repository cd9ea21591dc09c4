#pragma once
// The curb: the curb band of a sidewalk without its walk, drawn along a
// path with the curb tool. It is a Sidewalk in every respect but these:
// its curb type starts at 1 (standard) and its panel shows the curb type
// as a list without "None" (the index is the type less one); "Width" on
// its panel is the curb's width; the walk's material and width are
// neither shown nor built.

#include "objects/paving/sidewalk.h"

class Curb : public Sidewalk {
 public:
  static constexpr int kClassId = kClassCurb;
  static constexpr int kPropCurbTitle = 34;
  static constexpr int kDefaultCurbType = 1;

  Curb(int id, uint32_t serial);

  int GetClassId() const override { return kClassId; }
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  bool IsCurb() const override { return true; }

  void GetProps(PropRecordList& list) override;
  // "Curb" under "Road", as long as the path, in the curb's material.
  void AddToMaterialsList() override;

  // Sidewalk::InitFromPoints with the curb's own option list.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      bool closed);
  // The title "Add Curb" and the options a new curb is drawn with.
  static PropRecordList& ClassPropList();
  // The sidewalk's records as a curb shows them (the title aside).
  static void ToCurbRecords(const PropRecordList& sidewalk, PropRecordList& out);
};

using CreatorCurb = ListedClassCreator<Curb>;

ControlCreator* GetCreatorCurb();
