/*
 * Draws and hit-tests a flat list with a name cell and check cells in each row. A row's state is
 * one word of flags kept in its item's data; DrawCell paints from it, and the pointer handlers
 * change just its hover bit. CellRect is the common geometry for painting and for finding the cell
 * under a point, so what is drawn and what reacts stay aligned. Click selects the row and reports
 * the cell to the owner's sink, but changes no check or expanded flag itself: the owner answers by
 * setting the row's flags.
 */
#include "ui/showhidelist.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/skinpainter.h"
#include "ui/uimetrics.h"

namespace {

// The flags are stored under this role in column 0, whichever cell they describe.
constexpr int kFlagsRole = Qt::UserRole;

// The name column's text starts this far in: after a heading's box, for a
// child row, for any other row.
constexpr int kHeadingTextIndent = 13;
constexpr int kChildTextIndent = 16;
constexpr int kRowTextIndent = 8;
// The square of an unchecked cell and of a heading's plus or minus.
constexpr int kBoxSize = 9;
// The inline pictures of the two check columns when on.
constexpr int kHideIcon = 2;
constexpr int kLockIcon = 3;

// The vertical centre of a cell as the drawing counts it.
int CentreY(const QRect& rect) { return rect.top() + rect.height() / 2; }

// A one-pixel frame just inside the rectangle.
void Outline(QPainter& painter, const QRect& r, const QColor& colour) {
  painter.setPen(colour);
  painter.setBrush(Qt::NoBrush);
  // With a one-pixel pen drawRect covers one pixel more than the rectangle's size, so a 9 by 9 box
  // is passed as 8 by 8 to stay inside.
  painter.drawRect(r.adjusted(0, 0, -1, -1));
}

}  // namespace

// Hands the painting of each cell back to the list. The option's own rectangle is ignored in
// favour of CellRect, which ColumnAt also uses, so the painted and the clickable areas agree.
class ShowHideListCtrl::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(ShowHideListCtrl* list) : QStyledItemDelegate(list), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    list_->DrawCell(*painter, index.row(), index.column(),
                    list_->CellRect(index.row(), index.column()));
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    return QSize(list_->columnWidth(index.column()), kRowHeight);
  }

 private:
  ShowHideListCtrl* list_;
};

ShowHideListCtrl::ShowHideListCtrl(QWidget* parent) : DrawnList<QTreeWidget>(parent) {
  boldFont_ = GetUiMetrics().font;
  boldFont_.setWeight(QFont::Bold);
  boldFont_.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferAntialias));
  setItemDelegate(new Delegate(this));
  setRootIsDecorated(false);
  // Children are top-level items too and are set apart by their text indent alone. That keeps a
  // row number equal to its top-level index, which the methods below depend on.
  setIndentation(0);
  setUniformRowHeights(true);
  // The columns are as wide as the owner makes them, the last one too.
  header()->setStretchLastSection(false);
  header()->setMinimumSectionSize(0);
}

int ShowHideListCtrl::AddRow(const QString& text, uint32_t flags) {
  auto* item = new QTreeWidgetItem(QStringList{text});
  // The hover bit is dropped because it belongs to the pointer tracking, not to the caller.
  item->setData(0, kFlagsRole, static_cast<uint>(flags & ~kHover));
  addTopLevelItem(item);
  return topLevelItemCount() - 1;
}

QString ShowHideListCtrl::GetRowText(int row) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  return item ? item->text(0) : QString();
}

void ShowHideListCtrl::SetRowText(int row, const QString& text) {
  if (QTreeWidgetItem* item = topLevelItem(row)) item->setText(0, text);
}

uint32_t ShowHideListCtrl::GetRowFlags(int row) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  return item ? item->data(0, kFlagsRole).toUInt() : 0;
}

void ShowHideListCtrl::SetRowFlags(int row, uint32_t flags) {
  QTreeWidgetItem* item = topLevelItem(row);
  if (!item) return;
  // The row's present hover bit survives whatever the caller passes, so changing flags under the
  // pointer does not make the highlight flicker off.
  const uint32_t hover = GetRowFlags(row) & kHover;
  item->setData(0, kFlagsRole, static_cast<uint>((flags & ~kHover) | hover));
}

int ShowHideListCtrl::GetSelectedRow() const {
  const QList<QTreeWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void ShowHideListCtrl::SelectRow(int row) {
  QTreeWidgetItem* item = topLevelItem(row);
  // A row out of range, such as -1, clears the selection.
  if (!item) {
    clearSelection();
    return;
  }
  setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QRect ShowHideListCtrl::CellRect(int row, int column) const {
  if (row < 0 || row >= topLevelItemCount() || column < 0 || column >= columnCount()) return QRect();
  const QModelIndex index = model()->index(row, column);
  if (column > 0) return visualRect(index);
  QRect bounds = visualRect(index);
  // An empty rectangle marks a cell that is not shown: DrawCell skips it, and it contains no point
  // for ColumnAt to match.
  if (bounds.isEmpty()) return QRect();
  if (columnCount() > 1) {
    // The name cell is stretched up to the next column. QRect's right edge is inclusive, hence the
    // -1: if column 1 starts at x = 120, the name ends at 119.
    bounds.setRight(header()->sectionViewportPosition(1) - 1);
  } else {
    bounds.setRight(std::max(bounds.right(), viewport()->width() - 1));
  }
  return bounds;
}

int ShowHideListCtrl::RowAt(QPoint point) const {
  const QModelIndex index = indexAt(point);
  // The second probe uses the same height but an x just inside the name column. In an empty list
  // it finds nothing either, and the answer is -1.
  if (index.isValid()) return index.row();
  // Right of the last column the row still counts for the hover.
  const QModelIndex first = indexAt(QPoint(CellRect(0, 0).left() + 1, point.y()));
  return first.isValid() ? first.row() : -1;
}

int ShowHideListCtrl::ColumnAt(int row, QPoint point) const {
  for (int column = 0; column < columnCount(); ++column) {
    if (CellRect(row, column).contains(point)) return column;
  }
  return -1;
}

void ShowHideListCtrl::DrawCell(QPainter& painter, int row, int column, const QRect& rect) const {
  if (rect.isEmpty()) return;
  const SkinPainter* skin = GetSkinPainter();
  const uint32_t flags = GetRowFlags(row);
  // The flag covers the whole row, so the pointer test is needed to light up just the cell under
  // it.
  const bool hover = (flags & kHover) && rect.contains(pointer_);
  const QColor frame = skin->Colour(SkinColour::kListCheckFrame);
  const int cy = CentreY(rect);
  painter.save();

  if (column == 0) {
    const bool renaming = renameEnabled_ && row == GetSelectedRow();
    painter.fillRect(rect, skin->Colour(renaming ? SkinColour::kListItemRenaming : SkinColour::kListItem));
    int textLeft = rect.left() + ((flags & kChild) ? kChildTextIndent : kRowTextIndent);
    if (flags & kGroup) {
      // A plus sign in a square, a minus sign when the group is open.
      const int left = rect.left() + 2;
      // The box is 9 pixels wide and reaches 4 to each side of its middle: with cy = 20 it spans
      // 16 to 24. The strokes cross at left + 4, its middle column.
      Outline(painter, QRect(left, cy - 4, kBoxSize, kBoxSize), frame);
      painter.setPen(skin->Colour(SkinColour::kMark));
      painter.drawLine(left + 2, cy, left + 6, cy);
      if (!(flags & kExpanded)) painter.drawLine(left + 4, cy - 2, left + 4, cy + 2);
      textLeft = rect.left() + kHeadingTextIndent;
    }
    const QRect textRect(QPoint(textLeft, rect.top()), rect.bottomRight());
    if (hover) painter.fillRect(textRect, skin->Colour(SkinColour::kListHover));
    const QFont& font = (flags & kGroup) ? boldFont_ : GetUiMetrics().font;
    painter.setFont(font);
    painter.setPen(skin->Colour(SkinColour::kText));
    // The width is clamped because a column narrower than the text indent would make it negative.
    const QString text =
        QFontMetrics(font).elidedText(GetRowText(row), Qt::ElideRight, std::max(0, textRect.width()));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  } else {
    painter.fillRect(rect, skin->Colour(SkinColour::kFieldBackground));
    const bool on = column == 1 ? (flags & kHideOn) : (flags & kLockOn);
    if (on) {
      skin->DrawInlineIcon(painter, rect, column == 1 ? kHideIcon : kLockIcon);
    } else {
      const int cx = rect.left() + rect.width() / 2;
      const QRect box(cx - 4, cy - 4, kBoxSize, kBoxSize);
      // Checked wins over mixed, as this branch is reached just when the on flag is clear. A mixed
      // heading shows as a filled box; on other rows the mixed flags have no effect.
      const bool mixed = (flags & kGroup) && (column == 1 ? (flags & kHideMixed) : (flags & kLockMixed));
      if (mixed) painter.fillRect(box, frame);
      Outline(painter, box, frame);
      // Two pixels thick under the pointer.
      if (hover) Outline(painter, box.adjusted(1, 1, -1, -1), frame);
    }
  }
  painter.restore();
}

// Moves the hover bit to one row and clears it from the others; -1 clears it everywhere. Items are
// written just where the bit changes, since each setData with a new value signals a change to the
// view.
void ShowHideListCtrl::SetHoverRow(int row) {
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = topLevelItem(i);
    const uint32_t flags = item->data(0, kFlagsRole).toUInt();
    const uint32_t wanted = i == row ? (flags | kHover) : (flags & ~kHover);
    if (wanted != flags) item->setData(0, kFlagsRole, static_cast<uint>(wanted));
  }
}

void ShowHideListCtrl::mouseMoveEvent(QMouseEvent* event) {
  pointer_ = event->position().toPoint();
  SetHoverRow(RowAt(pointer_));
  // Moving between cells of one row changes no flag, yet the highlight moves with pointer_, so the
  // repaint is asked for here.
  viewport()->update();
}

void ShowHideListCtrl::leaveEvent(QEvent* event) {
  QTreeWidget::leaveEvent(event);
  pointer_ = QPoint(-1, -1);
  SetHoverRow(-1);
  viewport()->update();
}

void ShowHideListCtrl::Click(QPoint point) {
  setFocus(Qt::MouseFocusReason);
  const int row = RowAt(point);
  if (row < 0) return;
  int column = ColumnAt(row, point);
  // Right of the last column RowAt still finds a row, but there is no cell, so the click is
  // dropped before it changes the selection.
  if (column < 0) return;
  // Read before SelectRow overwrites it: renaming opens on a click on the name of a row that was
  // already selected, while the first click just selects.
  const int previous = GetSelectedRow();
  SelectRow(row);
  viewport()->update();
  const uint32_t flags = GetRowFlags(row);
  // On a heading the name cell, or any point up to kToggleX, counts as the plus or minus; this
  // goes before renaming, so a click on a heading's name does not open the editor.
  if ((flags & kGroup) && (column == 0 || point.x() <= kToggleX)) {
    column = kGroupToggle;
  } else if (column == 0) {
    if (!renameEnabled_) {
      // Without renaming the name stands for the first check column.
      column = 1;
    } else if (previous == row) {
      OpenRenameEdit(CellRect(row, 0), GetRowText(row));
    }
  }
  // Runs last, with the selection already moved. The column is kGroupToggle, a check column, or 0
  // for a name click with renaming on, which is reported even when the editor was just opened.
  if (cellSink_) cellSink_(id_, row, column);
}
