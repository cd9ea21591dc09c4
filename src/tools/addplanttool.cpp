#include "tools/addplanttool.h"

#include "core/proprecord.h"
#include "objects/plants/plant.h"

int AddPlantTool::GetObjectClassId() const { return Plant::kClassId; }

PropRecordList* AddPlantTool::GetDefaultProps() { return &Plant::ClassPropList(); }

void AddPlantTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  // Read on every move, so that a plant chosen in the options meanwhile
  // shows at the next move.
  const PropRecordList& defaults = *GetDefaultProps();
  static_cast<Plant*>(preview_)->Setup(
      defaults.GetString(Plant::kPropModel, QString::fromLatin1(Plant::kDefaultModel)), point,
      defaults.GetFloat(Plant::kPropElevation, 0.0f));
}

void AppendAddPlantToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddPlantTool tool;
  out.push_back(&tool);
}
