// Starting another program and waiting for it, the result files of the
// exchanges between the programs, and the edit-design exchange with a
// stand-in full edition.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "app/childprograms.h"
#include "app/commandline.h"
#include "app/frameloop.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"

namespace {

// An unreadable file gives a null array, which compares equal to an empty one. A comparison with
// non-empty expected bytes therefore fails for a missing file just as it does for wrong contents.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Truncating removes the tail of a longer earlier file, and a short write counts as failure. The
// bytes go out unchanged because the file is not opened in text mode. QFile closes in its
// destructor, so the data is flushed before the caller reads the file or starts a program on it.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(bytes) == bytes.size();
}

class ChildProgramsTest : public testing::Test {
 protected:
  ChildProgramsTest() {
    // The text the 6138 cases compare with. The tab ends the number, the line end closes the
    // entry, and %s takes the executable's path.
    platform::AddStrings(QStringLiteral("6138\tError opening %s\n"));
    // Answering at once keeps a box from blocking the test run. The handler captures `this`, so
    // the destructor has to put the former handler back before the fixture is gone.
    previousBoxes_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      boxes.append(r.text);
      return platform::kIdOk;
    });
  }
  ~ChildProgramsTest() override { platform::SetMessageBoxHandler(previousBoxes_); }

  // Joins without adding a separator, so programFolder has to bring its own trailing one.
  QString Path(const QString& name) const { return app.programFolder + name; }

  // An executable shell script in the program folder.
  QString Script(const QString& name, const QByteArray& body) {
    const QString path = Path(name);
    WriteBytes(path, "#!/bin/sh\n" + body);
    // setPermissions replaces the whole set, so reading and writing are named along with
    // executing. Without the execute bit the script could not be started directly by its path; the
    // shell named in its first line also needs to read it.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner);
    return path;
  }

  FakeApp app;
  // Texts of the boxes raised so far, in order. A test that loops over cases and expects a box in
  // each has to clear the list itself.
  QStringList boxes;

 private:
  platform::MessageBoxHandler previousBoxes_;
};

TEST_F(ChildProgramsTest, ResultFilesReadTheirFirstLineAsANumber) {
  struct Case {
    const char* name;
    QByteArray bytes;
    int expected;
  };
  // The explicit length 4 keeps the zero byte, at which a plain C string would stop: FF FE 31 00
  // is the mark and a little-endian UTF-16 "1". The literals are split so that the hex escape does
  // not swallow the digit. In the limit cases, 260 blanks put the digit at index 260, just past
  // what is read, giving 0; 259 blanks put it at index 259, the last character read, giving 1.
  const std::vector<Case> cases = {
      {"mark and 1", QByteArray("\xFF\xFE" "1\0", 4), 1},
      {"mark and 0", QByteArray("\xFF\xFE" "0\0", 4), 0},
      {"mark only", QByteArray("\xFF\xFE", 2), 0},
      {"empty", QByteArray(), 0},
      {"plain text with a line end", "1\r\nignored", 1},
      {"second line not read", "0\n1\n", 0},
      {"blanks and sign", "  -7", -7},
      {"digits up to the first other character", "12abc", 12},
      {"no number", "yes", 0},
      {"UTF-8 mark", "\xEF\xBB\xBF" "1", 1},
      {"number beyond the first 260 characters", QByteArray(260, ' ') + "1", 0},
      {"number within the first 260 characters", QByteArray(259, ' ') + "1", 1},
      {"out of range", "99999999999", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Path(QStringLiteral("result.tmp"));
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    EXPECT_EQ(ReadResultFile(path), c.expected);
  }
  // A missing file and an empty path read as 0 too, so a caller cannot tell them from a written 0.
  EXPECT_EQ(ReadResultFile(Path(QStringLiteral("missing.tmp"))), 0);
  EXPECT_EQ(ReadResultFile(QString()), 0);
}

TEST_F(ChildProgramsTest, ResultFileIsTheMarkAndOneDigitWithoutLineEnd) {
  const QString path = Path(QStringLiteral("answer.tmp"));
  // Longer than the four bytes written next, so a write that did not truncate would leave a tail
  // and fail the comparison.
  ASSERT_TRUE(WriteBytes(path, "old and longer content"));
  ASSERT_TRUE(WriteResultFile(path, true));
  EXPECT_EQ(ReadBytes(path), QByteArray("\xFF\xFE" "1\0", 4));
  EXPECT_EQ(ReadResultFile(path), 1);
  ASSERT_TRUE(WriteResultFile(path, false));
  EXPECT_EQ(ReadBytes(path), QByteArray("\xFF\xFE" "0\0", 4));

  // Missing folders are not created on the way; this and the empty path come back as false.
  EXPECT_FALSE(WriteResultFile(Path(QStringLiteral("no/such/folder/answer.tmp")), true));
  EXPECT_FALSE(WriteResultFile(QString(), true));
}

TEST_F(ChildProgramsTest, RunAndWaitAnswersWhetherTheProgramRanToItsEnd) {
  QWidget frame;
  frame.show();
  const QString result = Path(QStringLiteral("child.tmp"));
  // The doubled backslashes leave octal escapes for the shell's printf, which writes FF FE 31 00
  // into the file named by $1. The exit code 3 shows that a non-zero exit still counts as having
  // run to the end: the answer travels in the file, not in the exit code.
  const QString script = Script(QStringLiteral("child.sh"),
                                "printf '\\377\\376\\061\\000' > \"$1\"\nexit 3\n");
  // The child ran with its arguments as they are (no shell in between) and
  // the frame was minimised meanwhile.
  EXPECT_TRUE(RunAndWait(script, {result}, &frame));
  EXPECT_EQ(ReadResultFile(result), 1);
  EXPECT_FALSE(frame.isMinimized());
  // The suspension lasts only for the wait; a count left above 0 would mean a suspender outlived
  // the call.
  EXPECT_EQ(FrameSuspender::Count(), 0);

  // An argument with shell characters stays one plain argument.
  const QString odd = Path(QStringLiteral("a b; touch injected.tmp"));
  // With -c, the first argument after the script text becomes $0, so `odd` arrives as the name of
  // the file to write. The quotes around $0 keep its blanks together inside the child's own shell.
  EXPECT_TRUE(RunAndWait(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("printf x > \"$0\""), odd},
                         &frame));
  EXPECT_TRUE(QFileInfo::exists(odd));
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("injected.tmp"))));

  // Ending without writing the result file: ran, and the answer reads 0.
  QFile::remove(result);
  // The file of the first run has to be gone by now, or its 1 would be read below as this child's
  // answer.
  EXPECT_TRUE(RunAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")},
                         &frame));
  EXPECT_EQ(ReadResultFile(result), 0);

  // A program that cannot start is a failure, not a truth value.
  EXPECT_FALSE(RunAndWait(Path(QStringLiteral("no-such-program")), {}, &frame));
  // The failed start has to leave the frame restored as well, although no child ever ended.
  EXPECT_FALSE(frame.isMinimized());
}

TEST_F(ChildProgramsTest, FrameIsMinimisedAndFramesSuspendedWhileTheChildRuns) {
  QWidget frame;
  // Maximised first, so that the last check can tell a return to the earlier state from a return
  // to a normal window.
  frame.showMaximized();
  // The child reports through a file whether it saw the caller's state;
  // here the test looks at the state from a timer that fires meanwhile.
  bool minimisedDuringWait = false;
  int suspendersDuringWait = 0;
  // Nothing else between here and the checks runs an event loop, so the timer fires only if
  // RunAndWait handles events while it waits. The 20 ms fall well inside the child's 300 ms. A
  // timer that did not fire would leave false and 0 and fail the test.
  QTimer::singleShot(20, [&] {
    minimisedDuringWait = frame.isMinimized();
    suspendersDuringWait = FrameSuspender::Count();
  });
  EXPECT_TRUE(RunAndWait(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("sleep 0.3")}, &frame));
  EXPECT_TRUE(minimisedDuringWait);
  EXPECT_EQ(suspendersDuringWait, 1);
  EXPECT_FALSE(frame.isMinimized());
  EXPECT_TRUE(frame.windowState() & Qt::WindowMaximized);
}

TEST_F(ChildProgramsTest, FrameCannotBeClosedWhileTheChildRuns) {
  QWidget frame;
  frame.show();
  // Starts as true so that a timer that never fires fails the test instead of passing it.
  bool closed = true;
  QTimer::singleShot(20, [&] { closed = frame.close(); });
  EXPECT_TRUE(RunAndWait(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("sleep 0.3")}, &frame));
  EXPECT_FALSE(closed);
  EXPECT_TRUE(frame.isVisible());
}

// Adds a design on disk and a setup that lacks only the executable, which each test chooses to
// decide how the other program behaves. The working folder is the program folder, so files the
// script writes to its current folder are found through Path().
class EditDesignTest : public ChildProgramsTest {
 protected:
  EditDesignTest() {
    design = Path(QStringLiteral("garden.hzp"));
    WriteBytes(design, "the design");
    setup.designExtension = QStringLiteral(".hzp");
    setup.callerName = QStringLiteral("Hortane Photo");
    setup.workingFolder = app.programFolder;
  }

  // A stand-in full edition: checks its arguments, records what it was
  // handed, writes the export into the copy and answers with the text.
  QString FullEdition(const QByteArray& answer, bool exportDesign = true) {
    // The script expects the mode in $1, the result file in $2, the caller's name in $3 and the
    // copy in $4. A wrong mode or name exits before anything is written, so a mistake in the
    // arguments shows up as a missing answer.
    QByteArray body =
        "[ \"$1\" = -editdesign ] || exit 9\n"
        "[ \"$3\" = 'Hortane Photo' ] || exit 9\n"
        "cp \"$4\" \"$PWD/handed.hzp\" 2>/dev/null\n";
    // Has to follow the cp line: the other way round, handed.hzp would record the export instead
    // of what was handed over.
    if (exportDesign) body += "printf exported > \"$4\"\n";
    // Null and empty differ here: null writes no result file, while an empty answer leaves one of
    // zero length. The answer is printf's format, so octal escapes in it become bytes, and a
    // percent sign or a quote would not pass unchanged.
    if (!answer.isNull()) body += "printf '" + answer + "' > \"$2\"\n";
    return Script(QStringLiteral("fulledition.sh"), body);
  }

  // The files left in the temporary folder.
  QStringList TempFiles() const {
    // Folders are not listed, and a temporary folder that does not exist gives an empty list.
    return QDir(app.CustomDataFolder() + QStringLiteral("temp")).entryList(QDir::Files);
  }

  QString design;
  EditDesignSetup setup;
};

TEST_F(EditDesignTest, SuccessLeavesTheExportedCopyToTheCaller) {
  setup.executable = FullEdition("\\377\\376\\061\\000");
  QString copy;
  ASSERT_TRUE(EditDesign(setup, design, copy));
  EXPECT_TRUE(copy.endsWith(QStringLiteral(".hzp")));
  EXPECT_EQ(ReadBytes(copy), QByteArray("exported"));
  // The program received the original's bytes, and its export went into the copy alone.
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("handed.hzp"))), QByteArray("the design"));
  EXPECT_EQ(ReadBytes(design), QByteArray("the design"));
  // Only the copy is left: the result file is gone.
  EXPECT_EQ(TempFiles(), QStringList{QFileInfo(copy).fileName()});
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(EditDesignTest, AnyOtherAnswerDeletesTheCopyWithoutAMessage) {
  struct Case {
    const char* name;
    QByteArray answer;  // null: no result file written
  };
  // In all four cases the program starts and has already exported into the copy, so it is the
  // answer alone that discards it. The 2 shows that success is not just any non-zero number.
  const std::vector<Case> cases = {
      {"answer 0", "\\377\\376\\060\\000"},
      {"no result file", QByteArray()},
      {"empty result file", ""},
      {"answer 2", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setup.executable = FullEdition(c.answer);
    // Not empty at the start, to show that a failure clears the caller's string.
    QString copy = QStringLiteral("stale");
    EXPECT_FALSE(EditDesign(setup, design, copy));
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_TRUE(TempFiles().isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
  }
}

TEST_F(EditDesignTest, ProgramThatCannotStartIsReportedWith6138) {
  struct Case {
    const char* name;
    QString executable;
  };
  const std::vector<Case> cases = {
      {"no full edition (the full edition itself)", QString()},
      {"missing executable", Path(QStringLiteral("missing/hortane-pro"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Exactly one box is expected for each case, so those of the case before have to go.
    boxes.clear();
    setup.executable = c.executable;
    QString copy;
    EXPECT_FALSE(EditDesign(setup, design, copy));
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_TRUE(TempFiles().isEmpty());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Error opening ") + c.executable});
  }
}

TEST_F(EditDesignTest, NewDesignHandsAnEmptyCopy) {
  // A bare 1 without the mark is also a yes, since the reader takes plain text.
  setup.executable = FullEdition("1");
  QString copy;
  ASSERT_TRUE(EditDesign(setup, QString(), copy));
  // No source is named, yet the program still gets a path in $4 to export into, and the caller
  // receives that file.
  EXPECT_EQ(ReadBytes(copy), QByteArray("exported"));
}

TEST_F(EditDesignTest, CopyThatIsNotThereAfterSuccessCountsAsFailure) {
  // Answers 1 but leaves a folder in the copy's place. The path still exists, so a mere test for
  // existence would take it for the copy.
  setup.executable = Script(QStringLiteral("fullremoves.sh"),
                            "rm -f \"$4\"\nmkdir \"$4\"\nprintf 1 > \"$2\"\n");
  QString copy;
  EXPECT_FALSE(EditDesign(setup, design, copy));
  EXPECT_TRUE(copy.isEmpty());
  EXPECT_TRUE(boxes.isEmpty());
  // Stops here when nothing was logged, since last() must not be called on an empty list.
  ASSERT_FALSE(app.logLines.isEmpty());
  EXPECT_TRUE(app.logLines.last().startsWith(QStringLiteral("AppWin::EditDesign: Error reading ")))
      << app.logLines.last().toStdString();
}

// The receiving side writes only into the caller's exchange files: files
// named as the temporary files, directly inside the photo edition's
// temporary folder, neither folders nor links.
TEST(EditDesignExchangeTest, OnlyTheCallersTemporaryFilesAreExchangeFiles) {
  QTemporaryDir documents;
  ASSERT_TRUE(documents.isValid());
  const QString folder =
      EditDesignExchangeFolder(documents.path(), QStringLiteral("Hortane Photo"));
  EXPECT_EQ(folder, documents.path() + QStringLiteral("/Hortane Photo/Custom Data/temp/"));
  // The name is that of a temporary file, so only its being a folder can get it refused. The call
  // also creates the temporary folder that the link and the file below need.
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("temp9_9.hzp")));
  ASSERT_TRUE(WriteBytes(documents.path() + QStringLiteral("/precious.txt"), "keep"));
  // Well named and in the right folder, but writing through it would overwrite precious.txt
  // outside.
  ASSERT_TRUE(QFile::link(documents.path() + QStringLiteral("/precious.txt"),
                          folder + QStringLiteral("temp7_7.tmp")));
  struct Case {
    const char* name;
    QString path;
    bool accepted;
  };
  // The climbing path begins with the folder's own text, so comparing prefixes alone would accept
  // it.
  const std::vector<Case> cases = {
      {"a new temporary file", folder + QStringLiteral("temp1_2.tmp"), true},
      {"an existing temporary file", folder + QStringLiteral("temp3_4.hzp"), true},
      {"a file named otherwise", folder + QStringLiteral("design.hzp"), false},
      {"outside the folder", documents.path() + QStringLiteral("/temp1_2.tmp"), false},
      {"climbing out of the folder", folder + QStringLiteral("../temp1_2.tmp"), false},
      {"a sub-folder", folder + QStringLiteral("temp9_9.hzp/temp1_1.tmp"), false},
      {"a folder", folder + QStringLiteral("temp9_9.hzp"), false},
      {"a link", folder + QStringLiteral("temp7_7.tmp"), false},
      {"a relative path", QStringLiteral("temp1_2.tmp"), false},
      {"no path", QString(), false},
  };
  // This file exists before the loop while temp1_2.tmp does not; both are accepted, so existence
  // is not a condition.
  ASSERT_TRUE(WriteBytes(folder + QStringLiteral("temp3_4.hzp"), "design"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsEditDesignExchangeFile(c.path, folder), c.accepted);
  }
  // Only the photo edition hands designs over.
  for (const char* caller : {"Hortane Pro", "../..", "", "Hortane Photo/../x"}) {
    SCOPED_TRACE(caller);
    // An empty string is the refusal. The last caller merely begins with the accepted name, which
    // is not enough.
    EXPECT_TRUE(EditDesignExchangeFolder(documents.path(), QString::fromUtf8(caller)).isEmpty());
  }
}

TEST(EditDesignExchangeTest, ARefusedHandOverIsDroppedWhole) {
  FakeApp app;
  QTemporaryDir documents;
  ASSERT_TRUE(documents.isValid());
  const QString folder =
      EditDesignExchangeFolder(documents.path(), QStringLiteral("Hortane Photo"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString outside = documents.path() + QStringLiteral("/notes.hzp");
  struct Case {
    const char* name;
    QString result;
    QString design;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"both exchange files", folder + "temp1_1.tmp", folder + "temp2_2.hzp", true},
      {"a result file elsewhere", outside, folder + "temp2_2.hzp", false},
      {"a design elsewhere", folder + "temp1_1.tmp", outside, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Parsed anew for each case because the check below changes the command line in place. Parsing
    // accepts the outside paths; it is CheckEditDesignExchange that turns them down.
    CmdLine cmdLine = ParseCommandLine(
        {QStringLiteral("hortane-pro"), QStringLiteral("-editdesign"), c.result,
         QStringLiteral("Hortane Photo"), c.design});
    ASSERT_TRUE(cmdLine.IsEditDesignMode());
    EXPECT_EQ(CheckEditDesignExchange(cmdLine, folder), c.kept);
    EXPECT_EQ(cmdLine.IsEditDesignMode(), c.kept);
    // One bad path drops both: with the result file elsewhere, the well-placed design is not kept
    // as an exchange file either.
    if (!c.kept) {
      EXPECT_TRUE(cmdLine.resultFile.isEmpty());
      EXPECT_TRUE(cmdLine.editDesignFile.isEmpty());
      EXPECT_TRUE(cmdLine.callerName.isEmpty());
      // The design named is still opened, as an ordinary design.
      EXPECT_EQ(cmdLine.designFile, c.design);
    }
  }
}

TEST(EditDesignExchangeTest, AnEmptyOrMissingCopyIsANewDesign) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString empty = folder.path() + QStringLiteral("/temp1_1.hzp");
  const QString full = folder.path() + QStringLiteral("/temp2_2.hzp");
  ASSERT_TRUE(WriteBytes(empty, ""));
  ASSERT_TRUE(WriteBytes(full, "design"));
  EXPECT_FALSE(HasEditDesignContent(empty));
  EXPECT_FALSE(HasEditDesignContent(folder.path() + QStringLiteral("/temp3_3.hzp")));
  // A folder exists but has no design content, so it counts like a missing file.
  EXPECT_FALSE(HasEditDesignContent(folder.path()));
  EXPECT_TRUE(HasEditDesignContent(full));
}

}  // namespace
