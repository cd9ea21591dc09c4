/*
 * Shows a drop-down menu from a small toggle button. CreateButton has to succeed first, because
 * the toggle it makes is what the other methods test before acting. ShowMenu and ShowMenuAt both
 * end in ExecMenu, which asks the subclass for fresh entries each time, waits for a choice and
 * passes the chosen id to RunCommand.
 */
#include "ui/optionsmenubutton.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "ui/statics.h"
#include "util/appservices.h"

OptionsMenuButton::OptionsMenuButton() = default;

OptionsMenuButton::~OptionsMenuButton() = default;

bool OptionsMenuButton::CreateButton(QWidget* parent, const QRect& rect, int toggleId,
                                     const QString& failure) {
  if (!parent) {
    GetAppServices()->FatalError(failure);
    return false;
  }
  setParent(parent);
  setGeometry(rect);
  toggle_ = new Toggle(false, true);
  toggle_->Create(this, QRect(QPoint(0, 0), rect.size()), toggleId, QString(), true);
  toggle_->SetIcon(kToggleIcon);
  toggle_->SetCommandSink([this, toggleId](int command) {
    if (command == toggleId) ShowMenu();
  });
  show();
  return true;
}

void OptionsMenuButton::Enable(bool on) {
  setEnabled(on);
  if (toggle_) toggle_->setEnabled(on);
}

bool OptionsMenuButton::IsEnabled() const { return toggle_ && toggle_->isEnabled(); }

void OptionsMenuButton::ShowMenu() {
  if (toggle_) ExecMenu(toggle_->mapToGlobal(QPoint(toggle_->width(), toggle_->height())), true);
}

void OptionsMenuButton::ShowMenuAt(const QPoint& global) { ExecMenu(global, false); }

void OptionsMenuButton::ExecMenu(const QPoint& global, bool alignRight) {
  if (!toggle_) return;
  // A click may already have pressed the toggle, so it is released even when no menu opens.
  if (toggle_->isHidden() || !IsEnabled()) {
    toggle_->SetChecked(false);
    return;
  }
  QMenu menu(this);
  for (const MenuItem& item : MenuItems()) {
    // Id 0 is taken by separators, so a real command needs a nonzero id.
    if (item.id == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(item.text);
    action->setData(item.id);
    action->setEnabled(item.enabled);
    if (item.checked) {
      action->setCheckable(true);
      action->setChecked(true);
    }
  }
  QPoint at = global;
  // The point is the toggle's right edge: at x 500, a menu 180 wide opens at 320.
  if (alignRight) at.rx() -= menu.sizeHint().width();
  // A command may rebuild the panel and take the button with it.
  QPointer<OptionsMenuButton> self(this);
  QAction* chosen = menu.exec(at);
  if (!self) return;
  // This comes before RunCommand, which may destroy the button; no member is touched after the
  // command.
  toggle_->SetChecked(false);
  if (chosen) RunCommand(chosen->data().toInt());
}
