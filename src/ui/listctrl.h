#pragma once
// A single-column list of names drawn by the program: 16-pixel rows, a
// hover highlight, one selected item chosen on mouse down, and, in rename
// mode, renaming of the selected item in place. The dialogs that manage
// named items (saved views and their kin) use it.
//
// Outside rename mode every click on an item selects it and tells the
// owner. In rename mode the first click selects an item, a second click on
// the selected item opens an in-place edit over it; Return, Tab or a click
// elsewhere accepts the name, Escape cancels. The edit refuses characters
// that cannot stand in names, typed or pasted alike.

#include <QListWidget>
#include <QMouseEvent>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "ui/editctrl.h"

// The in-place rename edit of a list: the rectangle's right edge moved out
// to at least kMinRenameRight, the text, control id kRenameEditId. On an
// accepted end the callback gets the text trimmed at both ends (an empty
// name too); a cancelled edit reports nothing. When the edit cannot be
// made, "Error creating rename edit" goes to the log and null comes back.
// The edit deletes itself when it ends.
inline constexpr int kRenameEditId = 1000;
inline constexpr int kMinRenameRight = 100;
InPlaceEdit* OpenListRenameEdit(QWidget* parent, QRect rect, const QString& text,
                                std::function<void(const QString& name)> accepted);

// Sets up an item view as the program's drawn lists use it: single
// selection, no editing by the view, the UI font, the pointer tracked.
void SetUpDrawnList(QAbstractItemView& view);

// What the program's drawn lists share, over the item view they are made
// of: the control id, single selection made by the list's own click
// handling (left and right button down and a left double click all alike;
// the view's own mouse handling never runs) and the rename edit.
template <class View>
class DrawnList : public View {
 public:
  explicit DrawnList(QWidget* parent) : View(parent) { SetUpDrawnList(*this); }
  ~DrawnList() override {
    // An edit still open goes with the viewport; it must not report into a
    // list that is half gone.
    if (renameEdit_) renameEdit_->SetEndSink(nullptr);
  }

  // Makes the list a visible child of the parent in the rectangle (parent
  // coordinates) with the control id. False without a parent.
  bool Create(QWidget* parent, const QRect& rect, int id) {
    if (!parent) return false;
    this->setParent(parent);
    this->setGeometry(rect);
    id_ = id;
    this->show();
    return true;
  }
  int GetId() const { return id_; }

  // A rename ended without Escape: the list's id and the new name, trimmed.
  using RenameSink = std::function<void(int id, const QString& name)>;
  void SetRenameSink(RenameSink sink) { renameSink_ = std::move(sink); }
  // The open rename edit, or null (also once it has ended).
  InPlaceEdit* GetRenameEdit() const {
    return renameEdit_ && !renameEdit_->HasEnded() ? renameEdit_.data() : nullptr;
  }

 protected:
  // A click at the point of the viewport.
  virtual void Click(QPoint point) = 0;

  // Opens the rename edit over the rectangle (viewport coordinates) unless
  // one is open.
  void OpenRenameEdit(const QRect& rect, const QString& text) {
    if (GetRenameEdit() || rect.isEmpty()) return;
    renameEdit_ = OpenListRenameEdit(this->viewport(), rect, text, [this](const QString& name) {
      if (renameSink_) renameSink_(id_, name);
    });
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
      Click(event->position().toPoint());
    }
    event->accept();
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) Click(event->position().toPoint());
    event->accept();
  }
  // The press did the work; the view's own release handling would change
  // the selection once more.
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

  int id_ = 0;
  // Where the pointer was last seen over the viewport; (-1, -1) once it has
  // left the list.
  QPoint pointer_{-1, -1};

 private:
  QPointer<InPlaceEdit> renameEdit_;
  RenameSink renameSink_;
};

class ListCtrl : public DrawnList<QListWidget> {
 public:
  static constexpr int kRowHeight = 16;

  explicit ListCtrl(QWidget* parent = nullptr);

  // Rename mode: off at first; the owner switches it on to allow renaming.
  void SetRenameMode(bool on) { renameMode_ = on; }
  bool IsRenameMode() const { return renameMode_; }

  // Appends an item with the owner's data; returns its index.
  int AddItem(const QString& text, uint64_t data = 0);
  uint64_t GetItemData(int item) const;
  void SetItemData(int item, uint64_t data);
  QString GetItemText(int item) const;
  void SetItemText(int item, const QString& text);
  // The selected item, or -1.
  int GetSelectedItem() const;
  // Selects and focuses the item (-1: none), telling nobody.
  void SelectItem(int item);

  // Orders the items by the comparison of their data (negative: the first
  // goes first), keeping equal items in their order; the selection stays
  // with its item.
  using DataCompare = std::function<int(uint64_t a, uint64_t b)>;
  void SortItems(const DataCompare& compare);
  // Orders the items by their text without regard to case (texts equal but
  // for case by their exact text), the selection staying with its item.
  void SortItemsByText();

  // A click (or a key) chose the item, outside rename mode: the list's id
  // and the item.
  using SelectSink = std::function<void(int id, int item)>;
  void SetSelectSink(SelectSink sink) { selectSink_ = std::move(sink); }

  // The item under the pointer, or -1.
  int GetHoverItem() const { return hover_; }

  // The item's row in viewport coordinates, reaching to the viewport's
  // width - 2; empty for no item. A click inside it hits the item.
  QRect ItemBounds(int item) const;
  // The item at the point of the viewport (only the height counts), or -1.
  int ItemAtY(int y) const;

  // Draws the item into the rectangle (viewport coordinates).
  void DrawItem(QPainter& painter, int item, const QRect& rect) const;

 protected:
  void Click(QPoint point) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  class Delegate;

  void SetHover(int item);
  void Reorder(const std::vector<int>& order);

  bool renameMode_ = false;
  int hover_ = -1;
  SelectSink selectSink_;
};
