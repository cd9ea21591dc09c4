#include "app/helpcommands.h"

#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QWidget>
#include <iterator>

#include "app/app.h"
#include "app/appwin.h"
#include "core/scene.h"
#include "platform/cformat.h"
#include "platform/inifile.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace HelpCommands {
namespace {

constexpr int kIdSupportText = 6207;

UrlOpener& Opener() {
  static UrlOpener opener;
  return opener;
}

bool OpenUrl(const QUrl& url) {
  if (const UrlOpener& opener = Opener()) return opener(url);
  return QDesktopServices::openUrl(url);
}

bool InWalkthrough() {
  const AppServices* services = GetAppServices();
  return services && services->IsWalkthroughRunning();
}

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
  return ProgramFolder() + QStringLiteral("help/") + QString::fromUtf16(kContentsPage);
}

QString TutorialsAddress() {
  if (App* app = App::Get()) return app->TutorialsWebsite();
  return DefaultSetting(u"TutorialsWebsite");
}

// The frame goes out of the browser's way, then the page opens.
void OpenWebPage(const QString& address, QWidget* frame) {
  const QUrl url = WebAddress(address);
  if (!url.isValid()) {
    if (!address.isEmpty()) AppLog("Not a web address: %s", address.toUtf8().constData());
    return;
  }
  if (frame) frame->setWindowState(frame->windowState() | Qt::WindowMinimized);
  if (!OpenUrl(url)) AppLog("Cannot open %s", url.toString().toUtf8().constData());
}

void ShowSupport(QWidget* frame) {
  QString text = platform::LoadString(kIdSupportText);
  QString contact = DefaultSetting(kSupportContactKey);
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

// A plain stand-in of the About box: the program's name and version.
void ShowAbout(QWidget* frame) {
  App* app = App::Get();
  if (!app) return;
  QMessageBox::about(frame, QStringLiteral("About ") + app->DisplayName(),
                     app->TitleBase() + u'\n' + app->VersionText());
}

bool IsHelpBook(const QString& path) {
  if (path.endsWith(QStringLiteral(".chm"), Qt::CaseInsensitive)) return true;
  const QString help = NormalizeDataPath(HelpFilePath());
  return !help.isEmpty() && QDir::cleanPath(path) == QDir::cleanPath(help);
}

struct TopicAnchorEntry {
  int topic;
  const char* anchor;
};

// Topics with a section of their own on the contents page.
constexpr TopicAnchorEntry kTopicAnchors[] = {
    {kDefaultTopic, "getting-started"},
    {813, "pond-wizard"},
    {814, "accent-wizard"},
    {815, "house-wizard"},
    {816, "deck-wizard"},
    {817, "landscape-wizard"},
    {818, "pool-wizard"},
    {819, "model-import-wizard"},
    {820, "picture-import-wizard"},
    {821, "plant-creation-wizard"},
    {822, "model-creation-wizard"},
};

}  // namespace

bool Handles(int id) {
  switch (id) {
    case kContextHelp: case kContents: case kIndex: case kSearch: case kTutorials:
    case kCheckUpdates: case kSupport: case kWebsite: case kHelpBar: case kToolbarLabels:
    case kAbout:
      return true;
    default:
      return false;
  }
}

bool IsAvailable(int id) {
  switch (id) {
    case kCheckUpdates:   // the update service is not reachable
    case kHelpBar:        // no help bar yet
    case kToolbarLabels:  // no toolbars yet
      return false;
    default:
      return Handles(id);
  }
}

void Run(int id, AppWin& frame) { Run(id, static_cast<QWidget*>(&frame)); }

void Run(int id, QWidget* frame) {
  if (!IsAvailable(id) || InWalkthrough()) return;
  switch (id) {
    case kContextHelp:
      if (Scene* scene = GetScene()) scene->ShowContextHelp();
      break;
    case kContents: OpenHelpFile(HelpFilePath(), kHelpContents, 0); break;
    case kIndex: OpenHelpFile(HelpFilePath(), kHelpIndex, 0); break;
    case kSearch: OpenHelpFile(HelpFilePath(), kHelpSearch, 0); break;
    case kTutorials: OpenWebPage(TutorialsAddress(), frame); break;
    case kWebsite: OpenWebPage(DefaultSetting(kWebsiteKey), frame); break;
    case kSupport: ShowSupport(frame); break;
    case kAbout: ShowAbout(frame); break;
    default: break;
  }
}

void ShowHelpTopic(int topic) {
  if (InWalkthrough()) return;
  OpenHelpFile(HelpFilePath(), kHelpTopic, static_cast<uint32_t>(topic));
}

void OnHelpRequest(int contextType) {
  if (InWalkthrough()) return;
  if (contextType == 1) {
    if (Scene* scene = GetScene()) scene->ShowContextHelp();
    return;
  }
  OpenHelpFile(HelpFilePath(), kHelpContents, 0);
}

void OpenHelpFile(const QString& path, int command, uint32_t data) {
  QString real = NormalizeDataPath(path);
  if (real.isEmpty()) return;
  QUrl url = IsHelpBook(real) ? HelpViewerUrl(real, command, data) : QUrl::fromLocalFile(real);
  // The desktop has no common "open with" question to fall back on: a
  // document that cannot be opened is only logged.
  if (!OpenUrl(url)) AppLog("Cannot open %s", real.toUtf8().constData());
}

QString TopicAnchor(int topic) {
  for (const TopicAnchorEntry& entry : kTopicAnchors) {
    if (entry.topic == topic) return QString::fromLatin1(entry.anchor);
  }
  return QString();
}

QUrl HelpViewerUrl(const QString& helpPath, int command, uint32_t data) {
  const QString folder = GetFolderOfPath(helpPath);
  QUrl url;
  switch (command) {
    case kHelpIndex:
      url = QUrl::fromLocalFile(folder + QString::fromUtf16(kIndexPage));
      break;
    case kHelpTopic: {
      url = QUrl::fromLocalFile(folder + QString::fromUtf16(kContentsPage));
      const QString anchor = TopicAnchor(static_cast<int>(data));
      if (!anchor.isEmpty()) url.setFragment(anchor);
      break;
    }
    default:  // the contents; there is no search without a server
      url = QUrl::fromLocalFile(folder + QString::fromUtf16(kContentsPage));
      break;
  }
  return url;
}

QUrl WebAddress(const QString& text) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return QUrl();
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return QUrl();
  return url;
}

UrlOpener SetUrlOpener(UrlOpener opener) {
  UrlOpener previous = std::move(Opener());
  Opener() = std::move(opener);
  return previous;
}

}  // namespace HelpCommands
