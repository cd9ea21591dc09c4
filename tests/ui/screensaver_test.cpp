// The screen-saver blocker against a stand-in of the desktop's screen-saver
// service on a private session bus: nested holders inhibit once, an
// unmatched release cannot stop the next holder from inhibiting, the
// inhibition ends with the last holder, at destruction, on the fatal path
// and even when the answer to the request comes after the last release;
// without the service or without a bus the blocker only counts.

#include "app/screensaver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QSemaphore>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>

#include "support/fakeapp.h"

namespace {

// The screen-saver service of the desktop: hands out cookies for Inhibit,
// takes them back with UnInhibit and records every call. It answers from
// a thread of its own, as another process would, so that a caller that
// waits for an answer gets one.
class FakeScreenSaver : public QDBusVirtualObject {
 public:
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QLatin1String("org.freedesktop.ScreenSaver")) return false;
    const QList<QVariant> args = message.arguments();
    QMutexLocker lock(&mutex_);
    if (message.member() == QLatin1String("Inhibit") && args.size() == 2) {
      const uint32_t cookie = nextCookie_++;
      active_.insert(cookie);
      calls_.append(QStringLiteral("Inhibit %1 -> %2").arg(args[0].toString()).arg(cookie));
      connection.send(message.createReply(QVariant::fromValue(cookie)));
      return true;
    }
    if (message.member() == QLatin1String("UnInhibit") && args.size() == 1) {
      const uint32_t cookie = args[0].toUInt();
      calls_.append(QStringLiteral("UnInhibit %1").arg(cookie));
      active_.erase(cookie);
      connection.send(message.createReply());
      return true;
    }
    return false;
  }
  QString introspect(const QString&) const override {
    return QStringLiteral(
        "<interface name=\"org.freedesktop.ScreenSaver\">"
        "<method name=\"Inhibit\"><arg type=\"s\" direction=\"in\"/>"
        "<arg type=\"s\" direction=\"in\"/><arg type=\"u\" direction=\"out\"/></method>"
        "<method name=\"UnInhibit\"><arg type=\"u\" direction=\"in\"/></method>"
        "</interface>");
  }

  QStringList Calls() const {
    QMutexLocker lock(&mutex_);
    return calls_;
  }
  size_t ActiveCount() const {
    QMutexLocker lock(&mutex_);
    return active_.size();
  }

 private:
  mutable QMutex mutex_;
  QStringList calls_;
  std::set<uint32_t> active_;
  uint32_t nextCookie_ = 41;
};

// Lets the event loop run until the condition holds; a generous bound on
// the rounds only ends a failing test.
bool Eventually(const std::function<bool()>& condition) {
  for (int round = 0; round < 1000; ++round) {
    if (condition()) return true;
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return condition();
}

// A bus that takes a client's connection and its authentication, then
// hangs up instead of registering it. It answers from a thread of its own:
// the client waits for each answer.
class HangingUpBus : public QThread {
 public:
  HangingUpBus() {
    path_ = folder_.filePath(QStringLiteral("bus"));
    start();
    ready_.acquire();
  }
  ~HangingUpBus() override {
    quit();
    wait();
  }
  QString Address() const { return QStringLiteral("unix:path=") + path_; }

 protected:
  void run() override {
    QLocalServer server;
    server.listen(path_);
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server] {
      while (QLocalSocket* socket = server.nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
          const QByteArray said = socket->readAll();
          if (said.contains("BEGIN")) {
            socket->disconnectFromServer();
          } else if (said.contains("AUTH")) {
            socket->write("OK 0123456789abcdef0123456789abcdef\r\n");
          } else if (said.contains("NEGOTIATE_UNIX_FD")) {
            socket->write("ERROR\r\n");
          }
        });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    ready_.release();
    exec();
  }

 private:
  QTemporaryDir folder_;
  QString path_;
  QSemaphore ready_;
};

// A private session bus for the whole suite. It starts no services of its
// own, so that "no service" means none whatever the machine has installed.
class PrivateBus {
 public:
  PrivateBus() {
    const QString policy = QStringLiteral(
        "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
        "<allow own=\"*\"/>");
    if (!folder_.isValid()) return;
    const QString config = folder_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QStringLiteral(
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                   "<auth>EXTERNAL</auth><policy context=\"default\">%2</policy></busconfig>\n")
                   .arg(folder_.path(), policy)
                   .toUtf8());
    file.close();
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    daemon_.setArguments({QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                          QStringLiteral("--print-address")});
    daemon_.start();
    if (!daemon_.waitForStarted()) return;
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead()) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~PrivateBus() {
    daemon_.terminate();
    daemon_.waitForFinished();
  }
  const QString& Address() const { return address_; }

 private:
  QTemporaryDir folder_;
  QProcess daemon_;
  QString address_;
};

class ScreenSaverTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { bus_ = new PrivateBus; }
  static void TearDownTestSuite() {
    delete bus_;
    bus_ = nullptr;
  }

  void SetUp() override {
    if (bus_->Address().isEmpty()) GTEST_SKIP() << "dbus-daemon could not be started";
  }
  void TearDown() override {
    if (service_) {
      QDBusConnection connection(serviceName_);
      connection.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
      connection.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
      QDBusConnection::disconnectFromBus(serviceName_);
      thread_.quit();
      thread_.wait();
      service_.reset();
    }
  }

  // Puts the service on the bus, answering from its own thread.
  void StartService() {
    serviceName_ = QStringLiteral("fake-screensaver-%1").arg(++serviceNumber_);
    QDBusConnection connection = QDBusConnection::connectToBus(bus_->Address(), serviceName_);
    ASSERT_TRUE(connection.isConnected());
    service_ = std::make_unique<FakeScreenSaver>();
    thread_.start();
    service_->moveToThread(&thread_);
    ASSERT_TRUE(connection.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                 service_.get()));
    ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
  }

  std::unique_ptr<ScreenSaverBlocker> MakeBlocker() {
    return std::make_unique<ScreenSaverBlocker>(bus_->Address(), QStringLiteral("Hortane Pro"));
  }

  FakeApp app;
  std::unique_ptr<FakeScreenSaver> service_;
  QThread thread_;
  QString serviceName_;
  static inline PrivateBus* bus_ = nullptr;
  static inline int serviceNumber_ = 0;
};

TEST_F(ScreenSaverTest, NestedHoldersInhibitOnceUntilTheLastRelease) {
  StartService();
  auto blocker = MakeBlocker();
  blocker->Acquire();  // the walkthrough
  ASSERT_TRUE(Eventually([&] { return blocker->IsInhibiting(); }));
  blocker->Acquire();  // the movie being written
  EXPECT_EQ(blocker->GetCount(), 2);
  blocker->Release();
  QCoreApplication::processEvents();
  EXPECT_TRUE(blocker->IsInhibiting());
  EXPECT_EQ(service_->ActiveCount(), 1u);
  blocker->Release();
  EXPECT_FALSE(blocker->IsInhibiting());
  ASSERT_TRUE(Eventually([&] { return service_->ActiveCount() == 0; }));
  EXPECT_EQ(service_->Calls(), (QStringList{"Inhibit Hortane Pro -> 41", "UnInhibit 41"}));

  // A second round asks again.
  blocker->Acquire();
  ASSERT_TRUE(Eventually([&] { return service_->ActiveCount() == 1; }));
  blocker->Release();
  ASSERT_TRUE(Eventually([&] { return service_->ActiveCount() == 0; }));
  EXPECT_EQ(service_->Calls().size(), 4);
}

TEST_F(ScreenSaverTest, AReleaseWithoutAHolderDoesNotStopTheNextHolder) {
  StartService();
  auto blocker = MakeBlocker();
  blocker->Release();
  blocker->Release();
  EXPECT_EQ(blocker->GetCount(), 0);
  EXPECT_TRUE(
      app.logLines.contains(QStringLiteral("Screen saver: release without a holder ignored")));
  blocker->Acquire();
  EXPECT_EQ(blocker->GetCount(), 1);
  EXPECT_TRUE(Eventually([&] { return service_->ActiveCount() == 1; }));
  // The service's answer reaches the blocker after the service counted it.
  EXPECT_TRUE(Eventually([&] { return blocker->IsInhibiting(); }));
}

// Every way out of a hold hands the inhibition back; those the program
// takes as it ends have done so when the call returns.
TEST_F(ScreenSaverTest, EveryExitEndsTheInhibition) {
  struct Case {
    const char* name;
    bool waitForAnswer;  // the cookie has come back before the exit
    std::function<void(std::unique_ptr<ScreenSaverBlocker>&)> exit;
    bool immediate;      // ended when the call returns
  };
  const Case cases[] = {
      {"last release", true, [](auto& b) { b->Release(); }, false},
      {"release before the answer", false, [](auto& b) { b->Release(); }, false},
      {"destroyed while held", true, [](auto& b) { b.reset(); }, true},
      {"destroyed before the answer", false, [](auto& b) { b.reset(); }, true},
      {"fatal path", true, [](auto& b) { b->ReleaseAll(); }, true},
      {"fatal path before the answer", false, [](auto& b) { b->ReleaseAll(); }, true},
  };
  StartService();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto blocker = MakeBlocker();
    blocker->Acquire();
    if (c.waitForAnswer) {
      ASSERT_TRUE(Eventually([&] { return blocker->IsInhibiting(); }));
      EXPECT_EQ(service_->ActiveCount(), 1u);
    }
    c.exit(blocker);
    if (c.immediate) EXPECT_EQ(service_->ActiveCount(), 0u);
    EXPECT_TRUE(Eventually([&] { return service_->ActiveCount() == 0; }));
    if (blocker) {
      EXPECT_EQ(blocker->GetCount(), 0);
      EXPECT_FALSE(blocker->IsInhibiting());
    }
  }
}

TEST_F(ScreenSaverTest, WithoutTheServiceOrABusTheBlockerOnlyCounts) {
  for (const bool withBus : {true, false}) {
    SCOPED_TRACE(withBus ? "bus without the service" : "no bus");
    app.logLines.clear();
    ScreenSaverBlocker blocker(withBus ? bus_->Address() : QString(), QStringLiteral("Hortane"));
    blocker.Acquire();
    blocker.Acquire();
    if (withBus) {
      EXPECT_TRUE(Eventually([&] { return !app.logLines.isEmpty(); }));
      EXPECT_TRUE(app.logLines.first().startsWith(
          QStringLiteral("Screen saver: cannot keep the display awake")));
    }
    EXPECT_FALSE(blocker.IsInhibiting());
    blocker.Release();
    blocker.Release();
    EXPECT_EQ(blocker.GetCount(), 0);
    blocker.Acquire();
    blocker.ReleaseAll();
    EXPECT_EQ(blocker.GetCount(), 0);
  }
  // An address nobody listens on, and a bus that hangs up instead of
  // registering the program: the program goes on.
  HangingUpBus refusing;
  for (const QString& address :
       {QStringLiteral("unix:path=/nonexistent/hortane-bus"), refusing.Address()}) {
    SCOPED_TRACE(address.toStdString());
    ScreenSaverBlocker blocker(address);
    blocker.Acquire();
    EXPECT_EQ(blocker.GetCount(), 1);
    EXPECT_FALSE(blocker.IsInhibiting());
    blocker.Release();
  }
}

// The session bus is found from the environment and never started on
// demand: without an address or the standard socket there is none.
TEST(ScreenSaverBus, SessionBusAddressComesFromTheEnvironmentOnly) {
  struct SavedVariable {
    explicit SavedVariable(const char* name)
        : name(name), set(qEnvironmentVariableIsSet(name)), value(qgetenv(name)) {}
    ~SavedVariable() {
      if (set) {
        qputenv(name, value);
      } else {
        qunsetenv(name);
      }
    }
    const char* name;
    bool set;
    QByteArray value;
  };
  const SavedVariable savedAddress("DBUS_SESSION_BUS_ADDRESS");
  const SavedVariable savedRuntime("XDG_RUNTIME_DIR");
  QTemporaryDir withSocket;
  QTemporaryDir empty;
  ASSERT_TRUE(withSocket.isValid() && empty.isValid());
  QFile socket(withSocket.path() + QStringLiteral("/bus"));
  ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
  socket.close();

  struct Case {
    QString address;
    QString runtime;
    QString expected;
  };
  const Case cases[] = {
      {"unix:path=/run/user/7/bus", withSocket.path(), "unix:path=/run/user/7/bus"},
      {"", withSocket.path(), "unix:path=" + withSocket.path() + "/bus"},
      {"", empty.path(), ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.address + " | " + c.runtime).toStdString());
    qputenv("DBUS_SESSION_BUS_ADDRESS", c.address.toUtf8());
    qputenv("XDG_RUNTIME_DIR", c.runtime.toUtf8());
    EXPECT_EQ(ScreenSaverBlocker::SessionBusAddress(), c.expected);
  }
}

}  // namespace
