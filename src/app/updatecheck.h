#pragma once
// Help > Check for Updates...: asks the maker's server for the number of
// the latest revision of this edition, compares it with the program's own
// and says that the program is current, that the server cannot be reached,
// or opens the updates page in the user's browser.
//
// The server's address and the updates page come from the program's own
// default.ini (the edition's section, "Default_3D" or the photo edition's
// "Default_PHOTO", keys "UpdateCheck" and "updates"),
// never from a design; both are empty unless configured, and then nothing
// is contacted. The request is an HTTP GET of the configured address with
// the edition's product code as "product", read to its end under the wait
// cursor on the user-interface thread, with a time-out on the whole
// exchange and a limit on the size of the answer.

#include <QByteArray>
#include <QString>
#include <QUrl>

class QWidget;

namespace UpdateCheck {

// The Help menu's command.
inline constexpr int kCommand = 1022;

// The program's version as the build knows it: the major version number and
// the revision ("1.16").
inline constexpr int kVersionMajor = 1;
inline constexpr int kRevision = 16;

// Keys of the edition's section of default.ini (the full edition's is
// kSection; editionidentity.h): the address asked for the latest revision,
// and the page opened when a newer one exists.
inline constexpr char16_t kSection[] = u"Default_3D";
inline constexpr char16_t kCheckAddressKey[] = u"UpdateCheck";
inline constexpr char16_t kUpdatesPageKey[] = u"updates";

// How long the whole exchange may take, and how much of an answer is read.
inline constexpr int kTimeoutMs = 20000;
inline constexpr int kMaxAnswerBytes = 64 * 1024;

// The four-character product code of an edition (0 the full edition, 1 the
// photo edition, 2 the picture editor); the full edition's for any other.
QString ProductCode(int editionIndex);

// The address asked: the configured one (http or https only) with the
// query "product=<code>"; an address without a path asks
// "/latest_version.php". Empty (invalid) when the text is no web address.
QUrl RequestUrl(const QString& checkAddress, const QString& productCode);

// The revision an answer names: after "<body>" (any case), the integer at
// the first decimal digit; 0 without "<body>" or without a digit after it.
// A number too large for an int counts as the largest int.
int ParseLatestRevision(const QByteArray& answer);

// GET of the address, read to the end; the revision the answer names, or
// 0 when it cannot be had (no address, no connection, an error status, no
// complete answer within `timeoutMs`, an answer above kMaxAnswerBytes).
// Failures are logged.
int GetLatestUpdateVersion(const QUrl& request, int timeoutMs = kTimeoutMs);

struct Config {
  QString checkAddress;  // the configured server address (empty: none)
  QString updatesPage;   // the page opened for a newer revision
  QString productCode;
  int versionMajor = kVersionMajor;
  int revision = kRevision;
  int timeoutMs = kTimeoutMs;
};

// The program's configuration: default.ini of the program folder, the
// application's updates page and the edition's product code.
Config ProgramConfig();

enum class Outcome { kUnreachable, kCurrent, kNewer };

// The command: message 7065 when the latest revision cannot be had, 7066
// with "%d.%02d" of the version when it is not newer than ours, else the
// updates page opened in the browser (no message).
Outcome CheckForUpdates(const Config& config, QWidget* frame);
// The same with the program's configuration; nothing while the walkthrough
// runs.
void Run(QWidget* frame);

}  // namespace UpdateCheck
