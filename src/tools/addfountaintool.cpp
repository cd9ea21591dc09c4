#include "tools/addfountaintool.h"

#include "core/proprecord.h"
#include "objects/water/fountain.h"

AddFountainTool::AddFountainTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddFountainTool::GetObjectClassId() const { return Fountain::kClassId; }

PropRecordList* AddFountainTool::GetDefaultProps() { return &Fountain::ClassPropList(); }

void AddFountainTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  // Read on every move, so that a model chosen in the options meanwhile
  // shows at the next move.
  const PropRecordList& defaults = *GetDefaultProps();
  static_cast<Fountain*>(preview_)->SetupAt(
      defaults.GetString(Accessory::kPropModel, QString::fromLatin1(Fountain::kDefaultModel)),
      point, defaults.GetFloat(Accessory::kPropElevation, 0.0f));
}

void AppendFountainToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddFountainTool tool;
  out.push_back(&tool);
}
