#pragma once
// The publishing upload: a local folder tree sent over FTP with TLS
// (explicit AUTH TLS, every connection encrypted, the server's certificate
// verified) into a folder of the publishing service's FTP server, in
// passive mode, with progress in percent and cancel.
//
// The account comes from the service for the session; nothing here holds
// a built-in account or password, and the password never reaches the log.

#include <QString>
#include <QStringList>
#include <functional>

class ProgressDlg;
class QWidget;

namespace FtpUpload {

// The remote folder of an upload folder named by the service: one trailing
// "/" removed, then a plain relative name (letters, digits, '-', '_' and
// '/' between parts; no "..", no leading "/", no empty part, at most 100
// characters), answered as "/" + the name in lower case. False (and
// `remote` untouched) for anything else.
bool RemoteFolderOf(const QString& uploadFolder, QString* remote);

// A server given as "host" or "host:port" (IPv6 in brackets), nothing
// else: false for paths, accounts, spaces or a bad port. Port 21 when none.
bool ParseServer(const QString& server, QString* host, int* port);

// Whether the host is one of the allowed hosts (without regard to case).
bool IsAllowedHost(const QString& host, const QStringList& allowedHosts);

struct Request {
  QString localFolder;   // the tree sent; its files keep their relative paths
  QString uploadFolder;  // as the service named it (checked by RemoteFolderOf)
  QString server;        // "host" or "host:port"
  QStringList allowedHosts;  // the server's host must be one of them
  QString user;
  QString password;      // never logged
  QString caFile;        // certificates trusted besides none: empty = the system's
  int connectTimeoutSec = 30;
  // A transfer slower than one byte a second for this long has stalled.
  int stallTimeoutSec = 60;
};

enum class Result {
  kOk,
  kRefused,         // the server or the upload folder was refused before any contact
  kConnectFailed,   // no connection, no TLS, a bad certificate, sign-in refused
  kFolderFailed,    // the remote folder could not be entered
  kTransferFailed,  // a file could not be sent whole (a dropped connection too)
  kCanceled,
};

struct Outcome {
  Result result = Result::kTransferFailed;
  QString error;  // what failed, for the log and the user (never the password)
};

// Called with the percent done (0..100); false stops the upload.
using ProgressFn = std::function<bool(int percent)>;

// Sends every file of the local tree into the remote folder (which must
// exist on the server), making sub-folders as needed. Writes the upload's
// log lines.
Outcome UploadTree(const Request& request, const ProgressFn& progress);

// The upload under the progress dialog: its message becomes "Uploading
// files...", its bar runs 0..100 and its Cancel stops the upload; the wait
// cursor is shown meanwhile. True when every file arrived.
bool FtpUploadFolder(const Request& request, QWidget* owner, ProgressDlg* progress,
                     Outcome* outcome = nullptr);

}  // namespace FtpUpload
