#pragma once
// The editor's own skinned controls: push button, check box, radio button,
// colour swatch, group box, the help bar at the bottom of the main window
// and the tool-options button. Each paints its whole area through the
// shared EditorSkin and reports a click to its window as a command with its
// control id (see commandtarget.h).
//
// Check-box and radio states: 0 checked, 1 unchecked, 2 indeterminate.

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

namespace dantrel {

class Image;

class EditorSkin;
class RichToolTip;

// ---- The shared painter -----------------------------------------------------

// The skin every control paints with and the folder its pictures are read
// from (EditorSkin::PicturePath). The main window sets them at start-up; the
// skin is not owned and must outlive the controls or be replaced. Until one
// is set, a skin over the program's default folder is made on first use.
void SetControlSkin(const EditorSkin* skin, const QString& pictureFolder);
const EditorSkin& ControlSkin();
// A picture of the skin folder with magenta made transparent; a null
// picture when the file is missing.
QImage ControlPicture(int id);

// ---- Radio groups -------------------------------------------------------------

// Marks a widget as the first of a group of controls: a radio group ends
// before the next sibling that carries the mark.
void SetGroupStart(QWidget* widget, bool start);
bool IsGroupStart(const QWidget* widget);

// ---- Captioned controls --------------------------------------------------------

// A control with a command id and a caption that paints all of its area:
// the push button, the check box and the radio button.
class CaptionedControl : public QWidget {
 public:
  int Id() const { return id_; }
  const QString& Caption() const { return caption_; }
  // Repaints when the caption changes.
  void SetCaption(const QString& caption);

 protected:
  CaptionedControl(int id, const QString& caption, QWidget* parent);

  int id_;
  QString caption_;
};

// ---- Push button --------------------------------------------------------------

class Button : public CaptionedControl {
 public:
  // copyBackground: the face is laid over what the parent painted beneath
  // instead of the skin's background.
  Button(int id, const QString& caption, QWidget* parent = nullptr, bool copyBackground = false);

  bool IsHot() const { return hot_; }
  bool IsPressed() const { return pressed_; }
  bool IsTracking() const { return tracking_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The pointer went to another window's keeping: the button lets go.
  void LoseCapture();

  bool copyBackground_;
  bool tracking_ = false;
  bool pressed_ = false;
  bool hot_ = false;
};

// ---- Check box ------------------------------------------------------------------

class Checkbox : public CaptionedControl {
 public:
  static constexpr int kCheckedPicture = 2016;
  static constexpr int kUncheckedPicture = 2020;
  static constexpr int kIndeterminatePicture = 2019;
  static constexpr int kDisabledPicture = 2017;

  Checkbox(int id, const QString& caption, QWidget* parent = nullptr);

  int State() const { return state_; }
  // Shows a mixed value (2) or sets the state outright; repaints on change.
  void SetState(int state);
  // The dialog's value: checked or not (an indeterminate box reads false).
  bool Checked() const { return state_ == 0; }
  void SetChecked(bool checked) { SetState(checked ? 0 : 1); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int state_ = 1;
};

// ---- Radio button ---------------------------------------------------------------

class RadioButton : public CaptionedControl {
 public:
  static constexpr int kCheckedPicture = 2036;
  static constexpr int kUncheckedPicture = 2040;
  static constexpr int kIndeterminatePicture = 2039;
  static constexpr int kDisabledPicture = 2037;
  // The check answers.
  enum Check { kUnchecked = 0, kChecked = 1, kIndeterminate = 2 };

  RadioButton(int id, const QString& caption, QWidget* parent = nullptr);

  int State() const { return state_; }
  // Nothing when unchanged; otherwise the new state is shown at once, and
  // checking unchecks every other button of the group.
  void SetState(int state);
  int GetCheck() const;
  void SetCheck(int check);

  // The buttons of this button's group, in sibling order: back from this
  // button to the nearest group start (the first sibling when there is
  // none), then forward over the radio buttons up to the next sibling that
  // starts a group. Only radio buttons are listed.
  std::vector<RadioButton*> CollectGroup();
  // The dialog's value, asked of the group's first button: the index of the
  // first checked button, 0 when none is; setting checks the button of a
  // valid index and ignores any other.
  int GroupIndex();
  void SetGroupIndex(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int state_ = 1;
};

// ---- Colour swatch --------------------------------------------------------------

class ColorWindow : public QWidget {
 public:
  ColorWindow();

  // Makes the swatch a child of the parent in the rectangle with the colour
  // (COLORREF) and id, and shows it; false without a parent.
  bool Create(QWidget* parent, const QRect& rect, uint32_t color, int id);
  // Creates the swatch over the placeholder's area (in the parent's
  // coordinates) with the given id; the placeholder is hidden, also when
  // creation fails.
  bool CreateOverPlaceholder(QWidget* parent, QWidget* placeholder, int id, uint32_t color);

  int Id() const { return id_; }
  uint32_t Color() const { return color_; }
  void SetColor(uint32_t color);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int id_ = 0;
  uint32_t color_ = 0;
};

// ---- Group box ----------------------------------------------------------------------

class Groupbox : public QWidget {
 public:
  // kind 0: sunken frame with a caption in its top edge; 1: sunken wide
  // frame; 2: raised frame. The box goes to the bottom of its siblings and
  // covers only its frame band, so the controls inside take their clicks.
  Groupbox(int kind, const QString& caption, QWidget* parent = nullptr);

  int Kind() const { return kind_; }
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  // Width of the frame band: 4 pixels for kind 1, 3 for the others.
  int Band() const { return kind_ == 1 ? 4 : 3; }
  // The area the box owns: its frame band, and for a captioned kind 0 the
  // caption's place in the top edge.
  QRegion FrameRegion() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The top of the frame: moved down by half the font height under a
  // caption.
  int FrameTop() const;
  QRect CaptionRect() const;
  void UpdateMask();

  int kind_;
  QString caption_;
};

// ---- Help bar --------------------------------------------------------------------------

class HelpBar : public QWidget {
 public:
  static constexpr int kReadyStringId = 57345;

  // A child of the main window with an empty rectangle; the window places it.
  explicit HelpBar(QWidget* mainWindow);

  const QString& Text() const { return text_; }
  // Takes the text and repaints only when it differs in more than letter
  // case.
  void SetText(const QString& text);
  // The current tool's help, "Ready" without a tool; nothing without a
  // document.
  void ShowToolHelp();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

// ---- Tool-options button ------------------------------------------------------------

class OptionsButton;
// Makes the options button's rich tooltip (owned by the button); null when it
// cannot be made. Tests replace it; an empty function restores the default.
using OptionsTooltipMaker = std::function<RichToolTip*(OptionsButton* button)>;
void SetOptionsTooltipMaker(OptionsTooltipMaker maker);

class OptionsButton : public QWidget {
 public:
  // States: 0 normal, 1 down (its panel is shown), 2 hot, -1 inactive.
  enum State { kInactive = -1, kNormal = 0, kDown = 1, kHot = 2 };

  OptionsButton();
  ~OptionsButton() override;

  // Makes the button a child of the parent in the rectangle with the id and
  // caption, in the small font, with its tooltip: header and body from the
  // first and fourth parts of the id's string.
  bool Create(QWidget* parent, const QRect& rect, int id, const QString& caption);

  int Id() const { return id_; }
  const QString& Caption() const { return caption_; }
  int State() const { return state_; }
  void SetState(int state);
  bool IsTracking() const { return tracking_; }
  // The tool picture shown left of the caption: icon `index` of the main
  // window's tool-icon strip and its mask (not owned; they must outlive the
  // button); -1 shows none.
  void SetPicture(int index, const Image* iconStrip, const Image* iconMask);
  int Picture() const { return picture_; }
  // The tooltip; null when there is none.
  RichToolTip* Tooltip() const { return tooltip_; }
  // The tooltip's help key and the code it hands on.
  static constexpr int kHelpKeyCode = 12345;
  static constexpr int kHelpPictureId = 2023;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void CreateTooltip();
  // Tracking ends when the pointer leaves: a hot button turns normal.
  void StopTracking();

  int id_ = 0;
  QString caption_;
  int state_ = kNormal;
  bool tracking_ = false;
  RichToolTip* tooltip_ = nullptr;
  int picture_ = -1;
  const Image* iconStrip_ = nullptr;
  const Image* iconMask_ = nullptr;
};

}  // namespace dantrel
