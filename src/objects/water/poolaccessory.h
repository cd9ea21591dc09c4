#pragma once
// Pool accessories: models placed in or at a pool (ladders, rails, pool
// stairs) from the pool accessory folder, with their own panel, defaults,
// add tool and "Pool Accessory" line in the materials list.

#include <vector>

#include "core/creator.h"
#include "objects/general/accessory.h"

class PoolAccessory : public Accessory {
 public:
  static constexpr int kClassId = kClassPoolAccessory;
  static constexpr const char* kModelFolder = "data\\pool\\accessory\\";
  static constexpr const char* kDefaultModel = "data\\pool\\accessory\\Stairs1.qvm";

  PoolAccessory(int id, uint32_t serial);
  int GetClassId() const override { return kClassId; }
  void GetProps(PropRecordList& list) override;
  void AddToMaterialsList() override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  static PropRecordList& ClassPropList();
};

using CreatorPoolAccessory = ListedClassCreator<PoolAccessory>;

ControlCreator* GetCreatorPoolAccessory();
