/*
 * Draws a label's leader by editing a real label object that lives from the first point until it
 * is added or dropped. live_ refers to that object; Update writes the entered points plus the
 * cursor into it, and Draw lets it paint itself. CreateObject ends the open update, writes the
 * entered points alone and hands the label to AddObject. Derived tools supply a settings row, the
 * set-up call and, for the plain label, the question for its text.
 */
#include "tools/addlabeltools.h"

#include "app/app.h"
#include "app/view.h"
#include "core/controltable.h"
#include "core/object.h"
#include "core/proprecord.h"
#include "objects/plan/cadlabel.h"
#include "objects/plants/cadplantlabel.h"
#include "geometry/drawsink.h"
#include "render/rendercontext.h"
#include "tools/tooldialogs.h"
#include "util/appservices.h"

namespace {

// The label objects' update while they are drawn.
constexpr int kDrawingUpdateFlags = 5;
constexpr int kLabelCursor = 59;
constexpr int kPlantLabelCursor = 61;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

PropRecordList& LabelList() { return CadLabel::ClassPropList(); }
PropRecordList& PlantLabelList() { return CadPlantLabel::ClassPropList(); }

// Points come from the ground plane; the label draws itself instead of a
// preview; new points take the options' curve type.
const OutlineToolRow kLabelRow = {
    kClassAddCadLabelTool, AddCadLabelTool::kCommandId, kLabelCursor, kClassCadLabel,
    &LabelList, &LabelList, kClassCadLabel, PanelRequest::kOwnPanelId, 0, OutlinePreview::kNone,
    &LabelList, CadLabel::kPropCurveType, 2, OutlineSetup::kOwn, true, false};

const OutlineToolRow kPlantLabelRow = {
    kClassAddCadPlantLabelTool, AddCadPlantLabelTool::kCommandId, kPlantLabelCursor,
    kClassCadPlantLabel, &PlantLabelList, &PlantLabelList, kClassCadPlantLabel,
    PanelRequest::kOwnPanelId, 0, OutlinePreview::kNone, &PlantLabelList,
    CadPlantLabel::kPropCurveType, 2, OutlineSetup::kOwn, true, false};

bool ShuttingDown() { return GetAppServices()->IsShuttingDown(); }

}  // namespace

// ---- The shared protocol.

LabelTool::LabelTool(int id, uint32_t serial, const OutlineToolRow& row)
    : OutlineTool(id, serial, row) {}

// live_ is emptied when a label is added, so only one still being drawn is destroyed here.
// EndUpdate pairs with the BeginUpdate in OnPointAdded.
LabelTool::~LabelTool() {
  Object* label = GetLiveLabel();
  if (label == nullptr || ShuttingDown()) return;
  label->EndUpdate();
  if (ControlTable* table = ControlTable::Current()) table->DestroyControl(label);
}

Object* LabelTool::GetLiveLabel() const { return live_.GetObject<Object>(); }

void LabelTool::Draw(RenderContext* context) {
  if (context != nullptr) {
    if (Object* label = GetLiveLabel()) {
      label->Draw(context);
    } else if (App* app = App::Get()) {
      if (Texture* marker = app->Resources().GetInterfaceTexture(AppResources::kTexCtrlPoint)) {
        const float half = kMarkerSize * 0.5f;
        context->DrawBillboard(current_, marker, half, half, kRenderKindScreenQuad, kWhite, 0.0f,
                               true);
      }
    }
  }
  QString text;
  ShowHelpText(text);
  PutToolHelpText(text);
  Tool::Draw(context);
}

void LabelTool::Update() {
  OutlineTool::Update();
  if (!points_.empty()) UpdateLabel(false);
  if (View* view = GetView()) view->SetRedraw();
}

// Does nothing once a live label exists. If one could not be made, live_ stays empty and the next
// point tries again.
void LabelTool::OnPointAdded() {
  if (GetLiveLabel() != nullptr) return;
  ControlTable* table = ControlTable::Current();
  if (table == nullptr) return;
  Control* control = table->CreateControl(GetObjectClassId());
  if (control == nullptr) return;
  if (!control->IsKindOf(GetObjectClassId())) {
    table->DestroyControl(control);
    return;
  }
  live_.Set(control);
  // The label gets its first points before BeginUpdate opens the update, which then stays open
  // until CreateObject, DropLiveLabel or the destructor ends it.
  UpdateLabel(false);
  // Kept inside an update while it is drawn.
  static_cast<Object*>(control)->BeginUpdate(kDrawingUpdateFlags);
}

// Works on copies, so the cursor never gets into points_. With two points entered the label is set
// up with three while drawing, the last at the cursor with the curve type for new points, and with
// just the two when final is true.
void LabelTool::UpdateLabel(bool final) {
  Object* label = GetLiveLabel();
  if (label == nullptr) return;
  std::vector<Point3> points = points_;
  std::vector<int32_t> kinds(curveTypes_.begin(), curveTypes_.end());
  if (!final) {
    points.push_back(current_);
    kinds.push_back(GetNewPointCurveType());
  }
  SetUpLabel(*label, points, kinds);
}

void LabelTool::RemoveLastPoint() {
  OutlineTool::RemoveLastPoint();
  if (points_.empty()) DropLiveLabel(true);
}

void LabelTool::DropLiveLabel(bool queued) {
  Object* label = GetLiveLabel();
  // Emptied first, so the tool has let go of the label whichever way it ends: queued for deletion,
  // or destroyed at once.
  live_ = ControlRef();
  if (label == nullptr) return;
  label->EndUpdate();
  ControlTable* table = ControlTable::Current();
  if (table == nullptr) return;
  if (queued) {
    table->QueueControlDeletion(label);
  } else {
    table->DestroyControl(label);
  }
}

void LabelTool::CreateObject(bool) {
  // One point is not a leader: drawing goes on.
  if (points_.size() < 2) return;
  Object* label = GetLiveLabel();
  if (label == nullptr) return;
  // Labels lie on the plan, whatever the points were snapped to.
  for (Point3& point : points_) point.y = 0.0f;
  label->EndUpdate();
  UpdateLabel(true);
  AskForText(*label);
  // Emptied before the label is added: the destructor destroys whatever live_ still refers to, and
  // that must not be an added label.
  live_ = ControlRef();
  AddObject(label, GetCommandId());
  ClearPoints();
}

// ---- The label.

AddCadLabelTool::AddCadLabelTool(int id, uint32_t serial) : LabelTool(id, serial, kLabelRow) {}

void AddCadLabelTool::SetUpLabel(Object& label, const std::vector<Point3>& points,
                                 const std::vector<int32_t>& kinds) {
  if (!label.IsKindOf(kClassCadLabel)) return;
  static_cast<CadLabel&>(label).ApplyDefaults(points, kinds, &LabelList());
}

void AddCadLabelTool::AskForText(Object& label) {
  if (!label.IsKindOf(kClassCadLabel)) return;
  auto& cadLabel = static_cast<CadLabel&>(label);
  QString text = cadLabel.GetText();
  // Cancelled: the label keeps the text its set-up gave it.
  ToolEntryDialogs* dialogs = GetToolEntryDialogs();
  // With no dialogs available the label also keeps the text from its set-up.
  if (dialogs != nullptr && dialogs->AskText(text)) cadLabel.SetText(text);
}

// ---- The plant label.

AddCadPlantLabelTool::AddCadPlantLabelTool(int id, uint32_t serial)
    : LabelTool(id, serial, kPlantLabelRow) {}

// AskForText is not overridden for plant labels, so they are added without a question.
void AddCadPlantLabelTool::SetUpLabel(Object& label, const std::vector<Point3>& points,
                                      const std::vector<int32_t>& kinds) {
  if (!label.IsKindOf(kClassCadPlantLabel)) return;
  static_cast<CadPlantLabel&>(label).ApplyDefaults(points, kinds, &PlantLabelList());
}

// out keeps bare pointers, so the creators are static and outlive the call.
void AppendLabelToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddCadLabelTool label;
  static CreatorAddCadPlantLabelTool plantLabel;
  out.push_back(&label);
  out.push_back(&plantLabel);
}
