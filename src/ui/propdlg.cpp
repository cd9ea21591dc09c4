#include "ui/propdlg.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <unordered_set>

#include "app/view.h"
#include "core/commandhistory.h"
#include "core/object.h"
#include "core/propidnumbering.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/setpropcmd.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "ui/skinpainter.h"
#include "ui/uigroup.h"
#include "ui/uilists.h"
#include "ui/uimetrics.h"
#include "util/appservices.h"
#include "util/edition.h"

namespace {

// The title's text of a panel over several classes.
constexpr int kMultipleTypesTitleId = 6460;  // "Multiple Types Selected"

// What the panel puts in a record's place when the factory could not make
// its control (an invalid type after the fatal path returned): an empty,
// hidden row that shows and reports nothing, so that control i still shows
// record i.
class MissingControl : public QWidget, public UIControl {
 public:
  MissingControl(UIControl* parent, int32_t id, QWidget* parentWnd)
      : QWidget(parentWnd), UIControl(parent, id) {
    hide();
    SetHiddenForGood(true);
  }
  QWidget* GetWnd() override { return this; }
  void SetValueText(const QString&, bool, bool) override {}
  void Enable(bool on) override { setEnabled(on); }
  bool IsEnabled() override { return isEnabled(); }
};

bool IsNoSelection(const QString& value) {
  return value.compare(kPropNoSelectionText, Qt::CaseInsensitive) == 0;
}

}  // namespace

// ---- Construction and destruction.

int PropDlg::DefaultHelpId() { return IsPhotoEdition() ? kPhotoHelpId : kHelpId; }

void PropDlg::SetHelpId(int helpId, int photoHelpId) {
  helpId_ = IsPhotoEdition() ? photoHelpId : helpId;
}

PropDlg::PropDlg(PropRecordList* list, int classId)
    : QWidget(nullptr), UIControl(nullptr, 1), records_(list), listForm_(true), classId_(classId) {
  SetOwnsChildren(true);
  // Reports are ignored until the first build is over.
  building_ = true;
}

PropDlg::PropDlg(const std::vector<Object*>& selection)
    : QWidget(nullptr),
      UIControl(nullptr, 1),
      ownedRecords_(std::make_unique<PropRecordList>()),
      listForm_(false) {
  TakeSelection(selection);
  records_ = ownedRecords_.get();
  if (!selection_.empty() && selection_.front()) classId_ = selection_.front()->GetClassId();
  SetOwnsChildren(true);
  building_ = true;
}

PropDlg* PropDlg::PropDlgForSelection(const std::vector<Object*>& selection) {
  return new PropDlg(selection);
}

PropDlg::~PropDlg() {
  // The controls go before the records they show and before the widget
  // that holds them; a command that never reached the history goes with
  // the panel (pending_). Reports sent while the controls go are ignored.
  building_ = true;
  // Objects held in their interactive update by a drag leave it.
  EndDrag();
  DeleteControls();
}

void PropDlg::TakeSelection(const std::vector<Object*>& selection) {
  selection_.clear();
  selectionRefs_.clear();
  for (Object* object : selection) {
    if (!object) continue;
    selection_.push_back(object);
    selectionRefs_.push_back(object->GetRef());
  }
}

void PropDlg::ForgetDeletedObjects() {
  size_t kept = 0;
  for (size_t i = 0; i < selection_.size(); ++i) {
    if (selectionRefs_[i].Get() != selection_[i]) continue;
    selection_[kept] = selection_[i];
    selectionRefs_[kept] = selectionRefs_[i];
    ++kept;
  }
  selection_.resize(kept);
  selectionRefs_.resize(kept);
}

void PropDlg::EndDrag() {
  if (!dragging_) return;
  ForgetDeletedObjects();
  for (Object* object : selection_) object->EndUpdate();
  dragging_ = false;
}

void PropDlg::DeleteControls() {
  focusList_.clear();
  currentGroup_ = nullptr;
  rememberedGroup_ = nullptr;
  std::vector<UIControl*> controls = TakeChildren();
  // The last built first: a group's widget is the Qt parent of its
  // controls' widgets, and would take them along if it went before them.
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) delete *it;
}

bool PropDlg::Create(QWidget* frame) {
  rememberedGroup_ = nullptr;
  if (!listForm_) {
    records_->Clear();
    MergeSelectionProps();
  }
  const UiMetrics& metrics = GetUiMetrics();
  setParent(frame);
  hide();
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::ArrowCursor);
  setGeometry(0, 0, metrics.DialogX(PanelWidthUnits()), metrics.DialogY(1000));
  BuildControls();
  Layout();
  return true;
}

void PropDlg::AddBuiltControl(UIControl* control) {
  if (control) AddChild(control);
}

// ---- Building.

void PropDlg::ComputeRects() {
  const UiMetrics& metrics = GetUiMetrics();
  const int bx = metrics.bx;
  const int by = metrics.by;
  const int width = PanelWidthUnits();
  const int bottom = 1000 * by / 8 - 1;
  outerRect_ = {3 * bx / 4 + 2, 2 * by / 8 + 1, (width - 3) * bx / 4 - 1, bottom};
  innerRect_ = {6 * bx / 4 + 2, 2 * by / 8 + 1, (width - 6) * bx / 4 - 1, bottom};
  titleRect_ = {2, 1, width * bx / 4 - 1, bottom};
}

void PropDlg::BuildControls() {
  building_ = true;
  // The objects leave the interactive state they were put in; the pending
  // edit itself stays and ends with its final report.
  EndDrag();
  DeleteControls();
  ComputeRects();

  if (records_) {
    for (int i = 0; i < records_->Count(); ++i) {
      const PropRecord& record = records_->At(i);
      UIControl* control = CreatePropControl(*this, record, currentGroup_);
      if (!control) control = new MissingControl(this, record.id, this);
      AddChild(control);
      if (control->IsGroup()) currentGroup_ = static_cast<UIGroup*>(control);
    }
  }
  currentGroup_ = nullptr;

  const std::vector<UIControl*>& controls = GetChildren();
  if (controls.size() >= 2) {
    UIGroup* firstFoldable = nullptr;
    bool anyOpen = false;
    for (size_t i = 1; i < controls.size(); ++i) {
      if (!controls[i]->IsGroup()) continue;
      auto* group = static_cast<UIGroup*>(controls[i]);
      if (!group->IsFoldable()) continue;
      if (!firstFoldable) firstFoldable = group;
      if (group->IsOpen()) anyOpen = true;
    }
    if (firstFoldable && !anyOpen) {
      firstFoldable->SetOpen(true);
      rememberedGroup_ = firstFoldable;
    }
  }
  building_ = false;
}

void PropDlg::GetColumnPlacement(const PropRecord& record, int defaultCount, int& x,
                                 int& width) const {
  const PropPlacement placement = record.ParseColumns();
  const int innerWidth = innerRect_.Width();
  if (placement.percent && placement.percentWidth > 0) {
    x = 0;
    width = placement.percentWidth * innerWidth / 100;
    return;
  }
  int column = placement.column;
  int count = placement.columnCount;
  if (placement.percent || count <= 0) {
    column = 0;
    count = defaultCount > 0 ? defaultCount : 1;
  }
  const int gap = GetUiMetrics().DialogX(3);
  const int pitch = (innerWidth + gap) / count;
  x = column * pitch;
  width = pitch - gap;
}

// ---- Layout and painting.

void PropDlg::Layout() { LayoutPass(false); }

void PropDlg::LayoutPass(bool inner) {
  const std::vector<UIControl*>& controls = GetChildren();
  if (controls.empty() || rect().isEmpty()) return;
  const UiMetrics& metrics = GetUiMetrics();
  int y = controls.front()->GetWnd()->geometry().bottom() + 1 + metrics.DialogY(2);
  for (size_t i = 1; i < controls.size(); ++i) {
    UIControl* control = controls[i];
    if (!control->IsGroup()) continue;
    QWidget* wnd = control->GetWnd();
    if (control->IsHidden()) {
      wnd->hide();
      continue;
    }
    control->Layout();
    wnd->move(outerRect_.left, y);
    wnd->show();
    y += wnd->height() + metrics.DialogY(3);
    auto* group = static_cast<UIGroup*>(control);
    if (!rememberedGroup_ && group->IsOpen()) rememberedGroup_ = group;
  }
  if (y > height() && !inner) {
    if (rememberedGroup_) {
      for (size_t i = 1; i < controls.size(); ++i) {
        if (!controls[i]->IsGroup() || controls[i] == rememberedGroup_) continue;
        static_cast<UIGroup*>(controls[i])->SetOpen(false);
      }
    }
    LayoutPass(true);
    return;
  }
  update();
}

void PropDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect client = rect();
  const SkinPainter* skin = GetSkinPainter();
  skin->FillBackground(painter, client);
  const int left = client.left();
  const int top = client.top();
  const int right = client.left() + client.width();   // exclusive
  const int bottom = client.top() + client.height();  // exclusive
  auto column = [&](int x, int y0, int y1, const QColor& colour) {
    if (y1 > y0) painter.fillRect(QRect(x, y0, 1, y1 - y0), colour);
  };
  auto row = [&](int y, int x0, int x1, const QColor& colour) {
    if (x1 > x0) painter.fillRect(QRect(x0, y, x1 - x0, 1), colour);
  };
  const QColor dark = skin->Colour(SkinColour::kPanelFrameDark);
  const QColor light = skin->Colour(SkinColour::kLightEdge);
  const QColor shade = skin->Colour(SkinColour::kPanelFrameShade);
  column(left, top, bottom, dark);
  column(left + 1, top, bottom, light);
  row(top, left + 1, right, light);
  column(right - 1, top, bottom, shade);
  row(bottom - 1, left + 1, right, shade);
}

void PropDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void PropDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void PropDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

// ---- Focus.

void PropDlg::RegisterFocus(UIControl* control) {
  if (!control) return;
  for (UIControl* entry : focusList_) {
    if (entry == control) return;
  }
  focusList_.push_back(control);
}

void PropDlg::FocusNext(UIControl* control) {
  const size_t count = focusList_.size();
  size_t start = count;
  for (size_t i = 0; i < count; ++i) {
    if (focusList_[i] == control) {
      start = i;
      break;
    }
  }
  if (start == count) return;
  // The entries after it, wrapping, the control itself last.
  for (size_t step = 1; step <= count; ++step) {
    UIControl* entry = focusList_[(start + step) % count];
    if (entry->IsHidden() || !entry->IsTabStop()) continue;
    QWidget* wnd = entry->GetWnd();
    // A box in a closed group has its widget hidden by the group's layout
    // (a widget never shown nor hidden yet shows with the panel).
    const bool hiddenWnd =
        wnd && wnd->isHidden() && wnd->testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (!wnd || hiddenWnd || !wnd->isEnabled()) continue;
    entry->SetFocus();
    return;
  }
}

// ---- Values.

void PropDlg::MergeSelectionProps() {
  if (listForm_ || !records_) return;
  ForgetDeletedObjects();
  if (selection_.empty()) return;
  records_->Clear();
  if (selection_.front()) selection_.front()->GetProps(*records_);
  const QString objectClass = QStringLiteral("Object");
  for (size_t k = 1; k < selection_.size(); ++k) {
    Object* object = selection_[k];
    if (!object) continue;
    PropRecordList other;
    object->GetProps(other);
    if (other.Count() != records_->Count()) {
      GetAppServices()->FatalError(
          platform::CFormat("Class %s: GetProps() returned %d, expected %d",
                            objectClass.toUtf8().constData(), other.Count(), records_->Count()));
      // Only when the fatal path returns: the lists cannot be matched, so
      // the object's values are left out.
      continue;
    }
    for (int j = 0; j < records_->Count(); ++j) {
      const PropRecord& theirs = other.At(j);
      PropRecord mine = records_->At(j);
      if (IsNoSelection(mine.value)) {
        mine.value = theirs.value;
        records_->SetValueText(j, mine.value);
      }
      if (IsNoSelection(theirs.value)) continue;
      if (theirs.type != mine.type) {
        GetAppServices()->FatalError(platform::CFormat("Class %s: Inconsistent property types",
                                                       objectClass.toUtf8().constData()));
        // Only when the fatal path returns: the record shows no value.
        records_->SetValueText(j, QString());
        continue;
      }
      if (theirs.value.compare(mine.value, Qt::CaseInsensitive) != 0) {
        mine.MergeValue(theirs);
        records_->SetValueText(j, mine.value);
      }
    }
  }
  for (int j = 0; j < records_->Count(); ++j) {
    if (IsNoSelection(records_->At(j).value)) records_->SetValueText(j, QString());
  }
}

void PropDlg::SetProps(const std::vector<Object*>& selection) {
  TakeSelection(selection);
  rememberedGroup_ = nullptr;
  MergeSelectionProps();
  UpdateValues();
}

void PropDlg::RefreshValues() {
  MergeSelectionProps();
  UpdateValues();
}

void PropDlg::Refresh() {
  BuildControls();
  MergeSelectionProps();
  UpdateValues();
  Layout();
}

void PropDlg::UpdateValues() {
  const std::vector<UIControl*>& controls = GetChildren();
  if (!records_ || controls.empty()) return;
  const int count = std::min(records_->Count(), static_cast<int>(controls.size()));
  for (int i = 0; i < count; ++i) {
    controls[static_cast<size_t>(i)]->SetValueText(records_->At(i).value, true, false);
  }
  if (View* view = GetView()) view->SetRedraw();
}

UIControl* PropDlg::FindControl(int32_t id) const {
  for (UIControl* control : GetChildren()) {
    if (control->GetId() == id) return control;
  }
  return nullptr;
}

void PropDlg::SetValue(int32_t id, const QString& text) {
  if (!records_) return;
  const std::vector<UIControl*>& controls = GetChildren();
  for (size_t i = 0; i < controls.size(); ++i) {
    if (controls[i]->GetId() != id) continue;
    if (static_cast<int>(i) < records_->Count()) records_->SetValueText(static_cast<int>(i), text);
    controls[i]->SetValueText(text, true, false);
    return;
  }
}

void PropDlg::EnableControls(bool enable, int32_t firstId, int32_t lastId) {
  // The first control of every id in the range (ids met again are later
  // controls of an id already done).
  // The photo edition's records of a material block go with the block's
  // own ids.
  std::unordered_set<int32_t> done;
  for (UIControl* control : GetChildren()) {
    const int32_t id = control->GetId();
    int32_t rangeId = id;
    int offset = 0;
    PropIdNumbering::DecodeBlockRecordId(id, rangeId, offset);
    if (rangeId < firstId || rangeId > lastId || !done.insert(id).second) continue;
    control->Enable(enable);
  }
}

bool PropDlg::EnableByCheckbox(int32_t checkboxId, int32_t firstId, int32_t lastId, bool invert) {
  auto* box = dynamic_cast<UICheckbox*>(FindControl(checkboxId));
  if (!box) return false;
  const int state = box->GetState();  // 0 checked, 1 unchecked, 2 indeterminate
  const bool enable = invert ? state == 1 : state == 0;
  EnableControls(enable, firstId, lastId);
  return enable;
}

bool PropDlg::IsEmpty() const { return !records_ || records_->IsEmpty(); }

// ---- The edit protocol.

void PropDlg::OnControl(int32_t id, const QString& text, bool final) {
  if (building_ || !records_) return;
  const int index = records_->Find(id);
  if (index < 0) return;
  if (text == records_->At(index).value && !pending_) return;
  records_->SetValueText(index, text);

  if (!listForm_) {
    ForgetDeletedObjects();
    if (pending_ && pending_->GetPropertyId() != id) {
      if (final) {
        GetAppServices()->FatalError(
            QStringLiteral("A control forget to call PropDlg::OnControl() with "
                           "final set to 1"));
      }
      // The other property's edit was applied already: it becomes a step of
      // its own, so that it can be undone and this text never reaches that
      // property.
      ExecuteCmd(std::move(pending_));
      EndDrag();
    }
    if (!final && !dragging_) {
      for (Object* object : selection_) object->BeginUpdate(1);
      dragging_ = true;
    }
    if (!pending_) pending_ = std::make_unique<SetPropCmd>(selection_, id, kPropertyChangeNameId);
    pending_->SetValue(text);
    if (!final) {
      pending_->Do();
    } else {
      ExecuteCmd(std::move(pending_));
      EndDrag();
    }
  }

  UpdateValues();
  if (dragging_) {
    if (Scene* scene = GetScene()) scene->SetModified();
  }
}

// ---- MultiPropDlg.

MultiPropDlg::MultiPropDlg() : PropDlg(nullptr, 0) {}

bool MultiPropDlg::Create(QWidget* frame) {
  if (!PropDlg::Create(frame)) return false;
  PropRecord title(0, platform::LoadString(kMultipleTypesTitleId), kUITitle, QString(), QString());
  AddBuiltControl(CreatePropControl(*this, title, nullptr));
  Layout();
  return true;
}
