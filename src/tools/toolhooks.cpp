/*
 * Passes the scene's questions on to its current tool and keeps the held-key table current. The
 * scene calls a hooks object, which turns the Control into a Tool and forwards to its virtual
 * method. Separately, an event filter on the application turns key, button and activation events
 * into SetKeyDown and ClearHeldKeys calls. InstallToolHooks sets up both and UninstallToolHooks
 * takes both down. The context menu and the snap tip are registered pointers, checked for null at
 * each use.
 */
#include "tools/toolhooks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/view.h"
#include "core/scene.h"
#include "tools/tool.h"

namespace {

// The class check must come before the static_cast, which verifies nothing itself. For a control
// that is no Tool the result is null, and the hooks then do nothing or answer false or 0.
Tool* AsTool(Control& control) {
  return control.IsKindOf(kClassTool) ? static_cast<Tool*>(&control) : nullptr;
}

class ToolHooks final : public SceneToolHooks {
 public:
  void Activate(Control& tool) override {
    if (Tool* t = AsTool(tool)) t->Activate();
  }
  bool UsesSelection(Control& tool) override {
    Tool* t = AsTool(tool);
    return t != nullptr && t->UsesSelection();
  }
  void SetCursor(Control& tool) override {
    if (Tool* t = AsTool(tool)) t->SetCursor();
  }
  void OnSelectionChanged(Control& tool) override {
    if (Tool* t = AsTool(tool)) t->OnSelectionChanged();
  }
  void AddSnapReferences(Control& tool, SnapQuery& query) override {
    if (Tool* t = AsTool(tool)) t->AddSnapReferences(query);
  }
  bool IsDragging(Control& tool) override {
    Tool* t = AsTool(tool);
    return t != nullptr && t->IsDragging();
  }
  bool CheckHover(Control& tool) override {
    Tool* t = AsTool(tool);
    return t != nullptr && t->CheckHover();
  }
  int GetHelpId(Control& tool) override {
    Tool* t = AsTool(tool);
    return t ? t->GetHelpTopic() : 0;
  }
};

// Feeds the table of held keys from every key and button event of the
// application (a key event may pass several widgets: recording it twice is
// harmless) and clears it when the application loses the keyboard.
class KeyWatch final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool keypad = key->modifiers().testFlag(Qt::KeypadModifier);
        const int code = VirtualKeyFromQt(key->key(), keypad);
        // Qt sends release and press pairs while a key repeats. Skipping the repeated release
        // keeps a held Left arrow (0x25) down without gaps until the real release. Code 0 has no
        // entry to record.
        if (code != 0 && !(event->type() == QEvent::KeyRelease && key->isAutoRepeat())) {
          SetKeyDown(code, event->type() == QEvent::KeyPress);
        }
        break;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool down = event->type() == QEvent::MouseButtonPress;
        // button() names the button that changed in this event, so the others keep their recorded
        // state.
        if (mouse->button() == Qt::LeftButton) SetKeyDown(kKeyLButton, down);
        if (mouse->button() == Qt::RightButton) SetKeyDown(kKeyRButton, down);
        if (mouse->button() == Qt::MiddleButton) SetKeyDown(kKeyMButton, down);
        break;
      }
      case QEvent::ApplicationStateChange:
        if (QGuiApplication::applicationState() != Qt::ApplicationActive) ClearHeldKeys();
        break;
      case QEvent::ApplicationDeactivate:
        ClearHeldKeys();
        break;
      default:
        break;
    }
    // The base filter returns false, so the event still reaches its widget; this class just
    // observes.
    return QObject::eventFilter(watched, event);
  }
};

ToolHooks* gHooks = nullptr;
SceneToolHooks* gPreviousHooks = nullptr;
KeyWatch* gKeyWatch = nullptr;
ToolContextMenuHandler gContextMenu = nullptr;
ToolSnapTip* gSnapTip = nullptr;

}  // namespace

void InstallToolHooks() {
  if (gHooks != nullptr) return;
  gHooks = new ToolHooks;
  gPreviousHooks = SetSceneToolHooks(gHooks);
  // Without an application object the hooks still work, but no key events are recorded.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    gKeyWatch = new KeyWatch;
    app->installEventFilter(gKeyWatch);
  }
}

void UninstallToolHooks() {
  if (gHooks == nullptr) return;
  // Restores the earlier hooks only if ours are still registered, so a later registration is not
  // overwritten.
  if (GetSceneToolHooks() == gHooks) SetSceneToolHooks(gPreviousHooks);
  gPreviousHooks = nullptr;
  delete gHooks;
  gHooks = nullptr;
  if (gKeyWatch != nullptr) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(gKeyWatch);
    delete gKeyWatch;
    gKeyWatch = nullptr;
  }
  // With the watch gone no release would be recorded, and a key held now would stay down.
  ClearHeldKeys();
}

ToolContextMenuHandler SetToolContextMenuHandler(ToolContextMenuHandler handler) {
  ToolContextMenuHandler previous = gContextMenu;
  gContextMenu = handler;
  return previous;
}

void ShowToolContextMenu(const QPoint& screen, bool subObject) {
  if (gContextMenu != nullptr) gContextMenu(screen, subObject);
}

ToolSnapTip::~ToolSnapTip() = default;

ToolSnapTip* SetToolSnapTip(ToolSnapTip* tip) {
  ToolSnapTip* previous = gSnapTip;
  gSnapTip = tip;
  return previous;
}

bool SnapTipHasResult() { return gSnapTip != nullptr && gSnapTip->HasResult(); }

void DrawSnapTip(RenderContext& context, const QPoint& cursor) {
  if (gSnapTip != nullptr) gSnapTip->Draw(context, cursor);
}
