#pragma once
// The owner-drawn button bar of the main window. The window owns eight
// horizontal bars (one per category tab, only the current one shown) and
// one vertical bar of selection and view tools at its left edge.
//
// Every button is drawn from four state pictures rendered once when the bar
// is built (normal, hover, pressed or checked, disabled): the bar's
// background, the button frame stretched to the button's width, the
// command's icon and, on labelled bars, the command's title under the icon.
// A press on an enabled button reports its command at once (not on
// release); dragging off and releasing does not take it back. Each button
// whose command has a tooltip text gets a rich tooltip with a help link.
//
// Reports reach the owner through the command sink, called at once on the
// interface thread. Writing states from outside reports nothing.

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class Bitmap;
class QTimer;
class ToolTip;

// One element of the list a bar is built from. A separator has icon index
// below 0 (the main window writes it as command -1, icon -1).
struct ToolBarEntry {
  int commandId = -1;
  int iconIndex = -1;
  // The next entry takes this one's place (the two are shown alternately).
  bool sharesSlot = false;
};

class ToolBar : public QWidget {
 public:
  // Separator ids of horizontal and vertical bars.
  static constexpr int kHorizontalSeparator = -1;
  static constexpr int kVerticalSeparator = -2;
  // Button states.
  static constexpr int kStateNormal = 0;
  static constexpr int kStateChecked = 1;  // drawn pressed
  static constexpr int kStateDisabled = -1;
  // State pictures.
  enum Image : int { kImageNormal = 0, kImageHover = 1, kImagePressed = 2, kImageDisabled = 3 };
  static constexpr int kButtonWidth = 36;
  static constexpr int kHoverPeriodMs = 100;
  // Icons: 32 x 30, one 64-pixel slot per icon index in the strip, the
  // disabled icon in the slot's right half.
  static constexpr int kIconWidth = 32;
  static constexpr int kIconHeight = 30;
  static constexpr int kIconSlotWidth = 64;
  // The labels' top within a labelled button.
  static constexpr int kLabelTop = 32;

  // The pictures a bar is built from (kept by the caller; read only while
  // the bar is built): the button frame (four state rows stacked) with its
  // coverage, the icon strip with its coverage, and the background picture
  // resource.
  struct Images {
    const Bitmap* frame = nullptr;
    const Bitmap* frameMask = nullptr;
    const Bitmap* icons = nullptr;
    const Bitmap* iconMask = nullptr;
    int backgroundId = 0;
  };
  struct Options {
    bool vertical = false;
    bool labels = false;
    // A vertical bar's right-hand edge lines stop this far above its
    // bottom (the height of the row of tabs below them).
    int edgeBottomInset = 0;
  };

  struct Button {
    int commandId = 0;
    int helpId = 0;
    bool hasImages = false;  // false for separators
    std::array<QImage, 4> images;
    QString label;  // the lines drawn under the icon
    QRect rect;     // bar client coordinates
    int state = kStateNormal;
    bool visible = true;
    QWidget* anchor = nullptr;  // the tooltip's tool window, when it has one
  };

  // Builds the bar as a hidden child of the parent with every button
  // rendered; the caller places and shows it.
  ToolBar(QWidget* parent, const std::vector<ToolBarEntry>& entries, const Images& images,
          const Options& options);
  ~ToolBar() override;

  // The first button with the command takes the state; unknown ids are
  // ignored.
  void SetButtonState(int commandId, int state);
  // The first button with the command is shown or hidden (with its
  // tooltip).
  void ShowButton(int commandId, bool visible);
  // Every button back to the normal state.
  void ResetButtonStates();

  // The first button of the command, or -1.
  int FindButton(int commandId) const;
  // The state of the first button of the command (kStateNormal when none).
  int GetButtonState(int commandId) const;
  const std::vector<Button>& GetButtons() const { return buttons_; }
  bool IsVertical() const { return options_.vertical; }
  bool HasLabels() const { return options_.labels; }
  // The button height: the frame picture's height / 4.
  int ButtonHeight() const { return buttonHeight_; }
  // The far edge of the last entry (right on horizontal bars, bottom on
  // vertical ones), bar coordinates.
  int ContentExtent() const;

  // The first visible entry (separators included) holding the point: its
  // index, or -1 when it is disabled or there is none.
  int HitTest(const QPoint& point) const;
  // The hover entry from a point (client coordinates), -1 while the
  // program may not show hover.
  void UpdateHover(const QPoint& point);
  int GetHoverIndex() const { return hover_; }
  int GetPressedIndex() const { return pressed_; }
  bool IsPressedInside() const { return pressedInside_; }
  // The picture a button shows now (kImageNormal ... kImageDisabled).
  int ImageOf(int index) const;

  ToolTip* GetToolTip() const { return tooltip_; }

  // A command title as the labels show it: one word per line with fewer
  // than three words; else the first two words on the first line and the
  // third and fourth on a line each (later words dropped).
  static QString MakeLabel(const QString& title);
  // The least width of a labelled button of a bar of that many entries
  // (separators count): 44 up to 20 entries, 20 beyond.
  static int MinimumLabelledWidth(int entryCount);
  // The font of the labels: 9 pixels high, the UI font's face.
  static QFont LabelFont();

  using CommandSink = std::function<void(int commandId)>;
  void SetCommandSink(CommandSink sink) { sink_ = std::move(sink); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void RenderImages(Button& button, const Images& images, int iconIndex) const;
  void DrawBackground(QPainter& painter, const QRect& target, const QPoint& sourceOffset) const;
  void ClearPress();

  int pressed_ = -1;
  bool pressedInside_ = false;
  int hover_ = -1;
  std::vector<Button> buttons_;
  Options options_;
  int buttonHeight_ = 0;
  QTimer* hoverTimer_ = nullptr;
  ToolTip* tooltip_ = nullptr;  // a child of the bar
  std::unique_ptr<Bitmap> background_;
  CommandSink sink_;
};
