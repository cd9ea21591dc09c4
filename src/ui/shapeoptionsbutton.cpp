/*
 * Drops down a menu from a toggle and turns the chosen item into a main-window command. A press
 * reaches ShowMenu through the toggle's sink; MenuItems then builds the entries from the scene's
 * state at that moment, RunMenu waits for a choice, and OnMenuCommand maps the item's id to the
 * command it posts. Create has to come first: until it has made the toggle, ShowMenu returns at
 * once and IsEnabled answers false.
 */
#include "ui/shapeoptionsbutton.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPointer>

#include "core/scene.h"
#include "platform/stringtable.h"
#include "ui/framecommands.h"
#include "ui/skinpainter.h"
#include "ui/statics.h"
#include "ui/tooltip.h"
#include "util/appservices.h"

ShapeOptionsButton::ShapeOptionsButton() = default;

ShapeOptionsButton::~ShapeOptionsButton() = default;

bool ShapeOptionsButton::Create(QWidget* parent, const QRect& rect, int id) {
  if (!parent) {
    GetAppServices()->FatalError(QStringLiteral("Error creating ShapeOptionsButton window"));
    return false;
  }
  setParent(parent);
  setGeometry(rect);
  id_ = id;
  toggle_ = new Toggle();
  toggle_->Create(this, QRect(0, 0, rect.width(), rect.height()), kToggleId,
                  platform::LoadString(kCaptionString), true);
  toggle_->SetCommandToolTip(kCaptionString);
  // The sink holds a guarded pointer instead of this, so a press that arrives after the button is
  // gone does nothing.
  QPointer<ShapeOptionsButton> self(this);
  toggle_->SetCommandSink([self](int) {
    if (self) self->ShowMenu(QPoint(kBelowButton, kBelowButton));
  });
  show();
  return true;
}

void ShapeOptionsButton::Enable(bool on) {
  setEnabled(on);
  if (toggle_) toggle_->setEnabled(on);
}

bool ShapeOptionsButton::IsEnabled() const { return toggle_ && toggle_->isEnabled(); }

std::vector<ShapeOptionsButton::MenuItem> ShapeOptionsButton::MenuItems() {
  // Without a scene all the commands are still listed, but disabled.
  Scene* scene = GetScene();
  const bool canLoad = scene && scene->Clipboard().CanEditSelectionShape();
  const bool single = scene && scene->Clipboard().SingleSelectionEditable();
  const bool canPaste = scene && scene->Clipboard().HasObjects();
  return {
      {kLoadShape, platform::LoadString(6319), canLoad},
      {kSaveShape, platform::LoadString(6367), single},
      {0, QString(), false},
      {kCopyShape, platform::LoadString(8311), single},
      {kPasteShape, platform::LoadString(8312), canPaste},
  };
}

void ShapeOptionsButton::ShowMenu(const QPoint& screenPoint) {
  if (!toggle_ || !toggle_->isVisible()) return;
  QMenu menu(this);
  for (const MenuItem& item : MenuItems()) {
    if (item.id == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(item.text);
    // RunMenu reads the id back from the action's data, so the result depends on neither the
    // item's text nor its position.
    action->setData(item.id);
    action->setEnabled(item.enabled);
  }
  QPoint at = screenPoint;
  if (at.x() == kBelowButton && at.y() == kBelowButton) {
    // The toggle's bottom left corner in screen coordinates: for a toggle 20 pixels high, the
    // local point (0, 20).
    at = toggle_->mapToGlobal(QPoint(0, toggle_->height()));
  }
  QPointer<ShapeOptionsButton> self(this);
  const int chosen = RunMenu(menu, at);
  if (!self) return;
  // The toggle only opens the menu: it does not stay pressed.
  if (toggle_) {
    toggle_->SetChecked(false);
    toggle_->update();
  }
  if (chosen != 0) OnMenuCommand(chosen);
}

void ShapeOptionsButton::OnMenuCommand(int itemId) {
  switch (itemId) {
    case kLoadShape:
      PostFrameCommand(kLoadShapeCommand);
      break;
    case kSaveShape:
      PostFrameCommand(kSaveShapeCommand);
      break;
    case kCopyShape:
      PostFrameCommand(kCopyShapeCommand);
      break;
    case kPasteShape:
      PostFrameCommand(kPasteShapeCommand);
      break;
    default:
      break;
  }
}

int ShapeOptionsButton::RunMenu(QMenu& menu, const QPoint& screenPoint) {
  QAction* action = menu.exec(screenPoint);
  // A dismissed menu gives a null action. 0 is free to stand for that, because among the entries
  // it marks just the separator, which cannot be chosen.
  return action ? action->data().toInt() : 0;
}

void ShapeOptionsButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  GetSkinPainter()->FillBackground(painter, rect());
}
