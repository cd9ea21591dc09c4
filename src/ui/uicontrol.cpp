#include "ui/uicontrol.h"

#include <QWidget>
#include <array>

#include "app/settings.h"
#include "platform/stringtable.h"
#include "ui/propdlg.h"
#include "ui/skinpainter.h"
#include "ui/statics.h"

UIControl::UIControl(UIControl* parent, int32_t id) : id_(id), parent_(parent) {}

UIControl::~UIControl() {
  if (ownsChildren_) {
    // The last first: a control's widget may be a Qt child of an earlier
    // one (a group), which would take it along if it went first.
    std::vector<UIControl*> children;
    children.swap(children_);
    for (auto it = children.rbegin(); it != children.rend(); ++it) delete *it;
  }
  children_.clear();
}

PropDlg* UIControl::GetPanel() { return parent_ ? parent_->GetPanel() : nullptr; }

void UIControl::OnButton(int32_t) {}

void UIControl::GetValueText(QString& out) { out = GetWindowText(); }

void UIControl::SetValueText(const QString& text, bool final, bool notify) {
  SetWindowText(text);
  if (QWidget* wnd = GetWnd()) wnd->update();
  // The empty text means "no value": it is never reported as an edit.
  if (parent_ && notify && !text.isEmpty()) parent_->OnControl(id_, text, final);
}

void UIControl::OnControl(int32_t id, const QString& text, bool final) {
  if (parent_) parent_->OnControl(id, text, final);
}

QWidget* UIControl::GetContainerWnd() { return parent_ ? parent_->GetContainerWnd() : nullptr; }

void UIControl::AddChild(UIControl* child) { children_.push_back(child); }

std::vector<UIControl*> UIControl::TakeChildren() {
  std::vector<UIControl*> children;
  children.swap(children_);
  return children;
}

void UIControl::GetLayoutOffset(int& dx, int& dy) {
  dx = 0;
  dy = 0;
}

void UIControl::FocusNext(UIControl* control) {
  if (parent_) parent_->FocusNext(control);
}

void UIControl::RegisterFocus(UIControl* control) {
  if (parent_) parent_->RegisterFocus(control);
}

void UIControl::SetVisible(bool visible, bool force) {
  if (hiddenForGood_) return;
  hidden_ = !visible;
  QWidget* wnd = GetWnd();
  if (!wnd) return;
  if (!visible) {
    wnd->hide();
  } else if (force) {
    wnd->show();
  }
}

void UIControl::SetHiddenForGood(bool on) {
  hiddenForGood_ = on;
  if (on) hidden_ = true;
}

int PanelWidthUnits() { return Settings::GetPropDlgWidth(); }

Static* CreateUILabel(QWidget* parent, const QRect& rect, const QString& text) {
  auto* label = new Static();
  // The placeholder names the kind until the real text is in.
  label->Create(parent, rect, 0, QStringLiteral("UIStaticLabel"));
  label->SetText(text);
  GetSkinPainter()->OnCtlColor(nullptr, label, CtlColorKind::kStatic);
  return label;
}

QString ResolveCaption(const QString& caption, int* tooltipCommand) {
  if (tooltipCommand) *tooltipCommand = 0;
  if (caption.size() > 1 && caption.at(0) == u'#') {
    bool ok = false;
    const int id = caption.mid(1).toInt(&ok);
    bool digits = ok;
    for (int i = 1; i < caption.size() && digits; ++i) digits = caption.at(i).isDigit();
    if (digits) {
      if (tooltipCommand) *tooltipCommand = id;
      return platform::LoadString(id);
    }
  }
  // Captions that name a command with a tooltip of its own.
  static constexpr std::array<int, 3> kCommandCaptions = {6286, 8416, 6683};
  for (int id : kCommandCaptions) {
    if (caption.isEmpty()) break;
    if (caption.compare(platform::LoadString(id), Qt::CaseInsensitive) == 0) {
      if (tooltipCommand) *tooltipCommand = id;
      break;
    }
  }
  return caption;
}
