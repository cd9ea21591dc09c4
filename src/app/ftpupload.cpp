/*
 * Sends a local folder tree over FTP with mandatory TLS. UploadTree checks the server, host and
 * folder name and lists the local files before any network contact; a Session then enters the
 * remote folder once and uploads file by file on one libcurl handle. During a transfer libcurl
 * calls back into ReadChunk and OnProgress, which share a Transfer that UploadTree updates between
 * files. Setup must run before EnterFolder or Put, as it supplies credentials, callbacks and the
 * host part of the URL. The first failure or cancel ends the run, and files already sent stay on
 * the server.
 */
#include "app/ftpupload.h"

#include <curl/curl.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "app/progressdlg.h"
#include "platform/stringtable.h"
#include "util/appservices.h"

namespace FtpUpload {

namespace ftpupload_detail {

constexpr int kMaxFolderLength = 100;
constexpr int kIdUploading = 7188;  // "Uploading files..."

// One entry of the listing. The size is taken at listing time and serves both the percentage and
// the completeness check in Put, so a file that changes length afterwards does not alter the
// total.
struct LocalFile {
  QString path;      // absolute
  QString relative;  // '/'-separated
  qint64 size = 0;
};

// libcurl's global set-up has to precede the first handle, so UploadTree calls this before it
// creates its Session. Further calls do nothing.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Every file under the folder, without following links out of it.
bool ListTree(const QString& folder, std::vector<LocalFile>* files, qint64* total) {
  const QDir root(folder);
  // False means only that the folder is missing; an existing folder without files gives true and
  // an empty list.
  if (!root.exists()) return false;
  // Directories themselves are not listed, so an empty sub-folder is not created on the server.
  // Hidden files are sent like the others.
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo info = it.fileInfo();
    LocalFile file;
    file.path = info.absoluteFilePath();
    file.relative = root.relativeFilePath(file.path);
    file.size = info.size();
    *total += file.size;
    files->push_back(std::move(file));
  }
  return true;
}

// The URL path of a '/'-separated relative path, each part escaped.
QByteArray EscapedPath(const QString& relative) {
  QByteArray out;
  // Splitting first keeps the separators while characters with a meaning in URLs are escaped: "a
  // b/c#1.png" becomes "a%20b/c%231.png". Empty parts are dropped, so a leading "/" is lost and
  // the callers restore it with "%2F".
  for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (!out.isEmpty()) out += '/';
    out += QUrl::toPercentEncoding(part);
  }
  return out;
}

// State shared by UploadTree and the libcurl callbacks for a whole run. The file pointer is set
// only while Put runs; the other members carry over from file to file.
struct Transfer {
  QFile* file = nullptr;
  const ProgressFn* progress = nullptr;
  qint64 before = 0;  // bytes of the files already sent
  qint64 total = 0;
  bool canceled = false;
  int lastPercent = -1;
};

size_t ReadChunk(char* buffer, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const qint64 got = transfer->file->read(buffer, static_cast<qint64>(size * count));
  // A negative result cast to size_t would look like a huge byte count, so a read error aborts the
  // transfer instead. Zero is the end of the file and finishes the upload normally.
  if (got < 0) return CURL_READFUNC_ABORT;
  return static_cast<size_t>(got);
}

// Called by the transfer often, also while nothing moves: reports the
// percent and asks whether to go on.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
  auto* transfer = static_cast<Transfer*>(user);
  if (!transfer->progress || !*transfer->progress) return 0;
  // A total of zero, when the tree holds no bytes, would divide by zero, so 100 is reported
  // instead.
  int percent = 100;
  if (transfer->total > 0) {
    // libcurl counts from zero for each file, hence the bytes of earlier files are added: 300
    // before, 200 sent and 1000 in total give 50. The cap keeps the percent from passing 100.
    const qint64 done = std::min(transfer->before + static_cast<qint64>(sent), transfer->total);
    percent = static_cast<int>(done * 100 / transfer->total);
  }
  transfer->lastPercent = percent;
  if (!(*transfer->progress)(percent)) {
    // The non-zero return makes libcurl fail the transfer with an ordinary error code; this flag
    // is how UploadTree tells a cancel from a real failure.
    transfer->canceled = true;
    return 1;
  }
  return 0;
}

// Claims every byte as handled, because a smaller count would make libcurl fail; without this
// function libcurl would write received data to standard output.
size_t DiscardData(char*, size_t size, size_t count, void*) { return size * count; }

// Connection errors and a refused sign-in, as against a folder the server
// would not let us enter.
bool IsFolderError(CURLcode code) {
  // CURLE_REMOTE_ACCESS_DENIED is libcurl's answer when the server rejects the change of
  // directory. Codes not named here are reported by UploadTree as a connection failure.
  return code == CURLE_REMOTE_ACCESS_DENIED || code == CURLE_REMOTE_FILE_NOT_FOUND ||
         code == CURLE_FTP_COULDNT_RETR_FILE;
}

// Owns one libcurl handle, which can keep its control connection open between the folder check and
// the uploads. Copying is disabled because two owners would free the same handle, and because
// libcurl holds a pointer to this object's error buffer.
class Session {
 public:
  Session() : curl_(curl_easy_init()) { errorText_[0] = 0; }
  ~Session() {
    if (curl_) curl_easy_cleanup(curl_);  // sends QUIT on an open connection
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Valid() const { return curl_ != nullptr; }

  void Setup(const Request& request, const QString& host, int port, Transfer* transfer) {
    const QByteArray user = request.user.toUtf8();
    QByteArray password = request.password.toUtf8();
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorText_);
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "ftp");
    // Requires TLS on both the control and the data connections; a server that does not offer it
    // makes the transfer fail rather than continue in plain text.
    curl_easy_setopt(curl_, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl_, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host being contacted; the option above
    // checks only its chain of issuers.
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.isEmpty())
      curl_easy_setopt(curl_, CURLOPT_CAINFO, QFile::encodeName(request.caFile).constData());
    curl_easy_setopt(curl_, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, password.constData());
    // libcurl copied the string in the call above, so this local copy can be overwritten at once.
    // The password in the request is left as it was.
    password.fill('\0');
    // Passive mode: no PORT, the client opens the data connections.
    curl_easy_setopt(curl_, CURLOPT_FTPPORT, static_cast<const char*>(nullptr));
    // EPSV is tried before PASV; IPv6 servers need it, as a PASV reply can only carry an IPv4
    // address.
    curl_easy_setopt(curl_, CURLOPT_FTP_USE_EPSV, 1L);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.connectTimeoutSec));
    // Limits the wait for a server's reply to a command, while the low-speed pair below ends a
    // data transfer that stops moving.
    curl_easy_setopt(curl_, CURLOPT_FTP_RESPONSE_TIMEOUT,
                     static_cast<long>(request.stallTimeoutSec));
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stallTimeoutSec));
    curl_easy_setopt(curl_, CURLOPT_PORT, static_cast<long>(port));
    // libcurl leaves the progress callback uncalled unless this is zero, and without that callback
    // there would be neither percent nor cancel.
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, transfer);
    curl_easy_setopt(curl_, CURLOPT_READFUNCTION, &ReadChunk);
    curl_easy_setopt(curl_, CURLOPT_READDATA, transfer);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &DiscardData);
    // ParseServer yields IPv6 addresses without brackets, so a host containing ":" gets them back
    // for the URL. The port is absent here because it was set as an option.
    hostPart_ = host.contains(QLatin1Char(':')) ? "[" + host.toUtf8() + "]" : host.toUtf8();
  }

  // Signs in and enters the remote folder, sending nothing.
  CURLcode EnterFolder(const QString& remote) {
    // "%2F" makes the path start at the server's root instead of the sign-in directory: "/ab/c"
    // gives "/%2Fab/c/". The closing "/" marks it as a folder, and with NOBODY set no listing is
    // fetched.
    const QByteArray url = "ftp://" + hostPart_ + "/%2F" + EscapedPath(remote) + "/";
    curl_easy_setopt(curl_, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl_, CURLOPT_UPLOAD, 0L);
    return Perform();
  }

  CURLcode Put(const QString& remote, const LocalFile& file) {
    const QByteArray url =
        "ftp://" + hostPart_ + "/%2F" + EscapedPath(remote) + "/" + EscapedPath(file.relative);
    curl_easy_setopt(curl_, CURLOPT_URL, url.constData());
    // Undoes what EnterFolder set, since options stay on the handle from one transfer to the next.
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.size));
    // Set here and not in Setup, so that EnterFolder reports a missing remote folder instead of
    // creating it. RETRY tries to enter the folder again after a failed attempt to create it,
    // which helps if it appeared meanwhile.
    curl_easy_setopt(curl_, CURLOPT_FTP_CREATE_MISSING_DIRS,
                     static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    const CURLcode code = Perform();
    if (code != CURLE_OK) return code;
    curl_off_t sent = 0;
    curl_easy_getinfo(curl_, CURLINFO_SIZE_UPLOAD_T, &sent);
    // Catches a transfer that libcurl reports as successful although its byte count differs from
    // the listed size. The text written here is what ErrorText then returns.
    if (sent != static_cast<curl_off_t>(file.size)) {
      std::snprintf(errorText_, sizeof errorText_, "only %lld of %lld bytes sent",
                    static_cast<long long>(sent), static_cast<long long>(file.size));
      return CURLE_SEND_ERROR;
    }
    return CURLE_OK;
  }

  // The last error: libcurl's own detail when it gave one.
  QString ErrorText(CURLcode code) const {
    if (errorText_[0] != 0) return QString::fromUtf8(errorText_).trimmed();
    return QString::fromUtf8(curl_easy_strerror(code));
  }

 private:
  CURLcode Perform() {
    // Cleared before each transfer so that ErrorText cannot return the message of an earlier one.
    errorText_[0] = 0;
    return curl_easy_perform(curl_);
  }

  CURL* curl_ = nullptr;
  QByteArray hostPart_;
  char errorText_[CURL_ERROR_SIZE + 1];
};

}  // namespace ftpupload_detail

bool RemoteFolderOf(const QString& uploadFolder, QString* remote) {
  QString name = uploadFolder;
  // Removes one "/" only: "a/" becomes "a", while "a//" becomes "a/" and is refused below for its
  // empty last part. The length limit applies to what remains.
  if (name.endsWith(QLatin1Char('/'))) name.chop(1);
  if (name.isEmpty() || name.size() > ftpupload_detail::kMaxFolderLength) return false;
  for (QChar ch : name) {
    const char16_t c = ch.unicode();
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                       (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'/';
    if (!plain) return false;
  }
  for (const QString& part : name.split(QLatin1Char('/'))) {
    if (part.isEmpty()) return false;  // a leading "/", or "a//b"
  }
  // ".." cannot pass the characters above; kept as a rule of its own.
  if (name.contains(QLatin1String(".."))) return false;
  *remote = QLatin1Char('/') + name.toLower();
  return true;
}

bool ParseServer(const QString& server, QString* host, int* port) {
  const QString text = server.trimmed();
  if (text.isEmpty() || text.size() > 255) return false;
  // Checked on the raw text, before QUrl could interpret these characters as the start of a path,
  // an account, a query or a fragment.
  for (QChar ch : text) {
    if (ch.isSpace() || ch == u'/' || ch == u'\\' || ch == u'@' || ch == u'?' || ch == u'#' ||
        ch.unicode() < 0x20)
      return false;
  }
  const QUrl url(QStringLiteral("ftp://") + text, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
      !url.path().isEmpty())
    return false;
  // "[::1]:2121" gives host "::1" and port 2121, and a bare name gives 21. An explicit port 0 is
  // refused. The outputs are written only after every check has passed.
  const int found = url.port(21);
  if (found <= 0 || found > 65535) return false;
  *host = url.host().toLower();
  *port = found;
  return true;
}

// Compares whole names, so a sub-domain of an allowed host does not match. Blank entries are
// skipped, and an empty list refuses every host.
bool IsAllowedHost(const QString& host, const QStringList& allowedHosts) {
  if (host.isEmpty()) return false;
  for (const QString& allowed : allowedHosts) {
    if (!allowed.trimmed().isEmpty() && host.compare(allowed.trimmed(), Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

Outcome UploadTree(const Request& request, const ProgressFn& progress) {
  using namespace ftpupload_detail;
  Outcome outcome;
  const QByteArray local = QDir::toNativeSeparators(request.localFolder).toUtf8();
  const QByteArray server = request.server.toUtf8();

  QString host;
  int port = 0;
  if (!ParseServer(request.server, &host, &port)) {
    outcome.result = Result::kRefused;
    outcome.error = QStringLiteral("not a server name: ") + request.server;
    AppLog("Upload refused: not a server name: %s", server.constData());
    return outcome;
  }
  if (!IsAllowedHost(host, request.allowedHosts)) {
    outcome.result = Result::kRefused;
    outcome.error = QStringLiteral("the server does not belong to the publishing service: ") + host;
    AppLog("Upload refused: %s does not belong to the publishing service",
           host.toUtf8().constData());
    return outcome;
  }
  QString remote;
  if (!RemoteFolderOf(request.uploadFolder, &remote)) {
    outcome.result = Result::kRefused;
    outcome.error = QStringLiteral("not a valid upload folder: ") + request.uploadFolder;
    AppLog("Upload refused: not a valid upload folder: %s",
           request.uploadFolder.toUtf8().constData());
    return outcome;
  }
  const QByteArray remoteText = remote.toUtf8();

  std::vector<LocalFile> files;
  qint64 total = 0;
  if (!ListTree(request.localFolder, &files, &total)) {
    outcome.result = Result::kTransferFailed;
    outcome.error = QStringLiteral("the folder does not exist: ") + request.localFolder;
    AppLog("Error uploading %s to %s%s (no such folder)", local.constData(), server.constData(),
           remoteText.constData());
    return outcome;
  }

  GlobalInit();
  AppLog("Uploading %s to %s%s", local.constData(), server.constData(), remoteText.constData());
  Session session;
  if (!session.Valid()) {
    outcome.result = Result::kConnectFailed;
    outcome.error = QStringLiteral("the transfer library could not start");
    AppLog("Unable to connect to %s (%s)", server.constData(), "no transfer handle");
    return outcome;
  }
  Transfer transfer;
  transfer.progress = &progress;
  transfer.total = total;
  session.Setup(request, host, port, &transfer);

  // Separates a bad connection or folder from a failing file before anything is sent. It also runs
  // when the list is empty, so an empty tree still needs a reachable folder.
  CURLcode code = session.EnterFolder(remote);
  if (code != CURLE_OK) {
    const QString error = session.ErrorText(code);
    // Tested before the code, because a cancelled transfer also returns an error and would
    // otherwise be reported as a failed connection.
    if (transfer.canceled) {
      outcome.result = Result::kCanceled;
      AppLog("Upload canceled");
    } else if (IsFolderError(code)) {
      outcome.result = Result::kFolderFailed;
      AppLog("Unable to change to remote dir %s (%s)", remoteText.constData(),
             error.toUtf8().constData());
    } else {
      outcome.result = Result::kConnectFailed;
      AppLog("Unable to connect to %s (%s)", server.constData(), error.toUtf8().constData());
    }
    outcome.error = error;
    return outcome;
  }

  for (const LocalFile& file : files) {
    QFile in(file.path);
    if (!in.open(QIODevice::ReadOnly)) {
      outcome.result = Result::kTransferFailed;
      outcome.error = QStringLiteral("cannot read ") + file.path;
      AppLog("Error uploading %s to %s%s (%s)", local.constData(), server.constData(),
             remoteText.constData(), outcome.error.toUtf8().constData());
      return outcome;
    }
    transfer.file = &in;
    code = session.Put(remote, file);
    // The QFile goes out of scope at the end of this pass, so the pointer must not outlive the
    // upload.
    transfer.file = nullptr;
    if (code != CURLE_OK) {
      outcome.error = session.ErrorText(code);
      if (transfer.canceled) {
        outcome.result = Result::kCanceled;
        AppLog("Upload canceled");
      } else {
        outcome.result = Result::kTransferFailed;
        AppLog("Error uploading %s to %s%s (%s)", local.constData(), server.constData(),
               remoteText.constData(), outcome.error.toUtf8().constData());
      }
      return outcome;
    }
    // Added only after a complete upload, so the next file's percentage continues where this one
    // stopped.
    transfer.before += file.size;
  }
  // Brings the bar to its end even when there was no file to send. The answer is ignored, as
  // nothing is left to cancel.
  if (progress) progress(100);
  outcome.result = Result::kOk;
  outcome.error.clear();
  AppLog("Upload successful");
  return outcome;
}

bool FtpUploadFolder(const Request& request, QWidget* owner, ProgressDlg* progress,
                     Outcome* outcome) {
  (void)owner;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  if (progress) {
    progress->SetMessage(platform::LoadString(ftpupload_detail::kIdUploading));
    progress->SetRange(100);
  }
  // The upload blocks this thread, so messages are pumped at each report; that is how a click on
  // Cancel gets noticed. Without a dialog the upload cannot be cancelled.
  const ProgressFn report = [progress](int percent) {
    if (!progress) return true;
    progress->SetPos(percent);
    progress->PumpMessages();
    return !progress->IsCanceled();
  };
  const Outcome result = UploadTree(request, report);
  QGuiApplication::restoreOverrideCursor();
  if (outcome) *outcome = result;
  return result.result == Result::kOk;
}

}  // namespace FtpUpload
