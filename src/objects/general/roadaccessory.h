#pragma once
// Road accessories: street furniture (signs, posts, hydrants, benches,
// mailboxes) placed as library models from the road accessory folder.
// A road accessory is an accessory in every respect (placement, keys,
// drawing, picking); it has its own class, panel and add tool, a model
// picker over its own folder with its own default model, and its own line
// in the materials list.

#include <QString>
#include <vector>

#include "core/creator.h"
#include "objects/general/accessory.h"

class RoadAccessory : public Accessory {
 public:
  static constexpr int kClassId = kClassRoadAccessory;
  // The title record of the panel and of the class's default list.
  static constexpr int kPropRoadTitle = 17;

  // The folder the model picker lists and the model a new one takes.
  static constexpr const char* kModelFolder = "data\\road\\accessory\\";
  static constexpr const char* kDefaultModel = "data\\road\\accessory\\Street Sign4.qvm";

  RoadAccessory(int id, uint32_t serial);

  int GetClassId() const override { return kClassId; }

  // The accessory's records under its own title, with the model picker
  // over the road accessory folder (its options offer the part materials).
  void GetProps(PropRecordList& list) override;
  // One "Road Accessory" line under "Road" naming the model.
  void AddToMaterialsList() override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;

  // The class's default-property list (the add tool's options), built on
  // first use.
  static PropRecordList& ClassPropList();
};

using CreatorRoadAccessory = ListedClassCreator<RoadAccessory>;

ControlCreator* GetCreatorRoadAccessory();
