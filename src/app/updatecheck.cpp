/*
 * Turns a configured address into one blocking web request, reduces the answer to a revision
 * number and acts on how that compares with the program's own. Run gathers the settings through
 * ProgramConfig and passes them to CheckForUpdates, which builds the request with RequestUrl and
 * fetches it with GetLatestUpdateVersion, where ParseLatestRevision reads the number. Zero is the
 * common failure value along this path, so different failures lead the user to the same message.
 */
#include "app/updatecheck.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>
#include <climits>
#include <iterator>

#include "app/app.h"
#include "app/editionidentity.h"
#include "app/helpcommands.h"
#include "platform/cformat.h"
#include "platform/inifile.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "util/appservices.h"

namespace UpdateCheck {
namespace {

constexpr int kIdCannotConnect = 7065;  // "Cannot connect to the update website. ..."
constexpr int kIdNoUpdates = 7066;      // "No updates are available. ... %s."

// One code per edition, in the order of the editions.
constexpr const char* kProductCodes[] = {"HTPR", "HTPH", "DNTL"};

// Qt stacks override cursors, so each set needs one restore; the destructor supplies it on
// whichever path leaves the scope.
struct WaitCursor {
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

int ShowBox(int stringId, const QString& argument, unsigned type, QWidget* frame) {
  if (App* app = App::Get()) return app->MessageBoxId(stringId, argument, type, frame);
  platform::MessageBoxRequest request;
  request.text = platform::FormatWithArg(platform::LoadString(stringId), argument);
  request.type = type;
  request.owner = frame;
  return platform::ShowMessageBox(request);
}

// Without application services the walkthrough counts as not running.
bool InWalkthrough() {
  const AppServices* services = GetAppServices();
  return services && services->IsWalkthroughRunning();
}

}  // namespace

QString ProductCode(int editionIndex) {
  if (editionIndex < 0 || editionIndex >= static_cast<int>(std::size(kProductCodes)))
    editionIndex = 0;
  return QString::fromLatin1(kProductCodes[editionIndex]);
}

QUrl RequestUrl(const QString& checkAddress, const QString& productCode) {
  QUrl url = HelpCommands::WebAddress(checkAddress);
  if (!url.isValid()) return QUrl();
  if (url.path().isEmpty() || url.path() == QLatin1String("/"))
    url.setPath(QStringLiteral("/latest_version.php"));
  QUrlQuery query(url);
  // Other query items of the configured address are kept; only an existing "product" is replaced,
  // so the server gets exactly one.
  query.removeAllQueryItems(QStringLiteral("product"));
  query.addQueryItem(QStringLiteral("product"), productCode);
  url.setQuery(query);
  url.setFragment(QString());
  return url;
}

int ParseLatestRevision(const QByteArray& answer) {
  const qsizetype body = answer.toLower().indexOf("<body>");
  if (body < 0) return 0;
  // The scan may start at the tag itself because "<body>" holds no digit. Reading stops at the
  // first non-digit after the number: "<body>Revision 17, 2 files" gives 17.
  qsizetype i = body;
  while (i < answer.size() && (answer[i] < '0' || answer[i] > '9')) ++i;
  long long value = 0;
  for (; i < answer.size() && answer[i] >= '0' && answer[i] <= '9'; ++i) {
    value = value * 10 + (answer[i] - '0');
    // Checked after each digit, so value is at most INT_MAX before the next multiplication and the
    // long long cannot overflow.
    if (value > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(value);
}

int GetLatestUpdateVersion(const QUrl& request, int timeoutMs) {
  if (!request.isValid()) {
    AppLog("GetLatestUpdateVersion: no address to ask");
    return 0;
  }
  WaitCursor wait;
  QNetworkAccessManager manager;
  QNetworkRequest get(request);
  get.setRawHeader("Accept", "text/html");
  get.setRawHeader("Accept-Language", "en-us");
  get.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Mozilla/4.0"));
  get.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  QNetworkReply* reply = manager.get(get);

  // Everything the server sends until it ends the answer, within the time
  // and size limits: a slow answer in several pieces is read whole.
  QByteArray answer;
  bool timedOut = false;
  bool tooLarge = false;
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  // With the loop as context object, the connections end when it is destroyed, before the locals
  // the lambdas capture by reference.
  QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
    timedOut = true;
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    answer += reply->readAll();
    if (answer.size() > kMaxAnswerBytes) {
      tooLarge = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // A zero or negative limit expires as soon as the loop runs; it does not mean waiting without
  // limit.
  deadline.start(timeoutMs > 0 ? timeoutMs : 0);
  // A quit sent before exec would be lost, so a reply already finished must not enter the loop.
  // User input is held back meanwhile, so a click cannot start a second check inside this one.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  deadline.stop();
  // Collects bytes no readyRead has delivered. They can take the answer past the limit, which is
  // why the size is tested again below.
  if (!tooLarge && reply->isOpen()) answer += reply->readAll();

  int latest = 0;
  // The flags come before the reply's own error, because abort also sets one and would hide the
  // real cause in the log.
  if (timedOut) {
    AppLog("GetLatestUpdateVersion: no complete answer within %d ms", timeoutMs);
  } else if (tooLarge || answer.size() > kMaxAnswerBytes) {
    AppLog("GetLatestUpdateVersion: answer longer than %d bytes", kMaxAnswerBytes);
  } else if (reply->error() != QNetworkReply::NoError) {
    AppLog("GetLatestUpdateVersion: %s", reply->errorString().toUtf8().constData());
  } else {
    latest = ParseLatestRevision(answer);
  }
  reply->deleteLater();
  return latest;
}

Config ProgramConfig() {
  Config config;
  const AppServices* services = GetAppServices();
  platform::IniFile defaults;
  if (services) defaults.Load(services->ProgramFolder() + QStringLiteral("default.ini"));
  // Each edition has its own section: its own server and page.
  const QString section = EditionDefaultsSection();
  config.checkAddress = defaults.GetString(section, kCheckAddressKey, u"");
  App* app = App::Get();
  config.updatesPage =
      app ? app->UpdatesText() : defaults.GetString(section, kUpdatesPageKey, u"");
  // The edition's numeric value indexes kProductCodes, so the two orders must stay in step.
  config.productCode = ProductCode(app ? static_cast<int>(app->GetEdition()) : 0);
  return config;
}

Outcome CheckForUpdates(const Config& config, QWidget* frame) {
  const QUrl request = RequestUrl(config.checkAddress, config.productCode);
  int latest = 0;
  if (request.isValid()) {
    latest = GetLatestUpdateVersion(request, config.timeoutMs);
  } else if (config.checkAddress.trimmed().isEmpty()) {
    AppLog("Update check: no update address configured");
  } else {
    AppLog("Update check: not a web address: %s", config.checkAddress.toUtf8().constData());
  }

  if (latest == 0) {
    ShowBox(kIdCannotConnect, QString(), platform::kMbOk | platform::kMbIconWarning, frame);
    return Outcome::kUnreachable;
  }
  // Only the revision is compared, not the major version. With revision 16, an answer of 16
  // reports "1.16" as current and 17 counts as newer.
  if (latest <= config.revision) {
    ShowBox(kIdNoUpdates, platform::CFormat("%d.%02d", config.versionMajor, config.revision),
            platform::kMbOk | platform::kMbIconInformation, frame);
    return Outcome::kCurrent;
  }
  // The page opens in the browser through the desktop, never a shell.
  if (!HelpCommands::OpenWebAddress(config.updatesPage) && config.updatesPage.isEmpty())
    AppLog("Update check: revision %d is available, but no updates page is configured", latest);
  // Returned even when the page could not be opened.
  return Outcome::kNewer;
}

void Run(QWidget* frame) {
  if (InWalkthrough()) return;
  CheckForUpdates(ProgramConfig(), frame);
}

}  // namespace UpdateCheck
