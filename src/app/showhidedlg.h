#pragma once
// "Show/Hide Objects": hides or locks whole object types of the design.
// The types are listed under seven categories that fold open and closed
// (which ones are open is remembered in the profile value
// "ShowHideSettings"); the photo edition lists its ten photo object types
// alone, without categories. The choice becomes the scene's type filter
// through one undoable ShowHideCmd.

#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/cmd.h"
#include "core/control.h"
#include "ui/entrydlgs.h"

class QPushButton;
class QVBoxLayout;
class ShowHideListCtrl;

// What the show/hide and layers dialogs share.
//
// Their list, made in the dialog under the id: a name column titled
// `nameTitle`, then the Hide and Lock columns, each as wide as its title
// plus 16 pixels; the name column takes the list's client width less both
// titles and `nameReserve` pixels, at least 40.
ShowHideListCtrl* MakeHideLockList(QWidget* dialog, int id, const QString& nameTitle,
                                   int nameReserve, QSize size);
// A button of the dialog that runs the operation and never takes Enter.
QPushButton* MakeOperationButton(QWidget* dialog, const QString& text,
                                 std::function<void()> operation);
// "Show All", "Hide All", "Lock All" and "Unlock All" in a column that ends
// with a stretch.
QVBoxLayout* MakeAllButtons(QWidget* dialog, std::function<void()> showAll,
                            std::function<void()> hideAll, std::function<void()> lockAll,
                            std::function<void()> unlockAll);

// Replaces the scene's type filter; objects of a hidden or locked type are
// deselected. Undo puts the old filter and the selection back.
class ShowHideCmd : public Cmd {
 public:
  explicit ShowHideCmd(const std::vector<uint32_t>& filter);
  void Do() override;
  void Undo() override;
  // The new filter equals the old one, entry by entry.
  bool IsUnchanged() const { return before_ == after_; }

 private:
  std::vector<uint32_t> before_;
  std::vector<uint32_t> after_;
  std::vector<ControlRef> selection_;
};

class ShowHideDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4063;
  static constexpr int kHelpTopic = 631;
  static constexpr int kListId = 4378;

  // A row of the dialog's list: a category (class id 0) or an object type.
  struct Entry {
    int classId = 0;
    QString name;
    bool hidden = false;
    bool locked = false;
    // A category: folded open; a type: its category is open (listed).
    bool open = false;
  };

  // The types start hidden and locked as the registered scene's filter
  // says; the categories open as the profile remembers.
  explicit ShowHideDlg(QWidget* parent);
  ~ShowHideDlg() override;

  // A click on a listed row: the Hide (1) or Lock (2) cell, or the fold
  // box of a category (ShowHideListCtrl::kGroupToggle).
  void OnCell(int row, int column);
  void ShowAll();
  void HideAll();
  void LockAll();
  void UnlockAll();

  // OK: remembers the open categories and ends the dialog.
  void accept() override;

  // The type filter of the rows: one entry per type that is hidden or
  // locked, in list order.
  std::vector<uint32_t> MakeFilter() const;
  // The command OK leads to; null when the filter would not change.
  std::unique_ptr<ShowHideCmd> MakeCommand() const;
  // Runs the dialog and executes its command after OK; true when it ended
  // with OK.
  static bool Run(QWidget* parent);

  const std::vector<Entry>& GetEntries() const { return entries_; }
  ShowHideListCtrl* GetList() const { return list_; }

 private:
  // The entry of a listed row (bits 16-31 of its flags), or -1.
  int EntryOfRow(int row) const;
  // The type entries of the category entry.
  std::vector<int> TypesOf(int category) const;
  void FillList(int scrollTo);
  void RefreshRowFlags();
  void SetAll(bool Entry::*field, bool on);

  std::vector<Entry> entries_;
  ShowHideListCtrl* list_ = nullptr;
};
