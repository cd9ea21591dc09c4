/*
 * Publishes a picture through a web service: the page in the dialog supplies the upload account, a
 * JPEG is put in a staging folder and sent by FTP, and the service's success page is then loaded.
 * PublishSession holds the steps and reaches the page, the user and the password store through
 * interfaces, which are filled here by a web pane, message boxes and libsecret. Start has to
 * succeed before the dialog is run; a click on the page then drives a run, and Finish saves the
 * account at the end. During a run, further clicks and closing are ignored.
 */
#include "app/publishdlg.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QPluginLoader>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/app.h"
#include "app/filedialogs.h"
#include "app/printtofile.h"
#include "app/progressdlg.h"
#include "app/settings.h"
#include "app/view.h"
#include "app/webmodule/publishweb.h"
#include "geometry/angles.h"
#include "platform/cformat.h"
#include "platform/inifile.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/edition.h"

namespace Publish {

namespace publishdlg_detail {

constexpr int kJpegQuality = 90;
// Pictures larger than this many pixels a side are not read.
constexpr int kLargestSource = 32768;

QString ProfileSection() { return QString::fromUtf16(kProfileSection); }

// Any run of commas, semicolons and white space separates two hosts, so "A, b;c" gives a, b and c.
// An empty text gives an empty list.
QStringList SplitHosts(const QString& text) {
  static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
  QStringList hosts;
  for (const QString& host : text.split(separators, Qt::SkipEmptyParts))
    hosts << host.trimmed().toLower();
  return hosts;
}

// Goes through the application object when there is one, else straight to the platform's message
// box with the same text, type and owner.
void ShowBoxDirect(const QString& text, unsigned type, QWidget* owner) {
  if (App* app = App::Get()) {
    app->MessageBoxText(text, type, owner);
    return;
  }
  platform::MessageBoxRequest request;
  request.text = text;
  request.type = type;
  request.owner = owner;
  platform::ShowMessageBox(request);
}

// Reads the five parameter elements and the account; null when one of the
// five is missing. Run in the program's own script world.
const char kReadParametersScript[] = R"JS(
(function () {
  var ids = %1;
  var out = [];
  for (var i = 0; i < ids.length; ++i) {
    var e = document.getElementById(ids[i]);
    if (!e) {
      if (i < 5) return null;
      out.push("");
      continue;
    }
    var v = (e.value !== undefined && e.value !== null) ? e.value : e.textContent;
    out.push(String(v === undefined || v === null ? "" : v));
  }
  return out;
})()
)JS";


}  // namespace publishdlg_detail

// ---- Configuration and the texts of a run.

bool IsWebAddress(const QUrl& url) {
  // Accepts http and https in any letter case and asks for a host as well, so a bare scheme or a
  // relative path does not count.
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool ServiceConfig::IsConfigured() const {
  // Strict parsing makes a malformed address count as not configured; surrounding blanks are
  // dropped first.
  return IsWebAddress(QUrl(address.trimmed(), QUrl::StrictMode));
}

QUrl ServiceConfig::PublishPage() const {
  if (!IsConfigured()) return QUrl();
  QUrl url(address.trimmed(), QUrl::StrictMode);
  // Keeps the configured path and appends the page to it: "/shop" and "/shop/" both give
  // "/shop/publishdesign.php", and an empty path gives "/publishdesign.php". Query and fragment of
  // the address are dropped.
  QString path = url.path();
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  url.setPath(path + QStringLiteral("publishdesign.php"));
  url.setQuery(QString());
  url.setFragment(QString());
  return url;
}

// The service's own host comes first, then the configured extra ones, in lower case. The same list
// limits the upload server in Publish and the page's main frame in PageHooks.
QStringList ServiceConfig::ServiceHosts() const {
  QStringList out;
  if (IsConfigured()) out << QUrl(address.trimmed()).host().toLower();
  for (const QString& host : hosts) {
    if (!host.trimmed().isEmpty()) out << host.trimmed().toLower();
  }
  return out;
}

// Takes scheme and port from the configured address but the host from the upload server, and puts
// the page at the root whatever the configured path is. A user name in the address is left out. An
// unusable host gives an empty URL, which Publish tests before it uploads.
QUrl ServiceConfig::SuccessPage(const QString& host) const {
  if (!IsConfigured() || host.isEmpty()) return QUrl();
  QUrl url(address.trimmed(), QUrl::StrictMode);
  url.setHost(host);
  url.setPath(QStringLiteral("/publishsuccess.php"));
  url.setQuery(QString());
  url.setFragment(QString());
  url.setUserInfo(QString());
  return url.isValid() ? url : QUrl();
}

ServiceConfig ProgramServiceConfig() {
  ServiceConfig config;
  platform::IniFile defaults;
  const AppServices* services = GetAppServices();
  // The file name is appended as it stands, so the program folder must end with a separator.
  // Without the file the three values fall back to empty texts, and the service counts as not
  // configured.
  if (services && !services->ProgramFolder().isEmpty())
    defaults.Load(services->ProgramFolder() + QStringLiteral("default.ini"));
  config.address = defaults.GetString(kSection, kAddressKey, u"").trimmed();
  config.hosts = publishdlg_detail::SplitHosts(defaults.GetString(kSection, kHostsKey, u""));
  config.caFile = defaults.GetString(kSection, kCaFileKey, u"").trimmed();
  return config;
}

// Builds a form body with percent-encoded values, so an "&" in a password arrives as %26 and does
// not split the field. Without an e-mail the body is empty; without a password only the e-mail is
// sent and the sign-in field is left out.
QByteArray SignInBody(const QString& email, const QString& password) {
  if (email.isEmpty()) return {};
  QByteArray body = "email=" + QUrl::toPercentEncoding(email);
  if (!password.isEmpty()) {
    body += "&password=" + QUrl::toPercentEncoding(password) + "&signin=1";
  }
  return body;
}

// The order is shared with two other places: the script treats the first five as required and the
// last two as optional, and WebPageAdapter copies the values by position and expects exactly
// seven.
QStringList ParameterIds() {
  return {QStringLiteral("email"),  QStringLiteral("password"), QStringLiteral("uploaddir"),
          QStringLiteral("server"), QStringLiteral("parms"),    QStringLiteral("ftpuser"),
          QStringLiteral("ftppassword")};
}

// Both passwords appear only as set or empty, since the text is shown in a message box. One arg
// call fills all seven places in a single pass, so a "%2" inside a value is not replaced.
QString MissingParameterText(const Parameters& p) {
  const auto secret = [](const QString& value) {
    return value.isEmpty() ? QStringLiteral("(empty)") : QStringLiteral("(set)");
  };
  return QStringLiteral("Publish error (missing one or more parameters): email=%1 pw=%2 "
                        "uploaddir=%3 server=%4 parms=%5 ftpuser=%6 ftppw=%7")
      .arg(p.email, secret(p.password), p.uploadDir, p.server, p.parms, p.ftpUser,
           secret(p.ftpPassword));
}

// All seven values are needed, also the FTP account, which the script may return as empty texts.
bool HasMissingParameter(const Parameters& p) {
  return p.email.isEmpty() || p.password.isEmpty() || p.uploadDir.isEmpty() ||
         p.server.isEmpty() || p.parms.isEmpty() || p.ftpUser.isEmpty() ||
         p.ftpPassword.isEmpty();
}

QSize PublishedPictureSize(const QSize& picture) {
  if (picture.width() <= 0 || picture.height() <= 0) return QSize();
  // The width within the limits and the height following the aspect; a
  // height beyond the maximum is held there and the width follows it. The
  // derived side is not raised to the minimum: that would distort the
  // picture (100 x 50 stays 2:1 as 256 x 128).
  const double ratio = static_cast<double>(picture.width()) / picture.height();
  int width = std::clamp(picture.width(), kPictureMinimum, kPictureMaximum);
  int height = std::max(1, static_cast<int>(std::lround(width / ratio)));
  // For a picture half as wide as high, a height held at the maximum gives a width of half the
  // maximum. The lower bound of 1 keeps a very narrow picture from rounding to width 0.
  if (height > kPictureMaximum) {
    height = kPictureMaximum;
    width = std::clamp(static_cast<int>(std::lround(height * ratio)), 1, kPictureMaximum);
  }
  return QSize(width, height);
}

// The drawing's aspect is used only when both sides are positive and the quotient is finite;
// otherwise it is taken as square. A drawing of 20 x 10 gives aspect 2, and ClampResolution gets
// it with the largest square and both limits and may change the sides through the pointers.
QSize DesignPictureSize(const Point2& drawingSize) {
  const float aspect = drawingSize.x > 0.0f && drawingSize.y > 0.0f &&
                               std::isfinite(drawingSize.x / drawingSize.y)
                           ? drawingSize.x / drawingSize.y
                           : 1.0f;
  int width = kPictureMaximum;
  int height = kPictureMaximum;
  ClampResolution(&width, &height, aspect, kPictureMinimum, kPictureMaximum);
  return QSize(width, height);
}

int PublishTitleId() { return IsPhotoEdition() ? kIdPublishDesignTitle : kIdPublishTitle; }

bool WritePublishedPicture(const QString& picturePath, const QString& folder) {
  using namespace publishdlg_detail;
  const QByteArray name = picturePath.toUtf8();
  QImageReader reader(picturePath);
  reader.setAutoTransform(true);
  // Asks for the size before decoding, so an oversized picture is turned away without its pixels
  // being read. A format that does not tell its size gives an invalid one and goes on to the read.
  const QSize size = reader.size();
  if (size.isValid() &&
      (size.width() > kLargestSource || size.height() > kLargestSource)) {
    AppLog("Publish: picture too large to read: %s (%d x %d)", name.constData(), size.width(),
           size.height());
    return false;
  }
  QImage image = reader.read();
  if (image.isNull()) {
    AppLog("Publish: cannot read the picture %s (%s)", name.constData(),
           reader.errorString().toUtf8().constData());
    return false;
  }
  // Uses the size of the decoded image, not the one asked for above: the automatic transform may
  // have swapped the sides of a rotated photo.
  const QSize target = PublishedPictureSize(image.size());
  if (!target.isValid()) return false;
  image = image.convertToFormat(QImage::Format_RGB32);
  // The target already follows the aspect up to rounding, so the ratio can be ignored here and the
  // exact size is met.
  if (image.size() != target)
    image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QString out = QDir(folder).filePath(kDesignPicture);
  // QSaveFile puts the file in place only on commit, so a failed save leaves no half-written
  // picture in the folder that is uploaded.
  QSaveFile file(out);
  if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "JPEG", kJpegQuality) ||
      !file.commit()) {
    AppLog("Publish: cannot write %s", out.toUtf8().constData());
    return false;
  }
  return true;
}

// Walks the stored groups and keys instead of asking for the key directly, so that spellings in
// another letter case are found too. A missing profile file is left alone. Start and Finish both
// call this.
void RemoveOldProfilePassword() {
  const QString file = platform::GetProfile().FileName();
  if (!QFileInfo::exists(file)) return;
  QSettings settings(file, QSettings::IniFormat);
  bool removed = false;
  const QString section = QString::fromUtf16(kProfileSection);
  const QString key = QString::fromUtf16(kOldPasswordKey);
  for (const QString& group : settings.childGroups()) {
    if (group.compare(section, Qt::CaseInsensitive) != 0) continue;
    settings.beginGroup(group);
    for (const QString& stored : settings.childKeys()) {
      if (stored.compare(key, Qt::CaseInsensitive) == 0) {
        settings.remove(stored);
        removed = true;
      }
    }
    settings.endGroup();
  }
  if (removed) {
    settings.sync();
    AppLog("Publish: removed a password stored by an older version from the profile");
  }
}

SecretStore::~SecretStore() = default;
PublishPage::~PublishPage() = default;
PublishUi::~PublishUi() = default;

// ---- The session.

PublishSession::PublishSession(ServiceConfig config, PublishPage& page, PublishUi& ui,
                               SecretStore* store)
    : config_(std::move(config)), page_(page), ui_(ui), store_(store) {}

PublishSession::~PublishSession() = default;

// Signs in with the e-mail from the profile and the password from the secret store; without an
// e-mail or a store the password stays empty and SignInBody leaves it out. Returns false, with the
// message already shown, when no service is configured.
bool PublishSession::Start() {
  RemoveOldProfilePassword();
  values_.email = platform::GetProfile().GetProfileString(
      publishdlg_detail::ProfileSection(), QString::fromUtf16(kEmailKey), QString());
  values_.password.clear();
  if (!values_.email.isEmpty() && store_ && store_->IsAvailable())
    values_.password = store_->Lookup(values_.email);
  if (!config_.IsConfigured()) {
    ui_.ShowMessage(platform::LoadString(kIdNotConfigured),
                    platform::kMbOk | platform::kMbIconWarning);
    return false;
  }
  page_.Post(config_.PublishPage(), SignInBody(values_.email, values_.password));
  return true;
}

void PublishSession::OnPublishClicked(std::function<void(Run)> done) {
  if (busy_) return;
  // The answer may come later, when another run has begun, so Publish tests the busy state again.
  page_.ReadParameters([this, done](std::optional<Parameters> read) {
    const Run run = Publish(read);
    if (done) done(run);
  });
}

bool PublishSession::MakeStagingFolder() {
  if (staging_ && staging_->isValid()) {
    // A fresh folder for every run: whatever an earlier run left goes.
    QDir dir(staging_->path());
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
      // A link to a folder counts as a folder too, so links are told apart first: the link itself
      // is removed and its target stays as it is.
      if (entry.isDir() && !entry.isSymLink()) QDir(entry.absoluteFilePath()).removeRecursively();
      else QFile::remove(entry.absoluteFilePath());
    }
    return true;
  }
  staging_ = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                             QStringLiteral("/hortane-publish-XXXXXX"));
  if (!staging_->isValid()) {
    AppLog("Publish: cannot make a staging folder (%s)",
           staging_->errorString().toUtf8().constData());
    staging_.reset();
    return false;
  }
  // Only the owner may read, change or enter the folder; the picture stays there until the next
  // run empties it or Finish removes it.
  QFile::setPermissions(staging_->path(),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return true;
}

QString PublishSession::StagingFolder() const {
  return staging_ && staging_->isValid() ? staging_->path() : QString();
}

// Checks the values, the server, the folder, the success page and the staging folder before the
// progress window opens, so these failures cost no work. Then the picture is made and uploaded and
// the window is closed. The outcome decides what follows: the success page, a message and the end
// of the dialog, or an error message that leaves the dialog open for another try.
PublishSession::Run PublishSession::Publish(const std::optional<Parameters>& read) {
  if (busy_) return Run::kFailed;
  if (!config_.IsConfigured()) {
    ui_.ShowMessage(platform::LoadString(kIdNotConfigured),
                    platform::kMbOk | platform::kMbIconWarning);
    return Run::kNotConfigured;
  }
  // Taken only when every element is there; else the profile's e-mail and
  // the stored password stay.
  if (read) values_ = *read;
  if (HasMissingParameter(values_)) {
    ui_.ShowMessage(MissingParameterText(values_), platform::kMbOk | platform::kMbIconError);
    return Run::kMissing;
  }
  // One trailing slash is dropped, and the shortened value is the one checked and uploaded to:
  // "in/box/" becomes "in/box".
  if (values_.uploadDir.endsWith(QLatin1Char('/'))) values_.uploadDir.chop(1);

  QString host;
  int port = 0;
  const QStringList hosts = config_.ServiceHosts();
  // The server name comes from the page, so it has to parse and belong to the service's hosts
  // before the FTP account is used with it.
  if (!FtpUpload::ParseServer(values_.server, &host, &port) ||
      !FtpUpload::IsAllowedHost(host, hosts)) {
    AppLog("Publish refused: the server %s does not belong to the publishing service",
           values_.server.toUtf8().constData());
    ui_.ShowMessage(platform::FormatWithArg(platform::LoadString(kIdServerRefused), values_.server),
                    platform::kMbOk | platform::kMbIconError);
    return Run::kRefused;
  }
  QString remote;
  // Only the verdict counts here; the request below carries uploadDir itself, not the folder
  // worked out in remote.
  if (!FtpUpload::RemoteFolderOf(values_.uploadDir, &remote)) {
    AppLog("Publish refused: not a valid upload folder: %s",
           values_.uploadDir.toUtf8().constData());
    ui_.ShowMessage(
        platform::FormatWithArg(platform::LoadString(kIdFolderRefused), values_.uploadDir),
        platform::kMbOk | platform::kMbIconError);
    return Run::kRefused;
  }
  // Worked out ahead of the upload, so that a run does not upload everything and then find it has
  // no page to show.
  const QUrl success = config_.SuccessPage(host);
  if (!IsWebAddress(success)) {
    ui_.ShowMessage(platform::LoadString(kIdPublishError), platform::kMbOk | platform::kMbIconError);
    return Run::kFailed;
  }
  if (!MakeStagingFolder()) {
    ui_.ShowMessage(platform::LoadString(kIdPublishError), platform::kMbOk | platform::kMbIconError);
    return Run::kFailed;
  }

  // The windows below handle events, so another click can arrive during the run; busy_ makes
  // OnPublishClicked and the dialog's done turn it away.
  busy_ = true;
  // The progress window is given a pointer to this local flag, so EndProgress has to run before
  // the method returns.
  bool canceled = false;
  ui_.BeginProgress(platform::LoadString(PublishTitleId()), &canceled);
  Run run = Run::kFailed;
  QString picture;
  if (IsPhotoEdition()) {
    // The plan itself is published; the upload goes on whatever the
    // printing gave.
    if (!canceled) ui_.PrintDesignPicture(QDir(staging_->path()).filePath(kDesignPicture));
  } else if (!canceled &&
             (!ui_.PromptPicture(&picture) || !WritePublishedPicture(picture, staging_->path()))) {
    // A dismissed prompt and a picture that cannot be written both end the run as canceled.
    canceled = true;
  }
  if (!canceled) {
    FtpUpload::Request request;
    request.localFolder = staging_->path();
    request.uploadFolder = values_.uploadDir;
    request.server = values_.server;
    request.allowedHosts = hosts;
    request.user = values_.ftpUser;
    request.password = values_.ftpPassword;
    request.caFile = config_.caFile;
    const FtpUpload::Outcome outcome = ui_.Upload(request);
    // A finished upload counts even if Cancel was pressed at the last moment. A failed one counts
    // as canceled when the flag is set; otherwise run stays kFailed and the error message follows.
    if (outcome.result == FtpUpload::Result::kOk) {
      run = Run::kPublished;
    } else if (outcome.result == FtpUpload::Result::kCanceled || canceled) {
      canceled = true;
    }
  }
  // The order matters: closing the progress window enables the dialog again before a message box
  // uses it as owner, and busy_ must be false before CloseDialog, because PublishDlg::done returns
  // at once during a run.
  ui_.EndProgress();
  busy_ = false;

  if (run == Run::kPublished) {
    // The dialog stays open to show this page, which gets the parms text as its body just as the
    // service's page supplied it.
    page_.Post(success, values_.parms.toUtf8());
    return run;
  }
  if (canceled) {
    ui_.ShowMessage(platform::LoadString(kIdPublishCanceled),
                    platform::kMbOk | platform::kMbIconInformation);
    // Ends in PublishDlg::done, which calls Finish and so deletes the staging folder; nothing
    // after this may use it.
    ui_.CloseDialog(0);
    return Run::kCanceled;
  }
  ui_.ShowMessage(platform::LoadString(kIdPublishError), platform::kMbOk | platform::kMbIconError);
  return Run::kFailed;
}

// Saves the values last read from the page, or those Start found when no run has read it. An empty
// password is not stored, so one kept earlier stays in the store. Resetting staging_ deletes the
// folder with its contents.
void PublishSession::Finish() {
  platform::GetProfile().WriteProfileString(publishdlg_detail::ProfileSection(),
                                            QString::fromUtf16(kEmailKey), values_.email);
  RemoveOldProfilePassword();
  if (store_ && !values_.email.isEmpty() && !values_.password.isEmpty() &&
      store_->IsAvailable()) {
    if (!store_->Store(values_.email, values_.password))
      AppLog("Publish: the password could not be kept in the secret store");
  }
  staging_.reset();
}

// Tells three failures apart in the error text: no file, a plugin that Qt cannot load, and a
// plugin with another interface. On success the text is set to empty; error may be null.
PublishWeb::Module* LoadWebModuleFrom(const QString& folder, QString* error) {
  const QString path = QDir(folder).filePath(QString::fromLatin1(kPublishWebModuleFile));
  QString reason;
  PublishWeb::Module* module = nullptr;
  if (!QFileInfo::exists(path)) {
    reason = QStringLiteral("%1 is missing").arg(QDir::toNativeSeparators(path));
  } else {
    // Never unloaded: the pages it makes live in its code.
    QPluginLoader loader(path);
    QObject* instance = loader.instance();
    module = qobject_cast<PublishWeb::Module*>(instance);
    if (!instance) reason = loader.errorString();
    else if (!module)
      reason = QStringLiteral("%1 is not the publish page module").arg(QDir::toNativeSeparators(path));
  }
  if (error) *error = reason;
  return module;
}

PublishWeb::Module* LoadWebModule(QString* error) {
  struct Loaded {
    PublishWeb::Module* module = nullptr;
    QString error;
  };
  // Runs once per process, and a failure is kept as well: later calls return the same module or
  // the same text without another try.
  static const Loaded loaded = [] {
    Loaded result;
    result.module = LoadWebModuleFrom(QCoreApplication::applicationDirPath(), &result.error);
    if (result.module) AppLog("Publish: web module loaded");
    else AppLog("Publish: the web module cannot be loaded: %s", result.error.toUtf8().constData());
    return result;
  }();
  if (error) *error = loaded.error;
  return loaded.module;
}

}  // namespace Publish

// ---- The dialog.

class PublishDlg::Ui : public Publish::PublishUi {
 public:
  explicit Ui(PublishDlg& dialog) : dialog_(dialog) {}
  void ShowMessage(const QString& text, unsigned type) override {
    Publish::publishdlg_detail::ShowBoxDirect(text, type, &dialog_);
  }
  bool PromptPicture(QString* path) override {
    QWidget* owner = &dialog_;
    // The progress window has disabled the dialog at this point; the main window owns the prompt
    // when there is one.
    if (App* app = App::Get(); app && app->MainWindow()) owner = app->MainWindow();
    return PromptOpenPicture(*path, owner);
  }
  void PrintDesignPicture(const QString& path) override {
    Settings* settings = GetSettings();
    if (!settings) return;
    // Size and quality go into the program's settings before the printing starts, the size
    // following the drawing's proportions. Without settings nothing is printed, and Publish still
    // goes on to the upload.
    settings->renderToFileRes = Publish::DesignPictureSize(settings->drawingSize);
    // The largest off-screen pictures.
    settings->renderToFileQuality = 2;
    QWidget* owner = &dialog_;
    if (App* app = App::Get(); app && app->MainWindow()) owner = app->MainWindow();
    PrintToFile(PrintPlanToFile(owner, View::kSlotPlan), path, progress_.get(), true);
  }
  void BeginProgress(const QString& title, bool* cancel) override {
    // Kept as a member because printing and the upload report to it; destroying it in EndProgress
    // enables the dialog again.
    progress_ = std::make_unique<ProgressDlg>(&dialog_);
    progress_->Show(title, cancel);
  }
  void EndProgress() override { progress_.reset(); }
  FtpUpload::Outcome Upload(const FtpUpload::Request& request) override {
    FtpUpload::Outcome outcome;
    FtpUpload::FtpUploadFolder(request, &dialog_, progress_.get(), &outcome);
    return outcome;
  }
  void CloseDialog(int result) override { dialog_.done(result); }

 private:
  PublishDlg& dialog_;
  std::unique_ptr<ProgressDlg> progress_;
};

namespace Publish::publishdlg_detail {
// The publishing steps' page: the web module's pane, or nothing without it.
class WebPageAdapter : public Publish::PublishPage {
 public:
  // The pane is borrowed and may be null: Post then does nothing, and ReadParameters answers at
  // once with no values.
  explicit WebPageAdapter(PublishWeb::Pane* pane) : pane_(pane) {}
  void Post(const QUrl& url, const QByteArray& body) override {
    if (!pane_ || !Publish::IsWebAddress(url)) return;
    pane_->Load(url, body);
  }
  void ReadParameters(std::function<void(std::optional<Publish::Parameters>)> answer) override {
    if (!pane_) {
      answer(std::nullopt);
      return;
    }
    // Forms a JavaScript array literal for the script's only placeholder, so an id must not
    // contain a quote.
    const QString ids = QStringLiteral("[\"") + Publish::ParameterIds().join(QStringLiteral("\",\"")) +
                        QStringLiteral("\"]");
    const QString script =
        QString::fromLatin1(Publish::publishdlg_detail::kReadParametersScript).arg(ids);
    pane_->RunScript(script, [answer](const QVariant& result) {
      const QStringList values = result.toStringList();
      // The script returns null when a required element is absent; the session then keeps the
      // values it has.
      if (result.isNull() || values.size() != 7) {
        answer(std::nullopt);
        return;
      }
      Publish::Parameters p;
      p.email = values[0];
      p.password = values[1];
      p.uploadDir = values[2];
      p.server = values[3];
      p.parms = values[4];
      p.ftpUser = values[5];
      p.ftpPassword = values[6];
      answer(p);
    });
  }

 private:
  PublishWeb::Pane* pane_;
};

// The page's limits: only http and https; in its main frame only the
// service's hosts. Other sites open in the desktop's browser when a link
// is clicked, and so do the first addresses of windows the page opens.
PublishWeb::Hooks PageHooks(const QStringList& hosts, std::function<void(const QString&)> clicked) {
  PublishWeb::Hooks hooks;
  // Frames inside the page may load any http or https address; the host test applies to the main
  // frame alone. Returning false after opening a clicked link keeps the service's page in place.
  hooks.allowNavigation = [hosts](const QUrl& url, bool mainFrame, bool linkClicked) {
    if (!Publish::IsWebAddress(url)) {
      AppLog("Publish page: refused to load %s", url.scheme().toUtf8().constData());
      return false;
    }
    if (!mainFrame || FtpUpload::IsAllowedHost(url.host(), hosts)) return true;
    if (linkClicked) QDesktopServices::openUrl(url);
    else AppLog("Publish page: refused to leave the service for %s", url.host().toUtf8().constData());
    return false;
  };
  hooks.openWindow = [](const QUrl& url) {
    if (Publish::IsWebAddress(url)) QDesktopServices::openUrl(url);
  };
  hooks.clicked = std::move(clicked);
  // The line goes in as an argument, so a percent sign in it is not read as a format.
  hooks.log = [](const QString& line) { AppLog("%s", line.toUtf8().constData()); };
  return hooks;
}
}  // namespace Publish::publishdlg_detail

PublishDlg::PublishDlg(QWidget* parent, std::optional<Publish::ServiceConfig> config,
                       std::unique_ptr<Publish::SecretStore> store)
    : BaseDialog(parent, 0), store_(std::move(store)) {
  const Publish::ServiceConfig service = config ? *config : Publish::ProgramServiceConfig();
  if (!store_) store_ = Publish::MakeDesktopSecretStore();
  setWindowTitle(platform::LoadString(Publish::PublishTitleId()));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setSizeGripEnabled(true);
  setMinimumSize(Publish::kMinimumWidth, Publish::kMinimumHeight);
  resize(800, 600);
  RememberPlacement(QString::fromUtf16(Publish::kPlacementKey));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // A module that cannot be loaded leaves web_ empty and the reason in webError_; the constructor
  // still completes, and Start reports it.
  if (PublishWeb::Module* module = Publish::LoadWebModule(&webError_)) {
    web_ = module->MakePane(this, Publish::publishdlg_detail::PageHooks(
                                      service.ServiceHosts(),
                                      [this](const QString& id) { OnPageClick(id); }));
    layout->addWidget(web_->Widget());
  }
  pageAdapter_ = std::make_unique<Publish::publishdlg_detail::WebPageAdapter>(web_.get());
  ui_ = std::make_unique<Ui>(*this);
  // Made last, because the session works on the adapter, the message side and the store, all of
  // which the dialog owns.
  session_ = std::make_unique<Publish::PublishSession>(service, *pageAdapter_, *ui_, store_.get());
}

PublishDlg::~PublishDlg() {
  // Covers a dialog that was never closed through done, for example when Start returned false.
  if (!finished_ && session_) session_->Finish();
}

bool PublishDlg::Start() {
  if (!web_) {
    Publish::publishdlg_detail::ShowBoxDirect(
        platform::FormatWithArg(platform::LoadString(Publish::kIdWebModuleMissing), webError_),
        platform::kMbOk | platform::kMbIconError, this);
    return false;
  }
  return session_->Start();
}

QWebEngineView* PublishDlg::WebView() const { return web_ ? web_->View() : nullptr; }

// Only these three ids act; other clicks are ignored. Cancel and close both go through done, so
// both save the account.
void PublishDlg::OnPageClick(const QString& id) {
  if (finished_) return;
  if (id == u"publish") session_->OnPublishClicked();
  else if (id == u"cancel") done(QDialog::Rejected);
  else if (id == u"close") done(QDialog::Accepted);
}

void PublishDlg::done(int result) {
  // A run under way ends through its progress window's Cancel.
  if (session_ && session_->IsBusy()) return;
  // Set before Finish, so that neither a second call nor the destructor saves again.
  if (!finished_) {
    finished_ = true;
    session_->Finish();
  }
  BaseDialog::done(result);
}

// ---- The desktop's secret store (libsecret). Its headers come last: they
// bring GLib's macros, which no other code of this file should see.

#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace Publish {
namespace publishdlg_detail {

// Built once and kept for the life of the process, as callers hold a pointer to it. The attribute
// name must match the "email" passed to lookup, store and clear, and a null name ends the list.
// The schema name is matched too, so changing it would hide passwords already stored.
const SecretSchema* PasswordSchema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "com.quorvane.Hortane.PublishAccount";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0].name = "email";
    s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    s.attributes[1].name = nullptr;
    return s;
  }();
  return &schema;
}

// A session bus to ask: its address, or the per-user socket.
bool HasSessionBus() {
  // A non-empty variable is enough; the socket is looked for only without it, so a runtime folder
  // "/run/x" needs "/run/x/bus".
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime && QFileInfo::exists(QFile::decodeName(runtime) + "/bus");
}

class DesktopSecretStore : public SecretStore {
 public:
  bool IsAvailable() override {
    // Asks the service once per object and keeps the answer, so a store that starts later is not
    // noticed by this object. Without a session bus the service is not asked at all.
    if (!checked_) {
      checked_ = true;
      available_ = false;
      if (HasSessionBus()) {
        GError* error = nullptr;
        SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
        if (service) {
          available_ = true;
          g_object_unref(service);
        }
        if (error) {
          AppLog("Publish: no secret store (%s)", error->message);
          g_error_free(error);
        }
      }
    }
    return available_;
  }

  QString Lookup(const QString& email) override {
    if (!IsAvailable()) return {};
    GError* error = nullptr;
    const QByteArray key = email.toUtf8();
    // A null result without an error means that nothing is stored for this e-mail; a failure is
    // logged, and both give an empty password. The attribute list has to end with a null pointer.
    gchar* found = secret_password_lookup_sync(PasswordSchema(), nullptr, &error, "email",
                                               key.constData(), nullptr);
    QString password;
    if (found) {
      password = QString::fromUtf8(found);
      secret_password_free(found);  // wipes the memory
    }
    if (error) {
      AppLog("Publish: the secret store could not be read (%s)", error->message);
      g_error_free(error);
    }
    return password;
  }

  bool Store(const QString& email, const QString& password) override {
    if (!IsAvailable()) return false;
    GError* error = nullptr;
    const QByteArray key = email.toUtf8();
    QByteArray secret = password.toUtf8();
    const QByteArray label = "Hortane publishing: " + key;
    const gboolean stored =
        secret_password_store_sync(PasswordSchema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                   secret.constData(), nullptr, &error, "email", key.constData(),
                                   nullptr);
    // Overwrites the UTF-8 copy made here; the caller's text is not changed.
    secret.fill('\0');
    if (error) {
      AppLog("Publish: the secret store could not be written (%s)", error->message);
      g_error_free(error);
    }
    return stored;
  }

  // Removes what is stored under this e-mail; an error is dropped without a log line.
  void Clear(const QString& email) override {
    if (!IsAvailable()) return;
    GError* error = nullptr;
    const QByteArray key = email.toUtf8();
    secret_password_clear_sync(PasswordSchema(), nullptr, &error, "email", key.constData(),
                               nullptr);
    if (error) g_error_free(error);
  }

 private:
  bool checked_ = false;
  bool available_ = false;
};

}  // namespace publishdlg_detail

// Making the store contacts nothing; its first IsAvailable call does.
std::unique_ptr<SecretStore> MakeDesktopSecretStore() {
  return std::make_unique<publishdlg_detail::DesktopSecretStore>();
}

}  // namespace Publish

// GLib's short macros stay out of the files compiled after this one.
#undef TRUE
#undef FALSE
#undef MIN
#undef MAX
#undef ABS
#undef CLAMP
