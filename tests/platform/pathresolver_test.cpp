/*
 * Checks how PathResolver turns stored paths, with backslashes and loose letter case, into real
 * paths below registered roots, and how it refuses the rest. The fixture builds a small tree with
 * links that stay inside or lead out, registers the root and collects log lines. A refusal shows
 * as an empty result with one log line, while a file that is merely missing still gives a path and
 * logs nothing. Some tests also watch folders through inotify, because whether a folder was listed
 * can't be seen from the result.
 */
#include "platform/pathresolver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/qtprint.h"

using platform::PathResolver;

namespace {

// Creates the missing parent folders and then an empty file. A failed ASSERT in a helper like this
// leaves only the helper, so the calling test carries on with the failure recorded.
void MakeFile(const QString& path) {
  QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// On Unix QFile::link makes a symbolic link and does not need the target to exist, which the
// dangling link in SetUp relies on.
void MakeLink(const QString& target, const QString& link) {
  ASSERT_TRUE(QFile::link(target, link)) << link.toStdString();
}

// A root with a small data tree, a folder outside it, and links that stay
// inside or lead out. Refusals are recorded.
class PathResolverTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    // top_ and root_ both end in a slash, so the tests can append relative names directly.
    top_ = tmp_.path() + QLatin1Char('/');
    root_ = top_ + QStringLiteral("root/");
    MakeFile(root_ + QStringLiteral("data/ui/CtrlPoint.tga"));
    MakeFile(root_ + QStringLiteral("Custom Data/scene/x.jpg"));
    MakeFile(top_ + QStringLiteral("outside/secret.txt"));
    MakeLink(top_ + QStringLiteral("outside"), root_ + QStringLiteral("data/evil"));
    MakeLink(top_ + QStringLiteral("outside/secret.txt"), root_ + QStringLiteral("data/evil.tga"));
    MakeLink(root_ + QStringLiteral("data/ui"), root_ + QStringLiteral("data/good"));
    // Nothing ever creates outside/missing, so this link has no target.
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
  // Each component is matched in turn against the names on disk. In "Data\UI\New\File.tga" the
  // first two become data and ui, New has no match, and from there on the rest is kept as written.
  // Single dots and repeated separators disappear, but a trailing separator stays.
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
  // Missing files are not refusals, so none of these cases may log a line.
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
    // Exactly one line per refusal, counted from the clear at the top of the loop.
    ASSERT_EQ(log_.size(), 1) << stored.left(80).toStdString();
    EXPECT_TRUE(log_[0].startsWith(QStringLiteral("Refused the path"))) << log_[0].toStdString();
  }
}

TEST_F(PathResolverTest, AbsolutePathsInsideARootAreMatchedToo) {
  EXPECT_EQ(resolver_.Resolve(root_ + QStringLiteral("data/ui/CtrlPoint.tga"), QString()),
            root_ + QStringLiteral("data/ui/CtrlPoint.tga"));
  // The leading slash turns into a backslash too. The test above refuses such a path when it leads
  // elsewhere, so being inside a root is what decides.
  QString backslashed = root_ + QStringLiteral("DATA\\ui\\ctrlpoint.tga");
  backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
  EXPECT_EQ(resolver_.Resolve(backslashed, QString()),
            root_ + QStringLiteral("data/ui/CtrlPoint.tga"));
}

// Tells whether watched folders were opened or read: listing a folder opens
// it, looking a name up does not.
class FolderWatch {
 public:
  // Reads must not block, because TakeEvents keeps reading until nothing is left and would
  // otherwise hang.
  FolderWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~FolderWatch() {
    if (fd_ >= 0) close(fd_);
  }
  // A watch covers one folder and the entries directly in it, not its subfolders. Opening a file
  // in the folder therefore counts as an event as well.
  bool Add(const QString& folder) {
    return fd_ >= 0 &&
           inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS) >= 0;
  }
  // The events since the last call.
  int TakeEvents() {
    // The bytes are read as inotify_event records, so the buffer needs their alignment.
    alignas(inotify_event) char buffer[4096];
    int count = 0;
    for (;;) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      // With an empty queue the non-blocking read returns -1, which is the usual way out of the
      // loop.
      if (n <= 0) break;
      for (char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        ++count;
        // Records vary in length: the name after the header takes len bytes, and len is 0 for an
        // event on the folder itself.
        p += sizeof(inotify_event) + event->len;
      }
    }
    return count;
  }

 private:
  int fd_;
};

TEST_F(PathResolverTest, AbsolutePathsOutsideTheRootsAreRefusedBeforeAnythingIsListed) {
  MakeFile(top_ + QStringLiteral("outside/deeper/more.txt"));
  FolderWatch watch;
  for (const char* folder : {"", "outside", "outside/deeper"})
    ASSERT_TRUE(watch.Add(top_ + QLatin1String(folder)));
  // The watch sees a listing.
  QDir(top_ + QStringLiteral("outside")).entryList();
  // This call also empties the queue, so the zero counts below start clean. If the watch saw
  // nothing here those zeros would prove nothing, so the test stops.
  ASSERT_GT(watch.TakeEvents(), 0);

  // Names that are not there as given would make matching list the folder
  // that should hold them.
  const QString cases[] = {
      top_ + QStringLiteral("outside/SECRET.TXT"),
      top_ + QStringLiteral("OUTSIDE/secret.txt"),
      top_ + QStringLiteral("outside/Deeper/new/file.txt"),
      top_ + QStringLiteral("outside/deeper/missing.txt"),
      QString(top_ + QStringLiteral("outside\\deeper\\MORE.txt")).replace(u'/', u'\\'),
  };
  for (const QString& stored : cases) {
    SCOPED_TRACE(stored.toStdString());
    log_.clear();
    EXPECT_EQ(resolver_.Resolve(stored, QString()), QString());
    EXPECT_EQ(log_.size(), 1);
    // No event at all means that the path was refused by comparing it with the roots, before
    // matching opened any folder.
    EXPECT_EQ(watch.TakeEvents(), 0);
  }
}

// The change time of a folder, to tell whether the file system's clock
// moved on between two changes.
timespec ChangeTime(const QString& folder) {
  // The structure is zeroed first, so a failed stat gives a time of zero and not leftover memory.
  struct stat status {};
  stat(QFile::encodeName(folder).constData(), &status);
  return status.st_ctim;
}

TEST_F(PathResolverTest, KeptFolderListingsFollowEveryChangeOfTheFolder) {
  // Every listing is kept, however recently its folder changed.
  resolver_.SetListingSettleSeconds(-1);
  const QString folder = root_ + QStringLiteral("kept/");
  MakeFile(folder + QStringLiteral("Old.txt"));
  FolderWatch watch;
  ASSERT_TRUE(watch.Add(folder));

  struct Step {
    const char* what;
    std::function<void()> change;  // null: none
    const char* stored;
    const char* expected;  // relative to the root
    // Tells a kept listing from a fresh one, since both can give the same path.
    bool listed;           // the folder is read again
  };
  // The steps build on each other and can't be reordered. Once Old.txt is removed, "old.TXT" has
  // no match and comes back as written. At the end Moved.txt and MOVED.txt exist side by side, and
  // "moved.TXT" gets the latter because capitals sort first.
  const Step steps[] = {
      {"first look", nullptr, "kept\\OLD.TXT", "kept/Old.txt", true},
      {"the kept listing answers", nullptr, "KEPT\\old.txt", "kept/Old.txt", false},
      {"a missing name too", nullptr, "kept\\none.txt", "kept/none.txt", false},
      {"a new file", [&] { MakeFile(folder + QStringLiteral("New.txt")); }, "kept\\NEW.txt",
       "kept/New.txt", true},
      {"a removed file", [&] { QFile::remove(folder + QStringLiteral("Old.txt")); },
       "kept\\old.TXT", "kept/old.TXT", true},
      {"a renamed file",
       [&] {
         QFile::rename(folder + QStringLiteral("New.txt"), folder + QStringLiteral("Moved.txt"));
       },
       "kept\\MOVED.TXT", "kept/Moved.txt", true},
      {"a name that sorts first", [&] { MakeFile(folder + QStringLiteral("MOVED.txt")); },
       "kept\\moved.TXT", "kept/MOVED.txt", true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.change) {
      const timespec before = ChangeTime(folder);
      step.change();
      const timespec after = ChangeTime(folder);
      // With equal change times the folder looks unchanged, so a fresh listing can't be expected.
      // The test is skipped then and not failed.
      if (before.tv_sec == after.tv_sec && before.tv_nsec == after.tv_nsec) {
        GTEST_SKIP() << "the file system's clock did not move on between two changes";
      }
    }
    // The change itself opens files in the watched folder, and those events must not be counted as
    // a listing by Resolve.
    watch.TakeEvents();
    EXPECT_EQ(resolver_.Resolve(QString::fromUtf8(step.stored), root_),
              root_ + QString::fromUtf8(step.expected));
    // Only the presence of events matters, not how many one listing causes.
    EXPECT_EQ(watch.TakeEvents() > 0, step.listed);
  }
}

TEST_F(PathResolverTest, RecentlyChangedFoldersAreListedEveryTime) {
  // The folder was made just now: its listing is not kept.
  const QString folder = root_ + QStringLiteral("fresh/");
  MakeFile(folder + QStringLiteral("A.txt"));
  FolderWatch watch;
  ASSERT_TRUE(watch.Add(folder));
  // The second round is the one that counts: a listing kept from the first would answer it without
  // any event. This test leaves the settle time at its default, unlike the one before.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(resolver_.Resolve(QStringLiteral("fresh\\a.txt"), root_),
              folder + QStringLiteral("A.txt"));
    EXPECT_GT(watch.TakeEvents(), 0);
  }
}

TEST_F(PathResolverTest, NeedsAnAbsoluteBaseForRelativePaths) {
  EXPECT_EQ(resolver_.Resolve(QStringLiteral("data\\ui"), QString()), QString());
  // A relative base is refused just like a missing one, and each of the two calls logs a line.
  EXPECT_EQ(resolver_.Resolve(QStringLiteral("data\\ui"), QStringLiteral("root/")), QString());
  EXPECT_EQ(log_.size(), 2);
  // An empty path is no path, not a refusal.
  EXPECT_EQ(resolver_.Resolve(QString(), root_), QString());
  EXPECT_EQ(log_.size(), 2);
}

TEST_F(PathResolverTest, NamesDifferingOnlyInCaseResolveTheSameWayEveryTime) {
  for (const char* name : {"tie.txt", "Tie.txt", "TIE.txt"})
    MakeFile(root_ + QStringLiteral("case/") + QLatin1String(name));
  // All three names match "tIe.TXT" when case is ignored. The first in sorted order, TIE.txt,
  // wins, so the answer does not depend on the order in which the file system lists them.
  EXPECT_EQ(resolver_.Resolve(QStringLiteral("case\\tIe.TXT"), root_),
            root_ + QStringLiteral("case/TIE.txt"));
  // An exact match wins over the sorted order.
  EXPECT_EQ(resolver_.Resolve(QStringLiteral("case\\tie.txt"), root_),
            root_ + QStringLiteral("case/tie.txt"));
}

TEST_F(PathResolverTest, ManyComponentsAreHandled) {
  QString stored;
  // This makes 4000 characters. The root has no "a", so matching stops at the first component and
  // the other 1999 are kept as written.
  for (int i = 0; i < 2000; ++i) stored += QStringLiteral("a\\");
  QString expected = root_ + QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/'));
  EXPECT_EQ(resolver_.Resolve(stored, root_), expected);
}

TEST_F(PathResolverTest, RootsAreCheckedWithTheirLinksResolved) {
  // A resolver of its own is needed because the fixture's already has root_ registered directly.
  // Here root_ is reachable only through the link.
  PathResolver resolver;
  // A root registered through a link, and one that does not exist yet.
  MakeLink(root_, top_ + QStringLiteral("rootlink"));
  EXPECT_TRUE(resolver.AddRoot(top_ + QStringLiteral("rootlink/./")));
  EXPECT_TRUE(resolver.AddRoot(top_ + QStringLiteral("later")));
  // The earlier root was given without a slash and is stored with one, so this is the same root
  // and is turned down as a duplicate.
  EXPECT_FALSE(resolver.AddRoot(top_ + QStringLiteral("later/")));
  EXPECT_FALSE(resolver.AddRoot(QStringLiteral("relative/")));
  EXPECT_EQ(resolver.Roots(),
            QStringList({top_ + QStringLiteral("rootlink/"), top_ + QStringLiteral("later/")}));

  // The base root_ was never registered by that name. It is accepted because the registered link
  // leads there, and the result keeps the caller's spelling.
  EXPECT_EQ(resolver.Resolve(QStringLiteral("data\\ui\\ctrlpoint.tga"), root_),
            root_ + QStringLiteral("data/ui/CtrlPoint.tga"));
  EXPECT_EQ(resolver.Resolve(QStringLiteral("x.txt"), top_ + QStringLiteral("later/")),
            top_ + QStringLiteral("later/x.txt"));
  // An absolute path may name a root by its link or by where the link leads.
  EXPECT_EQ(resolver.Resolve(top_ + QStringLiteral("rootlink/data/ui/ctrlpoint.tga"), QString()),
            top_ + QStringLiteral("rootlink/data/ui/CtrlPoint.tga"));
  EXPECT_EQ(resolver.Resolve(root_ + QStringLiteral("data/ui/ctrlpoint.tga"), QString()),
            root_ + QStringLiteral("data/ui/CtrlPoint.tga"));
  EXPECT_EQ(resolver.Resolve(QStringLiteral("x.txt"), top_ + QStringLiteral("outside/")),
            QString());

  EXPECT_TRUE(resolver.RemoveRoot(top_ + QStringLiteral("rootlink/")));
  EXPECT_FALSE(resolver.RemoveRoot(top_ + QStringLiteral("rootlink/")));
  // With the link's root gone nothing covers root_ any more, so a base that worked above is now
  // refused.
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
  // Links are judged by where they lead, so data/good counts as inside and data/evil does not. A
  // file need not exist to be inside, and a relative path is outside because there is no base to
  // join it to.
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
  // Passing an empty sink removes the current one and hands it back to the caller.
  PathResolver::LogSink previous = resolver.SetLogSink({});
  ASSERT_TRUE(previous);
  // Calling the returned sink directly and counting the call shows that it is the one installed
  // above.
  previous(QString());
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(resolver.HasLogSink());
  // A refusal without a sink must still return an empty path and not try to call the missing
  // function.
  EXPECT_EQ(resolver.Resolve(QStringLiteral("..\\x"), QStringLiteral("/")), QString());
}

}  // namespace
