// The rendering layer's side of the panel-fence gates' leaves
// (objects/buildings/panelfencegate.h): reading the "gate" parts of a gate
// model and placing them. Registered once at start-up with the other scene
// renderers.

#include "render/bodies/bodymakers.h"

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

RenderPanelGateLeaves& ThePanelGateLeafMaker() {
  static RenderPanelGateLeaves leaves;
  return leaves;
}

}  // namespace

template <>
PanelGateLeafMaker& RenderBodyMaker<PanelGateLeafMaker>() {
  return ThePanelGateLeafMaker();
}
