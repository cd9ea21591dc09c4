#pragma once
// The program's push button and the scrolling column of toggle buttons.
//
// Button: painted with the skin's button faces (normal, hot, pressed,
// disabled; a small face strip on request), it follows the pointer itself:
// hot while the pointer is over it, pressed while the left button that went
// down on it is held and the pointer is over it. Releasing over the button
// clicks; releasing elsewhere does not. Well-known command captions gain
// their inline icon. A click is posted to the command sink (it runs after
// the button's own event handling has finished) with the control id.
//
// ButtonList: a vertically scrolling column of toggle buttons, one per
// entry, each with an optional picture, used for lists of categories. It
// forwards its buttons' commands to its own command sink.

#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "ui/skinpainter.h"

class Bitmap;
class QScrollBar;
class Toggle;
class ToolTip;

class Button : public QWidget {
 public:
  // copyBackground: the face is composed over the parent's pixels instead
  // of the skin background; smallFace: the small button strip.
  explicit Button(bool copyBackground = false, bool smallFace = false);
  ~Button() override;

  // Makes the button a visible child of the parent in the rectangle (parent
  // coordinates) with the control id, the UI font and the caption. False
  // without a parent.
  bool Create(QWidget* parent, const QRect& rect, int id, const QString& caption);

  int GetId() const { return id_; }
  void SetCaption(const QString& caption);
  const QString& GetCaption() const { return caption_; }
  // The inline icon drawn instead of a caption; -1 for none.
  void SetIconIndex(int index);
  int GetIconIndex() const { return iconIndex_; }
  bool IsSmall() const { return smallFace_; }
  bool CopiesBackground() const { return copyBackground_; }

  // Whether a control may show its hover face now: the rule all controls
  // share (ui/hover.h).
  static bool IsHoverAllowed(const QWidget* widget);

  // Who hears of a click: the low 16 bits of the control id. The call is
  // posted, never made from inside the button's event handling.
  using CommandSink = std::function<void(int id)>;
  void SetCommandSink(CommandSink sink) { sink_ = std::move(sink); }

  // A plain tooltip: the text as its body, no title, no help link.
  void SetToolTip(const QString& text);
  // The command's tooltip from the tooltip table (title, body, help link
  // when the command has a help topic). Nothing when the table has no text
  // for the command.
  void SetCommandToolTip(int commandId);
  ToolTip* GetToolTip() const { return tooltip_.data(); }
  // The help topic of the command tooltip; 0: none.
  int GetHelpId() const { return helpId_; }
  // The tooltip's help link was clicked: opens the stored help topic
  // (nothing when there is none). Always answers true.
  bool OnHelpLink();

  // Pointer state.
  bool IsTracking() const { return tracking_; }
  bool IsPressed() const { return pressed_; }
  bool IsInside() const { return inside_; }
  // The face the button shows now.
  SkinFaceState FaceState() const;
  // The text the face carries: the caption with the inline icon of a known
  // command caption (its disabled variant while disabled); empty when an
  // icon index is set.
  QString FaceCaption() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void PointerAt(const QPoint& point);
  void Press();
  // The mouse went elsewhere: no press, no hover.
  void LoseMouse();
  void PostClick();
  ToolTip& EnsureToolTip();

  CommandSink sink_;
  QString caption_;
  QPointer<ToolTip> tooltip_;
  int id_ = 0;
  int iconIndex_ = -1;
  int helpId_ = 0;
  bool tracking_ = false;
  bool pressed_ = false;
  bool inside_ = false;
  bool spaceDown_ = false;
  const bool copyBackground_;
  const bool smallFace_;
};

class ButtonList : public QWidget {
 public:
  // The gap around and between the buttons, and the height of a button
  // with a picture.
  static constexpr int kMargin = 4;
  static constexpr int kPictureButtonHeight = 36;
  // Scroll steps: a line and a page.
  static constexpr int kLineStep = 20;
  static constexpr int kPageStep = 80;
  // The command ids that are forwarded.
  static constexpr int kFirstCommand = 10000;
  static constexpr int kLastCommand = 29999;

  // A visible child of the parent, 1 x 1 at (0, 0) until the owner places it.
  explicit ButtonList(QWidget* parent);
  ~ButtonList() override;

  // Appends a hidden toggle for the key with the command id (the caption
  // defaults to the key). The list takes the picture and its alpha; a
  // button with a picture is 36 pixels high, others have the skin's button
  // height. It is placed below the existing buttons.
  Toggle* AddButton(const QString& key, int commandId, std::unique_ptr<Bitmap> picture = nullptr,
                    std::unique_ptr<Bitmap> alpha = nullptr, const QString& caption = QString());
  // Recomputes the scroll range and the layout and shows every button.
  void ShowAll();
  // The button at the index, or null outside the list.
  Toggle* GetButton(int index) const;
  // The first button whose key equals the text ignoring case, or null.
  Toggle* FindButton(const QString& key) const;
  int GetCount() const { return static_cast<int>(buttons_.size()); }
  // The keys, one per button in display order.
  const QStringList& Keys() const { return keys_; }
  // Switches every button off (without notifications).
  void ReleaseAll();

  // While set (the default), commands of the buttons with ids 10000 to
  // 29999 reach the sink; the owner clears it while it changes the buttons'
  // states itself.
  void SetNotifyParent(bool notify) { notifyParent_ = notify; }
  bool GetNotifyParent() const { return notifyParent_; }
  using CommandSink = std::function<void(int id)>;
  void SetCommandSink(CommandSink sink) { sink_ = std::move(sink); }
  // A command of one of the buttons: forwarded when in range and notifying.
  void OnButtonCommand(int id);

  // The scroll range (0 to the buttons' total height with their gaps) with
  // the client height as the page; position 0; then the layout.
  void UpdateScrollBar();
  // Places the buttons in a column under the scroll position.
  void LayoutButtons();
  int GetScrollPos() const;
  QScrollBar* GetScrollBar() const { return scrollBar_; }
  // The width the buttons share (without the scroll bar when it shows).
  int ClientWidth() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnScrollAction(int action);
  void OnScrollValue(int value);

  std::vector<Toggle*> buttons_;  // children of the list, deleted with it
  QStringList keys_;
  CommandSink sink_;
  QScrollBar* scrollBar_ = nullptr;
  int laidOutPos_ = 0;
  bool notifyParent_ = true;
};
