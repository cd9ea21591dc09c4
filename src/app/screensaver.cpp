#include "app/screensaver.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QObject>
#include <atomic>

#include "util/appservices.h"

namespace {

constexpr char kService[] = "org.freedesktop.ScreenSaver";
constexpr char kPath[] = "/org/freedesktop/ScreenSaver";
constexpr char kInterface[] = "org.freedesktop.ScreenSaver";
constexpr char kReason[] = "Showing a walkthrough, a panorama or a movie";
// How long the inhibit request may take before it counts as failed, and
// how long the last hand-back waits for its answer when the program ends.
constexpr int kInhibitTimeoutMs = 5000;
constexpr int kFinalTimeoutMs = 2000;

std::atomic<int> gConnectionNumber{0};

QDBusMessage MethodCall(const char* method) {
  return QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                        QLatin1String(kInterface), QLatin1String(method));
}

}  // namespace

QString ScreenSaverBlocker::SessionBusAddress() {
  const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  if (!address.isEmpty()) return address;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty()) return QString();
  const QString socket = runtime + QStringLiteral("/bus");
  if (!QFileInfo::exists(socket)) return QString();
  return QStringLiteral("unix:path=") + socket;
}

ScreenSaverBlocker::ScreenSaverBlocker(const QString& busAddress, const QString& applicationName)
    : busAddress_(busAddress),
      connectionName_(QStringLiteral("hortane-screensaver-%1").arg(++gConnectionNumber)),
      applicationName_(applicationName.isEmpty() ? QStringLiteral("Hortane") : applicationName) {}

ScreenSaverBlocker::~ScreenSaverBlocker() {
  ReleaseAll();
  if (connected_) QDBusConnection::disconnectFromBus(connectionName_);
}

bool ScreenSaverBlocker::Connect() {
  if (connected_) return true;
  if (connectFailed_ || busAddress_.isEmpty()) return false;
  // A bus that takes the connection but refuses to register it leaves the
  // D-Bus library with a half-open connection, which it treats as a fatal
  // programming error by default; the display may sleep, the program must
  // not end for it.
  if (!qEnvironmentVariableIsSet("DBUS_FATAL_WARNINGS")) qputenv("DBUS_FATAL_WARNINGS", "0");
  QDBusConnection connection = QDBusConnection::connectToBus(busAddress_, connectionName_);
  if (!connection.isConnected()) {
    AppLog("Screen saver: no session bus (%s)",
           connection.lastError().message().toUtf8().constData());
    QDBusConnection::disconnectFromBus(connectionName_);
    connectFailed_ = true;
    return false;
  }
  connected_ = true;
  return true;
}

void ScreenSaverBlocker::Acquire() {
  ++count_;
  if (count_ != 1 || hasCookie_ || pending_ || !Connect()) return;
  QDBusMessage call = MethodCall("Inhibit");
  call << applicationName_ << QString::fromLatin1(kReason);
  QDBusConnection connection(connectionName_);
  pending_ = new QDBusPendingCallWatcher(connection.asyncCall(call, kInhibitTimeoutMs));
  QDBusPendingCallWatcher* watcher = pending_;
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [this, watcher] { OnInhibitReply(watcher, false); });
}

void ScreenSaverBlocker::Release() {
  if (count_ <= 0) {
    AppLog("Screen saver: release without a holder ignored");
    return;
  }
  --count_;
  // An answer still to come is handed back when it arrives.
  if (count_ == 0 && hasCookie_) UnInhibit(false);
}

void ScreenSaverBlocker::ReleaseAll() {
  count_ = 0;
  if (pending_) {
    // The cookie of a request under way is needed to hand it back; its
    // answer is taken here, not by the watcher's signal, so that the hand-
    // back waits too.
    QObject::disconnect(pending_, nullptr, nullptr, nullptr);
    pending_->waitForFinished();
    OnInhibitReply(pending_, true);
  }
  if (hasCookie_) UnInhibit(true);
}

void ScreenSaverBlocker::OnInhibitReply(QDBusPendingCallWatcher* watcher, bool wait) {
  if (watcher != pending_) return;
  pending_ = nullptr;
  // Its finished signal must not reach a blocker that may be gone by then.
  QObject::disconnect(watcher, nullptr, nullptr, nullptr);
  watcher->deleteLater();
  const QDBusPendingReply<uint32_t> reply = *watcher;
  if (reply.isError()) {
    if (!loggedFailure_) {
      AppLog("Screen saver: cannot keep the display awake (%s)",
             reply.error().message().toUtf8().constData());
      loggedFailure_ = true;
    }
    return;
  }
  cookie_ = reply.value();
  hasCookie_ = true;
  // Every holder left while the answer was on its way.
  if (count_ == 0) UnInhibit(wait);
}

void ScreenSaverBlocker::UnInhibit(bool wait) {
  hasCookie_ = false;
  QDBusMessage call = MethodCall("UnInhibit");
  call << cookie_;
  QDBusConnection connection(connectionName_);
  if (wait) {
    const QDBusMessage answer = connection.call(call, QDBus::Block, kFinalTimeoutMs);
    if (answer.type() == QDBusMessage::ErrorMessage) {
      AppLog("Screen saver: UnInhibit failed (%s)", answer.errorMessage().toUtf8().constData());
    }
  } else {
    connection.send(call);
  }
}
