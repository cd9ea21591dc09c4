#pragma once
// The library browser's thumbnail grid: one cell per listed item with its
// preview picture and name, selection, scrolling and the item context menu.
//
// The grid shows at once: each cell starts with its bare frame and name,
// and a 20 ms timer asks the preview manager (which keeps the pictures on
// disk) for a few previews per tick, so the pictures fill in while the
// window stays responsive; a thin bar along the bottom shows how many have
// arrived. Items are sorted by name with a trailing number compared by
// value. Clicking selects, double-clicking chooses, the arrow and page keys
// move the selection, a drag carries the item's stored path
// (ArtBrowser::kItemMimeType), and the right button opens the item's menu:
// delete and rename the user's own items, favorites, the picture editor.

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class ArtBrowser;
class InPlaceEdit;
class PreviewBitmap;
class QMimeData;
class QScrollBar;
class QTimer;

// The sort key of a grid item: the name with its trailing number written in
// at least eight digits, in lower case, without leading quotes, dots,
// hyphens and parentheses. Keys compare by UTF-16 code units.
struct ThumbnailSortKey {
  int index = 0;
  QString key;

  ThumbnailSortKey() = default;
  ThumbnailSortKey(int itemIndex, const QString& name);
  static bool Less(const ThumbnailSortKey& a, const ThumbnailSortKey& b);
};

class ArtThumbnails : public QWidget {
 public:
  // The item menu's commands.
  enum Command : int {
    kCmdEditPicture = 100,
    kCmdAddFavorite = 101,
    kCmdDelete = 102,
    kCmdRename = 103,
    kCmdRemoveFavorite = 104,
  };
  static constexpr int kRenameEditId = 1000;
  static constexpr int kTimerMs = 20;

  struct GridMetrics {
    int columns = 1;
    int visibleRows = 1;
    int totalRows = 0;
  };

  ArtThumbnails(ArtBrowser& browser, QWidget* parent);
  ~ArtThumbnails() override;

  // Lists the browser's items again and repaints.
  void Rebuild();

  // ---- Geometry. The client area is the widget without its scroll bar.
  QSize CellSize() const { return cellSize_; }
  QRect ClientRect() const;
  GridMetrics GetGridMetrics() const;
  // The item index under a client point, or -1.
  int HitTest(const QPoint& point) const;
  // Pure forms of the two, for any client size and item count.
  static GridMetrics ComputeMetrics(QSize client, QSize cell, int items);
  static int HitTestAt(QPoint point, QSize client, QSize cell, int items, int scroll);
  int ScrollPosition() const;
  int ScrollMaximum() const;
  int ScrollPage() const;

  // ---- The items.
  const QStringList& Paths() const { return paths_; }
  const QStringList& Names() const { return names_; }
  int SelectedIndex() const { return selected_; }
  // Selects the item (its path goes to the browser) and repaints.
  void SelectIndex(int index);

  // ---- Previews. One tick of the preview timer: fetches previews in list
  // order until all are there or the time budget (milliseconds) is spent;
  // at least one per call. Answers how many were fetched.
  int FetchPreviews(int budgetMs);
  int PreviewCount() const;
  bool HasPreviewPicture(int index) const;
  bool PreviewsComplete() const;

  // ---- The item menu.
  // The commands offered for the selected item, in menu order.
  std::vector<int> MenuCommands() const;
  // Runs a menu command on the selected item.
  void RunCommand(int command);
  // How the menu is shown: the entries (command, text) at the global point;
  // answers the chosen command or 0. Tests replace it; empty: a QMenu.
  using MenuRunner =
      std::function<int(const std::vector<std::pair<int, QString>>& entries, QPoint global)>;
  static void SetMenuRunner(MenuRunner runner);
  // The rename field while a rename is under way.
  InPlaceEdit* RenameEdit() const;
  // The rectangle the rename field opens in for the selected cell.
  QRect RenameRect() const;

  // The data a drag of the item carries: its stored path as UTF-8 under
  // ArtBrowser::kItemMimeType. Null for no item; the caller owns it.
  QMimeData* CreateDragData(int index) const;

  // The grid as it is painted now (background, cells, message).
  QImage Render();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void FillList();
  void UpdateScrollBar();
  void OnScrolled();
  void OnTimer();
  void PaintInto(QPainter& painter);
  void RebuildBackground();
  void DrawCell(QPainter& painter, int x, int y, int index);
  void ScrollToIndex(int index);
  void OnRightClick(const QPoint& point, const QPoint& global);
  void StartDrag();
  // The commands.
  void OnEditPicture();
  void OnAddFavorite();
  void OnDelete();
  void OnRename();
  void OnRemoveFavorite();
  void OnRenameDone(bool cancelled, const QString& text);
  QString SelectedFullPath() const;

  ArtBrowser& browser_;
  QStringList paths_;
  QStringList names_;
  std::vector<PreviewBitmap> previews_;
  QSize cellSize_;
  int selected_ = -1;
  QScrollBar* scrollBar_ = nullptr;
  QTimer* timer_ = nullptr;
  QImage background_;
  bool backgroundStale_ = true;
  QPointer<InPlaceEdit> renameEdit_;
  QPoint dragStart_;
  int dragIndex_ = -1;
};
