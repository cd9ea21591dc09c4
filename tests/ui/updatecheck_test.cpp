// The update check against a small web server on 127.0.0.1: a newer
// revision opens the updates page, the same one says the program is
// current, a slow answer in several pieces is read whole, and no answer,
// an error page, an answer without a body, an endless answer and an
// unconfigured address all end in "cannot connect" (the last without any
// connection being made). Also the request address and the reading of the
// answer.

#include "app/updatecheck.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <climits>
#include <vector>

#include "app/helpcommands.h"
#include "framefixture.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/qtprint.h"
#include "support/scopededition.h"

namespace {

using namespace UpdateCheck;

// How the server answers a request.
enum class Answer {
  kWhole,        // the whole answer at once, then the connection closes
  kInPieces,     // the answer in pieces sent one after the other
  kNever,        // reads the request and stays silent
  kHangUp,       // closes the connection without a word
  kEndless,      // keeps sending a body that never ends
};

// The server lives in the test's own thread, so it accepts and answers only while the code under
// test runs an event loop. CheckForUpdates returns its outcome directly, so everything here
// happens inside that one call.
class LocalServer {
 public:
  // Long enough for the pieces to arrive as separate reads. The 88-byte "newer" reply makes 13
  // pieces of at most 7 bytes, so that case takes about 260 ms and must stay below kTimeoutMs.
  static constexpr int kPauseBetweenPiecesMs = 20;

  LocalServer() {
    // Port 0 lets the system choose a free port, so test programs running side by side do not
    // collide. Address() reads the chosen port back.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) Accept(socket);
    });
  }

  // The port is asked for on each call, and QTcpServer reports 0 once it no longer listens.
  QString Address() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
  }
  void Close() { server_.close(); }

  // Read when a request has arrived, not when the connection opens, so a test must set it and the
  // reply before starting the check.
  Answer answer = Answer::kWhole;
  // Only kWhole and kInPieces send it; the other kinds of answer ignore it.
  QByteArray reply;          // status line, headers and body
  QStringList requests;      // the request heads received
  // Counts connections even if no request follows, so 0 means that nobody connected at all.
  int connections = 0;

 private:
  void Accept(QTcpSocket* socket) {
    ++connections;
    // Both handlers below share this buffer after Accept has returned. It belongs to the
    // connection and is freed when the socket disconnects.
    auto* head = new QByteArray;
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, head] {
      delete head;
      socket->deleteLater();
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
      *head += socket->readAll();
      // A request may arrive over several reads. Nothing is answered until the blank line that
      // ends the head is there; a GET has no body to wait for.
      const qsizetype end = head->indexOf("\r\n\r\n");
      if (end < 0) return;
      requests.append(QString::fromLatin1(head->left(end)));
      // The buffer must be emptied before Respond: a hang-up there can run the disconnected
      // handler at once, and that handler deletes the buffer.
      head->clear();
      Respond(socket);
    });
  }

  void Respond(QTcpSocket* socket) {
    switch (answer) {
      case Answer::kWhole:
        socket->write(reply);
        // Qt sends what is still waiting to be written before it closes. The close also marks the
        // end of the body, since the reply carries no length.
        socket->disconnectFromHost();
        break;
      case Answer::kInPieces: {
        QList<QByteArray> pieces;
        for (qsizetype i = 0; i < reply.size(); i += 7) pieces.append(reply.mid(i, 7));
        SendPieces(socket, pieces, 0);
        break;
      }
      // The connection stays open, so only the client's own timeout ends the check.
      case Answer::kNever: break;
      case Answer::kHangUp: socket->disconnectFromHost(); break;
      case Answer::kEndless:
        // The head and the body tag are in order and no length is given. The check therefore
        // cannot fail on the status or a missing body, only on an answer that does not end.
        socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>");
        SendForever(socket);
        break;
    }
  }

  // The pieces go out one by one with a pause between them, so that the
  // reader meets the answer's end only after several reads.
  void SendPieces(QTcpSocket* socket, QList<QByteArray> pieces, int index) {
    // The connection closes one pause after the last piece, so the end of the answer also arrives
    // as an event of its own.
    if (index >= pieces.size()) {
      socket->disconnectFromHost();
      return;
    }
    socket->write(pieces[index]);
    socket->flush();
    // With the socket as context, the timer is dropped if the socket goes away first. The list is
    // captured by value because this call returns before the next piece is due.
    QTimer::singleShot(kPauseBetweenPiecesMs, socket, [this, socket, pieces, index] {
      SendPieces(socket, pieces, index + 1);
    });
  }

  void SendForever(QTcpSocket* socket) {
    // The client's disconnect is what ends the chain of timers.
    if (socket->state() != QAbstractSocket::ConnectedState) return;
    socket->write(QByteArray(4096, 'x'));
    // A timer of 0 goes back to the event loop between blocks. A plain loop here would keep the
    // client, which runs in the same thread, from ever reading or giving up.
    QTimer::singleShot(0, socket, [this, socket] { SendForever(socket); });
  }

  QTcpServer server_;
};

// The reply gives no Content-Length, so the body lasts until the server closes the connection.
QByteArray Page(const char* status, const char* body) {
  return QByteArray("HTTP/1.0 ") + status + "\r\nContent-Type: text/html\r\n\r\n" + body;
}

// Message boxes and opened pages are recorded instead of shown, and the configuration points at
// the local server. A test changes single fields of config and then calls CheckForUpdates.
class UpdateCheckTest : public testing::Test {
 protected:
  UpdateCheckTest() {
    platform::AddStrings(QStringLiteral(
        "7065\tCannot connect to the update website. Please check your Internet connection and "
        "try again.\n"
        "7066\tNo updates are available. You are using the latest version %s.\n"));
    // Answers each box with OK at once, so a check never waits for a user. The handler refers to
    // this fixture and must be taken out before the fixture goes.
    previousBoxes_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      boxes.append(r.text);
      return platform::kIdOk;
    });
    previousOpener_ = HelpCommands::SetUrlOpener([this](const QUrl& url) {
      opened.append(url.toString());
      return true;
    });
    config.checkAddress = server.Address();
    config.updatesPage = QStringLiteral("https://updates.example.com/hortane");
    config.productCode = QStringLiteral("HTPR");
    // Together with the revision this gives the version text "1.16"; a revision of 5 is written
    // with two digits as "1.05".
    config.versionMajor = 1;
    config.revision = 16;
  }
  ~UpdateCheckTest() override {
    HelpCommands::SetUrlOpener(previousOpener_);
    platform::SetMessageBoxHandler(previousBoxes_);
  }

  FakeApp app;
  LocalServer server;
  Config config;
  QStringList boxes;
  QStringList opened;

 private:
  platform::MessageBoxHandler previousBoxes_;
  HelpCommands::UrlOpener previousOpener_;
};

// The wording must match string 7065 loaded by the fixture.
const QString kCannotConnect = QStringLiteral(
    "Cannot connect to the update website. Please check your Internet connection and try again.");

TEST_F(UpdateCheckTest, TheServersAnswerDecidesWhatTheUserSees) {
  struct Case {
    const char* name;
    Answer answer;
    QByteArray reply;
    int revision;  // the program's
    Outcome outcome;
    QString box;
  };
  // The upper-case tag and the words before the number are deliberate: the tag is found in any
  // case and the number need not follow it directly.
  const QByteArray newer = Page("200 OK", "<html><BODY>Latest revision 17</body></html>");
  // A server revision below the program's, 9 against 16, counts as current. A page with "17" but
  // no body tag counts as no answer, not as a newer revision.
  const std::vector<Case> cases = {
      {"newer", Answer::kWhole, newer, 16, Outcome::kNewer, QString()},
      {"same", Answer::kWhole, Page("200 OK", "<html><body>16</body></html>"), 16,
       Outcome::kCurrent, "No updates are available. You are using the latest version 1.16."},
      {"older", Answer::kWhole, Page("200 OK", "<body>9"), 16, Outcome::kCurrent,
       "No updates are available. You are using the latest version 1.16."},
      {"revision written with two digits", Answer::kWhole, Page("200 OK", "<body>5</body>"), 5,
       Outcome::kCurrent, "No updates are available. You are using the latest version 1.05."},
      {"slow answer in pieces", Answer::kInPieces, newer, 16, Outcome::kNewer, QString()},
      {"no answer", Answer::kNever, QByteArray(), 16, Outcome::kUnreachable, kCannotConnect},
      {"hung up", Answer::kHangUp, QByteArray(), 16, Outcome::kUnreachable, kCannotConnect},
      {"error page", Answer::kWhole, Page("404 Not Found", "<body>Error 404</body>"), 16,
       Outcome::kUnreachable, kCannotConnect},
      {"no body", Answer::kWhole, Page("200 OK", "<html>17</html>"), 16, Outcome::kUnreachable,
       kCannotConnect},
      {"endless answer", Answer::kEndless, QByteArray(), 16, Outcome::kUnreachable,
       kCannotConnect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.answer = c.answer;
    server.reply = c.reply;
    // One server and one fixture serve all cases, so the records of the case before must go first.
    server.requests.clear();
    boxes.clear();
    opened.clear();
    config.revision = c.revision;
    // The server that never answers only decides how long this case runs.
    config.timeoutMs = c.answer == Answer::kNever ? 50 : kTimeoutMs;
    EXPECT_EQ(CheckForUpdates(config, nullptr), c.outcome);
    // (A connection closed without a word may be retried.)
    ASSERT_FALSE(server.requests.isEmpty());
    // The configured address has no path, so the default page name is added along with the product
    // code. Either minor version of HTTP/1 is accepted.
    for (const QString& request : server.requests) {
      EXPECT_TRUE(request.startsWith(
          QStringLiteral("GET /latest_version.php?product=HTPR HTTP/1.")))
          << request.toStdString();
    }
    if (c.box.isEmpty()) {
      EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    } else {
      EXPECT_EQ(boxes, QStringList{c.box});
    }
    EXPECT_EQ(opened, c.outcome == Outcome::kNewer
                          ? QStringList{"https://updates.example.com/hortane"}
                          : QStringList());
  }
}

TEST_F(UpdateCheckTest, NothingIsContactedUnlessAnAddressIsConfigured) {
  // The program folder has no default.ini: no address.
  const Config program = ProgramConfig();
  EXPECT_TRUE(program.checkAddress.isEmpty());
  // Empty, blank and non-web addresses must be refused before the network is touched, yet the user
  // sees the same box as for a failed connection.
  for (const QString& address :
       {program.checkAddress, QStringLiteral("  "), QStringLiteral("ftp://127.0.0.1/x"),
        QStringLiteral("file:///etc/passwd")}) {
    SCOPED_TRACE(address.toStdString());
    boxes.clear();
    config.checkAddress = address;
    EXPECT_EQ(CheckForUpdates(config, nullptr), Outcome::kUnreachable);
    EXPECT_EQ(boxes, QStringList{kCannotConnect});
  }
  EXPECT_EQ(server.connections, 0);
  EXPECT_TRUE(opened.isEmpty());

  // Nobody listening at a configured address.
  server.Close();
  config.checkAddress = server.Address();
  boxes.clear();
  EXPECT_EQ(CheckForUpdates(config, nullptr), Outcome::kUnreachable);
  EXPECT_EQ(boxes, QStringList{kCannotConnect});
}

TEST_F(UpdateCheckTest, EachEditionReadsItsOwnSection) {
  QFile ini(app.programFolder + QStringLiteral("default.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Default_3D]\r\nUpdateCheck=https://pro.example.com/check\r\n"
            "updates=https://pro.example.com/new\r\n"
            "[Default_PHOTO]\r\nUpdateCheck=https://photo.example.com/check\r\n"
            "updates=https://photo.example.com/new\r\n");
  // Closing writes the buffered text to disk, which must happen before ProgramConfig reads the
  // file.
  ini.close();
  const struct {
    Edition edition;
    const char* check;
    const char* page;
  } cases[] = {
      {Edition::Pro, "https://pro.example.com/check", "https://pro.example.com/new"},
      {Edition::Photo, "https://photo.example.com/check", "https://photo.example.com/new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.check);
    // ProgramConfig takes no argument, so the edition reaches it through this object, which has to
    // exist before the call: Pro reads [Default_3D] and Photo reads [Default_PHOTO].
    ScopedEdition edition(c.edition);
    const Config program = ProgramConfig();
    EXPECT_EQ(program.checkAddress, QString::fromUtf8(c.check));
    EXPECT_EQ(program.updatesPage, QString::fromUtf8(c.page));
  }
}

TEST_F(UpdateCheckTest, TheProgramsConfigurationComesFromDefaultIni) {
  QFile ini(app.programFolder + QStringLiteral("default.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Default_3D]\r\nUpdateCheck=" + server.Address().toLatin1() +
            "/check\r\nupdates=https://example.com/new\r\n");
  ini.close();
  const Config program = ProgramConfig();
  EXPECT_EQ(program.checkAddress, server.Address() + QStringLiteral("/check"));
  EXPECT_EQ(program.updatesPage, QStringLiteral("https://example.com/new"));
  EXPECT_EQ(program.productCode.size(), 4);
  EXPECT_EQ(program.revision, kRevision);

  // Run uses the program's own revision, so 99 has to stay above kRevision for the updates page to
  // open.
  server.reply = Page("200 OK", "<body>99</body>");
  UpdateCheck::Run(nullptr);
  // One check (a connection closed without a word may be retried).
  ASSERT_FALSE(server.requests.isEmpty());
  for (const QString& request : server.requests) {
    // The closing space is the one before the HTTP version, which shows that the product is the
    // last thing in the address. The configured path "/check" is kept as it is.
    EXPECT_TRUE(request.startsWith(QStringLiteral("GET /check?product=") + program.productCode +
                                   QStringLiteral(" ")))
        << request.toStdString();
  }
  EXPECT_EQ(opened, QStringList{"https://example.com/new"});

  // Nothing while the walkthrough runs.
  const qsizetype asked = server.requests.size();
  // The request count must stay as it was, because the earlier check has already left at least one
  // request in the list.
  app.walkthrough = true;
  UpdateCheck::Run(nullptr);
  EXPECT_EQ(server.requests.size(), asked);
}

TEST(UpdateCheckAnswer, TheRevisionFollowsTheBody) {
  struct Case {
    const char* answer;
    int revision;
  };
  // The first run of digits after the body tag counts: "version 3 <body>build 21.5" skips the 3
  // and stops at the point, giving 21. No tag or no digits gives 0, and a number too large for an
  // int becomes INT_MAX.
  const Case cases[] = {
      {"<html><body>Latest revision 17</body></html>", 17},
      {"<HTML><BoDy>\r\n  16\r\n</BODY>", 16},
      {"version 3 <body>build 21.5", 21},
      {"<html>17</html>", 0},
      {"<body>none</body>", 0},
      {"", 0},
      {"<body>99999999999999999999", INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(ParseLatestRevision(QByteArray(c.answer)), c.revision);
  }
}

TEST(UpdateCheckAnswer, TheRequestAsksForTheEditionsProduct) {
  struct Case {
    const char* configured;
    const char* request;  // empty: nothing is asked
  };
  // Without a path the default page name is added; an existing path and query are kept. A product
  // already in the query is replaced and the fragment dropped. An address that is not http or
  // https gives an empty URL.
  const Case cases[] = {
      {"http://updates.example.com", "http://updates.example.com/latest_version.php?product=HTPH"},
      {"https://updates.example.com/",
       "https://updates.example.com/latest_version.php?product=HTPH"},
      {"http://h.example/check?lang=en", "http://h.example/check?lang=en&product=HTPH"},
      {"http://h.example/check?product=other#top", "http://h.example/check?product=HTPH"},
      {"ftp://h.example/", ""},
      {"javascript:alert(1)", ""},
      {"updates.example.com", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configured);
    const QUrl url = RequestUrl(QString::fromLatin1(c.configured), QStringLiteral("HTPH"));
    EXPECT_EQ(url.toString(), QString::fromLatin1(c.request));
  }
  EXPECT_NE(ProductCode(0), ProductCode(1));
  // An index without a product of its own, such as 7, falls back to the first code.
  EXPECT_EQ(ProductCode(7), ProductCode(0));
}

// The Help menu's command runs the check from the main window.
class UpdateCommandTest : public FrameFixture {};

TEST_F(UpdateCommandTest, CheckForUpdatesIsLiveInTheMainWindow) {
  LocalServer server;
  // The command compares with the program's own revision, so 17 must be above kRevision or the
  // page below is not opened.
  server.reply = Page("200 OK", "<body>17</body>");
  QFile ini(app.programFolder + QStringLiteral("default.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Default_3D]\r\nUpdateCheck=" + server.Address().toLatin1() +
            "\r\nupdates=https://example.com/new\r\n");
  ini.close();
  QStringList opened;
  const HelpCommands::UrlOpener previous = HelpCommands::SetUrlOpener([&](const QUrl& url) {
    opened.append(url.toString());
    return true;
  });
  Open();
  NoteMessageBoxes(platform::kIdOk);
  EXPECT_TRUE(frame->IsCommandAvailable(kCommand));
  EXPECT_TRUE(frame->OnCommand(kCommand));
  // One check (a connection closed without a word may be retried).
  ASSERT_FALSE(server.requests.isEmpty());
  for (const QString& request : server.requests) {
    EXPECT_TRUE(request.startsWith(QStringLiteral("GET /latest_version.php?product=")))
        << request.toStdString();
  }
  EXPECT_EQ(opened, QStringList{"https://example.com/new"});
  EXPECT_TRUE(boxes.empty());
  // The opener refers to the local list, so it must not stay installed after the test ends.
  HelpCommands::SetUrlOpener(previous);
}

}  // namespace
