#pragma once
// What the program tests share: a home folder of their own, the widget
// application of a program started as the user starts it, running its
// event and frame loops from the test, and the texts of the program's log.

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QAction>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/app.h"
#include "app/appwin.h"
#include "app/frameloop.h"
#include "app/programmain.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/scene.h"
#include "support/savedlines.h"
#include "ui/toolbar.h"
#include "util/framevalues.h"
#include "util/logfile.h"

// Points HOME and the configuration and data folders at `home`; the
// documents folder follows HOME.
inline void SetTestHome(const QString& home) {
  setenv("HOME", home.toUtf8().constData(), 1);
  unsetenv("XDG_DOCUMENTS_DIR");
  setenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8().constData(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8().constData(), 1);
}

// A new temporary folder made the home folder.
class TestHome {
 public:
  TestHome() { SetTestHome(dir_.path()); }
  bool isValid() const { return dir_.isValid(); }
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

// The widget application of the Pro program in a home folder of its own;
// the test makes the program itself.
struct ProgramStart {
  TestHome home;
  int argc = 1;
  char name[12] = "hortane-pro";
  char* argv[2] = {name, nullptr};
  QApplication qapp{argc, argv};
};

// Lets the program's own event loop and frame loop run for a while: the
// frame loop's passes are timers of the main event loop, and events
// processed here (not in a nested event loop) keep them running.
inline void Pump(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qSleep(2);
  }
}

// How long a few frames of a walkthrough, or the first frames after one,
// may take: a walk frame is slow on software GL when the machine is busy
// (two cores shared by several test batches).
inline constexpr int kSlowFrameMs = 60000;

// How long the frames of a walk may take: each moves the camera and draws
// the whole garden again, on two cores shared by several test batches.
inline constexpr int kWalkFramesMs = 300000;

// How long a few ordinary frames may take. Frames come at once on an idle
// machine; with several window-test batches sharing two cores, software
// OpenGL may spend seconds on one frame after a resize (a frame at the old
// size, new buffers, shader variants built on first use).
inline constexpr int kFrameWaitMs = 30000;

// Runs until `count` more frames have been drawn (tools switch, panels
// follow the selection and objects are rebuilt on the frames after a
// change), then a little longer while the view still has a frame pending;
// false when no frames come.
inline bool Frames(int count, int timeoutMs = kFrameWaitMs) {
  const uint32_t start = GetFrameCounter();
  QElapsedTimer clock;
  clock.start();
  while (GetFrameCounter() < start + static_cast<uint32_t>(count)) {
    if (clock.elapsed() > timeoutMs) {
      // What stopped the frames, for the test's output.
      QWidget* active = QApplication::activeWindow();
      AppWin* frame = App::Get() ? App::Get()->GetMainFrame() : nullptr;
      fprintf(stderr,
              "Frames: %u of %d frames in %d ms; program active %d, application state %d, "
              "focus window %s, active window %s, modal %s, main frame minimised %d\n",
              GetFrameCounter() - start, count, timeoutMs, IsApplicationActive() ? 1 : 0,
              static_cast<int>(QGuiApplication::applicationState()),
              QGuiApplication::focusWindow() ? qPrintable(QGuiApplication::focusWindow()->objectName() + QStringLiteral("/") + QString::fromLatin1(QGuiApplication::focusWindow()->metaObject()->className())) : "none",
              active ? active->metaObject()->className() : "none",
              QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className() : "none",
              frame && frame->isMinimized() ? 1 : 0);
      return false;
    }
    // Frames run while the program is active. Without a window manager
    // (Xvfb) nothing hands the activation back to the main window when a
    // dialog closes: the test does it, as a window manager would.
    if (QApplication::activeWindow() == nullptr && QApplication::activeModalWidget() == nullptr) {
      if (App* app = App::Get(); app && app->GetMainFrame()) app->GetMainFrame()->activateWindow();
    }
    Pump(20);
  }
  clock.restart();
  while (GetView() != nullptr && GetView()->IsRedrawPending() && clock.elapsed() < 1000) Pump(20);
  return true;
}

// Presses the toolbar button of the command (the plan tools live on the
// plan toolbar), which must be there and enabled, and lets two frames
// pass; false when no button of the command is enabled or no frames come.
inline bool PressToolbarButton(AppWin& frame, int id) {
  bool enabled = false;
  for (const ToolBar* bar : frame.FindToolbarsWith(id)) {
    enabled = enabled || bar->GetButtonState(id) != ToolBar::kStateDisabled;
  }
  if (!enabled) return false;
  frame.OnCommand(id);
  return Frames(2);
}

// The log's lines without their "hh:mm:ss " stamps; a line without its
// stamp is kept, marked UNSTAMPED.
inline QStringList LogTexts() {
  QFile in(LogFile::Path());
  if (!in.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = in.readAll();
  if (bytes.size() < 2) return {};
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                          (bytes.size() - 2) / 2);
  static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d "));
  QStringList texts;
  for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
    if (!stamp.match(line).hasMatch()) {
      texts << QStringLiteral("UNSTAMPED ") + line;
      continue;
    }
    texts << line.mid(9);
  }
  return texts;
}

// The viewport's device window, where the view's pixels and mouse input are;
// null before the view has one.
inline QWindow* ViewWindow() {
  View* view = GetView();
  return view && view->GetViewport() ? view->GetViewport()->DeviceWindow() : nullptr;
}

// A click of the button at the view pixel, with the frames between that
// let the current tool follow the cursor.
inline void ClickInView(const QPoint& at, Qt::MouseButton button) {
  QWindow* window = ViewWindow();
  QCursor::setPos(window->mapToGlobal(at));
  QTest::mouseMove(window, at);
  Frames(1, 2000);
  QTest::mousePress(window, button, Qt::NoModifier, at);
  Frames(1, 2000);
  QTest::mouseRelease(window, button, Qt::NoModifier, at);
  Frames(1, 2000);
}

// The middle of the view, 35% to 65% of its size each way: where the
// window tests draw a house or a deck.
struct ViewSquare {
  int left, right, top, bottom;
};
// A square of the view given in percent of its size.
inline ViewSquare PercentOfView(int left, int right, int top, int bottom) {
  const QSize size = GetView()->ClientSize();
  return {size.width() * left / 100, size.width() * right / 100, size.height() * top / 100,
          size.height() * bottom / 100};
}
inline ViewSquare MiddleOfView() { return PercentOfView(35, 65, 35, 65); }
// Draws the square's outline with the current add tool: three corners
// clicked, the fourth right-clicked to finish.
inline void ClickSquareOutline(const ViewSquare& square) {
  ClickInView(QPoint(square.left, square.top), Qt::LeftButton);
  ClickInView(QPoint(square.right, square.top), Qt::LeftButton);
  ClickInView(QPoint(square.right, square.bottom), Qt::LeftButton);
  ClickInView(QPoint(square.left, square.bottom), Qt::RightButton);
}

// The current design's objects of the type, in update order.
template <class T>
std::vector<T*> SceneObjectsOf() {
  std::vector<T*> out;
  Scene* scene = GetScene();
  if (scene == nullptr) return out;
  for (Object* object : scene->GetObjectList().UpdateOrder()) {
    if (auto* typed = dynamic_cast<T*>(object)) out.push_back(typed);
  }
  return out;
}

// Saves the current design at the path and opens it again; false when
// either fails or no frames follow.
inline bool SaveAndReopen(App& app, const QString& path) {
  Scene* scene = GetScene();
  return scene && scene->Document().Save(path, false, false, false, false, false) &&
         app.OpenDocumentFile(path) && Frames(2);
}

// Drives Hortane Pro: gets the program and a design path, and sets `done`
// once it got to its end.
using ProgramDriver = std::function<void(App& app, const QString& path, bool& done)>;

// Runs Hortane Pro as the user starts it and, once its window is shown,
// hands it to the driver with the path; then leaves the design unmodified
// (no question on closing) and closes the window. The program's exit code.
inline int DriveProgram(const QString& path, const ProgramDriver& drive, bool& done) {
  char name[] = "hortane-pro";
  char* argv[] = {name, nullptr};
  return RunProgram(Edition::Pro, 1, argv, [&](QMainWindow* window) {
    QTimer::singleShot(200, window, [&done, &path, &drive, window] {
      drive(*App::Get(), path, done);
      if (Scene* scene = GetScene()) scene->ClearModified();
      window->close();
    });
  });
}

// Runs Hortane Photo as the user starts it and, once its window is shown,
// hands the program to `drive`; then leaves the design unmodified (no
// question on closing) and closes the window. The program's exit code.
inline int DrivePhotoProgram(const std::function<void(App& app)>& drive) {
  char name[] = "hortane-photo";
  char* argv[] = {name, nullptr};
  return RunProgram(Edition::Photo, 1, argv, [&drive](QMainWindow* window) {
    QTimer::singleShot(200, window, [&drive, window] {
      drive(*App::Get());
      if (Scene* scene = GetScene()) scene->ClearModified();
      window->close();
    });
  });
}

// Runs the command through its menu item, which must be there and enabled,
// and lets two frames pass. A command that starts the walkthrough, prints
// or records does its work inside those frames: give it kSlowFrameMs.
inline bool Trigger(AppWin& frame, int id, int timeoutMs = kFrameWaitMs) {
  QAction* action = frame.FindAction(id);
  if (action == nullptr || !action->isEnabled()) return false;
  action->trigger();
  return Frames(2, timeoutMs);
}
