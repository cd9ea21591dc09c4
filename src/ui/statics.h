#pragma once
// Small controls that dialogs, wizards and panels use in place of the
// toolkit's own so that they match the skin:
//
// Static: text with an optional solid background, an optional sunken
// frame, an ellipsis or word wrap.
// RadioButton: a radio button of a group; a click checks it and clears the
// others of its group.
// Toggle: a two-state button drawn with the skin's button faces, with a
// hover highlight, a caption that may carry an inline icon, an inline icon
// or a picture instead of the caption, and a rich tooltip.
// PickColor: a Toggle that acts as an eyedropper: once on, the next click
// anywhere on the screen picks that pixel's colour.
//
// Radio buttons tell their owner of a click at once through their command
// sink; toggles post it (the owner hears of it once the toggle's own event
// handling is over).

#include <QAbstractButton>
#include <QColor>
#include <QFontMetrics>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/checkbox.h"

class Bitmap;
class ToolTip;

// ---- Static.

class Static : public QWidget {
 public:
  // Style bits (the values of the classic static control styles; a
  // property record's format flags carry them).
  static constexpr uint32_t kStyleSunken = 0x1000;
  static constexpr uint32_t kStyleEndEllipsis = 0x4000;
  static constexpr uint32_t kStylePathEllipsis = 0x8000;
  // Both bits: it draws as an end ellipsis.
  static constexpr uint32_t kStyleWordEllipsis = 0xC000;
  static constexpr uint32_t kStyleBorder = 0x00800000;
  // Longest text drawn.
  static constexpr int kMaxTextLength = 298;

  explicit Static(bool transparent = false, bool framed = false, bool wordWrap = false);
  ~Static() override;

  // Makes the static a visible child of the parent in the rectangle with
  // the control id, the UI font and the text. False without a parent.
  bool Create(QWidget* parent, const QRect& rect, int id, const QString& text);
  // Takes over a static placed by a form: the UI font, repainted.
  void TakeOver();

  void SetText(const QString& text);
  const QString& GetText() const { return text_; }
  int GetId() const { return id_; }

  // The solid background behind a non-empty text (invalid: none). Takes
  // effect at the next paint.
  void SetBkColor(const QColor& colour) { background_ = colour; }
  const QColor& GetBkColor() const { return background_; }

  void SetStyle(uint32_t style);
  uint32_t GetStyle() const { return style_; }
  // The sunken frame: framed at construction, or the sunken or border style.
  bool HasFrame() const;

  // The inside of the frame (the whole window without one).
  QRect ClientRect() const;
  // Where the text goes: the client rectangle, 1 pixel narrower on the left
  // and right when framed.
  QRect TextRect() const;
  // The single-line text as drawn in that width: at most 298 characters,
  // shortened by the end or path ellipsis of the style.
  QString DisplayText(const QFontMetrics& metrics, int width) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor background_;
  uint32_t style_ = 0;
  int id_ = 0;
  bool transparent_ = false;
  bool framed_ = false;
  bool wordWrap_ = false;
};

// The text cut at its end and followed by "..." so that it fits the width
// ("..." alone when nothing of it fits); the text itself when it fits.
QString EndEllipsis(const QString& text, const QFontMetrics& metrics, int width);
// The text shortened with "..." in its middle so that it fits the width,
// keeping as much as possible of its last path part (after the last '\' or
// '/', the whole text without one; when not even that part fits, it is cut
// at its end); the text itself when it fits.
QString PathEllipsis(const QString& text, const QFontMetrics& metrics, int width);

// ---- RadioButton.

class RadioButton : public QAbstractButton {
 public:
  RadioButton();
  ~RadioButton() override;

  // Makes the button a visible child of the parent in the rectangle with
  // the control id, the text and the UI font; startsGroup makes it the
  // first of a group. False without a parent.
  bool Create(QWidget* parent, const QRect& rect, int id, const QString& text,
              bool startsGroup);
  // Takes over a button placed by a form: the UI font.
  void TakeOver();

  int GetId() const { return id_; }
  bool StartsGroup() const { return startsGroup_; }
  void SetStartsGroup(bool startsGroup) { startsGroup_ = startsGroup; }

  // Sets or clears the check without touching the rest of the group.
  void SetChecked(bool checked);
  bool IsChecked() const { return isChecked(); }

  // The group: the radio buttons among the parent's children from the
  // nearest one at or before this one that starts a group (or the first)
  // up to the next that starts one, in order.
  std::vector<RadioButton*> Group() const;

  // Data exchange of a group and an index: saving stores the index of the
  // checked button in the group of `first` (-1 when none is checked),
  // loading checks the button at the index and clears the others. Without
  // a button, saving stores -1 and loading does nothing.
  static void DDX(bool saving, RadioButton* first, int& index);

  void SetCommandSink(ControlCommandSink sink) { sink_ = std::move(sink); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  void nextCheckState() override;

 private:
  void OnClicked();

  ControlCommandSink sink_;
  int id_ = 0;
  bool startsGroup_ = false;
};

// ---- Toggle.

class Toggle : public QWidget {
 public:
  // The face a toggle shows.
  // Numbered as the skin's face states.
  enum class Face { kNormal = 0, kPressed = 1, kHot = 2, kChecked = 3, kDisabled = 4 };

  // checkedLook: the on state shows the checked face instead of the
  // pressed one; small: the small button faces.
  explicit Toggle(bool checkedLook = false, bool small = false);
  ~Toggle() override;

  // Makes the toggle a child of the parent in the rectangle with the
  // control id, the text and the UI font, shown when visible is set. False
  // without a parent.
  bool Create(QWidget* parent, const QRect& rect, int id, const QString& text, bool visible);

  int GetId() const { return id_; }
  void SetText(const QString& text);
  const QString& GetText() const { return text_; }

  // Stores the state and repaints when it changed; tells nobody.
  void SetChecked(bool on);
  bool IsChecked() const { return on_; }
  bool IsHover() const { return hover_; }
  bool IsSmall() const { return small_; }

  // The inline icon shown instead of the caption (-1: none).
  void SetIcon(int icon);
  int GetIcon() const { return icon_; }
  // The picture shown centred over the face, blended through its alpha
  // picture (blue = coverage); replaces the previous pair.
  void SetPicture(std::unique_ptr<Bitmap> picture, std::unique_ptr<Bitmap> alpha);
  const Bitmap* GetPicture() const { return picture_.get(); }

  // A plain tooltip text (no help link), and the command's rich tooltip
  // from the tooltip table with its help link, as the push buttons have.
  void SetToolTip(const QString& text);
  void SetCommandToolTip(int commandId);
  ToolTip* GetToolTip() const;
  int GetHelpId() const { return helpId_; }

  // The caption drawn on the face: empty with an icon or a picture,
  // otherwise the text with the inline icon of a known command caption
  // (the disabled variant while disabled).
  QString Caption() const;
  // The face of the present state.
  Face CurrentFace() const;

  void SetCommandSink(ControlCommandSink sink) { sink_ = std::move(sink); }

 protected:
  // After every state change by a click: repaints and posts the command.
  virtual void OnToggled();
  // The click of the left button (press or double click): focus, flip,
  // OnToggled.
  void Click();
  // Sets or clears the hover highlight (set only when hovering is allowed
  // now), repainting on a change.
  void SetHover(bool hover);

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  ControlCommandSink sink_;
  QString text_;
  QPointer<ToolTip> tooltip_;
  std::unique_ptr<Bitmap> picture_;
  std::unique_ptr<Bitmap> pictureAlpha_;
  int id_ = 0;
  int icon_ = -1;
  int helpId_ = 0;
  bool hover_ = false;
  bool on_ = false;
  bool checkedLook_ = false;
  bool small_ = false;
};

// ---- PickColor.

class PickColor : public Toggle {
 public:
  // The App's cursor of the eyedropper.
  static constexpr int kPickCursor = 70;

  PickColor();
  ~PickColor() override;

  bool IsPicking() const { return picking_; }
  // The last picked colour: alpha 255 in the top byte, then red, green and
  // blue.
  uint32_t GetPickedColor() const { return picked_; }

  // Reads the screen's pixel at a global point; nothing when the screen
  // cannot be read. Tests replace it; an empty function restores the
  // screen.
  using ScreenReader = std::function<std::optional<QRgb>(const QPoint& global)>;
  void SetScreenReader(ScreenReader reader) { reader_ = std::move(reader); }

 protected:
  void OnToggled() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Ends picking: releases the mouse and switches the button off.
  void EndPicking();
  void Pick(QMouseEvent* event);
  std::optional<QRgb> ReadScreen(const QPoint& global) const;

  ScreenReader reader_;
  uint32_t picked_ = 0;
  bool picking_ = false;
};
