// The publish dialog's web part (see publishweb.h): the service's page in
// a web view, limited by the program's hooks, with the page's clicks
// brought back through a web channel only the program's own script world
// sees.

#include "app/webmodule/publishweb.h"

#include <QByteArray>
#include <QFile>
#include <QCoreApplication>
#include <QObject>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWebChannel>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <memory>
#include <utility>

// Qt's global share context is set through this function of QtGui (the web
// engine itself declares it so).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace PublishWeb {
namespace {

// The web engine draws its pages through GL contexts shared with Qt's
// global share context. Loaded before the application object, it would
// make that context as the application starts; loaded later, as here, it
// finds none and falls back to drawing without GL. So the module makes it
// once, before its first view, as the engine would have made it (the
// programs set Qt::AA_ShareOpenGLContexts before their application object,
// so that the engine does not warn of its late loading). No context of the
// programs shares with it: they made theirs without one.
QOpenGLContext* shareContext = nullptr;

// Gone before the application's platform is: with the other clean-ups the
// application object runs first.
void DeleteGlobalShareContext() {
  if (QOpenGLContext::globalShareContext() == shareContext) qt_gl_set_global_share_context(nullptr);
  delete shareContext;
  shareContext = nullptr;
}

void MakeGlobalShareContext() {
  static bool tried = false;
  if (tried || QOpenGLContext::globalShareContext()) return;
  tried = true;
  auto context = std::make_unique<QOpenGLContext>();
  context->setFormat(QSurfaceFormat::defaultFormat());
  // No GL here (an off-screen platform): the engine draws without it.
  if (!context->create()) return;
  shareContext = context.release();
  qAddPostRoutine(DeleteGlobalShareContext);
  qt_gl_set_global_share_context(shareContext);
}

// Hands clicks on "publish", "cancel" and "close" (or anything inside
// them) to the program.
const char kClickHookScript[] = R"JS(
new QWebChannel(qt.webChannelTransport, function (channel) {
  var host = channel.objects.publishHost;
  var handled = { "publish": 1, "cancel": 1, "close": 1 };
  document.addEventListener("click", function (event) {
    for (var e = event.target; e; e = e.parentElement) {
      if (e.id && handled[e.id] === 1) {
        event.preventDefault();
        host.clicked(e.id);
        return;
      }
    }
  }, true);
});
)JS";

void Log(const Hooks& hooks, const QString& line) {
  if (hooks.log) hooks.log(line);
}

// A page of its own for each window the page opens: its first address
// goes to the program, and the page goes away.
class WindowOpener : public QWebEnginePage {
 public:
  WindowOpener(const Hooks& hooks, QObject* parent) : QWebEnginePage(parent), hooks_(hooks) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    if (hooks_.openWindow) hooks_.openWindow(url);
    deleteLater();
    return false;
  }

 private:
  const Hooks& hooks_;
};

// The service's page: every navigation asks the program.
class Page : public QWebEnginePage {
 public:
  Page(Hooks hooks, QObject* parent) : QWebEnginePage(parent), hooks_(std::move(hooks)) {}
  const Hooks& GetHooks() const { return hooks_; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    return hooks_.allowNavigation &&
           hooks_.allowNavigation(url, isMainFrame, type == NavigationTypeLinkClicked);
  }
  QWebEnginePage* createWindow(WebWindowType) override { return new WindowOpener(hooks_, this); }

 private:
  Hooks hooks_;
};

// What the page's script reaches as "publishHost".
class Bridge : public QObject {
  Q_OBJECT
 public:
  Bridge(const Page& page, QObject* parent) : QObject(parent), page_(page) {}
  Q_INVOKABLE void clicked(const QString& id) {
    if (page_.GetHooks().clicked) page_.GetHooks().clicked(id);
  }

 private:
  const Page& page_;
};

class WebPane : public Pane {
 public:
  WebPane(QWidget* parent, Hooks hooks) {
    view_ = new QWebEngineView(parent);
    page_ = new Page(std::move(hooks), view_);
    view_->setPage(page_);

    auto* channel = new QWebChannel(page_);
    channel->registerObject(QStringLiteral("publishHost"), new Bridge(*page_, channel));
    page_->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QByteArray source;
    if (channelScript.open(QIODevice::ReadOnly)) source = channelScript.readAll();
    else Log(page_->GetHooks(), QStringLiteral("Publish page: the web channel script is missing"));
    QWebEngineScript hook;
    hook.setName(QStringLiteral("publishhook"));
    hook.setSourceCode(QString::fromUtf8(source) + QLatin1Char('\n') +
                       QString::fromLatin1(kClickHookScript));
    hook.setInjectionPoint(QWebEngineScript::DocumentReady);
    hook.setWorldId(QWebEngineScript::ApplicationWorld);
    hook.setRunsOnSubFrames(false);
    page_->scripts().insert(hook);
  }

  QWebEngineView* View() override { return view_; }
  QWidget* Widget() override { return view_; }

  void Load(const QUrl& url, const QByteArray& formBody) override {
    QWebEngineHttpRequest request(url, formBody.isEmpty() ? QWebEngineHttpRequest::Get
                                                          : QWebEngineHttpRequest::Post);
    if (!formBody.isEmpty()) {
      request.setHeader("Content-Type", "application/x-www-form-urlencoded");
      request.setPostData(formBody);
    }
    page_->load(request);
  }

  void RunScript(const QString& script, std::function<void(const QVariant&)> answer) override {
    page_->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                         [answer = std::move(answer)](const QVariant& result) {
                           if (answer) answer(result);
                         });
  }

 private:
  QWebEngineView* view_ = nullptr;
  Page* page_ = nullptr;
};

}  // namespace

class WebModule : public QObject, public Module {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID HORTANE_PUBLISHWEB_IID)
  Q_INTERFACES(PublishWeb::Module)

 public:
  std::unique_ptr<Pane> MakePane(QWidget* parent, Hooks hooks) override {
    MakeGlobalShareContext();
    return std::make_unique<WebPane>(parent, std::move(hooks));
  }
};

}  // namespace PublishWeb

#include "publishweb.moc"
