#include "platform/pathresolver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/qtprint.h"

using platform::PathResolver;

namespace {

void MakeFile(const QString& path) {
  QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

void MakeLink(const QString& target, const QString& link) {
  ASSERT_TRUE(QFile::link(target, link)) << link.toStdString();
}

// A root with a small data tree, a folder outside it, and links that stay
// inside or lead out. Refusals are recorded.
class PathResolverTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    top_ = tmp_.path() + QLatin1Char('/');
    root_ = top_ + QStringLiteral("root/");
    MakeFile(root_ + QStringLiteral("data/ui/CtrlPoint.tga"));
    MakeFile(root_ + QStringLiteral("Custom Data/scene/x.jpg"));
    MakeFile(top_ + QStringLiteral("outside/secret.txt"));
    MakeLink(top_ + QStringLiteral("outside"), root_ + QStringLiteral("data/evil"));
    MakeLink(top_ + QStringLiteral("outside/secret.txt"), root_ + QStringLiteral("data/evil.tga"));
    MakeLink(root_ + QStringLiteral("data/ui"), root_ + QStringLiteral("data/good"));
    MakeLink(top_ + QStringLiteral("outside/missing"), root_ + QStringLiteral("data/dangling"));
    ASSERT_TRUE(resolver_.AddRoot(root_));
    resolver_.SetLogSink([this](const QString& line) { log_.append(line); });
  }

  QTemporaryDir tmp_;
  QString top_, root_;
  PathResolver resolver_;
  QStringList log_;
};

TEST_F(PathResolverTest, ResolvesStoredPathsInsideTheRoot) {
  struct Case {
    const char* stored;
    const char* expected;  // relative to the root
  };
  const Case cases[] = {
      {"data\\ui\\CtrlPoint.tga", "data/ui/CtrlPoint.tga"},
      {"DATA\\UI\\ctrlpoint.TGA", "data/ui/CtrlPoint.tga"},
      {"data/ui/CtrlPoint.tga", "data/ui/CtrlPoint.tga"},
      {".\\data\\.\\ui\\\\\\CtrlPoint.tga", "data/ui/CtrlPoint.tga"},
      {"data\\ui\\", "data/ui/"},
      {"custom data\\SCENE\\X.JPG", "Custom Data/scene/x.jpg"},
      // Missing components are kept as given once matching stops.
      {"Data\\UI\\New\\File.tga", "data/ui/New/File.tga"},
      {"data\\Missing\\ui\\x.tga", "data/Missing/ui/x.tga"},
      // A link that stays inside the root is followed but kept in the result.
      {"data\\GOOD\\ctrlpoint.tga", "data/good/CtrlPoint.tga"},
      // "..." is an ordinary name.
      {"data\\...", "data/..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolver_.Resolve(QString::fromUtf8(c.stored), root_),
              root_ + QString::fromUtf8(c.expected))
        << c.stored;
  }
  EXPECT_TRUE(log_.isEmpty()) << log_.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PathResolverTest, RefusesPathsThatLeaveTheRootAndLogsThem) {
  const QString cases[] = {
      QStringLiteral("..\\outside\\secret.txt"),
      QStringLiteral("data\\..\\..\\outside\\secret.txt"),
      QStringLiteral("data\\ui\\.."),
      QStringLiteral("C:\\data\\ui\\CtrlPoint.tga"),
      QStringLiteral("c:data"),
      QStringLiteral("data\\evil\\secret.txt"),   // link to a folder outside
      QStringLiteral("DATA\\EVIL\\newfile.txt"),  // ... also for a file to be written
      QStringLiteral("data\\Evil.TGA"),           // link to a file outside
      QStringLiteral("data\\dangling"),           // a dangling link is not a missing file
      QStringLiteral("\\etc\\passwd"),
      QStringLiteral("/etc/passwd"),
      top_ + QStringLiteral("outside/secret.txt"),
      QStringLiteral("data\\ui\\x") + QChar(0) + QStringLiteral("y"),
      QString(PathResolver::kMaxPathLength + 1, QLatin1Char('a')),
  };
  for (const QString& stored : cases) {
    log_.clear();
    EXPECT_EQ(resolver_.Resolve(stored, root_), QString()) << stored.left(80).toStdString();
    ASSERT_EQ(log_.size(), 1) << stored.left(80).toStdString();
    EXPECT_TRUE(log_[0].startsWith(QStringLiteral("Refused the path"))) << log_[0].toStdString();
  }
}

TEST_F(PathResolverTest, AbsolutePathsInsideARootAreMatchedToo) {
  EXPECT_EQ(resolver_.Resolve(root_ + QStringLiteral("data/ui/CtrlPoint.tga"), QString()),
            root_ + QStringLiteral("data/ui/CtrlPoint.tga"));
  QString backslashed = root_ + QStringLiteral("DATA\\ui\\ctrlpoint.tga");
  backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
  EXPECT_EQ(resolver_.Resolve(backslashed, QString()),
            root_ + QStringLiteral("data/ui/CtrlPoint.tga"));
}

TEST_F(PathResolverTest, NeedsAnAbsoluteBaseForRelativePaths) {
  EXPECT_EQ(resolver_.Resolve(QStringLiteral("data\\ui"), QString()), QString());
  EXPECT_EQ(resolver_.Resolve(QStringLiteral("data\\ui"), QStringLiteral("root/")), QString());
  EXPECT_EQ(log_.size(), 2);
  // An empty path is no path, not a refusal.
  EXPECT_EQ(resolver_.Resolve(QString(), root_), QString());
  EXPECT_EQ(log_.size(), 2);
}

TEST_F(PathResolverTest, NamesDifferingOnlyInCaseResolveTheSameWayEveryTime) {
  for (const char* name : {"tie.txt", "Tie.txt", "TIE.txt"})
    MakeFile(root_ + QStringLiteral("case/") + QLatin1String(name));
  EXPECT_EQ(resolver_.Resolve(QStringLiteral("case\\tIe.TXT"), root_),
            root_ + QStringLiteral("case/TIE.txt"));
  // An exact match wins over the sorted order.
  EXPECT_EQ(resolver_.Resolve(QStringLiteral("case\\tie.txt"), root_),
            root_ + QStringLiteral("case/tie.txt"));
}

TEST_F(PathResolverTest, ManyComponentsAreHandled) {
  QString stored;
  for (int i = 0; i < 2000; ++i) stored += QStringLiteral("a\\");
  QString expected = root_ + QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/'));
  EXPECT_EQ(resolver_.Resolve(stored, root_), expected);
}

TEST_F(PathResolverTest, RootsAreCheckedWithTheirLinksResolved) {
  PathResolver resolver;
  // A root registered through a link, and one that does not exist yet.
  MakeLink(root_, top_ + QStringLiteral("rootlink"));
  EXPECT_TRUE(resolver.AddRoot(top_ + QStringLiteral("rootlink/./")));
  EXPECT_TRUE(resolver.AddRoot(top_ + QStringLiteral("later")));
  EXPECT_FALSE(resolver.AddRoot(top_ + QStringLiteral("later/")));
  EXPECT_FALSE(resolver.AddRoot(QStringLiteral("relative/")));
  EXPECT_EQ(resolver.Roots(),
            QStringList({top_ + QStringLiteral("rootlink/"), top_ + QStringLiteral("later/")}));

  EXPECT_EQ(resolver.Resolve(QStringLiteral("data\\ui\\ctrlpoint.tga"), root_),
            root_ + QStringLiteral("data/ui/CtrlPoint.tga"));
  EXPECT_EQ(resolver.Resolve(QStringLiteral("x.txt"), top_ + QStringLiteral("later/")),
            top_ + QStringLiteral("later/x.txt"));
  EXPECT_EQ(resolver.Resolve(QStringLiteral("x.txt"), top_ + QStringLiteral("outside/")),
            QString());

  EXPECT_TRUE(resolver.RemoveRoot(top_ + QStringLiteral("rootlink/")));
  EXPECT_FALSE(resolver.RemoveRoot(top_ + QStringLiteral("rootlink/")));
  EXPECT_EQ(resolver.Resolve(QStringLiteral("data"), root_), QString());
  resolver.ClearRoots();
  EXPECT_TRUE(resolver.Roots().isEmpty());
  EXPECT_EQ(resolver.Resolve(QStringLiteral("x.txt"), top_ + QStringLiteral("later/")), QString());
}

TEST_F(PathResolverTest, IsInsideRoots) {
  struct Case {
    QString path;
    bool inside;
  };
  const Case cases[] = {
      {root_ + QStringLiteral("data/ui/CtrlPoint.tga"), true},
      {root_ + QStringLiteral("data/good/CtrlPoint.tga"), true},
      {root_ + QStringLiteral("not/yet/there.txt"), true},
      {root_, true},
      {root_ + QStringLiteral("data/evil/secret.txt"), false},
      {root_ + QStringLiteral("data/evil.tga"), false},
      {root_ + QStringLiteral("data/../../outside/secret.txt"), false},
      {top_ + QStringLiteral("outside/secret.txt"), false},
      {top_ + QStringLiteral("root2/x.txt"), false},  // a name that merely begins like the root
      {QStringLiteral("data/ui/CtrlPoint.tga"), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolver_.IsInsideRoots(c.path), c.inside) << c.path.toStdString();
}

TEST(PathResolver, SetLogSinkReturnsThePreviousSink) {
  PathResolver resolver;
  EXPECT_FALSE(resolver.HasLogSink());
  int calls = 0;
  resolver.SetLogSink([&calls](const QString&) { ++calls; });
  EXPECT_TRUE(resolver.HasLogSink());
  PathResolver::LogSink previous = resolver.SetLogSink({});
  ASSERT_TRUE(previous);
  previous(QString());
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(resolver.HasLogSink());
  EXPECT_EQ(resolver.Resolve(QStringLiteral("..\\x"), QStringLiteral("/")), QString());
}

}  // namespace
