#pragma once
// The publish dialog's web part: the page, its view and the channel the
// page's clicks come back through. It is built as a module of its own,
// loaded when the dialog is first opened, so that the programs start
// without the web engine's libraries; this header is all the two sides
// share (Qt types and the standard library only, inline).

#include <QtPlugin>
#include <functional>
#include <memory>

class QByteArray;
class QString;
class QUrl;
class QVariant;
class QWidget;
class QWebEngineView;

namespace PublishWeb {

// What the page asks of the program. Every hook is called on the
// program's thread.
struct Hooks {
  // Whether the page may go to the address (in its main frame or in a
  // frame of it; after a click on a link or not).
  std::function<bool(const QUrl& url, bool mainFrame, bool linkClicked)> allowNavigation;
  // The first address of a window the page opens (it opens nowhere in the
  // dialog).
  std::function<void(const QUrl& url)> openWindow;
  // A click on the page's "publish", "cancel" or "close" (or inside one).
  std::function<void(const QString& id)> clicked;
  // A line for the program's log.
  std::function<void(const QString& line)> log;
};

// One dialog's page. Its view is a child of the widget it was made for;
// the pane itself only talks to it and must not outlive that widget.
class Pane {
 public:
  virtual ~Pane() = default;
  virtual QWebEngineView* View() = 0;
  // The same view, as the widget to lay out.
  virtual QWidget* Widget() = 0;
  // Loads the address, posting the form body (an empty body: a plain load).
  virtual void Load(const QUrl& url, const QByteArray& formBody) = 0;
  // Runs the script in the program's own script world; the answer gets
  // its value.
  virtual void RunScript(const QString& script, std::function<void(const QVariant&)> answer) = 0;
};

// The module's entry.
class Module {
 public:
  virtual ~Module() = default;
  virtual std::unique_ptr<Pane> MakePane(QWidget* parent, Hooks hooks) = 0;
};

}  // namespace PublishWeb

#define HORTANE_PUBLISHWEB_IID "com.quorvane.Hortane.PublishWeb/1"
Q_DECLARE_INTERFACE(PublishWeb::Module, HORTANE_PUBLISHWEB_IID)

// The module's file name, beside the programs.
inline constexpr char kPublishWebModuleFile[] = "hortane_publishweb.so";
