#pragma once
// Street lights: lamp posts placed from the street light folder. A street
// light is a landscape light in every respect (placement, keys, lamps and
// their effects, area of influence); it has its own class, panel and add
// tool, a model picker over its own folder with its own default model, its
// own line in the materials list, and a glow twice the size of a garden
// light's.

#include <QString>
#include <vector>

#include "core/creator.h"
#include "objects/general/light.h"

class StreetLight : public Light {
 public:
  static constexpr int kClassId = kClassStreetLight;
  // The title record of the panel and of the class's default list.
  static constexpr int kPropStreetTitle = 24;

  static constexpr const char* kModelFolder = "data\\road\\light\\";
  static constexpr const char* kDefaultModel = "data\\road\\light\\Street Light7.qvm";

  StreetLight(int id, uint32_t serial);

  int GetClassId() const override { return kClassId; }

  // The light's records under its own title, with the model picker over
  // the street light folder (its options offer the part materials).
  void GetProps(PropRecordList& list) override;
  // One "Street Light" line under "Road" naming the model.
  void AddToMaterialsList() override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  float GetCoronaScale() const override { return 2.0f; }

  // The class's default-property list (the add tool's options): the
  // light's defaults under "Add Street Light", on the street light model.
  static PropRecordList& ClassPropList();
};

using CreatorStreetLight = ListedClassCreator<StreetLight>;

ControlCreator* GetCreatorStreetLight();
