#pragma once
// The list of the show/hide and layers dialogs: a report list with a name
// column and two check columns (hide and lock), rows that may be group
// headings with their children indented under them. The list draws every
// cell itself and tells its owner which cell was clicked; the owner keeps
// the rows' flags and sets them back (the list itself changes only the
// hover flag). With renaming on (the layers dialog) a click on the selected
// row's name renames it in place.

#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTreeWidget>
#include <cstdint>
#include <functional>

#include "ui/listctrl.h"

class ShowHideListCtrl : public DrawnList<QTreeWidget> {
 public:
  // The flags of a row.
  enum RowFlag : uint32_t {
    kLockOn = 0x01,      // the second check column is on
    kHideOn = 0x02,      // the first check column is on
    kGroup = 0x04,       // a group heading
    kHover = 0x08,       // the pointer is over the row (kept by the list)
    kExpanded = 0x10,    // the group is open
    kLockMixed = 0x20,   // group heading: the second check column is mixed
    kHideMixed = 0x40,   // group heading: the first check column is mixed
    kChild = 0x80,       // a row of a group (indented)
  };
  static constexpr int kRowHeight = 16;
  // The column of a click that opens or closes a group.
  static constexpr int kGroupToggle = -1;
  // A click at or left of this x on a group heading opens or closes it.
  static constexpr int kToggleX = 10;

  // The owner sets up the columns (setHeaderLabels, setColumnWidth) once
  // the list is made (Create).
  explicit ShowHideListCtrl(QWidget* parent = nullptr);


  void SetRenameEnabled(bool on) { renameEnabled_ = on; }
  bool IsRenameEnabled() const { return renameEnabled_; }

  // Appends a row; returns its index.
  int AddRow(const QString& text, uint32_t flags);
  int RowCount() const { return topLevelItemCount(); }
  QString GetRowText(int row) const;
  void SetRowText(int row, const QString& text);
  uint32_t GetRowFlags(int row) const;
  // Sets the owner's flags; the hover flag stays as the list keeps it.
  void SetRowFlags(int row, uint32_t flags);
  // The selected row, or -1; selecting tells nobody.
  int GetSelectedRow() const;
  void SelectRow(int row);

  // A click on a cell: the list's id, the row and the column (1 or 2 for
  // the check columns, 0 for a name while renaming is on, kGroupToggle to
  // open or close a group).
  using CellSink = std::function<void(int id, int row, int column)>;
  void SetCellSink(CellSink sink) { cellSink_ = std::move(sink); }

  const QFont& BoldFont() const { return boldFont_; }

  // A cell in viewport coordinates: a check column's own bounds; the name
  // column up to the left edge of column 1 (the whole row with one
  // column). Empty outside the rows and columns.
  QRect CellRect(int row, int column) const;
  // The row at the point of the viewport, or -1, and the column whose cell
  // holds the point, or -1.
  int RowAt(QPoint point) const;
  int ColumnAt(int row, QPoint point) const;

  // Draws the cell into its rectangle (viewport coordinates).
  void DrawCell(QPainter& painter, int row, int column, const QRect& rect) const;

 protected:
  void Click(QPoint point) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  class Delegate;

  void SetHoverRow(int row);

  bool renameEnabled_ = false;
  QFont boldFont_;
  CellSink cellSink_;
};
