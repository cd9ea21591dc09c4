/*
 * Finds the parts of a gate model whose names begin with "gate" and moves them by name, through
 * one static object whose address the register and unregister functions hand to the objects layer
 * and take back.
 */
#include "render/panelgateleaves.h"

#include "objects/buildings/panelfencegate.h"
#include "render/model.h"
#include "render/part.h"

namespace {

class RenderPanelGateLeaves final : public PanelGateLeafMaker {
 public:
  std::vector<PanelGatePart> FindGateParts(Model& model) override {
    std::vector<Part::FoundPart> found;
    model.FindPartsByPrefix(QStringLiteral("gate"), found);
    std::vector<PanelGatePart> parts;
    parts.reserve(found.size());
    for (const Part::FoundPart& item : found) {
      if (!item.part) continue;
      PanelGatePart part;
      part.name = item.part->Name();
      // parentWorld leaves out the part's own matrix, so it is multiplied in here;
      // AccumulateBounds multiplies it in itself and is therefore given the parent's alone.
      part.matrix = item.part->GetMatrix() * item.parentWorld;
      part.box.Clear();
      item.part->AccumulateBounds(part.box, false, &item.parentWorld);
      parts.push_back(part);
    }
    return parts;
  }

  void SetPartMatrix(Model& model, const QString& name, const Matrix4& matrix) override {
    if (Part* part = model.FindPart(name)) part->SetMatrix(matrix);
  }
};

RenderPanelGateLeaves& TheLeaves() {
  static RenderPanelGateLeaves leaves;
  return leaves;
}

}  // namespace

void RegisterPanelGateLeaves() {
  if (GetPanelGateLeafMaker() != &TheLeaves()) SetPanelGateLeafMaker(&TheLeaves());
}

void UnregisterPanelGateLeaves() {
  if (GetPanelGateLeafMaker() == &TheLeaves()) SetPanelGateLeafMaker(nullptr);
}
