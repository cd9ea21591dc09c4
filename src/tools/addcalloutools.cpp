#include "tools/addcalloutools.h"

#include "core/document.h"
#include "core/object.h"
#include "core/proprecord.h"
#include "geometry/curve.h"
#include "objects/plan/cad3dlabel.h"
#include "objects/plan/cadole.h"
#include "tools/tooldialogs.h"

namespace {

constexpr int kCalloutCursor = 60;

PropRecordList& CalloutList() { return Cad3DLabel::ClassPropList(); }

// Points come from the ground plane; the callout draws itself instead of a
// preview; new points take the options' curve type.
const OutlineToolRow kCalloutRow = {
    kClassAddCad3DLabelTool, AddCad3DLabelTool::kCommandId, kCalloutCursor, kClassCad3DLabel,
    &CalloutList, &CalloutList, kClassCad3DLabel, PanelRequest::kOwnPanelId, 0,
    OutlinePreview::kNone, &CalloutList, Cad3DLabel::kPropCurveType, 2, OutlineSetup::kOwn, true,
    false};

}  // namespace

// ---- The 3-D callout.

AddCad3DLabelTool::AddCad3DLabelTool(int id, uint32_t serial)
    : LabelTool(id, serial, kCalloutRow) {}

void AddCad3DLabelTool::SetUpLabel(Object& label, const std::vector<Point3>& points,
                                   const std::vector<int32_t>& kinds) {
  if (!label.IsKindOf(kClassCad3DLabel) || points.empty()) return;
  std::vector<Point3> all = points;
  std::vector<int32_t> allKinds = kinds;
  allKinds.resize(all.size(), kPointLine);
  // One point and no cursor yet: the leader needs two.
  while (all.size() < 2) {
    all.push_back(points.back());
    allKinds.push_back(allKinds.back());
  }
  // The camera starts on the point of interest.
  all.push_back(points.front());
  allKinds.push_back(kPointLine);
  static_cast<Cad3DLabel&>(label).ApplyDefaults(all, allKinds, &CalloutList());
}

void AddCad3DLabelTool::AskForText(Object& label) {
  if (!label.IsKindOf(kClassCad3DLabel)) return;
  auto& callout = static_cast<Cad3DLabel&>(label);
  QString text = callout.GetText();
  // Cancelled: the callout keeps the caption its set-up gave it.
  ToolEntryDialogs* dialogs = GetToolEntryDialogs();
  if (dialogs != nullptr && dialogs->AskText(text)) callout.SetText(text);
}

// ---- The embedded document.

AddCadOleTool::AddCadOleTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddCadOleTool::GetObjectClassId() const { return CadOle::kClassId; }

PropRecordList* AddCadOleTool::GetDefaultProps() { return &CadOle::ClassPropList(); }

void AddCadOleTool::Activate() {
  PreviewPlacementTool::Activate();
  UpdatePreview(QPoint());
}

void AddCadOleTool::UpdatePreview(const QPoint& point) {
  if (!IsArmed()) return;
  if (GetPreview() != nullptr) {
    PreviewPlacementTool::UpdatePreview(point);
    return;
  }
  // There is no document to place: say so once and leave.
  if (!told_) {
    told_ = true;
    GetDocumentHooks()->ShowEmbeddingUnavailable();
  }
  PostToolSwitch(kClassMoveTool);
}

void AddCadOleTool::CreatePreview(const Point3&) {}

void AddCadOleTool::PlacePreview(const Point3& point) {
  if (auto* embedded = dynamic_cast<CadOle*>(preview_)) embedded->SetupAt(point);
}

void AppendCalloutToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddCad3DLabelTool callout;
  static CreatorAddCadOleTool embedded;
  out.push_back(&callout);
  out.push_back(&embedded);
}
