#pragma once
// The owner-drawn tab strips of the main window.
//
// TabBar: a general strip of tabs with optional scrolling. The main window
// has two in its bottom row (the view tabs and the layer selector); the
// property panels reuse it inside their own tab control. A strip whose tabs
// do not fit shows two scroll buttons at its right end. A strip with the tab
// menu gives its current tab a menu zone at the right end and a double-click
// action, and can be dragged sideways while it scrolls.
//
// MainTabs: the strip across the top of the main window that picks which
// category toolbar is shown.
//
// Both strips report the chosen tab's id through their command sink (the
// parent's command handler), called at once on the interface thread; neither
// takes keys. Writing the selection from outside (SelectTab, SetCurSel)
// reports nothing.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class Bitmap;
class QTimer;
class SpinButton;

struct TabBarTab {
  int id = 0;
  QString text;
  int width = 0;  // measured by TabBar::SetTabs
  bool visible = true;
};

class TabBar : public QWidget {
 public:
  // The scroll buttons: control ids and pictures.
  static constexpr int kScrollLeftId = 100;
  static constexpr int kScrollRightId = 101;
  static constexpr int kScrollLeftBitmap = 2213;
  static constexpr int kScrollRightBitmap = 2212;
  // Pixels one scroll button command moves the tabs.
  static constexpr int kScrollStep = 50;
  // The current tab's menu zone: this many pixels at its right end.
  static constexpr int kMenuZone = 12;
  // The current tab is drawn (and hit on the right) this much wider.
  static constexpr int kCurrentWiden = 3;
  static constexpr int kHoverPeriodMs = 100;
  // The App's cursor of a sideways drag.
  static constexpr int kDragCursor = 81;
  // The background picture of the main window's strips.
  static constexpr int kMainBackground = 8348;

  struct Options {
    // The tabs hang from the strip's top edge (every strip of the program),
    // else they stand on its bottom edge.
    bool topEdge = true;
    // The tabs are packed against the right end instead of the left.
    bool rightAligned = false;
    // The current tab carries a menu zone and a double-click action.
    bool tabMenu = false;
    // A picture resource stretched over the strip; 0 for the skin
    // background.
    int backgroundId = 0;
  };

  // Becomes a hidden child of the parent in the rectangle (parent
  // coordinates), loads the background, takes the tabs (SetTabs) and makes
  // the two scroll buttons.
  TabBar(QWidget* parent, std::vector<TabBarTab> tabs, const QRect& rect,
         const Options& options);
  ~TabBar() override;

  // Replaces the tabs, makes the first current, measures every tab and
  // repaints.
  void SetTabs(std::vector<TabBarTab> tabs);
  const std::vector<TabBarTab>& GetTabs() const { return tabs_; }
  // Shows or hides one tab (hidden tabs take no space and cannot be hit).
  void SetTabVisible(int index, bool visible);

  // The first tab with that id becomes current (nothing for an unknown id).
  void SelectTab(int id);
  void SetCurSel(int index);
  int GetCurSel() const { return current_; }
  // The current tab's id, or -1 without tabs.
  int GetCurTabId() const;
  int GetHoverIndex() const { return hover_; }

  // The sum of the visible tabs' widths.
  int GetTotalWidth() const;
  // Left and right x of the current tab as drawn: its rectangle widened by
  // kCurrentWiden on each side, clamped to the span of all visible tabs.
  struct Extent {
    int left = 0;
    int right = 0;
  };
  Extent GetCurTabExtent() const;

  // Read by the parent after a report from a strip with the tab menu.
  bool IsMenuRequested() const { return menuRequested_; }
  bool IsDoubleClicked() const { return doubleClicked_; }
  // Left edge of the current tab and the tab height (client coordinates),
  // where the parent pops up the tab's menu.
  QPoint GetMenuAnchor() const { return menuAnchor_; }

  // Geometry.
  int TabHeight() const;
  int ScrollButtonWidth() const;
  int GetScrollOffset() const { return scrollOffset_; }
  // Visible tabs' total width + both buttons - client width (may be
  // negative).
  int GetMaxScroll() const;
  int GetFirstTabX() const;
  bool ScrollButtonsVisible() const { return buttonsShown_; }
  bool IsDragging() const { return dragging_; }
  // The index of the visible tab at the point (client coordinates) with its
  // hit rectangle, or -1.
  int HitTest(const QPoint& point, QRect* tabRect = nullptr) const;
  // The command of a scroll button: kScrollLeftId moves the tabs right,
  // kScrollRightId moves them left, within [0, maximum scroll].
  void Scroll(int buttonId);

  // A tab's width from its text's measured width: 50 below 30, else
  // the width + 20.
  static int TabWidthFor(int textWidth);

  const Options& GetOptions() const { return options_; }
  SpinButton* ScrollLeftButton() const { return scrollLeft_; }
  SpinButton* ScrollRightButton() const { return scrollRight_; }

  using CommandSink = std::function<void(int id)>;
  void SetCommandSink(CommandSink sink) { sink_ = std::move(sink); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // A left press at the point (a right press comes here at the hit tab's
  // right edge - 6).
  void Press(const QPoint& point);
  void Report(int id);
  void SetHover(int index);
  void UpdateHoverFromCursor();
  void EndDrag();
  // Shows the scroll buttons exactly while the tabs do not fit; a change
  // of their visibility returns the offset to 0.
  void UpdateScrollButtons();
  void PlaceScrollButtons();
  void SetScrollOffset(int offset);

  int current_ = 0;
  int hover_ = -1;
  std::vector<TabBarTab> tabs_;
  Options options_;
  QTimer* hoverTimer_ = nullptr;
  SpinButton* scrollLeft_ = nullptr;  // children of the strip
  SpinButton* scrollRight_ = nullptr;
  bool buttonsShown_ = false;
  int scrollOffset_ = 0;
  bool menuRequested_ = false;
  bool doubleClicked_ = false;
  QPoint menuAnchor_;
  bool dragging_ = false;
  QPoint dragStart_;
  int dragStartOffset_ = 0;
  std::unique_ptr<Bitmap> background_;
  CommandSink sink_;
};

struct MainTab {
  int id = 0;
  QString text;
  QRect rect;  // client coordinates, laid out at construction
};

class MainTabs : public QWidget {
 public:
  static constexpr int kHoverPeriodMs = 100;

  // Becomes a hidden child of the parent in the rectangle and lays the tabs
  // (id, text; rectangles ignored) out from the UI font.
  MainTabs(QWidget* parent, std::vector<MainTab> tabs, const QRect& rect);
  ~MainTabs() override;

  // Twice the UI text height.
  static int GetMainTabsHeight();

  // The first tab whose rectangle holds the point, or -1.
  int HitTest(const QPoint& point) const;
  // The first tab with that id becomes current; nothing is reported. An
  // unknown id changes nothing.
  void SelectTab(int id);
  int GetCurTabId() const;
  int GetCurSel() const { return current_; }
  int GetHoverIndex() const { return hover_; }
  const std::vector<MainTab>& GetTabs() const { return tabs_; }

  using CommandSink = std::function<void(int id)>;
  void SetCommandSink(CommandSink sink) { sink_ = std::move(sink); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void SetHover(int index);
  void UpdateHoverFromCursor();

  std::vector<MainTab> tabs_;
  int current_ = 0;
  int hover_ = -1;
  QTimer* hoverTimer_ = nullptr;
  CommandSink sink_;
};
