// The crash handler: a fault in a child process leaves a complete
// ERRORLOG.TXT in "Problem Reports" under the documents folder, the crash
// backup of the design and exit code 1; a second fault while the first is
// handled ends the process at once; without the application the fault goes
// on to the system after the report.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/crashhandler.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/designfile.h"
#include "core/persist.h"
#include "core/scene.h"
#include "platform/messagebox.h"
#include "support/qtprint.h"
#include "support/scenetools.h"

namespace {

// Addresses the compiler cannot see through.
volatile uintptr_t gNullAddress = 0;
// Sixteen bytes above null, so the report has to print a non-zero fault address: the matching case
// expects location 0000000000000010.
volatile uintptr_t gLowAddress = 0x10;
// Volatile makes both operands load at run time, so the division cannot be worked out or dropped
// at build time.
volatile int gZero = 0;
volatile int gNumerator = 7;
volatile int gSink = 0;

void ReadNull() { gSink = *reinterpret_cast<volatile int*>(gNullAddress); }
void WriteLow() { *reinterpret_cast<volatile int*>(gLowAddress) = 1; }
void DivideByZero() { gSink = gNumerator / gZero; }
void Trap() { __builtin_trap(); }
void Abort() { std::abort(); }
// The signal is sent from inside the C library, so the reported instruction pointer lies in
// libc.so.6 and not in the test program, unlike the faults above that execute a bad instruction
// themselves.
void RaiseSegv() { raise(SIGSEGV); }
void RaiseInWorker() {
  // raise signals the calling thread, so the handler runs on this worker and not on the thread
  // that installed it.
  std::thread worker([] { raise(SIGSEGV); });
  worker.join();
}
// Each frame hands its own to the next one, so that none can be dropped;
// the stack runs out long before the count.
volatile long gFramesLeft = 1L << 40;
// Adding frame[0] after the call keeps it from being a tail call, which could reuse one frame for
// ever. Each level takes at least 2048 bytes, so 2^40 levels would need 2^51 bytes; the zero test
// merely gives the recursion a formal end.
[[gnu::noinline]] int Recurse(volatile char* previous) {
  gFramesLeft = gFramesLeft - 1;
  if (gFramesLeft == 0) return 0;
  volatile char frame[2048];
  frame[0] = static_cast<char>(previous[0] + 1);
  return Recurse(frame) + frame[0];
}
void OverflowStack() {
  volatile char start[1] = {0};
  gSink = Recurse(start);
}

// A child's fault writes no core file.
void NoCoreDumps() {
  // Soft and hard limit are both zero. The tests call this inside the EXPECT_EXIT statement, so
  // the limit applies to the child and the test process keeps its own.
  rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

// A file that cannot be opened reads as empty text, the same as an empty file, so a missing report
// shows up in the caller's checks on the content.
QString ReadText(const QString& path) {
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(in.readAll());
}

QString ThisProgram() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); }

// The lines of the report's section `title` up to the next blank line.
QStringList Section(const QStringList& lines, const QString& title) {
  // The title must equal the whole line. A missing title and a section without lines both give an
  // empty list, so callers check the size before they index.
  const qsizetype start = lines.indexOf(title);
  if (start < 0) return {};
  QStringList section;
  for (qsizetype i = start + 1; i < lines.size() && !lines[i].isEmpty(); ++i)
    section << lines[i];
  return section;
}

// Every box shown is appended to a file as its caption (the child's records
// outlive it that way).
QString gBoxFile;
// The file is opened and closed for each box, so the caption is on disk before the child ends.
// Answering OK at once keeps the handler from waiting for a user.
int RecordBox(const platform::MessageBoxRequest& request) {
  QFile out(gBoxFile);
  if (out.open(QIODevice::Append)) out.write((request.caption + u'\n').toUtf8());
  return platform::kIdOk;
}

// Sets up an application, a scene and a modified design in the test process, so that a child
// started by EXPECT_EXIT has something to save when it faults. Results come back through files, as
// nothing the child changes in memory reaches the parent.
class CrashHandlerTest : public testing::Test {
 protected:
  CrashHandlerTest() {
    qapp = std::make_unique<QCoreApplication>(argc, argv);
    app = std::make_unique<App>(Edition::Pro);
    EXPECT_TRUE(app->InitInstance({}));
    boxes = home.path() + QStringLiteral("/boxes.txt");
    gBoxFile = boxes;
    previousHandler_ = platform::SetMessageBoxHandler(&RecordBox);

    // The creators have to be registered before the table is asked for a scene or a box, because
    // the table creates its controls through this registry.
    registry.Register(GetCreatorScene());
    registry.Register(&boxCreator);
    registry.Register(&moveTool);
    systemObjects.RegisterIn(registry);
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Document().NewDocument();
    // Something to save in the crash backup.
    scene->AddObject(*static_cast<Object*>(table.CreateControl(kClassBoxObj)), true);
    scene->SetModified();

    documents = app->GetFolderPath(kFolderPersonal);
    report = documents + QStringLiteral("Problem Reports/ERRORLOG.TXT");
    backup = app->GetFolderPath(kFolderAutoBackup) + QStringLiteral("$$$crash_backup.hzp");
  }
  // Undoes the setup in reverse: the controls go while their table is still the current one, and
  // App goes before the QCoreApplication it was created under.
  ~CrashHandlerTest() override {
    UninstallCrashHandler();
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    platform::SetMessageBoxHandler(previousHandler_);
    app.reset();
    qapp.reset();
  }

  // The children write real files that outlive them, and the box file is appended to. Without
  // this, the output of one case could satisfy or spoil the checks of the next.
  void ClearOutputs() {
    QFile::remove(report);
    QFile::remove(backup);
    QFile::remove(boxes);
  }

  TestHome home;
  // QCoreApplication keeps a reference to argc and uses argv for its whole life, so these are
  // members declared ahead of qapp and not locals of the constructor.
  int argc = 1;
  char name[16] = "crash_test";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QCoreApplication> qapp;
  std::unique_ptr<App> app;
  CreatorRegistry registry;
  ClassIdCreator<AnyObj> boxCreator{kClassBoxObj};
  TestToolCreator moveTool{kClassMoveTool};
  SystemObjectStandIns systemObjects;
  // Built on the registry, which is declared earlier and therefore outlives the table.
  ControlTable table{registry};
  Scene* scene = nullptr;
  QString documents, report, backup, boxes;

 private:
  ControlTable* previousTable_ = nullptr;
  platform::MessageBoxHandler previousHandler_;
};

// The layout of a line in /proc/self/maps: an address range in hex, then four permission
// characters, as in "1000-2000 r-xp ".
const QRegularExpression kMapLine(QStringLiteral("^[0-9a-f]+-[0-9a-f]+ [r-][w-][x-][ps] "));

TEST_F(CrashHandlerTest, AFaultIsReportedAndTheFatalPathSavesTheBackup) {
  struct Case {
    const char* name;
    void (*crash)();
    QString caused;    // the first line after the program's path
    QString module;    // of the instruction pointer
    QString access;    // the start of the access-violation line, empty: none
    QString codeBytes;  // the start of the bytes at the instruction pointer
    bool fatalPath;     // else killed by SIGSEGV, no backup
  };
  // The report names modules by file name alone, while its first line has the full path; both
  // forms are checked below.
  const QString program = QFileInfo(ThisProgram()).fileName();
  std::vector<Case> cases = {
      {"the test menu's crash", &RaiseSegv, "an Access Violation (SIGSEGV, signal 11) ",
       "libc.so.6", "", "", true},
      {"abort", &Abort, "an Abort (SIGABRT, signal 6) ", "libc.so.6", "", "", true},
      {"a stack overflow runs the handler on its own stack", &OverflowStack,
       "a Stack Overflow (SIGSEGV, signal 11) ", program, "Write to location ", "", true},
      {"a fault on another thread is reported, then the signal ends the process",
       &RaiseInWorker, "an Access Violation (SIGSEGV, signal 11) ", "libc.so.6", "", "", false},
  };
#if defined(__x86_64__)
  // Kept to x86-64 because the expectations depend on the processor: integer division by zero
  // raises SIGFPE there, and __builtin_trap becomes the two-byte instruction 0f 0b.
  const std::vector<Case> x86 = {
      {"read from address 0", &ReadNull, "an Access Violation (SIGSEGV, signal 11) ", program,
       "Read from location 0000000000000000 caused an access violation.", "", true},
      {"write to a low address", &WriteLow, "an Access Violation (SIGSEGV, signal 11) ", program,
       "Write to location 0000000000000010 caused an access violation.", "", true},
      {"integer division by zero", &DivideByZero,
       "an Integer Divide by Zero (SIGFPE, signal 8) ", program, "", "", true},
      {"an illegal instruction", &Trap, "an Illegal Instruction (SIGILL, signal 4) ", program, "",
       "0f 0b ", true},
  };
  cases.insert(cases.end(), x86.begin(), x86.end());
#endif

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearOutputs();
    // The report's stamp has whole seconds. A fault at 05.900 is stamped 05 and would seem to
    // precede a start taken at 05.850, so the window is widened by two seconds at each end.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    if (c.fatalPath) {
      EXPECT_EXIT(
          {
            NoCoreDumps();
            InstallCrashHandler(documents, QStringLiteral("Version 9.87"));
            c.crash();
          },
          testing::ExitedWithCode(1), "");
    } else {
      // The child must die of the signal itself here; an exit with any code, even after a complete
      // report, fails the case.
      EXPECT_EXIT(
          {
            NoCoreDumps();
            InstallCrashHandler(documents, QStringLiteral("Version 9.87"));
            c.crash();
          },
          testing::KilledBySignal(SIGSEGV), "");
    }
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);
    EXPECT_EQ(QFileInfo::exists(backup), c.fatalPath);
    EXPECT_EQ(ReadText(boxes).contains(QStringLiteral("Backup Saved")), c.fatalPath);

    // The report ends with a newline, so the split leaves one empty last entry and the end marker
    // stands at size - 2, as the final checks expect.
    const QStringList lines = ReadText(report).split(u'\n');
    // Stops the test before the fixed indices 0 to 7 below could run past the end of a short or
    // missing report.
    ASSERT_GT(lines.size(), 10) << "no report";
    EXPECT_EQ(lines[0], ThisProgram() + QStringLiteral(" caused ") + c.caused);
    static const QRegularExpression where(
        QStringLiteral("^in module (.+) at 0x([0-9a-f]{16})( \\(offset 0x([0-9a-f]+)\\))?\\.$"));
    // Group 1 is the module, group 2 the 16-digit address and group 4 the offset without its
    // brackets. The offset part is optional in the pattern, but the backtrace check relies on it
    // when the module is the test program.
    const QRegularExpressionMatch at = where.match(lines[1]);
    ASSERT_TRUE(at.hasMatch()) << lines[1].toStdString();
    EXPECT_EQ(at.captured(1), c.module);
    EXPECT_TRUE(lines[2].isEmpty());
    // Only the user-interface thread takes the fatal path.
    static const QRegularExpression worker(
        QStringLiteral("^Exception handler called in CrashSignalHandler, thread \\d+\\.$"));
    if (c.fatalPath) {
      EXPECT_EQ(lines[3], QStringLiteral("Exception handler called in CrashSignalHandler, "
                                         "user-interface thread."));
    } else {
      EXPECT_TRUE(worker.match(lines[3]).hasMatch()) << lines[3].toStdString();
    }

    // The system details.
    static const QRegularExpression time(
        QStringLiteral("^Error occurred at (\\d+/\\d+/\\d{4} \\d\\d:\\d\\d:\\d\\d)\\.$"));
    const QRegularExpressionMatch stamp = time.match(lines[4]);
    ASSERT_TRUE(stamp.hasMatch()) << lines[4].toStdString();
    const QDateTime occurred =
        QDateTime::fromString(stamp.captured(1), QStringLiteral("M/d/yyyy hh:mm:ss"));
    EXPECT_TRUE(occurred >= before && occurred <= after)
        << stamp.captured(1).toStdString();
    EXPECT_TRUE(lines[5].startsWith(ThisProgram() + QStringLiteral(", run by ")));
    EXPECT_EQ(lines[6], QStringLiteral("Version 9.87."));
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("Operating system:  Linux (")))
        << lines[7].toStdString();
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^\\d+ processor\\(s\\), type ")))
                    .size() == 1);
    const QStringList access = lines.filter(QStringLiteral("caused an access violation"));
    // Cases that raise a signal or trap expect no such line. The stack overflow fixes just the
    // start of its line, since the address it hits differs from run to run.
    if (c.access.isEmpty()) {
      EXPECT_TRUE(access.isEmpty());
    } else {
      ASSERT_EQ(access.size(), 1);
      EXPECT_TRUE(access[0].startsWith(c.access)) << access[0].toStdString();
      EXPECT_TRUE(access[0].endsWith(QStringLiteral(" caused an access violation.")));
    }

#if defined(__x86_64__)
    // The register dump must show the same address as the report's second line, which ties the
    // context to the faulting instruction and not to the handler's own code.
    const QString rip = QStringLiteral("RIP:    0x") + at.captured(2);
    EXPECT_EQ(Section(lines, QStringLiteral("Context:")).filter(rip).size(), 1);
#endif
    const QStringList bytes = Section(lines, QStringLiteral("Bytes at IP:"));
    ASSERT_EQ(bytes.size(), 1);
    // Each byte takes three characters, two hex digits and a space, so 48 characters are 16 bytes.
    EXPECT_EQ(bytes[0].size(), 48);
    EXPECT_TRUE(bytes[0].startsWith(c.codeBytes)) << bytes[0].toStdString();
    EXPECT_FALSE(bytes[0].startsWith(QStringLiteral("?? ")));

    const QStringList trace = Section(lines, QStringLiteral("Backtrace:"));
    EXPECT_GE(trace.size(), 3);
    EXPECT_FALSE(trace.filter(program + QStringLiteral("(")).isEmpty());
    if (c.module == program) {
      // The faulting frame, with the offset into the program that the first
      // line gives.
      const QString ip = QString::number(at.captured(2).toULongLong(nullptr, 16), 16);
      // Converting the address to a number and back drops the leading zeros: 0000555555555abc
      // becomes 555555555abc, the form the backtrace prints in square brackets.
      const QStringList frame = trace.filter(QStringLiteral("[0x") + ip + u']');
      ASSERT_FALSE(frame.isEmpty()) << ip.toStdString();
      EXPECT_TRUE(frame[0].contains(QStringLiteral("(+0x") + at.captured(4) + u')'))
          << frame[0].toStdString() << " " << lines[1].toStdString();
    }

    const QStringList map = Section(lines, QStringLiteral("Memory map:"));
    ASSERT_FALSE(map.isEmpty());
    for (const QString& line : map)
      EXPECT_TRUE(kMapLine.match(line).hasMatch()) << line.toStdString();
    EXPECT_FALSE(map.filter(ThisProgram()).isEmpty());
    EXPECT_EQ(lines.last(), QString());
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("===== [end of ERRORLOG.TXT] ====="));
  }
}

// Raises a second fault while the crash backup is written, inside the
// handler.
class FaultingHooks : public DesignFileHooks {
 public:
  // Installs itself on construction and puts the previous hooks back on destruction, so an object
  // in a loop body covers exactly one case.
  explicit FaultingHooks(void (*fault)()) : fault_(fault) { previous_ = SetDesignFileHooks(this); }
  ~FaultingHooks() override { SetDesignFileHooks(previous_); }
  bool SaveSettings(PersistStream&) override {
    fault_();
    return false;
  }

 private:
  void (*fault_)();
  DesignFileHooks* previous_ = nullptr;
};

void RaiseBus() { raise(SIGBUS); }

TEST_F(CrashHandlerTest, ASecondFaultInsideTheHandlerEndsTheProcessAtOnce) {
  struct Case {
    const char* name;
    void (*second)();
    // The signal of the second fault, not the first. In the SIGBUS case the two differ, which
    // shows which of them ended the process.
    int endingSignal;
  };
  const std::vector<Case> cases = {
      {"the same signal again", &RaiseSegv, SIGSEGV},
      {"another signal", &RaiseBus, SIGBUS},
      {"a real fault", &ReadNull, SIGSEGV},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearOutputs();
    // Installed in the parent before the child starts, so the hook is already in place when the
    // child's handler saves the design.
    FaultingHooks hooks(c.second);
    EXPECT_EXIT(
        {
          NoCoreDumps();
          InstallCrashHandler(documents, QStringLiteral("Version 9.87"));
          raise(SIGSEGV);
        },
        testing::KilledBySignal(c.endingSignal), "");
    // The report of the first fault was complete before the fatal path.
    const QString text = ReadText(report);
    EXPECT_TRUE(text.startsWith(ThisProgram() + QStringLiteral(" caused an Access Violation")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("===== [end of ERRORLOG.TXT] =====\n")));
    // The fault strikes during the save, so neither a backup file nor the box announcing it may
    // exist, although the report does.
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_FALSE(QFileInfo::exists(boxes));
  }
}

TEST_F(CrashHandlerTest, AReportThatCannotBeWrittenStillSavesTheBackup) {
  ClearOutputs();
  // A file where the report folder belongs.
  QFile blocker(documents + QStringLiteral("Problem Reports"));
  // Opening for writing creates an empty file. A folder of the same name can then not be made, so
  // the report has nowhere to go.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The last argument is matched against the child's stderr, where the failure has to be
  // announced. Exit code 1 shows that the fatal path still ran to its end.
  EXPECT_EXIT(
      {
        NoCoreDumps();
        InstallCrashHandler(documents, QString());
        raise(SIGSEGV);
      },
      testing::ExitedWithCode(1), "Error creating exception report");
  EXPECT_TRUE(QFileInfo::exists(backup));
  QFile::remove(blocker.fileName());
}

TEST(CrashHandler, WithoutTheApplicationTheSignalEndsTheProcessAfterTheReport) {
  // Precondition of the test: the fixture's destructor has destroyed its App, and one left over
  // would send the fault down the fatal path instead.
  ASSERT_EQ(App::Get(), nullptr);
  QTemporaryDir folder;
  struct Case {
    const char* name;
    QString base;    // given to the handler
    QString report;  // where the report is expected
  };
  const std::vector<Case> cases = {
      {"a documents folder without its '/'", folder.path() + QStringLiteral("/docs"),
       folder.path() + QStringLiteral("/docs/Problem Reports/ERRORLOG.TXT")},
      {"no folder yet: the current folder", QString(),
       folder.path() + QStringLiteral("/Problem Reports/ERRORLOG.TXT")},
  };
  // Creates just the base folder; "Problem Reports" below it is left to the handler, in both
  // cases.
  ASSERT_TRUE(QDir().mkpath(folder.path() + QStringLiteral("/docs")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Exit code 3 marks a failed chdir. It is not a death by SIGBUS, so the case fails instead of
    // looking for the report in the wrong folder.
    EXPECT_EXIT(
        {
          NoCoreDumps();
          if (chdir(folder.path().toUtf8().constData()) != 0) _exit(3);
          InstallCrashHandler(c.base, QString());
          raise(SIGBUS);
        },
        testing::KilledBySignal(SIGBUS), "");
    const QString text = ReadText(c.report);
    EXPECT_TRUE(text.startsWith(ThisProgram() + QStringLiteral(" caused an In Page Error "
                                                               "(SIGBUS, signal 7) \n")))
        << text.left(200).toStdString();
    // No version text: no version line.
    EXPECT_FALSE(text.contains(QStringLiteral("\n.\n")));
  }
}

// What the process had before the handler gets the signal after it is
// uninstalled.
void ExitWith42(int) { _exit(42); }

TEST(CrashHandler, UninstallingPutsBackThePreviousHandlerAndReinstallingMovesTheReport) {
  QTemporaryDir folder;
  const QString first = folder.path() + QStringLiteral("/first/");
  const QString second = folder.path() + QStringLiteral("/second/");
  ASSERT_TRUE(QDir().mkpath(first) && QDir().mkpath(second));

  // The child sets its own handler first, so exit code 42 proves that uninstalling restored that
  // one and not the system default.
  EXPECT_EXIT(
      {
        signal(SIGSEGV, &ExitWith42);
        InstallCrashHandler(first, QString());
        UninstallCrashHandler();
        raise(SIGSEGV);
      },
      testing::ExitedWithCode(42), "");
  EXPECT_FALSE(QFileInfo::exists(first + QStringLiteral("Problem Reports/ERRORLOG.TXT")));

  // Two installs without an uninstall between them: the later folder wins, and the signal must
  // still end the process rather than return to the first installation.
  EXPECT_EXIT(
      {
        NoCoreDumps();
        InstallCrashHandler(first, QString());
        InstallCrashHandler(second, QString());
        raise(SIGSEGV);
      },
      testing::KilledBySignal(SIGSEGV), "");
  EXPECT_FALSE(QFileInfo::exists(first + QStringLiteral("Problem Reports/ERRORLOG.TXT")));
  EXPECT_TRUE(QFileInfo::exists(second + QStringLiteral("Problem Reports/ERRORLOG.TXT")));

  // The alternate stack goes with the handler.
  UninstallCrashHandler();
  // With a null first argument sigaltstack changes nothing and just reports the current stack,
  // here the state before arming.
  stack_t before = {};
  ASSERT_EQ(sigaltstack(nullptr, &before), 0);
  InstallCrashHandler(first, QString());
  stack_t armed = {};
  ASSERT_EQ(sigaltstack(nullptr, &armed), 0);
  // A clear SS_DISABLE means an alternate stack is in place, which the handler needs to run after
  // a stack overflow.
  EXPECT_FALSE(armed.ss_flags & SS_DISABLE);
  UninstallCrashHandler();
  stack_t after = {};
  ASSERT_EQ(sigaltstack(nullptr, &after), 0);
  // Other flag bits are masked out; the enabled state and the stack's address must both match what
  // was there before.
  EXPECT_EQ(after.ss_flags & SS_DISABLE, before.ss_flags & SS_DISABLE);
  EXPECT_EQ(after.ss_sp, before.ss_sp);
}

}  // namespace
