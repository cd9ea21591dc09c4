/*
 * Implements a single-selection list that paints its own rows, with helpers for setting up such
 * lists and for renaming in place. The delegate sends painting back to DrawItem, and ItemBounds
 * supplies the rectangle for drawing, hovering and clicking alike. Mouse moves keep hover_ and
 * pointer_ up to date for the highlight. Clicks and keys report a selection through selectSink_,
 * except in rename mode, where clicking the row already selected opens an editor. Sorting computes
 * an order of row indices and leaves the moving to Reorder.
 */
#include "ui/listctrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <numeric>

#include "ui/editctrl.h"
#include "ui/skinpainter.h"
#include "ui/uimetrics.h"
#include "util/appservices.h"

namespace {

// The owner's data of an item.
constexpr int kDataRole = Qt::UserRole;
// Rows are hit where they begin, whatever the point's x.
constexpr int kHitX = 4;
// Rows reach to this far short of the viewport's right edge.
constexpr int kRightMargin = 2;
constexpr int kTextIndent = 2;

}  // namespace

// Returns null, after logging, when the edit cannot be created. The rectangle is widened where
// needed, so that short rows still give room to type. `accepted` is not called on cancel; the name
// it gets is trimmed but not checked, so it may be empty.
InPlaceEdit* OpenListRenameEdit(QWidget* parent, QRect rect, const QString& text,
                                std::function<void(const QString& name)> accepted) {
  rect.setRight(std::max(rect.right(), kMinRenameRight - 1));
  auto* edit = new InPlaceEdit(text);
  if (!edit->Create(parent, rect, kRenameEditId)) {
    delete edit;
    GetAppServices()->Log(QStringLiteral("Error creating rename edit"));
    return nullptr;
  }
  edit->SetEndSink([accepted = std::move(accepted)](int, bool cancelled, const QString& name) {
    if (!cancelled && accepted) accepted(name.trimmed());
  });
  return edit;
}

void SetUpDrawnList(QAbstractItemView& view) {
  view.setSelectionMode(QAbstractItemView::SingleSelection);
  view.setEditTriggers(QAbstractItemView::NoEditTriggers);
  view.setFont(GetUiMetrics().font);
  // Without tracking, moves arrive only while a button is held, and the hover highlight would not
  // follow the pointer.
  view.viewport()->setMouseTracking(true);
  view.setMouseTracking(true);
}

// Every row is drawn by the list itself, 16 pixels high.
class ListCtrl::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(ListCtrl* list) : QStyledItemDelegate(list), list_(list) {}

  // The rectangle offered by the view is ignored in favour of ItemBounds, so the drawn row and the
  // clickable row are the same.
  void paint(QPainter* painter, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    list_->DrawItem(*painter, index.row(), list_->ItemBounds(index.row()));
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // In a viewport 200 pixels wide a row is 198 wide. The lower limit of 5 keeps x = 4, where
    // ItemAtY probes, inside the row however narrow the list gets.
    return QSize(std::max(kHitX + 1, list_->viewport()->width() - kRightMargin), kRowHeight);
  }

 private:
  ListCtrl* list_;
};

ListCtrl::ListCtrl(QWidget* parent) : DrawnList<QListWidget>(parent) {
  setItemDelegate(new Delegate(this));
  setUniformItemSizes(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int ListCtrl::AddItem(const QString& text, uint64_t data) {
  auto* item = new QListWidgetItem(text);
  item->setData(kDataRole, QVariant::fromValue<qulonglong>(data));
  addItem(item);
  return count() - 1;
}

// An index out of range gives 0, which looks the same as a stored 0.
uint64_t ListCtrl::GetItemData(int index) const {
  const QListWidgetItem* it = item(index);
  return it ? it->data(kDataRole).toULongLong() : 0;
}

void ListCtrl::SetItemData(int index, uint64_t data) {
  if (QListWidgetItem* it = item(index)) it->setData(kDataRole, QVariant::fromValue<qulonglong>(data));
}

QString ListCtrl::GetItemText(int index) const {
  const QListWidgetItem* it = item(index);
  return it ? it->text() : QString();
}

void ListCtrl::SetItemText(int index, const QString& text) {
  if (QListWidgetItem* it = item(index)) it->setText(text);
}

int ListCtrl::GetSelectedItem() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? -1 : row(selected.first());
}

// An index out of range, such as -1, clears both the selection and the current row. The select
// sink is not called from here; Click and keyPressEvent do that.
void ListCtrl::SelectItem(int index) {
  if (index < 0 || index >= count()) {
    clearSelection();
    setCurrentRow(-1, QItemSelectionModel::Clear);
    return;
  }
  setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

// `order` holds the old row for each new one and must name every row exactly once: {2, 0, 1} puts
// the third item first. An index left out would drop its item from the list. The selection is kept
// by item pointer, because its row number changes.
void ListCtrl::Reorder(const std::vector<int>& order) {
  const int selected = GetSelectedItem();
  QListWidgetItem* selectedItem = selected >= 0 ? item(selected) : nullptr;
  std::vector<QListWidgetItem*> items;
  items.reserve(order.size());
  for (int index : order) items.push_back(item(index));
  // Take every item out (from the end, so that the rows stay put) and put
  // them back in the new order.
  for (int i = count() - 1; i >= 0; --i) takeItem(i);
  for (QListWidgetItem* it : items) addItem(it);
  // Another item may now lie under the pointer, so the old hover row no longer holds.
  SetHover(-1);
  if (selectedItem) SelectItem(row(selectedItem));
}

void ListCtrl::SortItems(const DataCompare& compare) {
  std::vector<int> order(static_cast<size_t>(count()));
  std::iota(order.begin(), order.end(), 0);
  std::vector<uint64_t> data;
  for (int index : order) data.push_back(GetItemData(index));
  // `order` still counts 0, 1, 2 while the data is gathered, so data[a] belongs to old row a. A
  // negative result puts a first, and equal items keep their order.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return compare(data[a], data[b]) < 0; });
  Reorder(order);
}

void ListCtrl::SortItemsByText() {
  std::vector<int> order(static_cast<size_t>(count()));
  std::iota(order.begin(), order.end(), 0);
  QStringList texts;
  for (int index : order) texts.append(GetItemText(index));
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int folded = texts[a].compare(texts[b], Qt::CaseInsensitive);
    // Names that differ only in case fall back to the exact comparison, so "Oak" comes before
    // "oak" whatever their order was.
    return folded != 0 ? folded < 0 : texts[a] < texts[b];
  });
  Reorder(order);
}

QRect ListCtrl::ItemBounds(int index) const {
  const QListWidgetItem* it = item(index);
  if (!it) return QRect();
  const QRect row = visualItemRect(it);
  if (row.isEmpty()) return QRect();
  // QRect's right edge is inclusive, hence the extra 1: a viewport of 200 gives a right edge of
  // 197.
  return QRect(QPoint(row.left(), row.top()),
               QPoint(viewport()->width() - kRightMargin - 1, row.bottom()));
}

int ListCtrl::ItemAtY(int y) const {
  const QModelIndex index = indexAt(QPoint(kHitX, y));
  return index.isValid() ? index.row() : -1;
}

void ListCtrl::DrawItem(QPainter& painter, int index, const QRect& rect) const {
  if (rect.isEmpty()) return;
  const SkinPainter* skin = GetSkinPainter();
  const bool renaming = renameMode_ && index == GetSelectedItem();
  painter.fillRect(rect, skin->Colour(renaming ? SkinColour::kListItemRenaming : SkinColour::kListItem));
  // hover_ is found from y alone, so the pointer may be in the margin beside the row; the second
  // test keeps the highlight off then.
  if (index == hover_ && rect.contains(pointer_)) painter.fillRect(rect, skin->Colour(SkinColour::kListHover));
  const QRect textRect = rect.adjusted(kTextIndent, 0, 0, 0);
  const QFontMetrics metrics(font());
  const QString text = metrics.elidedText(GetItemText(index), Qt::ElideRight, textRect.width());
  painter.save();
  painter.setFont(font());
  painter.setPen(skin->Colour(SkinColour::kText));
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  painter.restore();
}

void ListCtrl::SetHover(int index) {
  if (index == hover_) return;
  hover_ = index;
  viewport()->update();
}

void ListCtrl::mouseMoveEvent(QMouseEvent* event) {
  pointer_ = event->position().toPoint();
  const int index = ItemAtY(pointer_.y());
  SetHover(index);
  // Moving sideways into or out of the margin changes the highlight but not the hover row, so
  // SetHover alone would not repaint it.
  if (index >= 0) viewport()->update(ItemBounds(index));
}

void ListCtrl::leaveEvent(QEvent* event) {
  QListWidget::leaveEvent(event);
  pointer_ = QPoint(-1, -1);
  SetHover(-1);
}

void ListCtrl::Click(QPoint point) {
  setFocus(Qt::MouseFocusReason);
  const int index = ItemAtY(point.y());
  if (index < 0 || !ItemBounds(index).contains(point)) return;
  // Read before SelectItem changes it. In rename mode the first click on a row therefore only
  // selects it, and a second one opens the edit.
  const int previous = GetSelectedItem();
  SelectItem(index);
  viewport()->update();
  if (!renameMode_) {
    if (selectSink_) selectSink_(id_, index);
  } else if (previous == index) {
    OpenRenameEdit(ItemBounds(index), GetItemText(index));
  }
}

void ListCtrl::keyPressEvent(QKeyEvent* event) {
  const int previous = GetSelectedItem();
  QListWidget::keyPressEvent(event);
  const int now = GetSelectedItem();
  // The base class has moved the selection by now, so keys that leave it on the same row report
  // nothing.
  if (!renameMode_ && now >= 0 && now != previous && selectSink_) selectSink_(id_, now);
}

