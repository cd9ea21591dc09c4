#pragma once
// Columns and parts: accessories that place a model from their own library
// folder (columns and pillars; generic parts such as spheres). Each has its
// own class, panel, defaults and add tool; a column has a "Column" line in
// the materials list, a part none.

#include <vector>

#include "core/creator.h"
#include "objects/general/accessory.h"

class Column : public Accessory {
 public:
  static constexpr int kClassId = kClassColumn;
  static constexpr const char* kModelFolder = "data\\column\\";
  static constexpr const char* kDefaultModel = "data\\column\\column9.qvm";
  static constexpr float kSizeSliderMax = 360.0f;

  Column(int id, uint32_t serial);
  int GetClassId() const override { return kClassId; }
  void GetProps(PropRecordList& list) override;
  void AddToMaterialsList() override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  static PropRecordList& ClassPropList();
};

class PartObj : public Accessory {
 public:
  static constexpr int kClassId = kClassPartObj;
  static constexpr const char* kModelFolder = "data\\part\\";
  static constexpr const char* kDefaultModel = "data\\part\\Smooth Sphere2.qvm";
  static constexpr float kSizeSliderMax = 360.0f;

  // Not admitted to the materials list.
  PartObj(int id, uint32_t serial);
  int GetClassId() const override { return kClassId; }
  // Width, depth and height with 2 decimals.
  void GetProps(PropRecordList& list) override;
  void AddToMaterialsList() override {}
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  static PropRecordList& ClassPropList();
};

using CreatorColumn = ListedClassCreator<Column>;

using CreatorPartObj = ListedClassCreator<PartObj>;

ControlCreator* GetCreatorColumn();
ControlCreator* GetCreatorPartObj();
