/*
 * Builds the controls of an option panel: captioned buttons and toggles, a tab strip, the
 * shape-options row, and the curve-type row with its strip of point commands. The controls are
 * both a Qt widget and a node in the UIControl tree, and a click travels up that tree as OnButton
 * with the control's id, leaving the parent to decide what it means. UICurveCmds is the exception:
 * it writes the scene's insert mode itself and posts frame commands for the rest. Since a parent
 * may rebuild the panel while handling a report, the click sinks hold a QPointer to their control,
 * and reporting comes last or is followed by a check of that pointer.
 */
#include "ui/uibuttons.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <climits>

#include "core/object.h"
#include "core/scene.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "tools/fillettool.h"
#include "ui/framecommands.h"
#include "ui/propdlg.h"
#include "ui/shapeoptionsbutton.h"
#include "ui/skinpainter.h"
#include "ui/tabbar.h"
#include "ui/tooltip.h"
#include "ui/uimetrics.h"
#include "util/appservices.h"
#include "util/edition.h"

namespace {

// Layout in dialog units.
constexpr int kLabelColumn = 60;   // x: the label column
constexpr int kColumnGap = 3;      // x: gap between columns
constexpr int kToggleWidth = 16;   // x: a choice toggle
constexpr int kTogglePitch = 17;   // x: from one choice toggle to the next
constexpr int kRowGap = 2;         // y: gap between rows
constexpr int kTabRowHeight = 14;  // y: a tab bar row, plus one pixel

// The skin icons of the curve-type toggles.
constexpr int kCurveTypeFirstIcon = 4;

// Variant 1 is the small button and any other value the normal one. The constructors pass the same
// test, variant == 1, to their Button or Toggle base, so look and height must change together.
int ButtonHeight(int variant) {
  SkinPainter* skin = GetSkinPainter();
  return variant == 1 ? skin->GetSmallButtonHeight() : skin->GetButtonHeight();
}

// A control in a later column of a row: where it starts and how it backs
// up onto the previous control's row.
void PlaceInRow(const UIRect& rect, int xOffset, int height, int& left, int& dx, int& dy) {
  // An xOffset of 0 or less means the control starts a row of its own, with no offsets.
  left = rect.left;
  dx = 0;
  dy = 0;
  if (xOffset > 0) {
    left += xOffset;
    dx = xOffset;
    // Moves back up by one row. With a height of 20 and a gap of 3 pixels, dy is -23, which
    // cancels the row that the previous control of the same height took up.
    dy = -height - GetUiMetrics().DialogY(kRowGap);
  }
}

// The leading number of a value text as C's atoi reads it.
int ReadInt(const QString& text) {
  // Parsed as 64 bits and then clamped, so a number too large for int ends at INT_MAX or INT_MIN
  // instead of wrapping to an unrelated value.
  const long long value = platform::ParseCInteger(text);
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Covers the whole widget, so the gaps between the child controls of a composite row show the skin
// too.
void FillSkin(QWidget* widget) {
  QPainter painter(widget);
  GetSkinPainter()->FillBackground(painter, widget->rect());
}

// A null parent gives a null widget, which the tab bar, curve-type and curve-command constructors
// test for before they report a fatal error.
QWidget* ParentWidget(UIControl* parent) { return parent ? parent->GetWnd() : nullptr; }

}  // namespace

// ---- UIButton.

UIButton::UIButton(UIControl* parent, int32_t id, const UIRect& rect, const QString& caption,
                   int xOffset, int width, int variant)
    : Button(false, variant == 1), UIControl(parent, id) {
  const int height = ButtonHeight(variant);
  int left = 0;
  // Fills the two offset members as well as left; GetLayoutOffset later hands them out unchanged.
  PlaceInRow(rect, xOffset, height, left, xOffset_, yOffset_);
  int tooltipCommand = 0;
  // ResolveCaption turns the caption into the text to show and may also give a command id; if that
  // stays 0, no tooltip is attached.
  const QString shown = ResolveCaption(caption, &tooltipCommand);
  Create(ParentWidget(parent), QRect(left, rect.top, std::max(0, width), height), id, shown);
  SetWindowText(shown);
  if (tooltipCommand != 0) SetCommandToolTip(tooltipCommand);
  QPointer<UIButton> self(this);
  // The sink goes through a QPointer, so a call that arrives after the button is destroyed does
  // nothing.
  SetCommandSink([self](int) {
    if (self) self->OnClicked();
  });
}

UIButton::~UIButton() = default;

void UIButton::OnClicked() {
  if (GetParent()) GetParent()->OnButton(GetId());
}

// The resolved caption, not the raw text, goes to both the button face and the base class, so the
// stored value matches what is shown.
void UIButton::SetValueText(const QString& text, bool final, bool notify) {
  const QString shown = ResolveCaption(text);
  SetCaption(shown);
  UIControl::SetValueText(shown, final, notify);
}

void UIButton::Enable(bool on) { setEnabled(on); }

bool UIButton::IsEnabled() { return isEnabled(); }

void UIButton::GetLayoutOffset(int& dx, int& dy) {
  dx = xOffset_;
  dy = yOffset_;
}

// ---- UIToggle.

UIToggle::UIToggle(UIControl* parent, int32_t id, const UIRect& rect, int state,
                   const QString& caption, int xOffset, int width, int variant)
    : Toggle(true, variant == 1), UIControl(parent, id) {
  const int height = ButtonHeight(variant);
  int left = 0;
  PlaceInRow(rect, xOffset, height, left, xOffset_, yOffset_);
  int tooltipCommand = 0;
  const QString shown = ResolveCaption(caption, &tooltipCommand);
  Create(ParentWidget(parent), QRect(left, rect.top, std::max(0, width), height), id, shown,
         true);
  SetWindowText(shown);
  if (tooltipCommand != 0) SetCommandToolTip(tooltipCommand);
  QPointer<UIToggle> self(this);
  SetCommandSink([self](int) {
    // The click has flipped the look; the panel decides the state.
    if (self && self->GetParent()) self->GetParent()->OnButton(self->GetId());
  });
  // Runs last because it sets the enabled and checked look of the toggle that Create has just
  // made.
  SetState(state);
}

UIToggle::~UIToggle() = default;

// One number carries two things: negative disables the toggle, 0 is enabled and off, positive is
// enabled and on. A negative state returns early and leaves the checked look as it was. Enable
// changes only the widget and does not touch state_.
void UIToggle::SetState(int state) {
  state_ = state;
  if (state < 0) {
    setEnabled(false);
    return;
  }
  setEnabled(true);
  SetChecked(state > 0);
}

void UIToggle::SetValueText(const QString& text, bool final, bool notify) {
  const QString shown = ResolveCaption(text);
  SetText(shown);
  UIControl::SetValueText(shown, final, notify);
}

void UIToggle::Enable(bool on) { setEnabled(on); }

bool UIToggle::IsEnabled() { return isEnabled(); }

void UIToggle::GetLayoutOffset(int& dx, int& dy) {
  dx = xOffset_;
  dy = yOffset_;
}

// ---- UITabBar.

UITabBar::UITabBar(UIControl* parent, int32_t id, const UIRect& rect, const QString&,
                   const std::vector<int32_t>& tabStringIds)
    : QWidget(ParentWidget(parent)), UIControl(parent, id) {
  if (!ParentWidget(parent)) {
    GetAppServices()->FatalError(QStringLiteral("Error creating UITabBar window"));
  }
  hide();
  const UiMetrics& metrics = GetUiMetrics();
  const int inset = metrics.DialogX(kColumnGap);
  // The bar is wider than its rectangle by inset - 1 pixels on either side, which pairs with the
  // dx of 1 - inset from GetLayoutOffset. With a width of 200 and an inset of 5, the bar is 208
  // wide and dx is -4, so it would span -4 to 204.
  const int width = rect.Width() + 2 * inset - 2;
  const int height = metrics.DialogY(kTabRowHeight) + 1;
  setGeometry(rect.left, rect.top, std::max(0, width), height);
  std::vector<TabBarTab> tabs;
  for (int32_t stringId : tabStringIds) {
    TabBarTab tab;
    tab.id = stringId;
    // Only the first line of the string becomes the tab's text; whatever follows the line break is
    // dropped.
    tab.text = platform::LoadString(stringId).section(u'\n', 0, 0);
    tabs.push_back(tab);
  }
  TabBar::Options options;
  options.topEdge = false;
  // The strip is one pixel shorter than this widget, which keeps the bottom pixel row free for the
  // line that paintEvent draws.
  tabBar_ = new TabBar(this, std::move(tabs), QRect(inset, 0, std::max(0, width - inset), height - 1),
                       options);
  QPointer<UITabBar> self(this);
  tabBar_->SetCommandSink([self](int commandId) {
    // Posted: the panel may rebuild itself on the press, strip and all.
    QMetaObject::invokeMethod(
        self.data(),
        [self, commandId] {
          // Checked again here because the bar can be destroyed between the press and the delivery
          // of the queued call.
          if (self) self->OnCommand(commandId);
        },
        Qt::QueuedConnection);
  });
  tabBar_->show();
  show();
}

UITabBar::~UITabBar() = default;

// Ids outside 0 to 0xFFFF are refused and not reported. The repaint is needed because the gap in
// the bottom line moves with the current tab. The parent receives the bar's own id, not the tab's.
bool UITabBar::OnCommand(int commandId) {
  if (commandId < 0 || commandId > 0xFFFF) return false;
  update();
  if (GetParent()) GetParent()->OnButton(GetId());
  return true;
}

void UITabBar::Enable(bool on) {
  setEnabled(on);
  tabBar_->setEnabled(on);
}

bool UITabBar::IsEnabled() { return isEnabled(); }

void UITabBar::GetLayoutOffset(int& dx, int& dy) {
  dx = 1 - GetUiMetrics().DialogX(kColumnGap);
  dy = 0;
}

void UITabBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  GetSkinPainter()->FillBackground(painter, rect());
  const int inset = GetUiMetrics().DialogX(kColumnGap);
  // The extent is in the strip's coordinates, so the inset is added to reach this widget's. The
  // two lines stop just before extent.left and resume at extent.right, leaving the current tab
  // open at the bottom.
  const TabBar::Extent extent = tabBar_->GetCurTabExtent();
  const int y = height() - 1;
  painter.setPen(QColor(90, 90, 90));
  painter.drawLine(0, y, inset + extent.left - 1, y);
  painter.drawLine(inset + extent.right, y, width() - 1, y);
}

// ---- UIShapeOptions.

UIShapeOptions::UIShapeOptions(UIControl* parent, int32_t id, const UIRect& rect, int xOffset,
                               int width)
    : QWidget(ParentWidget(parent)), UIControl(parent, id) {
  const int height = ButtonHeight(0);
  int left = 0;
  PlaceInRow(rect, xOffset, height, left, xOffset_, yOffset_);
  setGeometry(left, rect.top, std::max(0, width), height);
  button_ = new ShapeOptionsButton();
  // The inner button carries the same id as the row that wraps it.
  button_->Create(this, QRect(0, 0, std::max(0, width), height), id);
  show();
}

UIShapeOptions::~UIShapeOptions() = default;

void UIShapeOptions::Enable(bool on) { button_->Enable(on); }

// Enable reaches only the options button, so its state is the row's.
bool UIShapeOptions::IsEnabled() { return button_->IsEnabled(); }

void UIShapeOptions::GetLayoutOffset(int& dx, int& dy) {
  dx = xOffset_;
  dy = yOffset_;
}

void UIShapeOptions::paintEvent(QPaintEvent*) { FillSkin(this); }

// ---- UIToggleChoice.

UIToggleChoice::UIToggleChoice(UIControl* parent, int32_t id, int firstValue)
    : QWidget(ParentWidget(parent)), UIControl(parent, id), firstValue_(firstValue) {}

UIToggleChoice::~UIToggleChoice() = default;

Toggle* UIToggleChoice::GetToggle(int index) const {
  return index >= 0 && index < GetToggleCount() ? toggles_[index] : nullptr;
}

// Builds the label and the toggles from one comma-separated text: the first item is the label, the
// following ones are the toggles' tips. "Type,Line,Arc" gives the label "Type" and the tips "Line"
// and "Arc"; a toggle without an item gets an empty text and no tooltip. Derived classes call this
// from their constructor, since the base constructor creates no children.
void UIToggleChoice::BuildRow(const QString& labelText, int count, int firstIcon, int top,
                              int height) {
  const UiMetrics& metrics = GetUiMetrics();
  const QStringList items = labelText.split(u',');
  label_ = CreateUILabel(this, QRect(0, top, metrics.DialogX(kLabelColumn), height),
                         items.value(0));
  for (int i = 0; i < count; ++i) {
    auto* toggle = new Toggle();
    const QString tip = items.value(i + 1);
    toggle->Create(this,
                   QRect(metrics.DialogX(kLabelColumn + i * kTogglePitch), top,
                         metrics.DialogX(kToggleWidth), height),
                   kFirstToggleId + i, tip, true);
    toggle->SetIcon(firstIcon + i);
    if (!tip.isEmpty()) toggle->SetToolTip(tip);
    QPointer<UIToggleChoice> self(this);
    toggle->SetCommandSink([self, i](int) {
      if (self) self->OnToggleClicked(i);
    });
    toggles_.push_back(toggle);
  }
  if (!toggles_.empty()) toggles_.front()->SetChecked(true);
}

// Checks the toggle whose value, firstValue_ plus its index, equals the number in the text. With
// firstValue_ 0, "2" checks the third toggle, while "7" checks none in a row of four but is still
// stored and reported. Empty text means no choice and is stored as empty. The text is stored
// before the parent is told, so the parent's handler already finds the new value.
void UIToggleChoice::SetValueText(const QString& text, bool final, bool notify) {
  QString reported;
  if (text.isEmpty()) {
    choice_ = -2;
  } else {
    choice_ = ReadInt(text);
    reported = platform::CFormat("%d", choice_);
  }
  for (int i = 0; i < GetToggleCount(); ++i) toggles_[i]->SetChecked(choice_ == firstValue_ + i);
  SetWindowText(reported);
  if (notify && GetParent()) GetParent()->OnControl(GetId(), reported, final);
}

// Going through SetValueText sets every toggle again, so clicking the current choice cannot leave
// the row with nothing checked. The parent gets OnControl with the value first, then OnButton.
void UIToggleChoice::OnToggleClicked(int index) {
  QPointer<UIToggleChoice> self(this);
  SetValueText(platform::CFormat("%d", firstValue_ + index), true, true);
  // The report may have rebuilt the panel.
  if (self && GetParent()) GetParent()->OnButton(GetId());
}

void UIToggleChoice::Enable(bool on) {
  if (label_) label_->setEnabled(on);
  for (Toggle* toggle : toggles_) toggle->setEnabled(on);
  // Applies the stored text again without notifying, so the checked toggle matches the value once
  // the row is usable.
  if (on) SetValueText(GetWindowText(), true, false);
}

// The label stands for the whole row, because Enable changes the children and not this widget;
// before BuildRow there is no label and the widget's own state counts.
bool UIToggleChoice::IsEnabled() { return label_ ? label_->isEnabled() : isEnabled(); }

void UIToggleChoice::paintEvent(QPaintEvent*) { FillSkin(this); }

// ---- UICurveType.

UICurveType::UICurveType(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
                         const QString& label, bool withSplitJoin, bool withCommands)
    : UIToggleChoice(parent, id, 0) {
  if (!ParentWidget(parent)) {
    GetAppServices()->FatalError(QStringLiteral("Error creating CurveType window"));
  }
  const int buttonHeight = ButtonHeight(0);
  // This height includes a gap below the last command row. With three rows, 20-pixel buttons and a
  // gap of 3 it is 69, while the strip itself is 66 high, so the curve toggles start 3 pixels
  // below it.
  const int stripHeight = withCommands ? UICurveCmds::GetRowHeight(withSplitJoin) : 0;
  setGeometry(rect.left, rect.top, rect.Width(), stripHeight + buttonHeight);
  if (withCommands) {
    UIRect stripRect{0, 0, rect.Width(), stripHeight};
    commands_ = new UICurveCmds(this, id, stripRect, withSplitJoin);
  }
  BuildRow(label, 4, kCurveTypeFirstIcon, stripHeight, buttonHeight);
  if (!withCommands) {
    // An add tool's options offer only the first two curve types.
    for (int i = 2; i < 4; ++i) {
      GetToggle(i)->hide();
      GetToggle(i)->setEnabled(false);
    }
  }
  // Replaces the first toggle that BuildRow checked by default; the parent is not notified while
  // the panel is being built.
  SetValueText(value, true, false);
  show();
}

UICurveType::~UICurveType() = default;

// The order matters: Enable switches the parts as a group, then the strip sets each command by
// what the selection allows. With no points selected the curve toggles are disabled, yet the strip
// enables its insert toggle again.
void UICurveType::UpdateForSelection(const UIPointSelection& points) {
  Enable(!points.empty());
  if (commands_) commands_->UpdateForSelection(points);
}

void UICurveType::Enable(bool on) {
  // The base enables every toggle, including the two hidden ones, so they have to be disabled
  // again afterwards.
  UIToggleChoice::Enable(on);
  if (!commands_) {
    // The hidden curve types stay out of reach.
    for (int i = 2; i < GetToggleCount(); ++i) GetToggle(i)->setEnabled(false);
  }
  if (commands_) commands_->Enable(on);
}

// ---- UICurveCmds.

UICurveCmds::UICurveCmds(UIControl* parent, int32_t id, const UIRect& rect, bool withSplitJoin)
    : QWidget(ParentWidget(parent)), UIControl(parent, id) {
  if (!ParentWidget(parent)) {
    GetAppServices()->FatalError(QStringLiteral("Error creating CurveCmds window"));
  }
  const UiMetrics& metrics = GetUiMetrics();
  const int buttonHeight = ButtonHeight(0);
  const int gap = metrics.DialogY(kRowGap);
  const int rows = RowCount(withSplitJoin);
  setGeometry(rect.left, rect.top, rect.Width(), rows * buttonHeight + (rows - 1) * gap);

  const int columnGap = metrics.DialogX(kColumnGap);
  // Two equal columns with one gap between them. For a width of 203 and a gap of 5 the pitch is
  // 104 and the column width 99, so the second column ends exactly at 203.
  const int pitch = (rect.Width() + columnGap) / 2;
  const int columnWidth = std::max(0, pitch - columnGap);
  auto cell = [&](int row, int column) {
    return QRect(column * pitch, row * (buttonHeight + gap), columnWidth, buttonHeight);
  };
  QPointer<UICurveCmds> self(this);
  auto sink = [self](int partId) {
    if (self) self->OnPart(partId);
  };
  auto makeToggle = [&](int partId, int stringId, int tooltip, const QRect& r) {
    auto* toggle = new Toggle(true, false);
    toggle->Create(this, r, partId, platform::LoadString(stringId), true);
    toggle->SetCommandToolTip(tooltip);
    toggle->SetCommandSink(sink);
    return toggle;
  };
  auto makeButton = [&](int partId, int stringId, int tooltip, const QRect& r) {
    auto* button = new Button();
    button->Create(this, r, partId, platform::LoadString(stringId));
    button->SetCommandToolTip(tooltip);
    button->SetCommandSink(sink);
    return button;
  };
  insert_ = makeToggle(kInsertPoints, 7255, 1084, cell(0, 0));
  delete_ = makeButton(kDeletePoints, 7256, 1086, cell(0, 1));
  // With one row the round, bevel, split and join pointers stay null, and with two rows split and
  // join do. Other methods use round_ and split_ to tell which rows exist.
  if (rows > 1) {
    round_ = makeToggle(kRoundCorners, 8330, kRoundCommand, cell(1, 0));
    bevel_ = makeToggle(kBevelCorners, 8331, kBevelCommand, cell(1, 1));
  }
  if (rows > 2) {
    split_ = makeButton(kSplitObject, 7257, kSplitCommand, cell(2, 0));
    join_ = makeButton(kJoinObjects, 7258, kJoinCommand, cell(2, 1));
  }
  show();
}

UICurveCmds::~UICurveCmds() = default;

int UICurveCmds::RowCount(bool withSplitJoin) {
  // Hortane Photo keeps only the point commands.
  if (IsPhotoEdition()) return 1;
  return withSplitJoin ? 3 : 2;
}

// Must use the same RowCount as the constructor, or the curve toggles placed below the strip would
// overlap it or leave a hole.
int UICurveCmds::GetRowHeight(bool withSplitJoin) {
  return (GetUiMetrics().DialogY(kRowGap) + ButtonHeight(0)) * RowCount(withSplitJoin);
}

QWidget* UICurveCmds::GetPart(int id) const {
  switch (id) {
    case kInsertPoints:
      return insert_;
    case kDeletePoints:
      return delete_;
    case kRoundCorners:
      return round_;
    case kBevelCorners:
      return bevel_;
    case kSplitObject:
      return split_;
    case kJoinObjects:
      return join_;
    default:
      return nullptr;
  }
}

// A part that was not built is null, and the cast keeps it null, so callers have to test the
// result.
Toggle* UICurveCmds::GetToggle(int id) const { return dynamic_cast<Toggle*>(GetPart(id)); }

Button* UICurveCmds::GetButton(int id) const { return dynamic_cast<Button*>(GetPart(id)); }

void UICurveCmds::UpdateForSelection(const UIPointSelection& points) {
  insert_->setEnabled(true);
  if (!round_) {
    // Hortane Photo deletes points two or more at a time.
    delete_->setEnabled(points.size() >= 2);
    RefreshToggles();
    return;
  }
  delete_->setEnabled(!points.empty());

  bool canRound = false;
  bool canBevel = false;
  if (PropDlg* panel = GetPanel()) {
    const std::vector<Object*>& objects = panel->GetSelection();
    // Starts from whether anything is selected, because the loop alone would leave an empty
    // selection allowed. One object that refuses is enough to disable the command.
    canRound = !objects.empty();
    canBevel = !objects.empty();
    for (const Object* object : objects) {
      canRound = canRound && object->CanFillet();
      canBevel = canBevel && object->CanChamfer();
    }
  }
  round_->setEnabled(canRound);
  bevel_->setEnabled(canBevel);

  if (split_) {
    bool canSplit = false;
    // Splitting needs exactly one selected point; joining needs exactly two, on two different
    // objects. Two points of the same object therefore leave both buttons disabled.
    if (points.size() == 1 && points[0].first) {
      canSplit = points[0].first->CanSplitAt(points[0].second);
    }
    bool canJoin = false;
    if (points.size() == 2 && points[0].first && points[1].first &&
        points[0].first != points[1].first) {
      canJoin = points[0].first->CanJoin(points[0].second, *points[1].first, points[1].second);
    }
    split_->setEnabled(canSplit);
    join_->setEnabled(canJoin);
  }
  RefreshToggles();
}

// Takes the checked looks from the scene and not from the last click. Insert follows the scene's
// mode flag; round and bevel follow the active tool, so at most one of them is checked, and
// neither is while another tool is active.
void UICurveCmds::RefreshToggles() {
  Scene* scene = GetScene();
  insert_->SetChecked(scene && scene->Flags().IsInsertPointsMode());
  if (!round_) return;
  bool round = false;
  bool bevel = false;
  Control* tool = scene ? scene->Tools().GetTool() : nullptr;
  if (auto* fillet = tool && tool->IsKindOf(kClassFilletTool) ? dynamic_cast<FilletTool*>(tool)
                                                               : nullptr) {
    const bool isBevel = fillet->IsBevel();
    round = !isBevel;
    bevel = isBevel;
  }
  round_->SetChecked(round);
  bevel_->SetChecked(bevel);
}

void UICurveCmds::OnPart(int id) {
  switch (id) {
    case kInsertPoints: {
      Scene* scene = GetScene();
      // The click has already changed the toggle, so IsChecked is the mode being asked for.
      // Outside sub-object mode the flag is left alone, and the refresh below puts the toggle back
      // to what the flag says.
      if (scene && scene->IsSubObjectMode()) {
        scene->Flags().SetInsertPointsMode(insert_->IsChecked());
      }
      RefreshToggles();
      break;
    }
    case kDeletePoints:
      PostFrameCommand(kDeleteCommand);
      break;
    case kRoundCorners:
      // Switching the toggle off posts the move tool's command, so the user leaves the corner tool
      // by clicking its toggle again. Bevel works the same way.
      if (round_) PostFrameCommand(round_->IsChecked() ? kRoundCommand : kMoveToolCommand);
      break;
    case kBevelCorners:
      if (bevel_) PostFrameCommand(bevel_->IsChecked() ? kBevelCommand : kMoveToolCommand);
      break;
    case kSplitObject:
      if (split_) PostFrameCommand(kSplitCommand);
      break;
    case kJoinObjects:
      if (join_) PostFrameCommand(kJoinCommand);
      break;
    default:
      break;
  }
}

void UICurveCmds::Enable(bool on) {
  // The insert toggle stands for the whole strip. Returning when its state already matches keeps
  // the finer states that UpdateForSelection gave the other parts; otherwise Enable(true) would
  // turn on commands the selection does not allow.
  if (insert_->isEnabled() == on) return;
  // Relies on the part ids being consecutive from kInsertPoints to kJoinObjects; ids of rows that
  // were not built give null and are skipped.
  for (int id = kInsertPoints; id <= kJoinObjects; ++id) {
    if (QWidget* part = GetPart(id)) part->setEnabled(on);
  }
  RefreshToggles();
}

bool UICurveCmds::IsEnabled() { return insert_->isEnabled(); }

void UICurveCmds::paintEvent(QPaintEvent*) { FillSkin(this); }
