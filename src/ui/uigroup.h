#pragma once
// The structure of a property panel: its title row (UITitle: the class icon,
// the title text and the help button) and the groups that hold the other
// controls (UIGroup). A group stacks its visible controls in rows; a
// foldable group has a header toggle with its caption that opens and closes
// it, and may remember its open state in the profile under
// "UIGroup_" + caption + "_" + key suffix (section "Settings").

#include <QFont>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "ui/skincolours.h"
#include "ui/uicontrol.h"

class Button;
class PropDlg;
class Toggle;

class UITitle : public QWidget, public UIControl {
 public:
  // The help button's id.
  static constexpr int kHelpButtonId = 100;
  // The text colour (the skin's) and the height of the band along the
  // bottom edge.
  static constexpr QRgb kTextColour = SkinRgb(SkinColour::kPanelTitle);
  static constexpr int kBandHeight = 3;
  // The class icon's size.
  static constexpr int kIconWidth = 32;
  static constexpr int kIconHeight = 30;

  // A child of the panel's widget spanning the rectangle's left and right,
  // max(title font height, 30) + 6 pixels high; classId picks the icon.
  UITitle(PropDlg* panel, int32_t id, const UIRect& rect, const QString& title, int classId,
          bool withHelpButton);
  ~UITitle() override;

  // The 12-point thin "Arial" of the title.
  static QFont TitleFont();

  const QString& GetTitle() const { return title_; }
  int GetClassId() const { return classId_; }
  Button* GetHelpButton() const { return helpButton_; }
  // Whether the icon is drawn at the present width (the class has one and
  // icon and text fit), and where the text starts then.
  bool ShowsIcon() const;
  int TextLeft() const;

  // The help button's command: the scene's context help, when a scene
  // exists and the walkthrough does not run.
  void OnCommand(int id);

  // UIControl.
  QWidget* GetWnd() override { return this; }
  void Enable(bool) override {}
  bool IsEnabled() override { return true; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool HasIcon() const;

  QString title_;
  int classId_ = 0;
  QFont font_;
  Button* helpButton_ = nullptr;
};

class UIGroup : public QWidget, public UIControl {
 public:
  // The frame colour of an open foldable group (the skin's).
  static constexpr QRgb kFrameColour = SkinRgb(SkinColour::kGroupFrame);

  // A child of the panel's widget spanning the rectangle's left and right.
  // A group that is not foldable is always open and has no header. A
  // foldable group with a key suffix reads its open state back from the
  // profile (open as the default).
  UIGroup(PropDlg* panel, int32_t id, const UIRect& rect, const QString& caption, bool foldable,
          bool open, const QString& keySuffix);
  ~UIGroup() override;

  // Foldable groups only: stores the state, sets the header and writes the
  // state to the profile key when there is one.
  void SetOpen(bool open);
  // Foldable groups only: SetOpen, then the group becomes the panel's
  // remembered group and the panel is laid out again.
  void SetOpenAndLayout(bool open);
  bool IsOpen() const { return open_; }
  bool IsFoldable() const { return foldable_; }
  const QString& GetCaption() const { return caption_; }
  // "UIGroup_" + caption + "_" + suffix; empty when the group keeps no
  // state.
  const QString& GetProfileKey() const { return profileKey_; }
  // The header toggle; null for a group that is not foldable.
  Toggle* GetHeader() const { return header_; }
  // The parent control's widget.
  virtual QWidget* GetParentWnd();

  // A command of the group's widget: the header's (the group's id) opens
  // or closes a foldable group. Answers whether it was handled.
  bool OnCommand(int id);

  // UIControl.
  QWidget* GetWnd() override { return this; }
  bool IsGroup() const override { return true; }
  // Shows the visible children when open (hides them all when closed),
  // stacks them in rows and takes the stacked height.
  void Layout() override;
  void OnButton(int32_t id) override;
  void Enable(bool on) override;
  bool IsEnabled() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
  QString profileKey_;
  Toggle* header_ = nullptr;
  bool open_ = true;
  bool foldable_ = false;
};
