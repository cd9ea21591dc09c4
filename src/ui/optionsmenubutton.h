#pragma once
// The small options buttons beside a picker's preview: one small toggle
// over the whole window whose click drops down a menu of commands; the
// toggle only opens the menu and never stays pressed. Subclasses say what
// the menu holds and run its commands.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

class Toggle;

class OptionsMenuButton : public QWidget {
 public:
  // The inline icon shown on the toggle.
  static constexpr int kToggleIcon = 1;

  // One entry of a menu; id 0 is a separator.
  struct MenuItem {
    int id = 0;
    QString text;
    bool checked = false;
    bool enabled = true;
  };

  ~OptionsMenuButton() override;

  Toggle* GetToggle() const { return toggle_; }
  // Enables or disables the button and its toggle together; enabled is the
  // toggle's state.
  virtual void Enable(bool on);
  virtual bool IsEnabled() const;

  // The menu as it would show now.
  virtual std::vector<MenuItem> MenuItems() = 0;
  // Runs one command of the menu.
  virtual void RunCommand(int command) = 0;

  // Shows the menu right-aligned below the button (what the toggle does),
  // or with its top-left at a global point (a right click on the preview),
  // runs the chosen command and switches the toggle off. Nothing while the
  // toggle is hidden or the button disabled.
  void ShowMenu();
  void ShowMenuAt(const QPoint& global);

 protected:
  OptionsMenuButton();
  // Makes the button a visible child of the parent in the rectangle with
  // the toggle (the id) over all of it. Without a parent the fatal path
  // with the message, and false.
  bool CreateButton(QWidget* parent, const QRect& rect, int toggleId, const QString& failure);

 private:
  void ExecMenu(const QPoint& global, bool alignRight);

  Toggle* toggle_ = nullptr;
};
