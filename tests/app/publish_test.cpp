// Publishing: the sign-in form, the checks of what the service's page
// hands over, the published picture, the password's keeping, the publishing
// steps through a fake page, the FTP-over-TLS upload against local servers
// and the dialog's web view against a local web server.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "app/filedialogs.h"
#include "app/ftpupload.h"
#include "app/publishdlg.h"
#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/scopededition.h"

namespace {

using Publish::Parameters;
using Publish::PublishSession;
using Publish::ServiceConfig;

// These credentials carry characters that mean something elsewhere: '&' and '=' separate form
// fields, and '%' starts an escape in a form body. The last one turns kUserPassword into
// "Us3r-Pa55%25word" when it is posted. Plain letters would let a missing escape go unnoticed.
const char kFtpUser[] = "pubuser";
const char kFtpPassword[] = "Ftp-S3cret&=";
const char kUserPassword[] = "Us3r-Pa55%word";

// HORTANE_TEST_SUPPORT_DIR has to be a string literal from the build, since it is joined with "/"
// at compile time inside QStringLiteral.
QString SupportScript(const char* name) {
  return QStringLiteral(HORTANE_TEST_SUPPORT_DIR "/") + QLatin1String(name);
}

// The Python with the FTP server's modules: the system's.
QString Python() {
  return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                           : QStringLiteral("python3");
}

// A helper server process; its port from the "PORT <n>" line it prints.
class ServerProcess {
 public:
  // Waits up to 10 seconds for the process to start and up to 30 more for its port line. Lines
  // before that one are read and dropped. For "PORT 40021", mid(5) leaves "40021"; text that is no
  // number becomes 0 and counts as a failed start.
  bool Start(const QStringList& arguments) {
    process_.setProgram(Python());
    process_.setArguments(arguments);
    // Error output stays apart from standard output, so neither the port search nor Output() meets
    // it.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
    if (!process_.waitForStarted(10000)) return false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
      // Lines already buffered are taken first: waitForReadyRead answers true only for new data,
      // so asking it first would wait 200 ms for a line that is already here.
      if (process_.canReadLine() || process_.waitForReadyRead(200)) {
        while (process_.canReadLine()) {
          const QByteArray line = process_.readLine().trimmed();
          if (line.startsWith("PORT ")) {
            port_ = line.mid(5).toInt();
            return port_ > 0;
          }
        }
      }
      // Tested after the reading, so that a server that has ended is given up at once instead of
      // after the full 30 seconds.
      if (process_.state() != QProcess::Running) return false;
    }
    return false;
  }
  ~ServerProcess() {
    // The process must be gone before the members are destroyed. Waiting after kill() also means
    // the owner's folders are no longer in use when they are removed.
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  int Port() const { return port_; }
  // What the server printed since it was ready.
  QString Output() {
    // Collects what has arrived and returns the whole text so far, not just the new part, so tests
    // may call it repeatedly while they wait for a line.
    QCoreApplication::processEvents();
    output_ += QString::fromUtf8(process_.readAllStandardOutput());
    return output_;
  }

 private:
  QProcess process_;
  int port_ = 0;
  QString output_;
};

// An FTP server with explicit TLS, a fresh certificate and one account,
// serving a root that holds the folder "designs".
class FtpsServer {
 public:
  // Both temporary folders must exist before the server gets their paths. The port isn't passed
  // in; it comes back through the "PORT" line, so servers can run side by side.
  bool Start() {
    if (!root_.isValid() || !certs_.isValid()) return false;
    // Lower case on purpose: requests ask for "Designs/" and RemoteFolderOf turns that into
    // "/designs", which has to match this folder.
    QDir(root_.path()).mkpath(QStringLiteral("designs"));
    return server_.Start({SupportScript("ftpsserver.py"), QStringLiteral("tls"),
                          QStringLiteral("--root"), root_.path(), QStringLiteral("--certdir"),
                          certs_.path(), QStringLiteral("--user"), QLatin1String(kFtpUser),
                          QStringLiteral("--password"), QLatin1String(kFtpPassword)});
  }
  QString Server() const { return QStringLiteral("127.0.0.1:%1").arg(server_.Port()); }
  // The certificate a client has to be given to accept this server. The "untrusted certificate"
  // case leaves it out and must fail to connect.
  QString CaFile() const { return certs_.path() + QStringLiteral("/cert.pem"); }
  QString Root() const { return root_.path(); }

 private:
  // The folders are declared before the server, so they are destroyed after it: the process is
  // stopped first and only then are its files deleted.
  QTemporaryDir root_;
  QTemporaryDir certs_;
  ServerProcess server_;
};

// Records message boxes instead of showing them.
class BoxRecorder {
 public:
  BoxRecorder() {
    // The handler holds this object's address, so a recorder must stay where it was made and must
    // live as long as boxes can appear. Each box is answered with OK, which lets the code under
    // test go on without a user.
    previous_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      texts.append(r.text);
      return platform::kIdOk;
    });
  }
  ~BoxRecorder() { platform::SetMessageBoxHandler(previous_); }
  QStringList texts;

 private:
  platform::MessageBoxHandler previous_;
};

// Plain substring search that respects case. An empty log mentions nothing.
bool LogMentions(const QStringList& lines, const QString& text) {
  for (const QString& line : lines) {
    if (line.contains(text)) return true;
  }
  return false;
}

// ---- The sign-in form.

TEST(PublishForm, SignInBodyEscapesEveryReservedCharacter) {
  // The rows cover three shapes of the body: no email gives an empty body, an email alone gives
  // just that field without "signin=1", and both give the full sign-in. A plus must become %2B,
  // since a form reader takes a bare plus for a space; a space itself becomes %20. The letter o
  // with diaeresis becomes its two UTF-8 bytes, %C3%B6.
  struct Case {
    QString email, password;
    QByteArray body;
  };
  const Case cases[] = {
      {QString(), QStringLiteral("secret"), QByteArray()},
      {QStringLiteral("ann@example.com"), QString(), "email=ann%40example.com"},
      {QStringLiteral("a+b@example.com"), QStringLiteral("p&ss=w rd%"),
       "email=a%2Bb%40example.com&password=p%26ss%3Dw%20rd%25&signin=1"},
      {QStringLiteral("j\u00f6@x.de"), QStringLiteral("#?/"),
       "email=j%C3%B6%40x.de&password=%23%3F%2F&signin=1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Publish::SignInBody(c.email, c.password), c.body) << c.email.toStdString();
  }
}

TEST(PublishForm, MissingParameterTextNeverShowsPasswords) {
  // All fields but parms are filled, so that single gap is what makes the parameters incomplete.
  // The password fields are set to show that the text reports only their presence.
  Parameters p;
  p.email = QStringLiteral("ann@example.com");
  p.password = QLatin1String(kUserPassword);
  p.uploadDir = QStringLiteral("designs/");
  p.server = QStringLiteral("ftp.example.com");
  p.ftpUser = QLatin1String(kFtpUser);
  p.ftpPassword = QLatin1String(kFtpPassword);
  EXPECT_TRUE(Publish::HasMissingParameter(p));
  const QString text = Publish::MissingParameterText(p);
  EXPECT_TRUE(text.startsWith(QStringLiteral(
      "Publish error (missing one or more parameters): email=ann@example.com pw=(set) "
      "uploaddir=designs/ server=ftp.example.com parms=")))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QLatin1String(kUserPassword)));
  EXPECT_FALSE(text.contains(QLatin1String(kFtpPassword)));
  // With the password cleared the text must say "(empty)" instead of "(set)", so a user can tell
  // which value is absent without seeing any secret.
  p.password.clear();
  EXPECT_TRUE(Publish::MissingParameterText(p).contains(QStringLiteral("pw=(empty)")));
}

// ---- What the service's page hands over.

TEST(PublishChecks, UploadFolders) {
  // An accepted folder gets a leading slash, loses one trailing slash and is put in lower case:
  // "a/B_c-9/" becomes "/a/b_c-9". Refused are absolute paths, empty parts as in "a//b", dots,
  // spaces and backslashes. Refusing each dot also refuses "..", so a page can't name a folder
  // outside the upload area.
  struct Case {
    const char* folder;
    const char* remote;  // null: refused
  };
  const Case cases[] = {
      {"designs/", "/designs"},
      {"MyDesigns", "/mydesigns"},
      {"a/B_c-9/", "/a/b_c-9"},
      {"../x", nullptr},
      {"a/../b", nullptr},
      {"/abs", nullptr},
      {"a//b", nullptr},
      {"designs//", nullptr},
      {"", nullptr},
      {"/", nullptr},
      {"a b", nullptr},
      {"a\\b", nullptr},
      {"x.y", nullptr},
  };
  for (const Case& c : cases) {
    // Preset to a known word so that a refusal which still wrote to the result would show: on
    // failure the caller's string has to stay as it was.
    QString remote = QStringLiteral("unchanged");
    const bool ok = FtpUpload::RemoteFolderOf(QString::fromUtf8(c.folder), &remote);
    if (c.remote) {
      EXPECT_TRUE(ok) << c.folder;
      EXPECT_EQ(remote, QString::fromUtf8(c.remote)) << c.folder;
    } else {
      EXPECT_FALSE(ok) << c.folder;
      EXPECT_EQ(remote, QStringLiteral("unchanged")) << c.folder;
    }
  }
  QString remote;
  // The limit is 100 characters without the trailing slash: 100 letters pass, 100 letters and a
  // slash pass as well, and 101 letters are refused.
  EXPECT_TRUE(FtpUpload::RemoteFolderOf(QString(100, u'a'), &remote));
  EXPECT_TRUE(FtpUpload::RemoteFolderOf(QString(100, u'a') + u'/', &remote));
  EXPECT_FALSE(FtpUpload::RemoteFolderOf(QString(101, u'a'), &remote));
}

TEST(PublishChecks, ServersAndServiceHosts) {
  ServiceConfig config;
  // The address is written in mixed case and its host isn't repeated in the list. The
  // "design.example.com" row passes only because ServiceHosts() adds the address's own host in
  // lower case.
  config.address = QStringLiteral("https://Design.Example.com/app");
  config.hosts = {QStringLiteral("ftp.example.com")};
  const QStringList hosts = config.ServiceHosts();
  struct Case {
    const char* server;
    bool parses;
    const char* host;
    int port;
    bool allowed;
  };
  // Parsing and permission are separate steps. "ftp.example.com.evil.net" is a well-formed host,
  // so it parses, but it isn't allowed: hosts are compared whole, not by how they begin. Without a
  // port the result is 21; port 0 and 70000 are refused, as are a user name, a path or a space.
  const Case cases[] = {
      {"ftp.example.com", true, "ftp.example.com", 21, true},
      {"FTP.Example.com:2121", true, "ftp.example.com", 2121, true},
      {"design.example.com", true, "design.example.com", 21, true},
      {"evil.example.net", true, "evil.example.net", 21, false},
      {"ftp.example.com.evil.net", true, "ftp.example.com.evil.net", 21, false},
      {"user@ftp.example.com", false, "", 0, false},
      {"ftp.example.com/x", false, "", 0, false},
      {"ftp.example.com:0", false, "", 0, false},
      {"ftp.example.com:70000", false, "", 0, false},
      {"ftp example.com", false, "", 0, false},
      {"", false, "", 0, false},
  };
  for (const Case& c : cases) {
    QString host;
    int port = 0;
    const bool parses = FtpUpload::ParseServer(QString::fromUtf8(c.server), &host, &port);
    EXPECT_EQ(parses, c.parses) << c.server;
    // A refused server has no host or port to compare; the "" and 0 in those rows only fill the
    // columns.
    if (!parses) continue;
    EXPECT_EQ(host, QString::fromUtf8(c.host)) << c.server;
    EXPECT_EQ(port, c.port) << c.server;
    EXPECT_EQ(FtpUpload::IsAllowedHost(host, hosts), c.allowed) << c.server;
  }
}

TEST(PublishChecks, ServicePages) {
  ServiceConfig config;
  EXPECT_FALSE(config.IsConfigured());
  EXPECT_FALSE(config.PublishPage().isValid());
  // Being configured takes an absolute web address. Other schemes are turned down, and so is a
  // bare host name, which has no scheme at all.
  for (const char* address : {"ftp://design.example.com", "file:///etc/passwd", "javascript:1",
                              "design.example.com"}) {
    config.address = QString::fromUtf8(address);
    EXPECT_FALSE(config.IsConfigured()) << address;
  }
  // The address has no path here, so the page name goes directly under the host. The success page
  // takes its host from the argument, not from the address.
  config.address = QStringLiteral("https://design.example.com");
  EXPECT_EQ(config.PublishPage().toString(),
            QStringLiteral("https://design.example.com/publishdesign.php"));
  EXPECT_EQ(config.SuccessPage(QStringLiteral("ftp.example.com")).toString(),
            QStringLiteral("https://ftp.example.com/publishsuccess.php"));
  config.address = QStringLiteral("http://127.0.0.1:8080/service/");
  EXPECT_EQ(config.PublishPage().toString(),
            QStringLiteral("http://127.0.0.1:8080/service/publishdesign.php"));
  EXPECT_EQ(config.SuccessPage(QStringLiteral("127.0.0.1")).toString(),
            QStringLiteral("http://127.0.0.1:8080/publishsuccess.php"));
}

TEST(PublishChecks, ProgramSettingsComeFromDefaultIni) {
  FakeApp app;
  // Asked before the ini file is written and again afterwards. The second answer must differ, so
  // the settings can't be remembered from the first call.
  ServiceConfig none = Publish::ProgramServiceConfig();
  EXPECT_FALSE(none.IsConfigured());
  // The folder and the file name are joined without a separator, so programFolder has to end in
  // one.
  QFile ini(app.programFolder + QStringLiteral("default.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Default_3D]\r\nPublish=https://design.example.com\r\n"
            "PublishHosts=ftp.example.com, upload.example.com\r\nPublishCaFile=/x/ca.pem\r\n");
  // Closing writes out the buffered text; the settings are read from the file right after this.
  ini.close();
  const ServiceConfig config = Publish::ProgramServiceConfig();
  EXPECT_TRUE(config.IsConfigured());
  // The address's own host comes first, then the listed ones in their order. The blank after the
  // comma in PublishHosts must not end up in a host name.
  EXPECT_EQ(config.ServiceHosts(),
            QStringList({QStringLiteral("design.example.com"), QStringLiteral("ftp.example.com"),
                         QStringLiteral("upload.example.com")}));
  EXPECT_EQ(config.caFile, QStringLiteral("/x/ca.pem"));
}

// ---- The published picture.

TEST(PublishPicture, SizeKeepsTheAspectWithinLimits) {
  struct Case {
    QSize picture, published;
  };
  // The longer side decides. 5000 x 2500 is scaled by 3600/5000 = 0.72 to 3600 x 1800, and 100 x
  // 50 by 2.56 to 256 x 128. 300 x 6000 becomes 180 x 3600, so the lower limit of 256 doesn't hold
  // for the shorter side. Sizes between the limits stay as they are.
  const Case cases[] = {
      {{5000, 2500}, {3600, 1800}}, {{100, 50}, {256, 128}},  {{1000, 800}, {1000, 800}},
      {{2000, 6000}, {1200, 3600}}, {{3600, 3600}, {3600, 3600}}, {{300, 6000}, {180, 3600}},
  };
  for (const Case& c : cases) EXPECT_EQ(Publish::PublishedPictureSize(c.picture), c.published);
  // Qt counts a 0 x 0 size as valid, so handing the input back wouldn't do: an empty picture has
  // to give a size with a negative side.
  EXPECT_FALSE(Publish::PublishedPictureSize(QSize(0, 0)).isValid());
}

TEST(PublishPicture, WrittenAsDesignJpgOrRefused) {
  FakeApp app;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString small = dir.filePath(QStringLiteral("small.png"));
  // Below the lower limit, so the written picture has to be enlarged to 256 x 128; a mere copy of
  // the file would fail the size check as well as the format check.
  QImage picture(100, 50, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  ASSERT_TRUE(picture.save(small));
  QDir(dir.path()).mkdir(QStringLiteral("out"));
  const QString out = dir.filePath(QStringLiteral("out"));
  ASSERT_TRUE(Publish::WritePublishedPicture(small, out));
  QImageReader written(out + QStringLiteral("/design.jpg"));
  EXPECT_EQ(written.format(), QByteArray("jpeg"));
  EXPECT_EQ(written.size(), QSize(256, 128));

  // A damaged picture and a missing one are refused, with a log line.
  const QString damaged = dir.filePath(QStringLiteral("damaged.jpg"));
  QFile bad(damaged);
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // The blank after the last escape matters: a hex escape takes in all hex digits that follow it.
  // The rest of the text is no image data, so decoding must fail although the file exists and can
  // be opened.
  bad.write("\xff\xd8\xff\xe0 not really a picture");
  bad.close();
  EXPECT_FALSE(Publish::WritePublishedPicture(damaged, out));
  EXPECT_FALSE(Publish::WritePublishedPicture(dir.filePath(QStringLiteral("none.png")), out));
  // app.logLines gathers the lines of both refusals; this asks for at least one that names the
  // reason.
  EXPECT_TRUE(LogMentions(app.logLines, QStringLiteral("cannot read the picture")));
}

// ---- The publishing steps through fakes.

class FakePage : public Publish::PublishPage {
 public:
  // Posts are kept in order and nothing is sent. After Start() the first entry is the sign-in, so
  // a success page is the second.
  void Post(const QUrl& url, const QByteArray& body) override { posts.push_back({url, body}); }
  // Answers before it returns, where a real page may answer later. That is why tests can look at
  // the outcome right after OnPublishClicked(). An empty optional stands for a page without the
  // expected elements.
  void ReadParameters(std::function<void(std::optional<Parameters>)> answer) override {
    answer(elements);
  }
  std::vector<std::pair<QUrl, QByteArray>> posts;
  std::optional<Parameters> elements;
};

class FakeUi : public Publish::PublishUi {
 public:
  void ShowMessage(const QString& text, unsigned) override { messages.append(text); }
  // An empty picture path plays the user who cancels the prompt. The count lets tests prove that
  // the prompt was never reached.
  bool PromptPicture(QString* path) override {
    ++prompts;
    *path = picture;
    return !picture.isEmpty();
  }
  // Writes a small JPEG at the asked path, or nothing when printWrites is off, which plays a print
  // that failed. The path is recorded either way.
  void PrintDesignPicture(const QString& path) override {
    printed.append(path);
    if (printWrites) {
      QImage image(36, 18, QImage::Format_RGB32);
      image.fill(Qt::green);
      image.save(path, "JPEG");
    }
  }
  // The flag belongs to the caller, so the pointer is dropped again when the progress ends.
  void BeginProgress(const QString&, bool* cancel) override { cancelFlag = cancel; }
  void EndProgress() override { cancelFlag = nullptr; }
  // Lists the folder's files during the call, because the session removes its staging folder in
  // Finish() and the list couldn't be made afterwards. Only the top level is listed.
  FtpUpload::Outcome Upload(const FtpUpload::Request& request) override {
    uploads.push_back(request);
    // What the upload would send.
    stagedFiles = QDir(request.localFolder).entryList(QDir::Files);
    if (uploader) return uploader(request);
    FtpUpload::Outcome outcome;
    outcome.result = uploadResult;
    return outcome;
  }
  void CloseDialog(int result) override { closed = result; }

  QStringList messages;
  QString picture;
  int prompts = 0;
  QStringList printed;
  bool printWrites = true;
  bool* cancelFlag = nullptr;
  std::vector<FtpUpload::Request> uploads;
  QStringList stagedFiles;
  FtpUpload::Result uploadResult = FtpUpload::Result::kOk;
  std::function<FtpUpload::Outcome(const FtpUpload::Request&)> uploader;
  // Optional, so that a dialog left open can be told from one closed with the result 0.
  std::optional<int> closed;
};

// A store in memory. Its map is public so that a test can put a password in beforehand and look at
// what was kept.
class FakeStore : public Publish::SecretStore {
 public:
  explicit FakeStore(bool available) : available_(available) {}
  bool IsAvailable() override { return available_; }
  // Answers even when the store is marked unavailable. A session that skips IsAvailable() would
  // therefore find the password and send it, which the second sign-in case would catch.
  QString Lookup(const QString& email) override {
    auto it = kept.find(email);
    return it == kept.end() ? QString() : it->second;
  }
  // Refuses like a store that isn't there, leaving the map untouched, so an empty map proves that
  // nothing was kept.
  bool Store(const QString& email, const QString& password) override {
    if (!available_) return false;
    kept[email] = password;
    return true;
  }
  void Clear(const QString& email) override { kept.erase(email); }
  std::map<QString, QString> kept;

 private:
  bool available_;
};

// The profile file's whole text.
QString ProfileText() {
  // Reads the raw file instead of asking for keys, so a password would be found whatever section
  // or key it was written under.
  QFile file(platform::GetProfile().FileName());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// Gives each test a configured service, a profile with an email, a real picture to pick and a page
// with complete parameters. Tests then change the one thing they are about. The fake program is
// the first member, so it is built before the others and destroyed after them.
class PublishSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pictures.isValid());
    config.address = QStringLiteral("https://design.example.com");
    config.hosts = {QStringLiteral("ftp.example.com")};
    config.caFile = QStringLiteral("/ca/service.pem");
    // The session takes the account's email from the profile; without this entry there would be no
    // address to sign in with or to look up in the store.
    platform::GetProfile().WriteProfileString(QStringLiteral("Settings"),
                                              QString::fromUtf16(Publish::kEmailKey),
                                              QStringLiteral("ann@example.com"));
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ui.picture = pictures.filePath(QStringLiteral("shot.png"));
    ASSERT_TRUE(image.save(ui.picture));
    // Complete parameters by default; a test that wants a page without them resets this.
    page.elements = Good();
  }

  // Returns a new object on each call, so a test may alter its copy freely. The folder has a
  // capital letter and a trailing slash to show what the session does with both.
  static Parameters Good() {
    Parameters p;
    p.email = QStringLiteral("ann@example.com");
    p.password = QLatin1String(kUserPassword);
    p.uploadDir = QStringLiteral("Designs/");
    p.server = QStringLiteral("ftp.example.com");
    p.parms = QStringLiteral("id=42&k=abc");
    p.ftpUser = QLatin1String(kFtpUser);
    p.ftpPassword = QLatin1String(kFtpPassword);
    return p;
  }

  FakeApp app;
  QTemporaryDir pictures;
  ServiceConfig config;
  FakePage page;
  FakeUi ui;
};

TEST_F(PublishSessionTest, SignInPostsTheStoredAccount) {
  struct Case {
    bool storeAvailable;
    QByteArray body;
  };
  const Case cases[] = {
      {true, "email=ann%40example.com&password=Us3r-Pa55%25word&signin=1"},
      {false, "email=ann%40example.com"},
  };
  for (const Case& c : cases) {
    // The password is put into the store in both rounds. In the second the store says it is
    // unavailable, so the body may hold only the email, although a lookup would succeed.
    FakeStore store(c.storeAvailable);
    store.kept[QStringLiteral("ann@example.com")] = QLatin1String(kUserPassword);
    // A page for each round, so that exactly one post is expected each time.
    FakePage signIn;
    PublishSession session(config, signIn, ui, &store);
    ASSERT_TRUE(session.Start());
    ASSERT_EQ(signIn.posts.size(), 1u);
    EXPECT_EQ(signIn.posts[0].first, QUrl(QStringLiteral("https://design.example.com/publishdesign.php")));
    EXPECT_EQ(signIn.posts[0].second, c.body);
  }
}

TEST_F(PublishSessionTest, UnconfiguredServiceContactsNothing) {
  FakeStore store(true);
  // An empty configuration. Start() must report it once and post nothing; Publish() must refuse as
  // well, even though it is given complete parameters and Start() has already failed.
  PublishSession session(ServiceConfig{}, page, ui, &store);
  EXPECT_FALSE(session.Start());
  EXPECT_TRUE(page.posts.empty());
  EXPECT_EQ(ui.messages, QStringList{platform::LoadString(Publish::kIdNotConfigured)});
  EXPECT_EQ(session.Publish(Good()), PublishSession::Run::kNotConfigured);
  EXPECT_TRUE(ui.uploads.empty());
}

TEST_F(PublishSessionTest, PublishedRunUploadsThePictureAndPostsTheParameters) {
  FakeStore store(false);
  PublishSession session(config, page, ui, &store);
  // Posts the sign-in, which is why two posts are expected below and the success page is the one
  // at index 1.
  ASSERT_TRUE(session.Start());
  std::optional<PublishSession::Run> run;
  // The fake page answers at once, so the whole run, upload included, is over when this call
  // returns and the captured result can be read.
  session.OnPublishClicked([&](PublishSession::Run r) { run = r; });
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(*run, PublishSession::Run::kPublished);
  ASSERT_EQ(ui.uploads.size(), 1u);
  const FtpUpload::Request& request = ui.uploads[0];
  // The trailing slash is gone but the capital is kept: the request carries the checked name as
  // the page gave it, and the change to lower case belongs to RemoteFolderOf.
  EXPECT_EQ(request.uploadFolder, QStringLiteral("Designs"));
  EXPECT_EQ(request.server, QStringLiteral("ftp.example.com"));
  EXPECT_EQ(request.user, QLatin1String(kFtpUser));
  EXPECT_EQ(request.password, QLatin1String(kFtpPassword));
  EXPECT_EQ(request.caFile, QStringLiteral("/ca/service.pem"));
  EXPECT_EQ(ui.stagedFiles, QStringList{QStringLiteral("design.jpg")});
  // The staging folder is private.
  EXPECT_EQ(QFile::permissions(session.StagingFolder()) &
                (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                 QFile::WriteOther | QFile::ExeOther),
            QFile::Permissions());
  // The success page is on the FTP server's host, not on the address's, and its body is the page's
  // parms text unchanged. The '=' and '&' in it already separate fields, so escaping them would
  // break it.
  ASSERT_EQ(page.posts.size(), 2u);
  EXPECT_EQ(page.posts[1].first, QUrl(QStringLiteral("https://ftp.example.com/publishsuccess.php")));
  EXPECT_EQ(page.posts[1].second, QByteArray("id=42&k=abc"));
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(u'|').toStdString();
  // Success doesn't close the dialog; it stays open to show the success page.
  EXPECT_FALSE(ui.closed.has_value());

  // The path is copied first because the check after Finish() is that this very folder is gone.
  const QString staging = session.StagingFolder();
  EXPECT_TRUE(QFileInfo::exists(staging));
  session.Finish();
  EXPECT_FALSE(QFileInfo::exists(staging));
}

// Hortane Photo publishes its plan: printed into the upload folder as the
// design picture, without asking for a picture; a print that wrote nothing
// (already reported) does not stop the upload.
TEST_F(PublishSessionTest, ThePhotoEditionPublishesItsPrintedPlan) {
  // The edition applies while this object lives. It has to be set before the sessions are made and
  // must cover the whole loop.
  ScopedEdition edition(Edition::Photo);
  EXPECT_EQ(Publish::PublishTitleId(), Publish::kIdPublishDesignTitle);
  for (const bool writes : {true, false}) {
    SCOPED_TRACE(writes ? "printed" : "print failed");
    FakeStore store(false);
    FakeUi photoUi;
    photoUi.printWrites = writes;
    PublishSession session(config, page, photoUi, &store);
    ASSERT_TRUE(session.Start());
    EXPECT_EQ(session.Publish(Good()), PublishSession::Run::kPublished);
    // The plan is printed straight into the staging folder under the name the upload expects, so
    // the picture prompt has no part in this edition.
    EXPECT_EQ(photoUi.prompts, 0);
    ASSERT_EQ(photoUi.printed.size(), 1);
    EXPECT_EQ(photoUi.printed[0],
              QDir(session.StagingFolder()).filePath(QStringLiteral("design.jpg")));
    // One upload in both rounds. When the print wrote nothing the folder is empty, and the run
    // still counts as published.
    EXPECT_EQ(photoUi.uploads.size(), 1u);
    EXPECT_EQ(photoUi.stagedFiles,
              writes ? QStringList{QStringLiteral("design.jpg")} : QStringList{});
    session.Finish();
  }
}

TEST(PublishPicture, ThePhotoEditionsDesignPictureFollowsTheDrawing) {
  const struct {
    Point2 drawing;
    QSize size;
  } cases[] = {
      {Point2(400.0f, 200.0f), QSize(3600, 1800)},
      {Point2(200.0f, 400.0f), QSize(1800, 3600)},
      {Point2(25.0f, 25.0f), QSize(3600, 3600)},
      {Point2(0.0f, 0.0f), QSize(3600, 3600)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Publish::DesignPictureSize(c.drawing), c.size) << c.drawing.x << " x " << c.drawing.y;
  }
  // No edition is set here, so this also fails if a test before it left the Photo edition in
  // force.
  EXPECT_EQ(Publish::PublishTitleId(), Publish::kIdPublishTitle);
}

TEST_F(PublishSessionTest, RefusedAndFailedRuns) {
  struct Case {
    const char* name;
    std::function<void(Parameters&)> change;
    PublishSession::Run run;
    QString message;
  };
  // Each row spoils one field of otherwise good parameters, so the result can be put down to that
  // field. The last row has no exact message; there the number of messages and the absence of the
  // password are checked.
  const Case cases[] = {
      {"server outside the service", [](Parameters& p) { p.server = QStringLiteral("evil.example.net"); },
       PublishSession::Run::kRefused,
       platform::FormatWithArg(platform::LoadString(Publish::kIdServerRefused),
                               QStringLiteral("evil.example.net"))},
      {"folder with ..", [](Parameters& p) { p.uploadDir = QStringLiteral("../x"); },
       PublishSession::Run::kRefused,
       platform::FormatWithArg(platform::LoadString(Publish::kIdFolderRefused),
                               QStringLiteral("../x"))},
      {"absolute folder", [](Parameters& p) { p.uploadDir = QStringLiteral("/abs"); },
       PublishSession::Run::kRefused,
       platform::FormatWithArg(platform::LoadString(Publish::kIdFolderRefused),
                               QStringLiteral("/abs"))},
      {"no FTP account", [](Parameters& p) { p.ftpPassword.clear(); },
       PublishSession::Run::kMissing, QString()},
  };
  for (const Case& c : cases) {
    // Separate fakes for each row, so counts start at zero. The picture is set so that a run which
    // wrongly got past the checks would go on to an upload and be noticed.
    FakePage casePage;
    FakeUi caseUi;
    caseUi.picture = ui.picture;
    FakeStore store(false);
    Parameters p = Good();
    c.change(p);
    PublishSession session(config, casePage, caseUi, &store);
    EXPECT_EQ(session.Publish(p), c.run) << c.name;
    EXPECT_TRUE(caseUi.uploads.empty()) << c.name;
    // The checks come before the prompt: a user isn't asked to choose a picture for an upload that
    // can't happen.
    EXPECT_EQ(caseUi.prompts, 0) << c.name;
    ASSERT_EQ(caseUi.messages.size(), 1) << c.name;
    if (!c.message.isEmpty()) EXPECT_EQ(caseUi.messages[0], c.message) << c.name;
    EXPECT_FALSE(caseUi.messages[0].contains(QLatin1String(kFtpPassword))) << c.name;
    EXPECT_FALSE(caseUi.closed.has_value()) << c.name;
  }
  EXPECT_TRUE(LogMentions(app.logLines, QStringLiteral("does not belong to the publishing service")));
  // The log collects the lines of all rows above, so one pass at the end covers each refusal.
  for (const QString& line : app.logLines) {
    EXPECT_FALSE(line.contains(QLatin1String(kFtpPassword))) << line.toStdString();
    EXPECT_FALSE(line.contains(QLatin1String(kUserPassword))) << line.toStdString();
  }
}

TEST_F(PublishSessionTest, MissingElementsKeepTheProfileValues) {
  FakeStore store(false);
  PublishSession session(config, page, ui, &store);
  ASSERT_TRUE(session.Start());
  page.elements.reset();
  // Start() has already taken the email from the profile, and a page without elements must not
  // wipe it: the message still names it. The store is unavailable, so the password is reported as
  // empty.
  EXPECT_EQ(session.Publish(std::nullopt), PublishSession::Run::kMissing);
  ASSERT_EQ(ui.messages.size(), 1);
  EXPECT_TRUE(ui.messages[0].contains(QStringLiteral("email=ann@example.com pw=(empty)")))
      << ui.messages[0].toStdString();
  EXPECT_TRUE(ui.uploads.empty());
}

TEST_F(PublishSessionTest, CanceledAndFailedUploads) {
  struct Case {
    const char* name;
    QString picture;
    FtpUpload::Result upload;
    PublishSession::Run run;
    int message;
    bool closes;
  };
  // Cancelling and failing end differently. A cancel, at the prompt or during the upload, closes
  // the dialog; a failed connection or transfer leaves it open. In the first row the upload is set
  // to succeed, so only the empty picture can be the cause of the cancel.
  const Case cases[] = {
      {"picture prompt canceled", QString(), FtpUpload::Result::kOk,
       PublishSession::Run::kCanceled, Publish::kIdPublishCanceled, true},
      {"upload canceled", ui.picture, FtpUpload::Result::kCanceled,
       PublishSession::Run::kCanceled, Publish::kIdPublishCanceled, true},
      {"connection failed", ui.picture, FtpUpload::Result::kConnectFailed,
       PublishSession::Run::kFailed, Publish::kIdPublishError, false},
      {"transfer failed", ui.picture, FtpUpload::Result::kTransferFailed,
       PublishSession::Run::kFailed, Publish::kIdPublishError, false},
  };
  for (const Case& c : cases) {
    FakePage casePage;
    FakeUi caseUi;
    caseUi.picture = c.picture;
    caseUi.uploadResult = c.upload;
    FakeStore store(false);
    PublishSession session(config, casePage, caseUi, &store);
    EXPECT_EQ(session.Publish(Good()), c.run) << c.name;
    EXPECT_EQ(caseUi.messages, QStringList{platform::LoadString(c.message)}) << c.name;
    EXPECT_EQ(caseUi.closed.has_value(), c.closes) << c.name;
    // 0 is the value of QDialog::Rejected, so a cancelled run can't be taken for a finished one.
    if (c.closes) EXPECT_EQ(*caseUi.closed, 0) << c.name;
    // The success page is told nothing unless the upload succeeded.
    EXPECT_TRUE(casePage.posts.empty()) << c.name;
  }
}

TEST_F(PublishSessionTest, PasswordGoesToTheSecretStoreOnlyNeverTheProfile) {
  // An older version's password in the profile goes at once.
  ASSERT_TRUE(platform::GetProfile().WriteProfileBinary(
      QStringLiteral("Settings"), QStringLiteral("BrightfolioPW"), QByteArray("\x12\x34\x56", 3)));
  // The old entry is written once, before the loop, so the first round is the one that shows its
  // removal. The second round shows that a store which works doesn't bring it back.
  for (bool available : {false, true}) {
    FakeStore store(available);
    PublishSession session(config, page, ui, &store);
    ASSERT_TRUE(session.Start());
    // Checked straight after Start(): the old entry has to go even if the user never publishes.
    EXPECT_FALSE(ProfileText().contains(QStringLiteral("BrightfolioPW"), Qt::CaseInsensitive));
    // The password that may be kept is the one from the page's elements; the store starts empty in
    // both rounds.
    session.OnPublishClicked();
    session.Finish();
    // The email is meant to stay in the profile; only the password is barred from it.
    EXPECT_EQ(platform::GetProfile().GetProfileString(QStringLiteral("Settings"),
                                                      QString::fromUtf16(Publish::kEmailKey)),
              QStringLiteral("ann@example.com"));
    const QString profile = ProfileText();
    EXPECT_FALSE(profile.contains(QLatin1String(kUserPassword))) << available;
    EXPECT_FALSE(profile.contains(QStringLiteral("BrightfolioPW"), Qt::CaseInsensitive));
    if (available) {
      EXPECT_EQ(store.Lookup(QStringLiteral("ann@example.com")), QLatin1String(kUserPassword));
    } else {
      EXPECT_TRUE(store.kept.empty());
    }
  }
}

TEST(PublishSecrets, NoDesktopStoreKeepsNothing) {
  // The tests run without a session bus: the store must say so and keep
  // nothing, without asking anyone.
  auto store = Publish::MakeDesktopSecretStore();
  EXPECT_FALSE(store->IsAvailable());
  EXPECT_FALSE(store->Store(QStringLiteral("ann@example.com"), QLatin1String(kUserPassword)));
  EXPECT_TRUE(store->Lookup(QStringLiteral("ann@example.com")).isEmpty());
}

// ---- The dialog's web module.

TEST(PublishWebModule, LoadsBesideTheProgramOrSaysWhyNot) {
  // Beside the test binary, as beside the programs.
  QString error;
  EXPECT_NE(Publish::LoadWebModule(&error), nullptr) << error.toStdString();
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();

  // A folder without it, and one with a file of its name that is no
  // library: no module, and the reason.
  QTemporaryDir missing;
  QTemporaryDir broken;
  ASSERT_TRUE(missing.isValid() && broken.isValid());
  {
    // The braces around this close the file before the loader is given the folder, so the text is
    // on disk by then.
    QFile file(broken.filePath(QStringLiteral("hortane_publishweb.so")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
  }
  struct Case {
    QString folder;
    const char* reason;
  };
  // The first reason is checked in full. For the broken file only the name is required, because
  // the rest of that text isn't fixed by the test.
  for (const Case& c : {Case{missing.path(), "hortane_publishweb.so is missing"},
                        Case{broken.path(), "hortane_publishweb.so"}}) {
    // Emptied so that the text found below comes from this round.
    error.clear();
    EXPECT_EQ(Publish::LoadWebModuleFrom(c.folder, &error), nullptr) << c.reason;
    EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
  }
}

// ---- The upload against local servers.

class FtpUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(local.isValid());
    QDir(local.path()).mkpath(QStringLiteral("sub"));
    // 70000 bytes are more than the 16384 that one TLS record can hold, so the file needs at least
    // five records and a transfer cut short would show in the comparison.
    WriteFile(QStringLiteral("design.jpg"), QByteArray(70000, 'j'));
    WriteFile(QStringLiteral("sub/notes.txt"), "notes");
  }
  void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(local.filePath(name));
    // An ASSERT leaves only the function it stands in, which must return void. A failure here is
    // reported, but SetUp() carries on with its next line.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // A request that succeeds against an FtpsServer. Failure tests change one field of it. The
  // timeouts bound how long a silent server can hold up a test.
  FtpUpload::Request RequestFor(const QString& server, const QString& caFile) {
    FtpUpload::Request request;
    request.localFolder = local.path();
    request.uploadFolder = QStringLiteral("Designs/");
    request.server = server;
    // The host without its port: the port is split off by ParseServer before the host is compared
    // with this list.
    request.allowedHosts = {QStringLiteral("127.0.0.1")};
    request.user = QLatin1String(kFtpUser);
    request.password = QLatin1String(kFtpPassword);
    request.caFile = caFile;
    request.connectTimeoutSec = 10;
    request.stallTimeoutSec = 20;
    return request;
  }
  void ExpectNoPasswordLogged() {
    for (const QString& line : app.logLines) {
      EXPECT_FALSE(line.contains(QLatin1String(kFtpPassword))) << line.toStdString();
    }
  }

  FakeApp app;
  QTemporaryDir local;
};

TEST_F(FtpUploadTest, GoodUploadArrivesWhole) {
  FtpsServer server;
  ASSERT_TRUE(server.Start());
  // Starts below zero so that a first report of 0 is accepted. From then on the percentage may
  // repeat but never fall, and it has to end at 100.
  int last = -1;
  const FtpUpload::Outcome outcome =
      FtpUpload::UploadTree(RequestFor(server.Server(), server.CaFile()), [&](int percent) {
        EXPECT_GE(percent, last);
        last = percent;
        // True means go on; false would cancel the upload.
        return true;
      });
  EXPECT_EQ(outcome.result, FtpUpload::Result::kOk) << outcome.error.toStdString();
  EXPECT_EQ(last, 100);
  // Found under "designs" although the request said "Designs/", which shows that the folder was
  // put in lower case on the way.
  QFile design(server.Root() + QStringLiteral("/designs/design.jpg"));
  ASSERT_TRUE(design.open(QIODevice::ReadOnly));
  EXPECT_EQ(design.readAll(), QByteArray(70000, 'j'));
  // Only "designs" was made on the server beforehand, so the upload has to create "sub" itself.
  QFile notes(server.Root() + QStringLiteral("/designs/sub/notes.txt"));
  ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
  EXPECT_EQ(notes.readAll(), QByteArray("notes"));
  EXPECT_TRUE(LogMentions(app.logLines, QStringLiteral("Uploading ")));
  EXPECT_TRUE(LogMentions(app.logLines, QStringLiteral("Upload successful")));
  ExpectNoPasswordLogged();
}

TEST_F(FtpUploadTest, FailuresAreReportedClearly) {
  FtpsServer server;
  ASSERT_TRUE(server.Start());
  ServerProcess dropping;
  // A second server in its "drop" mode, which takes no account or certificate. It has its own
  // port, so the good server stays available to the other rows.
  ASSERT_TRUE(dropping.Start({SupportScript("ftpsserver.py"), QStringLiteral("drop")}));
  const QString dropServer = QStringLiteral("127.0.0.1:%1").arg(dropping.Port());

  struct Case {
    const char* name;
    std::function<void(FtpUpload::Request&)> change;
    FtpUpload::Result result;
    const char* logged;
  };
  // The refused rows are decided from the request alone. The wrong password and the unknown
  // certificate both end as a failed connection. "nothere" is a valid name, so it gets as far as
  // the server and fails there: the upload folder itself must exist, while folders below it are
  // made.
  const Case cases[] = {
      {"wrong password", [](FtpUpload::Request& r) { r.password = QStringLiteral("wrong-one"); },
       FtpUpload::Result::kConnectFailed, "Unable to connect to"},
      {"untrusted certificate", [](FtpUpload::Request& r) { r.caFile.clear(); },
       FtpUpload::Result::kConnectFailed, "Unable to connect to"},
      {"host outside the service",
       [](FtpUpload::Request& r) { r.allowedHosts = {QStringLiteral("ftp.example.com")}; },
       FtpUpload::Result::kRefused, "does not belong to the publishing service"},
      {"folder with ..", [](FtpUpload::Request& r) { r.uploadFolder = QStringLiteral("../etc"); },
       FtpUpload::Result::kRefused, "not a valid upload folder"},
      {"missing remote folder",
       [](FtpUpload::Request& r) { r.uploadFolder = QStringLiteral("nothere"); },
       FtpUpload::Result::kFolderFailed, "Unable to change to remote dir /nothere"},
      {"dropped connection", [&](FtpUpload::Request& r) { r.server = dropServer; },
       FtpUpload::Result::kConnectFailed, "Unable to connect to"},
  };
  for (const Case& c : cases) {
    // Emptied so that a line from an earlier row can't satisfy this one.
    app.logLines.clear();
    FtpUpload::Request request = RequestFor(server.Server(), server.CaFile());
    c.change(request);
    const FtpUpload::Outcome outcome = FtpUpload::UploadTree(request, [](int) { return true; });
    EXPECT_EQ(outcome.result, c.result) << c.name << ": " << outcome.error.toStdString();
    EXPECT_FALSE(outcome.error.isEmpty()) << c.name;
    EXPECT_TRUE(LogMentions(app.logLines, QString::fromUtf8(c.logged)))
        << c.name << ": " << app.logLines.join(u'|').toStdString();
    EXPECT_FALSE(LogMentions(app.logLines, QStringLiteral("Upload successful"))) << c.name;
    ExpectNoPasswordLogged();
  }
  // One server served all rows, so a single look at its root shows that no failed run left a
  // picture or a folder "etc" behind.
  EXPECT_FALSE(QFileInfo::exists(server.Root() + QStringLiteral("/designs/design.jpg")));
  EXPECT_FALSE(QFileInfo::exists(server.Root() + QStringLiteral("/etc")));
}

TEST_F(FtpUploadTest, CancelStopsTheUpload) {
  FtpsServer server;
  ASSERT_TRUE(server.Start());
  const FtpUpload::Outcome outcome =
      FtpUpload::UploadTree(RequestFor(server.Server(), server.CaFile()), [](int) { return false; });
  EXPECT_EQ(outcome.result, FtpUpload::Result::kCanceled);
  EXPECT_TRUE(LogMentions(app.logLines, QStringLiteral("Upload canceled")));
  EXPECT_FALSE(LogMentions(app.logLines, QStringLiteral("Upload successful")));
}

// ---- The dialog's web view against a local web server.

const char kPublishPage[] = R"HTML(<!DOCTYPE html>
<html><body>
<form>
<input id="email" value="ann@example.com">
<input id="password" type="password" value="%1">
<input id="uploaddir" value="Designs/">
<input id="server" value="%2">
<input id="parms" value="token=abc123">
<input id="ftpuser" value="%3">
<input id="ftppassword" type="password" value="%4">
<button id="publish" type="submit">Publish</button>
<a id="cancel" href="#">Cancel</a>
</form>
</body></html>
)HTML";

const char kSuccessPage[] = R"HTML(<!DOCTYPE html>
<html><body><p id="done">Published</p><a id="close" href="#"><span>Close</span></a></body></html>
)HTML";

// Keeps the event loop running while it waits; a plain sleep would stop the web view and the
// signals it depends on. The condition is tried before the clock is read, so it runs at least
// once. The limit is checked only between tries, so a condition that itself waits 3 seconds can
// exceed it by about that much.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  return true;
}

TEST(PublishDialog, SignInPublishAndSuccessPage) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    GTEST_SKIP() << "the web view needs a display";
  FakeApp app;
  BoxRecorder boxes;
  FtpsServer ftp;
  ASSERT_TRUE(ftp.Start());
  QTemporaryDir site;
  ASSERT_TRUE(site.isValid());
  {
    // Both files are closed at the end of this block, before the web server starts, so it can't
    // serve a page that is half written.
    QFile page(site.filePath(QStringLiteral("publishdesign.php")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // All four values are passed to a single arg() call, which replaces the markers in one pass.
    // With chained calls a '%' inside a password could be taken for a marker.
    page.write(QString::fromLatin1(kPublishPage)
                   .arg(QLatin1String(kUserPassword), ftp.Server(), QLatin1String(kFtpUser),
                        QLatin1String(kFtpPassword))
                   .toUtf8());
    QFile success(site.filePath(QStringLiteral("publishsuccess.php")));
    ASSERT_TRUE(success.open(QIODevice::WriteOnly));
    success.write(kSuccessPage);
  }
  ServerProcess web;
  ASSERT_TRUE(web.Start({SupportScript("publishwebserver.py"), site.path()}));

  QTemporaryDir pictures;
  const QString shot = pictures.filePath(QStringLiteral("shot.png"));
  // Above the size limit on purpose: 5000 x 2500 has to arrive on the FTP server as 3600 x 1800,
  // so the check there also shows that the picture was scaled and not just copied.
  QImage image(5000, 2500, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  ASSERT_TRUE(image.save(shot));
  // Stands in for the user's choice in the file dialog: it accepts at once with the picture above,
  // so no real dialog blocks the test.
  const FileDialogRunner previousRunner = SetFileDialogRunner([&](const FileDialogRequest&) {
    FileDialogAnswer answer;
    answer.accepted = true;
    answer.path = shot;
    return answer;
  });

  platform::GetProfile().WriteProfileString(QStringLiteral("Settings"),
                                            QString::fromUtf16(Publish::kEmailKey),
                                            QStringLiteral("ann@example.com"));
  ServiceConfig config;
  config.address = QStringLiteral("http://127.0.0.1:%1").arg(web.Port());
  config.caFile = ftp.CaFile();
  auto store = std::make_unique<FakeStore>(true);
  store->kept[QStringLiteral("ann@example.com")] = QLatin1String(kUserPassword);
  // The dialog takes over the store below, so this plain pointer may be used only while the dialog
  // exists.
  FakeStore* keptStore = store.get();

  std::optional<int> result;
  {
    PublishDlg dialog(nullptr, config, std::move(store));
    QObject::connect(&dialog, &QDialog::finished, [&](int r) { result = r; });
    bool loaded = false;
    // Connected before Start(), so that even a very quick first load is noticed.
    QObject::connect(dialog.WebView()->page(), &QWebEnginePage::loadFinished,
                     [&](bool ok) { loaded = ok; });
    dialog.show();
    ASSERT_TRUE(dialog.Start());
    ASSERT_TRUE(WaitFor([&] { return loaded; }, 60000)) << "the publish page did not load";
    // The web server's own output proves what was really sent: the stored password arrived
    // escaped, with its '%' as %25.
    EXPECT_TRUE(web.Output().contains(QStringLiteral(
        "POST /publishdesign.php email=ann%40example.com&password=Us3r-Pa55%25word&signin=1")))
        << web.Output().toStdString();

    // The page's own click on "publish" (the program's hook is in place once
    // the page is ready).
    loaded = false;
    // Clicks, waits 3 seconds for the server to see the success page, and clicks again if it
    // didn't. A click made before the hook is in place has no effect, so a single one could leave
    // the test waiting in vain.
    ASSERT_TRUE(WaitFor(
        [&] {
          dialog.WebView()->page()->runJavaScript(
              QStringLiteral("document.getElementById('publish').click();"));
          return WaitFor([&] { return web.Output().contains(QStringLiteral("publishsuccess.php")); },
                         3000);
        },
        60000))
        << "no success page: " << boxes.texts.join(u'|').toStdString();
    EXPECT_TRUE(web.Output().contains(QStringLiteral("POST /publishsuccess.php token=abc123")))
        << web.Output().toStdString();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    // Looks at the file in the FTP server's root, so prompt, scaling and upload are checked
    // together.
    QImageReader uploaded(ftp.Root() + QStringLiteral("/designs/design.jpg"));
    EXPECT_EQ(uploaded.size(), QSize(3600, 1800));

    ASSERT_TRUE(WaitFor([&] { return loaded; }, 60000)) << "the success page did not load";
    // Copied while the dialog is there to be asked; the folder must still exist now and must be
    // gone once the dialog has ended.
    const QString staging = dialog.Session().StagingFolder();
    EXPECT_TRUE(QFileInfo::exists(staging));
    // "close" (a click inside it counts) ends the dialog with OK.
    ASSERT_TRUE(WaitFor(
        [&] {
          // Clicks the span inside the link, not the link itself, so the event starts at a child
          // element. Repeated until the dialog reports a result, for the same reason as the
          // publish click.
          dialog.WebView()->page()->runJavaScript(
              QStringLiteral("document.querySelector('#close span').click();"));
          return WaitFor([&] { return result.has_value(); }, 2000);
        },
        30000));
    EXPECT_EQ(*result, QDialog::Accepted);
    EXPECT_FALSE(QFileInfo::exists(staging));
    // Still one entry, so publishing added no second account. This has to stay inside the block,
    // because the store goes with the dialog.
    EXPECT_EQ(keptStore->kept.size(), 1u);
  }
  // Read after the dialog is destroyed, so anything written while it closed is included.
  EXPECT_FALSE(ProfileText().contains(QLatin1String(kUserPassword)));
  for (const QString& line : app.logLines) {
    EXPECT_FALSE(line.contains(QLatin1String(kFtpPassword))) << line.toStdString();
    EXPECT_FALSE(line.contains(QLatin1String(kUserPassword))) << line.toStdString();
  }
  SetFileDialogRunner(previousRunner);
}

}  // namespace
