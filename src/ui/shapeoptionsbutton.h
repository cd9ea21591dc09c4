#pragma once
// The "Shape Options" button of the panels of shape-based objects: one
// toggle over the whole window; pressing it drops down a menu with the
// shape file and clipboard commands (load, save, copy, paste), which are
// handed to the main window as its menu commands.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

class QMenu;
class Toggle;

class ShapeOptionsButton : public QWidget {
 public:
  // The inner toggle's control id and caption string.
  static constexpr int kToggleId = 104;
  static constexpr int kCaptionString = 8325;
  // The menu items' ids.
  static constexpr int kLoadShape = 100;
  static constexpr int kSaveShape = 101;
  static constexpr int kCopyShape = 102;
  static constexpr int kPasteShape = 103;
  // The main-window commands the items run.
  static constexpr int kLoadShapeCommand = 1040;
  static constexpr int kSaveShapeCommand = 1041;
  static constexpr int kCopyShapeCommand = 1087;
  static constexpr int kPasteShapeCommand = 1088;
  // ShowMenu's point that places the menu below the button.
  static constexpr int kBelowButton = 0x7FFFFFFF;

  ShapeOptionsButton();
  ~ShapeOptionsButton() override;

  // Makes the window a visible child of the parent in the rectangle with
  // the control id, and the toggle over all of it with its caption and
  // command tooltip. Without a parent the program ends through the fatal
  // path ("Error creating ShapeOptionsButton window") and false comes back.
  bool Create(QWidget* parent, const QRect& rect, int id);

  int GetId() const { return id_; }
  Toggle* GetToggle() const { return toggle_; }

  // Enables or disables the window and its toggle.
  virtual void Enable(bool on);
  // Whether the toggle is enabled.
  virtual bool IsEnabled() const;

  // One entry of the menu; id 0 is the separator.
  struct MenuItem {
    int id = 0;
    QString text;
    bool enabled = false;
  };
  // The menu as the scene's state makes it now: load when the selection's
  // shape can be edited, save and copy with exactly one editable object
  // selected, paste when the clipboard holds objects of the program.
  static std::vector<MenuItem> MenuItems();

  // Drops the menu down at the screen point, or below the button for
  // (kBelowButton, kBelowButton); only while the toggle is visible. The
  // chosen item runs its main-window command; the toggle is redrawn after.
  void ShowMenu(const QPoint& screenPoint);
  // An item of the menu was chosen: posts its main-window command.
  void OnMenuCommand(int itemId);

 protected:
  // Runs the menu at the screen point and answers the chosen item's id
  // (0: none). Tests replace it.
  virtual int RunMenu(QMenu& menu, const QPoint& screenPoint);

  void paintEvent(QPaintEvent* event) override;

 private:
  Toggle* toggle_ = nullptr;
  int id_ = 0;
};
