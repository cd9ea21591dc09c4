// The control factory: one property control per record, of the class its
// type selects.

#include <QWidget>

#include "core/proprecord.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "ui/propdlg.h"
#include "ui/statics.h"
#include "ui/uibuttons.h"
#include "ui/uicornertype.h"
#include "ui/uifloat.h"
#include "ui/uigroup.h"
#include "ui/uilists.h"
#include "ui/uimetrics.h"
#include "ui/uipickers.h"
#include "ui/uitext.h"
#include "util/appservices.h"

// Title and group records return early with the panel as parent and are not entered in group;
// every other record runs through the switch and the common tail. The result is not added to the
// panel's children here, and a group only lists its controls without deleting them, so the caller
// has to pass the pointer on to its owner.
UIControl* CreatePropControl(PropDlg& panel, const PropRecord& record, UIGroup* group) {
  // Tested before the switch because its default branch hands every type without a case of its own
  // to CreatePickerControl.
  if (!IsValidPropType(record.type)) {
    GetAppServices()->FatalError(platform::CFormat("Invalid property type %d", record.type));
    return nullptr;
  }
  const UIRect& outer = panel.GetOuterRect();
  const UIRect& inner = panel.GetInnerRect();

  if (record.type == kUITitle) {
    // Works on a copy, so stretching the bottom to the outer rectangle leaves the panel's own
    // title rectangle unchanged.
    UIRect rect = panel.GetTitleRect();
    rect.bottom = outer.bottom;
    return new UITitle(&panel, record.id, rect, record.value, panel.GetClassId(), true);
  }
  if (record.type == kUIGroup) {
    // The label yields two flags: whether there is one at all, and whether its number is above
    // zero. So "0" gives true and false, "1" gives true and true, and an empty label makes the
    // first false.
    return new UIGroup(&panel, record.id, outer, record.value, !record.label.isEmpty(),
                       ParsePropInt(record.label) > 0, record.extra);
  }

  // Every other control lives in the current group. A record before the
  // first group has none: its control then sits on the panel itself
  // instead of going without a parent widget.
  UIControl* parent = group ? static_cast<UIControl*>(group) : static_cast<UIControl*>(&panel);
  UIControl* control = nullptr;
  // Stays false unless the record is a number, a check box or one of the two plain list boxes; the
  // other cases do not ask for the record's hidden flag.
  bool hiddenForGood = false;
  switch (record.type) {
    case kUIStatic:
      // Parsed as 64 bits because an unsigned 32-bit value such as 4294967295 does not fit a
      // signed int.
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
    case kUIButton:
    case kUIButton2: {
      int x = 0;
      int width = 0;
      // Fills in x and width. An x above 0 makes the button back up into the row of the control
      // before it, so the records of one row must be built in column order.
      panel.GetColumnPlacement(record, 2, x, width);
      control = new UIButton(parent, record.id, inner, record.value, x, width,
                             record.type == kUIButton2 ? 1 : 0);
      break;
    }
    case kUIToggle:
    case kUIToggle2: {
      int x = 0;
      int width = 0;
      panel.GetColumnPlacement(record, 2, x, width);
      // The record's value is the caption here, not a state: the toggle starts off and the panel
      // sets its state later with SetState.
      control = new UIToggle(parent, record.id, inner, UIToggle::kOff, record.value, x, width,
                             record.type == kUIToggle2 ? 1 : 0);
      break;
    }
    case kUITabBar:
      // The parsed integers are string ids, and each also serves as the id of its tab.
      control = new UITabBar(parent, record.id, inner, record.value, record.ParseIntList());
      break;
    case kUICurveType:
      // The point commands belong to selected objects, not to an add
      // tool's options.
      control = new UICurveType(parent, record.id, inner, record.value, record.label,
                                record.extra == QStringLiteral("1"), !panel.IsListForm());
      break;
    case kUIShapeOptions: {
      // Always the second half of a two-column row.
      const int gap = GetUiMetrics().DialogX(3);
      // Adding the gap first makes two equal columns with one gap between them fill the row: a
      // width of 300 and a gap of 6 give a pitch of 153 and a control 147 wide, ending at 300. An
      // odd sum is rounded down, leaving one pixel free at the right.
      const int pitch = (inner.Width() + gap) / 2;
      control = new UIShapeOptions(parent, record.id, inner, pitch, pitch - gap);
      break;
    }
    case kUICurveCmds:
      // The split-and-join flag is the record's value here, while the curve-type row takes it from
      // extra.
      control = new UICurveCmds(parent, record.id, inner, record.value == QStringLiteral("1"));
      break;
    case kUICornerType:
      control = new UICornerType(parent, record.id, inner, record.value, record.label);
      break;
    default:
      // Colours, textures, models, styles, symbols, line styles, cameras.
      control = CreatePickerControl(parent, record, inner);
      break;
  }
  if (hiddenForGood) {
    // This only sets flags, and the widget would stay as it is until the next group layout, so it
    // is also hidden directly. From then on SetVisible has no effect on the control.
    control->SetHiddenForGood(true);
    control->GetWnd()->hide();
  }
  // Appending keeps the group's children in the order the records are built.
  if (group) group->AddChild(control);
  return control;
}
