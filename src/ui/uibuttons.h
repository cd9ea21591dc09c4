#pragma once
// The property controls that carry commands rather than values:
//
// - UIButton: a push button (types 9 and 10, normal and small); a click
//   tells the parent OnButton (own id).
// - UIToggle: a toggle button (types 11 and 12) whose state the panel
//   manages with SetState; a click flips its look and tells the parent
//   OnButton (own id), the panel then decides the state.
// - UIShapeOptions: the "Shape Options" menu button of shape objects.
// - UIToggleChoice: a label and a row of toggles that act as one choice,
//   the base of the curve-type row here and of the corner-type row.
// - UICurveType: the curve type of the selected points (type 23), with the
//   point-command strip above it in the selection form.
// - UICurveCmds: the point-command strip (type 28): insert and delete
//   points, round and bevel corners, and optionally split and join.
//
// Buttons and toggles have no value of their own: SetValueText sets their
// caption ("#n" becomes string n). A control in a later column of a row
// shares the row of the control before it (its layout offset backs up by
// its own height and the row gap).

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <utility>
#include <vector>

#include "ui/button.h"
#include "ui/statics.h"
#include "ui/tooltip.h"
#include "ui/uicontrol.h"

class Object;
class ShapeOptionsButton;
class TabBar;
class UICurveCmds;

// The selected points as (object, point id) pairs.
using UIPointSelection = std::vector<std::pair<Object*, int32_t>>;

// ---- UIButton.

class UIButton : public Button, public UIControl {
 public:
  // variant 0: the normal button height; 1: the small one. With xOffset > 0
  // the button starts xOffset pixels right of the row's left and shares the
  // previous row; width is its width in pixels.
  UIButton(UIControl* parent, int32_t id, const UIRect& rect, const QString& caption, int xOffset,
           int width, int variant);
  ~UIButton() override;

  using UIControl::GetId;

  // Called on every click: tells the parent OnButton (own id).
  virtual void OnClicked();

  // UIControl.
  // The caption, resolved ("#n": string n), becomes window text and face.
  void SetValueText(const QString& text, bool final, bool notify) override;
  QWidget* GetWnd() override { return this; }
  void Enable(bool on) override;
  bool IsEnabled() override;
  void GetLayoutOffset(int& dx, int& dy) override;

 private:
  int xOffset_ = 0;
  int yOffset_ = 0;
};

// ---- UIToggle.

class UIToggle : public Toggle, public UIControl {
 public:
  // The states SetState takes.
  static constexpr int kDisabled = -1;
  static constexpr int kOff = 0;
  static constexpr int kOn = 1;

  // As UIButton; state is the initial state (SetState).
  UIToggle(UIControl* parent, int32_t id, const UIRect& rect, int state, const QString& caption,
           int xOffset, int width, int variant);
  ~UIToggle() override;

  using UIControl::GetId;

  // -1 disables the toggle; 0 enables it switched off; 1 enables it
  // switched on.
  void SetState(int state);
  // The state last set (a click does not change it).
  int GetState() const { return state_; }

  // UIControl.
  void SetValueText(const QString& text, bool final, bool notify) override;
  QWidget* GetWnd() override { return this; }
  void Enable(bool on) override;
  bool IsEnabled() override;
  void GetLayoutOffset(int& dx, int& dy) override;

 private:
  int state_ = kOff;
  int xOffset_ = 0;
  int yOffset_ = 0;
};

// ---- UITabBar.

// A strip of tabs that switches between pages of a panel. A tab click
// tells the parent OnButton (own id), after the click has been handled;
// the panel reads the current tab from the strip (GetTabBar()->GetCurSel).
class UITabBar : public QWidget, public UIControl {
 public:
  // One tab per string id: the tab's id is the string id, its text the
  // first line of the string. value is not used: the first tab is current.
  UITabBar(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
           const std::vector<int32_t>& tabStringIds);
  ~UITabBar() override;

  TabBar* GetTabBar() const { return tabBar_; }
  // A command of the strip: ids up to 0xFFFF tell the parent OnButton (own
  // id) and count as handled.
  bool OnCommand(int commandId);

  // UIControl.
  QWidget* GetWnd() override { return this; }
  void Enable(bool on) override;
  bool IsEnabled() override;
  // The row starts one pixel from the group's left edge.
  void GetLayoutOffset(int& dx, int& dy) override;

 protected:
  // The skin background and the base line, open under the current tab.
  void paintEvent(QPaintEvent* event) override;

 private:
  TabBar* tabBar_ = nullptr;
};

// ---- UIShapeOptions.

class UIShapeOptions : public QWidget, public UIControl {
 public:
  // One normal button height high; with xOffset > 0 beside the previous
  // control, as the buttons.
  UIShapeOptions(UIControl* parent, int32_t id, const UIRect& rect, int xOffset, int width);
  ~UIShapeOptions() override;

  ShapeOptionsButton* GetOptionsButton() const { return button_; }

  // UIControl.
  QWidget* GetWnd() override { return this; }
  void Enable(bool on) override;
  bool IsEnabled() override;
  void GetLayoutOffset(int& dx, int& dy) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ShapeOptionsButton* button_ = nullptr;
  int xOffset_ = 0;
  int yOffset_ = 0;
};

// ---- UIToggleChoice.

// A label and a row of toggles (ids 1000 + i) of which at most one is on:
// the one whose value is the control's value. Toggle i stands for the
// value firstValue + i. A click on a toggle sets its value (final,
// reported) and then tells the parent OnButton (own id).
class UIToggleChoice : public QWidget, public UIControl {
 public:
  static constexpr int kFirstToggleId = 1000;

  ~UIToggleChoice() override;

  // The value shown: -2 for none (the empty text).
  int GetChoice() const { return choice_; }
  int GetToggleCount() const { return static_cast<int>(toggles_.size()); }
  Toggle* GetToggle(int index) const;
  Static* GetLabel() const { return label_; }

  // Empty: no toggle on, reported empty; otherwise the text read as an
  // integer, reported as "%d" of it, and the toggle of that value on (none
  // for a value without a toggle). With notify the parent hears of it,
  // also of the empty text.
  void SetValueText(const QString& text, bool final, bool notify) override;
  QWidget* GetWnd() override { return this; }
  // The label and the toggles; enabling shows the value again (final, not
  // reported).
  void Enable(bool on) override;
  // Whether the label is enabled.
  bool IsEnabled() override;

 protected:
  // The row's toggles are made by BuildRow; the derived constructor places
  // the window.
  UIToggleChoice(UIControl* parent, int32_t id, int firstValue);
  // The label at x 0 to 60 dialog
  // units and count toggles from there on, 16 units wide at a pitch of 17,
  // all at y top, height high. labelText is "label,tip 1,tip 2,...": the
  // toggles show skin icon firstIcon + i and get their tip as tooltip.
  void BuildRow(const QString& labelText, int count, int firstIcon, int top, int height);
  // A toggle was clicked.
  virtual void OnToggleClicked(int index);

  void paintEvent(QPaintEvent* event) override;

 private:
  Static* label_ = nullptr;
  std::vector<Toggle*> toggles_;
  int firstValue_ = 0;
  int choice_ = -2;
};

// ---- UICurveType.

class UICurveType : public UIToggleChoice {
 public:
  // withCommands: the point-command strip sits above the row (the panel's
  // selection form); without it only the first two curve types are
  // offered. withSplitJoin: the strip has its split-and-join row.
  UICurveType(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
              const QString& label, bool withSplitJoin, bool withCommands);
  ~UICurveType() override;

  UICurveCmds* GetCommands() const { return commands_; }

  // Enabled when the selection holds a point; the strip follows the
  // selection.
  void UpdateForSelection(const UIPointSelection& points);

  void Enable(bool on) override;

 private:
  UICurveCmds* commands_ = nullptr;
};

// ---- UICurveCmds.

class UICurveCmds : public QWidget, public UIControl {
 public:
  // The parts' ids.
  static constexpr int kInsertPoints = 1000;
  static constexpr int kDeletePoints = 1001;
  static constexpr int kRoundCorners = 1002;
  static constexpr int kBevelCorners = 1003;
  static constexpr int kSplitObject = 1004;
  static constexpr int kJoinObjects = 1005;
  // The main-window commands the parts run.
  static constexpr int kDeleteCommand = 1004;
  static constexpr int kMoveToolCommand = 1701;
  static constexpr int kRoundCommand = 1710;
  static constexpr int kBevelCommand = 1711;
  static constexpr int kSplitCommand = 1083;
  static constexpr int kJoinCommand = 1085;

  // Hortane Photo makes the first row only: Insert and Delete points.
  UICurveCmds(UIControl* parent, int32_t id, const UIRect& rect, bool withSplitJoin);
  ~UICurveCmds() override;

  // The rows the strip has, and the height it asks of the curve-type row
  // (a row gap above each row).
  static int RowCount(bool withSplitJoin);
  static int GetRowHeight(bool withSplitJoin);

  // The part of an id (toggles and buttons alike), or null.
  QWidget* GetPart(int id) const;
  Toggle* GetToggle(int id) const;
  Button* GetButton(int id) const;
  bool HasSplitJoin() const { return split_ != nullptr; }

  // Enables the parts as the selected points and the panel's selected
  // objects allow, then RefreshToggles. With the point commands only,
  // Delete points needs two selected points.
  void UpdateForSelection(const UIPointSelection& points);
  // Insert points shows the scene's point-insert mode; Round and Bevel
  // Corners show which of the two the current corner tool does.
  void RefreshToggles();
  // A part was clicked.
  void OnPart(int id);

  // UIControl.
  QWidget* GetWnd() override { return this; }
  void Enable(bool on) override;
  // Whether Insert points is enabled.
  bool IsEnabled() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Toggle* insert_ = nullptr;
  Button* delete_ = nullptr;
  Toggle* round_ = nullptr;
  Toggle* bevel_ = nullptr;
  Button* split_ = nullptr;
  Button* join_ = nullptr;
};
