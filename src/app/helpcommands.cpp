/*
 * Carries out the Help menu's commands and the help requests of dialogs and the window system. Run
 * checks availability and the walkthrough first, then sends each id to its own step: help pages go
 * through OpenHelpFile, web pages through OpenWebPage, and the rest to the scene, a message box,
 * the about box or the help bar. OpenHelpFile shows a help book with ShowPage and hands other
 * documents to OpenUrl. Those two steps consult a replaceable function held for the whole run, and
 * use the help window or the desktop when it is empty.
 */
#include "app/helpcommands.h"

#include <QDesktopServices>
#include <QDir>
#include <QWidget>
#include <iterator>

#include "app/aboutdlg.h"
#include "app/app.h"
#include "app/appwin.h"
#include "util/helpbook.h"
#include "app/helptopics.h"
#include "app/helpviewer.h"
#include "app/settings.h"
#include "core/scene.h"
#include "platform/cformat.h"
#include "platform/inifile.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "ui/helpbar.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace HelpCommands {
namespace {

constexpr int kIdSupportText = 6207;
constexpr int kIdErrorOpening = 6138;  // "Error opening %s"

UrlOpener& Opener() {
  static UrlOpener opener;
  return opener;
}

bool OpenUrl(const QUrl& url) {
  if (const UrlOpener& opener = Opener()) return opener(url);
  return QDesktopServices::openUrl(url);
}

PageShower& Shower() {
  static PageShower shower;
  return shower;
}

void ShowPage(const QUrl& page) {
  if (const PageShower& shower = Shower()) {
    shower(page);
    return;
  }
  HelpViewer::ShowPage(page);
}

// Without application services the walkthrough counts as not running, so help stays available.
bool HelpInWalkthrough() {
  const AppServices* services = GetAppServices();
  return services && services->IsWalkthroughRunning();
}

// Callers append file names directly, so the services' folder has to end with a separator. Without
// services the result is empty and those names become relative paths.
QString ProgramFolder() {
  const AppServices* services = GetAppServices();
  return services ? services->ProgramFolder() : QString();
}

// A value of section "Default" of the program folder's default.ini.
QString DefaultSetting(QStringView key) {
  platform::IniFile ini;
  ini.Load(ProgramFolder() + QStringLiteral("default.ini"));
  return ini.GetString(u"Default", key, u"");
}

QString HelpFilePath() {
  if (App* app = App::Get()) return app->HelpFilePath();
  return ProgramFolder() + QStringLiteral("help/") + QString::fromUtf16(HelpBook::kContentsPage);
}

QString TutorialsAddress() {
  if (App* app = App::Get()) return app->TutorialsWebsite();
  return DefaultSetting(u"TutorialsWebsite");
}

// The frame goes out of the browser's way, then the page opens.
void OpenWebPage(const QString& address, QWidget* frame) {
  // Checked here as well as in OpenWebAddress, so that the frame is not minimised for an address
  // that will not open. An empty one, as from a missing setting, is passed over without a log
  // entry.
  if (!WebAddress(address).isValid()) {
    if (!address.isEmpty()) AppLog("Not a web address: %s", address.toUtf8().constData());
    return;
  }
  if (frame) frame->setWindowState(frame->windowState() | Qt::WindowMinimized);
  OpenWebAddress(address);
}

void ShowSupport(QWidget* frame) {
  QString text = platform::LoadString(kIdSupportText);
  QString contact = DefaultSetting(kSupportContactKey);
  // The setting holds a backslash and an "n" as two characters, which become one line break here.
  contact.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
  if (!contact.isEmpty()) text += QStringLiteral("\n\n") + contact;
  const unsigned type = platform::kMbOk | platform::kMbIconInformation;
  if (App* app = App::Get()) {
    app->MessageBoxText(text, type, frame);
    return;
  }
  platform::MessageBoxRequest request;
  request.text = text;
  request.type = type;
  request.owner = frame;
  platform::ShowMessageBox(request);
}

void ShowAbout(QWidget* frame) { ShowAboutBox(frame); }

// The option flips even when there is no main window to update. Visibility is set before
// LayoutBars, so the layout runs with the bar's new state.
void ToggleHelpBar(AppWin* frame) {
  Settings* settings = GetSettings();
  if (!settings) return;
  settings->SetShowHelpBar(!settings->showHelpBar);
  if (!frame) return;
  if (HelpBar* bar = frame->GetHelpBar()) {
    bar->setVisible(frame->AreBarsVisible() && settings->showHelpBar);
  }
  frame->LayoutBars();
  frame->UpdateTitleAndMenus();
}

// Both paths are cleaned before they are compared, so "help/../help/a" and "help/a" count as the
// same file; unlike the extension, that comparison heeds case.
bool IsHelpBook(const QString& path) {
  if (path.endsWith(QStringLiteral(".chm"), Qt::CaseInsensitive)) return true;
  const QString help = NormalizeDataPath(HelpFilePath());
  return !help.isEmpty() && QDir::cleanPath(path) == QDir::cleanPath(help);
}

}  // namespace

bool Handles(int id) {
  switch (id) {
    case kContextHelp: case kContents: case kIndex: case kSearch: case kTutorials:
    case kCheckUpdates: case kSupport: case kWebsite: case kHelpBar:
    case kAbout:
      return true;
    default:
      return false;
  }
}

bool IsAvailable(int id) {
  switch (id) {
    case kCheckUpdates:   // the frame answers it before asking here
      return false;
    case kHelpBar:        // the option lives in the program's settings
      return GetSettings() != nullptr;
    default:
      return Handles(id);
  }
}

void Run(int id, AppWin& frame) { Run(id, static_cast<QWidget*>(&frame)); }

void Run(int id, QWidget* frame) {
  if (!IsAvailable(id) || HelpInWalkthrough()) return;
  switch (id) {
    case kContextHelp:
      if (Scene* scene = GetScene()) scene->Tools().ShowContextHelp();
      break;
    case kContents: OpenHelpFile(HelpFilePath(), kHelpContents, 0); break;
    case kIndex: OpenHelpFile(HelpFilePath(), kHelpIndex, 0); break;
    case kSearch: OpenHelpFile(HelpFilePath(), kHelpSearch, 0); break;
    case kTutorials: OpenWebPage(TutorialsAddress(), frame); break;
    case kWebsite: OpenWebPage(DefaultSetting(kWebsiteKey), frame); break;
    case kSupport: ShowSupport(frame); break;
    case kAbout: ShowAbout(frame); break;
    // Any window other than an AppWin gives null here, and then just the option flips.
    case kHelpBar: ToggleHelpBar(dynamic_cast<AppWin*>(frame)); break;
    default: break;
  }
}

void ShowHelpTopic(int topic) {
  if (HelpInWalkthrough()) return;
  // Callers pass the full edition's numbers; for the photo edition 795 becomes 285 here, while 835
  // becomes 0, the book's contents.
  OpenHelpFile(HelpFilePath(), kHelpTopic, static_cast<uint32_t>(EditionHelpTopic(topic)));
}

void OnHelpRequest(int contextType) {
  if (HelpInWalkthrough()) return;
  if (contextType == 1) {
    if (Scene* scene = GetScene()) scene->Tools().ShowContextHelp();
    return;
  }
  OpenHelpFile(HelpFilePath(), kHelpContents, 0);
}

void OpenHelpFile(const QString& path, int command, uint32_t data) {
  QString real = NormalizeDataPath(path);
  if (real.isEmpty()) return;
  // Help books show in the program's own window, which needs no browser
  // and says so when a page is missing.
  if (IsHelpBook(real)) {
    ShowPage(HelpViewerUrl(real, command, data));
    return;
  }
  // The desktop has no common "open with" question to fall back on: the
  // user hears which document could not be opened.
  if (!OpenUrl(QUrl::fromLocalFile(real))) ShowErrorMessage(kIdErrorOpening, real, nullptr);
}

QUrl HelpViewerUrl(const QString& helpPath, int command, uint32_t data) {
  // The topic id travels as the unsigned data of the request.
  return HelpBook(GetFolderOfPath(helpPath)).ViewUrl(command, static_cast<int>(data));
}

QUrl WebAddress(const QString& text) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  // Strict parsing refuses malformed text instead of repairing it. The host test refuses a bare
  // name without a scheme, which parses as a path.
  if (!url.isValid() || url.host().isEmpty()) return QUrl();
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return QUrl();
  return url;
}

bool OpenWebAddress(const QString& text) {
  const QUrl url = WebAddress(text);
  if (!url.isValid()) {
    if (!text.isEmpty()) AppLog("Not a web address: %s", text.toUtf8().constData());
    return false;
  }
  if (OpenUrl(url)) return true;
  AppLog("Cannot open %s", url.toString().toUtf8().constData());
  return false;
}

UrlOpener SetUrlOpener(UrlOpener opener) {
  // The held function is moved out and replaced at once, since a moved-from std::function has no
  // specified content and OpenUrl tests it for emptiness.
  UrlOpener previous = std::move(Opener());
  Opener() = std::move(opener);
  return previous;
}

PageShower SetPageShower(PageShower shower) {
  // Same exchange as in SetUrlOpener; handing the returned function back later restores the
  // earlier state.
  PageShower previous = std::move(Shower());
  Shower() = std::move(shower);
  return previous;
}

}  // namespace HelpCommands
