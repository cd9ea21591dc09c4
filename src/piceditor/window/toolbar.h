#pragma once
// The editor's tool bars: owner-drawn rows (or columns) of command buttons.
// Each button's four looks -- normal, hot, pressed, disabled -- are rendered
// once at construction from a strip of button frames and a strip of icons,
// each blended through its mask over the skin's background. A click posts
// the button's command to the window that holds the bar; resting on a
// button shows a rich tooltip with the command's title and long help and a
// link to the button's help topic. The command states (enabled, down) are
// set from outside.
//
// Strips: the frame strip holds four cells of button width x its height
// side by side (normal, hot, pressed, disabled), the icon strip two cells
// per icon (normal, then disabled), icon n at x = 2 n w; each mask has the
// layout of its strip and gives the coverage in its blue byte.

#include <QBasicTimer>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

namespace dantrel {

class EditorSkin;
class Image;
class RichToolTip;

// One item of a bar: command id -1 (and a negative icon) for a separator.
struct ToolBarItem {
  int commandId = 0;
  int iconIndex = 0;
  int helpId = 0;
};

// The four strips a bar is built from; they stay the caller's.
struct ToolBarStrips {
  const Image* frame = nullptr;
  const Image* frameMask = nullptr;
  const Image* icons = nullptr;
  const Image* iconMask = nullptr;
};

// Blends the source rectangle of the picture through the mask into the
// destination at point + offset: each colour channel d becomes
// d + ((s - d) * t >> 8), t the mask's blue byte at the source position.
// Pixels whose offset position leaves the rectangle's size are dropped;
// everything is cut at the edges of the destination, the picture and the
// mask. The destination's alpha byte is kept.
void BlendMasked(QImage* destination, const QPoint& point, const Image& picture,
                 const QRect& source, const Image& mask, const QPoint& offset);

class ToolBarButton {
 public:
  enum { kNormal = 0, kHot = 1, kPressed = 2, kDisabled = 3 };

  int commandId = 0;
  int helpId = 0;
  int iconIndex = 0;
  QRect rect;  // in the bar
  int state = 0;  // 0 normal, 1 down, -1 disabled
  std::array<QImage, 4> pictures;  // by look, each of the button's size

  // Renders look i (0..3): the skin's background as at `screenOrigin` (the
  // button's top-left on the screen; black without a skin), frame cell i
  // through the frame mask, then the icon's cell (its disabled cell for
  // look 3) through the icon mask, moved one pixel right and down for look
  // 2. A missing strip leaves its layer out.
  void RenderState(int i, const ToolBarStrips& strips, int buttonWidth, const EditorSkin* skin,
                   const QPoint& screenOrigin);
};

class ToolBar : public QWidget {
 public:
  static constexpr int kDefaultSpacing = 3;
  static constexpr int kHoverIntervalMs = 100;
  static constexpr int kHelpPictureId = 2023;
  static constexpr int kHelpKeyCode = 12345;

  // Builds the bar at `position` in the parent with the size of its items
  // (not yet shown). Spacing -1 means 3. The skin may be null (tests).
  ToolBar(QWidget* parent, const std::vector<ToolBarItem>& items, const ToolBarStrips& strips,
          int buttonWidth, bool vertical, const QPoint& position, int spacing,
          const EditorSkin* skin);
  ~ToolBar() override;

  // The bar's size for the items and the buttons' rectangles in item
  // order (separators excluded). h is the frame strip's height.
  static QSize Layout(const std::vector<ToolBarItem>& items, int buttonWidth, int buttonHeight,
                      bool vertical, int spacing, std::vector<QRect>* rects);

  // Stores the state (0 normal, 1 down, -1 disabled) of the button with the
  // command id and repaints when it changed; nothing without such a button.
  void SetButtonState(int commandId, int state);
  // Every button back to 0, repainting when any changed.
  void ResetButtonStates();

  // The first button whose rectangle holds the point, -1 for none or a
  // disabled one.
  int HitTest(const QPoint& point) const;
  // Makes the button under the point hot (none while the program is not
  // active or a modal dialog is up); repaints on a change.
  void UpdateHot(const QPoint& point);
  // The look a button shows now (ToolBarButton::kNormal...).
  int LookOf(int index) const;

  // The tooltip's link: the button of the command asks for its help topic.
  void OnHelpLink(int commandId);
  using HelpCallback = std::function<void(int helpId)>;
  void SetHelpCallback(HelpCallback callback) { helpCallback_ = std::move(callback); }

  const std::vector<ToolBarButton>& Buttons() const { return buttons_; }
  int PressedIndex() const { return pressedIndex_; }
  int HotIndex() const { return hotIndex_; }
  bool Inside() const { return inside_; }
  bool IsVertical() const { return vertical_; }
  RichToolTip* ToolTip() const { return tooltip_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void AddToolTips();
  void DropPress();

  int pressedIndex_ = -1;
  bool inside_ = false;
  int hotIndex_ = -1;
  int buttonWidth_ = 0;
  int buttonHeight_ = 0;
  std::vector<ToolBarButton> buttons_;
  bool vertical_ = false;
  const EditorSkin* skin_ = nullptr;
  QBasicTimer timer_;
  RichToolTip* tooltip_ = nullptr;
  HelpCallback helpCallback_;
};

// Draws icon n (0..29) of the main window's tool-icon strip over the 32 x 30
// area of the target at the point: the icon's normal cell (x = 64 n) takes
// its coverage from the mask's red byte and is laid over the area, key
// pixels of the area kept. Nothing for n outside 0..29.
void DrawToolIcon(QImage* target, int index, const QPoint& point, const Image& iconStrip,
                  const Image& iconMask);

}  // namespace dantrel
