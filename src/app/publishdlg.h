#pragma once
// Publishing a picture of the design to the design-publishing service.
//
// PublishDlg shows the service's publish page in a web view. The user signs
// in there; the page then carries the upload parameters in its elements
// "email", "password", "uploaddir", "server" and "parms", and the session's
// FTP account in "ftpuser" and "ftppassword". A click on the page's
// "publish" element asks for a picture, writes it as design.jpg into a
// private staging folder, uploads that folder over FTP with TLS and shows
// the service's success page with the parameter string posted back;
// "cancel" and "close" end the dialog.
//
// The service's address is the program's setting "Publish" (default.ini,
// section "Default_3D"); without one nothing is contacted. The FTP server
// and the success page must be on the service's hosts (the address's host
// or one listed in "PublishHosts"). The user's password is kept in the
// desktop's secret store when there is one, never in the profile, and
// never shown or logged.
//
// The publishing steps (PublishSession) talk to the page and to the user
// through two small interfaces, so that they run without a browser.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QSize>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "app/ftpupload.h"
#include "geometry/point.h"
#include "ui/entrydlgs.h"

class QSize;
class QTemporaryDir;
class QWebEngineView;
namespace PublishWeb {
class Module;
class Pane;
}  // namespace PublishWeb

namespace Publish {

inline constexpr int kCmdPublishScreenShot = 951;
inline constexpr int kCmdPublishDesign = 952;

inline constexpr int kIdPublishError = 7185;     // "Error publishing files to ..."
inline constexpr int kIdPublishCanceled = 7186;  // "Publish canceled"
inline constexpr int kIdPublishTitle = 7187;        // "Publish Screen Shot to ..."
inline constexpr int kIdPublishDesignTitle = 8609;  // "Publish Landscape Design to ..."
inline constexpr int kIdNotConfigured = 9461;
inline constexpr int kIdServerRefused = 9462;
inline constexpr int kIdFolderRefused = 9463;
inline constexpr int kIdWebModuleMissing = 9464;

// Profile values (section "Settings").
inline constexpr char16_t kProfileSection[] = u"Settings";
inline constexpr char16_t kEmailKey[] = u"BrightfolioEmail";
inline constexpr char16_t kOldPasswordKey[] = u"BrightfolioPW";
inline constexpr char16_t kPlacementKey[] = u"PublishDlg";

// The program's settings in default.ini.
inline constexpr char16_t kSection[] = u"Default_3D";
inline constexpr char16_t kAddressKey[] = u"Publish";
inline constexpr char16_t kHostsKey[] = u"PublishHosts";
inline constexpr char16_t kCaFileKey[] = u"PublishCaFile";

inline constexpr int kPictureMinimum = 256;
inline constexpr int kPictureMaximum = 3600;
// The published picture in the upload folder.
inline constexpr char kDesignPicture[] = "design.jpg";
inline constexpr int kMinimumWidth = 240;
inline constexpr int kMinimumHeight = 200;

// Whether the address is a web page (http or https) with a host.
bool IsWebAddress(const QUrl& url);

struct ServiceConfig {
  QString address;    // the service's web address; empty: not configured
  QStringList hosts;  // further hosts of the service
  QString caFile;     // certificates trusted for the upload; empty: the system's

  // An http or https address with a host.
  bool IsConfigured() const;
  // "<address>/publishdesign.php" (invalid when not configured).
  QUrl PublishPage() const;
  // The address's host and the further hosts.
  QStringList ServiceHosts() const;
  // "publishsuccess.php" at the top folder of the host, reached as the
  // service's address is (scheme and port).
  QUrl SuccessPage(const QString& host) const;
};

// The configuration from default.ini beside the program. "PublishHosts"
// lists host names separated by commas or spaces.
ServiceConfig ProgramServiceConfig();

// The sign-in form: "email=" and the escaped e-mail, then with a password
// "&password=", the escaped password and "&signin=1"; empty without an
// e-mail. Every character but letters, digits and "-._~" is escaped as
// UTF-8 %XX.
QByteArray SignInBody(const QString& email, const QString& password);

// What the page carries for one publish run.
struct Parameters {
  QString email;
  QString password;
  QString uploadDir;
  QString server;
  QString parms;
  QString ftpUser;
  QString ftpPassword;
};
// The ids of the page elements read, in the order of Parameters.
QStringList ParameterIds();

// The missing-parameter message; the password is never shown: "pw=" with
// "(set)" or "(empty)".
QString MissingParameterText(const Parameters& parameters);
// Whether any of the values the upload needs is empty.
bool HasMissingParameter(const Parameters& parameters);

// The size a picture is published at: its width kept within 256..3600
// with the height following its aspect (a height beyond 3600 is held there
// and the width follows); the aspect is kept.
QSize PublishedPictureSize(const QSize& picture);
// Reads the picture and writes it, sized so, as "design.jpg" in the
// folder; false (with a log line) when it cannot be read or written.
bool WritePublishedPicture(const QString& picturePath, const QString& folder);
// Hortane Photo publishes its plan, printed at this size: the drawing's
// aspect within 256..3600 pixels a side, starting from 3600 x 3600.
QSize DesignPictureSize(const Point2& drawingSize);
// The title of the publish dialog and of its progress window: Hortane
// Photo publishes its design, Hortane Pro a screen shot.
int PublishTitleId();

// ---- The desktop's secret store.

class SecretStore {
 public:
  virtual ~SecretStore();
  // Whether a store answers.
  virtual bool IsAvailable() = 0;
  // The password kept for the e-mail; empty when none.
  virtual QString Lookup(const QString& email) = 0;
  virtual bool Store(const QString& email, const QString& password) = 0;
  virtual void Clear(const QString& email) = 0;
};
// The desktop's store through libsecret (unavailable without a session bus
// or a secret service).
std::unique_ptr<SecretStore> MakeDesktopSecretStore();

// Removes a password an older version kept in the profile.
void RemoveOldProfilePassword();

// ---- What the publishing steps need.

// The web page.
class PublishPage {
 public:
  virtual ~PublishPage();
  // Loads the page, posting the form body (an empty body: a plain load).
  virtual void Post(const QUrl& url, const QByteArray& body) = 0;
  // Reads the parameter elements; the answer gets nothing when one of the
  // first five ("email" to "parms") is missing. The FTP account elements
  // may be missing (they read as empty then).
  virtual void ReadParameters(std::function<void(std::optional<Parameters>)> answer) = 0;
};

// The user's side: boxes, the picture prompt, progress, the upload.
class PublishUi {
 public:
  virtual ~PublishUi();
  virtual void ShowMessage(const QString& text, unsigned type) = 0;
  virtual bool PromptPicture(QString* path) = 0;
  // Hortane Photo: prints the plan into the picture file (a failure has
  // been reported to the user when this returns).
  virtual void PrintDesignPicture(const QString& path) = 0;
  // Shows the progress window with the cancel flag; EndProgress hides it.
  virtual void BeginProgress(const QString& title, bool* cancel) = 0;
  virtual void EndProgress() = 0;
  // The upload under the progress window.
  virtual FtpUpload::Outcome Upload(const FtpUpload::Request& request) = 0;
  // Ends the dialog with the result (QDialog::Accepted or Rejected).
  virtual void CloseDialog(int result) = 0;
};

// The publishing steps, one session per dialog.
class PublishSession {
 public:
  enum class Run { kPublished, kMissing, kRefused, kFailed, kCanceled, kNotConfigured };

  PublishSession(ServiceConfig config, PublishPage& page, PublishUi& ui, SecretStore* store);
  ~PublishSession();
  PublishSession(const PublishSession&) = delete;
  PublishSession& operator=(const PublishSession&) = delete;

  // The e-mail from the profile, its password from the secret store, and
  // the publish page loaded with the sign-in form. False when the service
  // is not configured (nothing is loaded).
  bool Start();
  // A click on "publish": the page's parameters are read and the run
  // follows; `done` (when given) gets its result.
  void OnPublishClicked(std::function<void(Run)> done = {});
  // One run with the parameters read from the page (none: an element is
  // missing).
  Run Publish(const std::optional<Parameters>& read);
  // The dialog ends: the e-mail goes to the profile, the password to the
  // secret store (when there is one), the staging folder is removed.
  void Finish();

  // While a run works (picture, upload): the dialog does not end then.
  bool IsBusy() const { return busy_; }
  const QString& Email() const { return values_.email; }
  bool HasPassword() const { return !values_.password.isEmpty(); }
  // The staging folder of the last run; empty when none exists.
  QString StagingFolder() const;

 private:
  bool MakeStagingFolder();

  ServiceConfig config_;
  PublishPage& page_;
  PublishUi& ui_;
  SecretStore* store_;
  Parameters values_;
  std::unique_ptr<QTemporaryDir> staging_;
  bool busy_ = false;
};

// The dialog's web part (the page, its view, the channel its clicks come
// back through) is a module beside the programs, loaded when a dialog is
// first made and kept for the rest of the run: null when it cannot be
// loaded, with the reason in `error` (the same answer every time).
PublishWeb::Module* LoadWebModule(QString* error = nullptr);
// The module in the folder, loaded now; null, with the reason, when it is
// missing or is not the module.
PublishWeb::Module* LoadWebModuleFrom(const QString& folder, QString* error);

}  // namespace Publish

// The dialog; lives for one modal run. Without its web module it shows no
// page, and Start tells the user why.
class PublishDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 7183;

  // With the configuration (the program's when none is given) and the
  // secret store (the desktop's when none is given).
  explicit PublishDlg(QWidget* parent, std::optional<Publish::ServiceConfig> config = {},
                      std::unique_ptr<Publish::SecretStore> store = {});
  ~PublishDlg() override;

  // Signs in (the page loads once the dialog runs); false, after a message,
  // when the web module is missing or the service is not configured.
  bool Start();
  Publish::PublishSession& Session() { return *session_; }
  // The page's view; null without the web module.
  QWebEngineView* WebView() const;
  // What a click on a page element does.
  void OnPageClick(const QString& id);

  void done(int result) override;

 private:
  class Ui;
  std::unique_ptr<Publish::SecretStore> store_;
  // Why the web module could not be loaded (empty when it was).
  QString webError_;
  std::unique_ptr<PublishWeb::Pane> web_;
  std::unique_ptr<Publish::PublishPage> pageAdapter_;
  std::unique_ptr<Ui> ui_;
  std::unique_ptr<Publish::PublishSession> session_;
  bool finished_ = false;
};
