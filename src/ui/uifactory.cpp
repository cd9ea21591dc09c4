// The control factory: one property control per record, of the class its
// type selects.

#include <QWidget>

#include "core/proprecord.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "ui/propdlg.h"
#include "ui/statics.h"
#include "ui/uifloat.h"
#include "ui/uigroup.h"
#include "ui/uilists.h"
#include "ui/uimetrics.h"
#include "ui/uitext.h"
#include "util/appservices.h"

namespace {

// The row of a record whose own control the panel does not have: its label
// at the left and its value as plain text, drawn disabled. It shows values
// and never reports an edit.
class UIPlainRow : public QWidget, public UIControl {
 public:
  UIPlainRow(UIControl* parent, int32_t id, const UIRect& rect, const QString& label,
             const QString& value, bool showValue)
      : QWidget(parent->GetWnd()), UIControl(parent, id), showValue_(showValue) {
    const UiMetrics& metrics = GetUiMetrics();
    const int height = metrics.DialogY(8);
    setGeometry(rect.left, rect.top, rect.Width(), height);
    setAttribute(Qt::WA_StyledBackground, false);
    int valueLeft = 0;
    if (!label.isEmpty()) {
      const int labelWidth = showValue ? std::min(metrics.DialogX(60), rect.Width()) : rect.Width();
      label_ = CreateUILabel(this, QRect(0, 0, labelWidth, height), label);
      valueLeft = labelWidth;
    }
    value_ = new Static();
    value_->Create(this, QRect(valueLeft, 0, std::max(0, rect.Width() - valueLeft), height), 0,
                   QString());
    value_->SetStyle(Static::kStyleEndEllipsis);
    SetValueText(value, true, false);
    // Read-only: the row is shown disabled whatever the panel asks.
    setEnabled(false);
    show();
  }

  QWidget* GetWnd() override { return this; }
  void SetValueText(const QString& text, bool, bool) override {
    SetWindowText(text);
    if (showValue_) value_->SetText(text);
  }
  void Enable(bool) override {}
  bool IsEnabled() override { return false; }

 private:
  Static* label_ = nullptr;
  Static* value_ = nullptr;
  bool showValue_ = true;
};

// The label piece of a "label,items..." text.
QString FirstPiece(const QString& text) { return text.section(u',', 0, 0); }

UIControl* MakePlainRow(UIControl* parent, const PropRecord& record, const UIRect& rect) {
  QString label;
  bool showValue = true;
  switch (record.type) {
    case kUIButton:
    case kUIButton2:
    case kUIToggle:
    case kUIToggle2:
      // The caption is the value; there is no value of its own.
      label = ResolveCaption(record.value);
      showValue = false;
      break;
    case kUITabBar: {
      QStringList tabs;
      for (int32_t id : record.ParseIntList()) tabs.append(platform::LoadString(id));
      label = tabs.join(QStringLiteral(" / "));
      showValue = false;
      break;
    }
    case kUICurveType:
      label = FirstPiece(record.label);
      break;
    case kUILineStyle:
      label = record.ParseLineStyleOptions().caption;
      showValue = false;
      break;
    case kUICamera:
    case kUIShapeOptions:
    case kUICurveCmds:
      showValue = false;
      break;
    default:
      // Pickers, colours and corner types: the label is the Label.
      label = record.label;
      break;
  }
  return new UIPlainRow(parent, record.id, rect, label, record.value, showValue);
}

}  // namespace

UIControl* CreatePropControl(PropDlg& panel, const PropRecord& record, UIGroup* group) {
  if (!IsValidPropType(record.type)) {
    GetAppServices()->FatalError(platform::CFormat("Invalid property type %d", record.type));
    return nullptr;
  }
  const UIRect& outer = panel.GetOuterRect();
  const UIRect& inner = panel.GetInnerRect();

  if (record.type == kUITitle) {
    UIRect rect = panel.GetTitleRect();
    rect.bottom = outer.bottom;
    return new UITitle(&panel, record.id, rect, record.value, panel.GetClassId(), true);
  }
  if (record.type == kUIGroup) {
    return new UIGroup(&panel, record.id, outer, record.value, !record.label.isEmpty(),
                       ParsePropInt(record.label) > 0, record.extra);
  }

  // Every other control lives in the current group. A record before the
  // first group has none: its control then sits on the panel itself
  // instead of going without a parent widget.
  UIControl* parent = group ? static_cast<UIControl*>(group) : static_cast<UIControl*>(&panel);
  UIControl* control = nullptr;
  bool hiddenForGood = false;
  switch (record.type) {
    case kUIStatic:
      control = new UIStatic(parent, record.id, inner, record.value, record.label,
                             static_cast<uint32_t>(ParsePropInt64(record.extra)));
      break;
    case kUIString:
      control = new UIString(parent, record.id, inner, record.value, record.label);
      break;
    case kUIFloat: {
      const PropFloatOptions options = record.ParseFloatOptions();
      control = new UIFloat(parent, record.id, inner, record.value, options.minimum,
                            options.maximum, options.sliderMinimum, options.sliderMaximum,
                            options.decimals, options.label, options.kind, options.showNumberBox);
      hiddenForGood = record.IsHidden();
      break;
    }
    case kUICheckbox: {
      int x = 0;
      int width = 0;
      panel.GetColumnPlacement(record, 1, x, width);
      control = new UICheckbox(parent, record.id, inner, record.value, record.label, x, width);
      hiddenForGood = record.IsHidden();
      break;
    }
    case kUIListBox: {
      const PropListItems items = record.ParseListItems();
      control = new UIListBox(parent, record.id, inner, record.value, items.label, items.items);
      hiddenForGood = record.IsHidden();
      break;
    }
    case kUIListBoxString: {
      const PropListItems items = record.ParseListItems();
      control = new UIListBoxString(parent, record.id, inner, record.value, items.label,
                                    items.items, record.extra);
      hiddenForGood = record.IsHidden();
      break;
    }
    case kUIFontListBox:
      control = new UIFontListBox(parent, record.id, inner, record.value);
      break;
    case kUIText:
      control = new UIText(parent, record.id, inner, record.value);
      break;
    case kUIPlantNames:
      control = new UIPlantNames(parent, record.id, inner, record.value);
      break;
    case kUITriCheck: {
      const PropTriCheckTexts texts = record.ParseTriCheckTexts();
      control = new UITriCheck(parent, record.id, inner, record.value, texts.label,
                               texts.captions[0], texts.captions[1], texts.captions[2]);
      break;
    }
    case kUIDivider:
      control = new UIDivider(parent, record.id, inner);
      break;
    default:
      control = MakePlainRow(parent, record, inner);
      break;
  }
  if (hiddenForGood) {
    control->SetHiddenForGood(true);
    control->GetWnd()->hide();
  }
  if (group) group->AddChild(control);
  return control;
}
