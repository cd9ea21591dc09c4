#include "tools/placementtools.h"

#include "app/view.h"
#include "core/object.h"
#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "objects/general/accessory.h"
#include "objects/plan/cadobject.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plan/cadtext.h"
#include "tools/placement.h"
#include "tools/tooldialogs.h"

namespace {

// What the text set-up takes when its defaults lack a record.
constexpr float kDefaultTextHeight = 48.0f;
constexpr uint32_t kDefaultTextColour = 0xFFFFFFFFu;

}  // namespace

// ---- The shared protocol.

PreviewPlacementTool::PreviewPlacementTool(int id, uint32_t serial) : CreateTool(id, serial) {}

PreviewPlacementTool::~PreviewPlacementTool() {
  Object* preview = PreviewToDestroy(preview_, previewRef_);
  preview_ = nullptr;
  if (preview == nullptr) return;
  DetachPreview(*preview);
  DestroyPreviewObject(*preview);
}

Object* PreviewPlacementTool::GetPreview() const {
  return preview_ != nullptr && previewRef_.Get() == preview_ ? preview_ : nullptr;
}

bool PreviewPlacementTool::IsArmed() const { return IsSelectionSaved() && !IsRefused(); }

void PreviewPlacementTool::Draw(RenderContext* context) {
  ForgetLostPreview();
  if (context != nullptr && preview_ != nullptr && !KeepsPreviewInScene()) {
    preview_->Draw(context);
  }
  QString text;
  ShowHelpText(text);
  PutToolHelpText(text);
  CreateTool::Draw(context);
}

bool PreviewPlacementTool::OnMouseMove(const QPoint& point) {
  if (CreateTool::OnMouseMove(point)) return true;
  UpdatePreview(point);
  if (View* view = GetView()) view->SetRedraw();
  return true;
}

bool PreviewPlacementTool::OnLButtonDown(const QPoint& point) {
  if (CreateTool::OnLButtonDown(point)) return true;
  UpdatePreview(point);
  ForgetLostPreview();
  if (preview_ != nullptr) AddPreview();
  return true;
}

void PreviewPlacementTool::UpdatePreview(const QPoint& point) {
  ForgetLostPreview();
  if (!IsArmed()) return;
  View* view = GetView();
  if (view == nullptr) return;
  current_ = view->PickPoint(ScreenPoint(point.x(), point.y()), GetPickFlags(), kPickSnapKinds,
                             kPickKind);
  if (preview_ != nullptr) {
    PlacePreview(current_);
    return;
  }
  CreatePreview(current_);
  if (preview_ != nullptr && BuildsNewPreviewOnce()) {
    // Built completely once, then left open for the changes that follow.
    preview_->EndUpdate();
    preview_->BeginUpdate(kPreviewUpdateKind);
  }
}

void PreviewPlacementTool::CreatePreview(const Point3& point) {
  if (preview_ != nullptr) return;
  preview_ = CreatePreviewObject(GetObjectClassId());
  if (preview_ == nullptr) return;
  previewRef_ = preview_->GetRef();
  PlacePreview(point);
  preview_->BeginUpdate(kPreviewUpdateKind);
  if (KeepsPreviewInScene()) {
    if (Scene* scene = GetScene()) {
      // Drawn like the design's objects, but not one of them until it is
      // added: a save, Select All (and a Delete after it) or the materials
      // list while the cursor moves must not take it.
      preview_->SetFlags(kObjectUser, false);
      preview_->SetFlags(kObjectSystem, true);
      scene->QueueReorder(*preview_);
      previewInScene_ = true;
    }
  }
}

void PreviewPlacementTool::DetachPreview(Object& preview) {
  // Read from the flag, not asked again: the destructor runs here when the
  // member's part of the tool has gone already.
  if (!previewInScene_) return;
  previewInScene_ = false;
  if (Scene* scene = GetScene()) scene->DetachObject(preview, true);
  preview.SetFlags(kObjectSystem, false);
  preview.SetFlags(kObjectUser, true);
}

void PreviewPlacementTool::ForgetLostPreview() {
  if (preview_ == nullptr || previewRef_.Get() == preview_) return;
  preview_ = nullptr;
  previewRef_ = ControlRef();
  previewInScene_ = false;
}

void PreviewPlacementTool::AddPreview() {
  Object* preview = preview_;
  DetachPreview(*preview);
  preview->EndUpdate();
  BeforeAdd(*preview);
  // From here the undo history owns the object.
  preview_ = nullptr;
  previewRef_ = ControlRef();
  AddObject(preview, GetCommandId());
}

void PreviewPlacementTool::ShowOptions() {
  ShowOptionsPanel(
      PanelRequest::ForList(GetObjectClassId(), GetDefaultProps(), GetObjectClassId()));
}

// ---- Plan symbol.

AddCadSymbolTool::AddCadSymbolTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddCadSymbolTool::GetObjectClassId() const { return CadSymbol::kClassId; }

PropRecordList* AddCadSymbolTool::GetDefaultProps() { return &CadSymbol::ClassPropList(); }

void AddCadSymbolTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  const PropRecordList& defaults = *GetDefaultProps();
  // Size (0, 0): the symbol takes its drawing's own size.
  static_cast<CadSymbol*>(preview_)->SetSymbol(
      defaults.GetString(CadSymbol::kPropSymbol, QString()), point, Point2(0.0f, 0.0f),
      defaults.GetFloat(CadSymbol::kPropAngle, 0.0f),
      defaults.GetFloat(CadSymbol::kPropTransparency, 0.0f),
      defaults.GetBool(CadSymbol::kPropAspect, true), false);
}

// ---- Plan text.

AddCadTextTool::AddCadTextTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddCadTextTool::GetObjectClassId() const { return CadText::kClassId; }

PropRecordList* AddCadTextTool::GetDefaultProps() { return &CadText::ClassPropList(); }

void AddCadTextTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  const PropRecordList& defaults = *GetDefaultProps();
  static_cast<CadText*>(preview_)->Setup(
      point, defaults.GetString(CadText::kPropText, QString()),
      defaults.GetString(CadText::kPropFont, QString()), defaults.GetInt(CadText::kPropStyle, 0),
      defaults.GetInt64(CadText::kPropColour, kDefaultTextColour),
      defaults.GetFloat(CadText::kPropHeight, kDefaultTextHeight),
      defaults.GetFloat(CadText::kPropAngle, 0.0f), defaults.GetInt(CadText::kPropAlign, 0));
}

void AddCadTextTool::BeforeAdd(Object& preview) {
  // The mouse release goes to the dialog, not to the view.
  EndCapture();
  auto& text = static_cast<CadText&>(preview);
  QString entered = text.GetText();
  // Without the dialog (none registered) or after Cancel the text keeps
  // what the defaults gave it; it is added either way.
  ToolEntryDialogs* dialogs = GetToolEntryDialogs();
  if (dialogs != nullptr && dialogs->AskText(entered)) text.SetText(entered);
}

// ---- Accessory.

AddAccessoryTool::AddAccessoryTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddAccessoryTool::GetObjectClassId() const { return Accessory::kClassId; }

PropRecordList* AddAccessoryTool::GetDefaultProps() { return &Accessory::ClassPropList(); }

void AddAccessoryTool::UpdatePreview(const QPoint& point) {
  if (!IsArmed()) return;
  PreviewPlacementTool::UpdatePreview(point);
  ScheduleDeferredRebuild();
}

void AddAccessoryTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  // Read on every move: a model chosen in the options while the preview
  // follows the cursor shows at the next move.
  const PropRecordList& defaults = *GetDefaultProps();
  // Zero size and angles: the model's own size, no turn.
  static_cast<Accessory*>(preview_)->Setup(
      defaults.GetString(Accessory::kPropModel, QString()), point, Point3(0.0f, 0.0f, 0.0f),
      Point3(0.0f, 0.0f, 0.0f), defaults.GetFloat(Accessory::kPropElevation, 0.0f),
      defaults.GetBool(Accessory::kPropAlign, false), true);
}

// ---- Creators.

void AppendPlacementToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddCadSymbolTool symbol;
  static CreatorAddCadTextTool text;
  static CreatorAddAccessoryTool accessory;
  out.push_back(&symbol);
  out.push_back(&text);
  out.push_back(&accessory);
}
