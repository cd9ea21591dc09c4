// Log lines, message boxes and the unrecoverable-error path: the crash
// backup, the boxes and log lines of that path and its exit code (each run
// in a child process), and the routing of ordinary boxes through the
// message-box handler.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/fatal.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/designfile.h"
#include "core/object.h"
#include "core/persist.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "platform/messagebox.h"
#include "support/qtprint.h"
#include "support/scenetools.h"
#include "util/logfile.h"

namespace {

// A scene object with one number, enough to tell designs apart.
class Box : public Object {
 public:
  static constexpr int kClassId = kClassBoxObj;
  Box(int id, uint32_t serial) : Object(id, serial) { SetFlags(kObjectUser, true); }
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return {Point3(0, 0, 0), Point3(10, 10, 10)}; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  // Save and Load both handle the base part first and then the same "Size" key, so a box read back
  // from the crash backup carries the number it was saved with.
  void Save(PersistStream& stream) override {
    Object::Save(stream);
    stream.WriteInt("Size", size);
  }
  void Load(PersistStream& stream) override {
    Object::Load(stream);
    stream.ReadInt("Size", size, 0);
  }
  int32_t size = 0;
};

// Every box shown is appended to a file as "caption|type|text" (a child
// process's records outlive it that way). The first box of a run also asks
// what the normal paths do from inside the fatal path.
struct BoxRecorder {
  // A child process's changes to this struct are lost when it ends; the file is what carries its
  // boxes back to the parent.
  QString file;
  int answer = platform::kIdYes;
  bool probeOnFirstBox = false;
};
// Global because RecordBox is a free function without state of its own. The FatalTest constructor
// fills it anew for each test.
BoxRecorder gRecorder;

// Opens and closes the file for each line, so the text is written out before a fatal path ends the
// process. If the file cannot be opened the line is dropped, and the test sees it as a missing
// box.
void Append(const QString& line) {
  QFile out(gRecorder.file);
  if (out.open(QIODevice::Append)) out.write((line + u'\n').toUtf8());
}

// Writes one line per box with four fields, the third telling whether the box had an owner window,
// for example "Error|0x10|none|Broken". Line breaks in the text become a visible \n, otherwise one
// box would read back as several.
int RecordBox(const platform::MessageBoxRequest& request) {
  QString text = request.text;
  text.replace(u'\n', QStringLiteral("\\n"));
  // The box's text is filled in last: a later arg() would take a %1 or %2 inside it for a
  // placeholder.
  Append(QStringLiteral("%1|0x%2|%3|%4")
             .arg(request.caption)
             .arg(request.type, 0, 16)
             .arg(request.owner ? QStringLiteral("owner") : QStringLiteral("none"))
             .arg(text));
  if (gRecorder.probeOnFirstBox) {
    // Cleared before the calls below. If one of them did reach this handler, it would otherwise
    // start the probe again from inside itself.
    gRecorder.probeOnFirstBox = false;
    App* app = App::Get();
    const int nested = app->MessageBoxId(6003, QStringLiteral("x"), platform::kMbYesNo);
    app->ErrorMessage(6003, QStringLiteral("must not be logged"));
    app->Log(QStringLiteral("must not be logged either"));
    app->FatalError(QStringLiteral("second error"));
    // Reached only if the nested FatalError returned. Had it ended the process, this line would be
    // missing from the file.
    Append(QStringLiteral("probe|%1").arg(nested));
  }
  return gRecorder.answer;
}

// A missing file gives an empty list, the same as no boxes shown. The text "a\nb\n" splits into
// three parts, the last one empty, which is removed to leave two lines.
QStringList ReadLines(const QString& path) {
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

// Stands in for a window; only compared, never used as one.
QWidget* const kFakeWindow = reinterpret_cast<QWidget*>(0x1000);

// Sets up a console application object, an App and a control table holding one scene with a new
// design, enough to run the fatal path without a real window. Each test gets a fixture of its own.
class FatalTest : public testing::Test {
 protected:
  FatalTest() {
    qapp = std::make_unique<QCoreApplication>(argc, argv);
    app = std::make_unique<App>(Edition::Pro);
    EXPECT_TRUE(app->InitInstance({}));
    gRecorder = BoxRecorder{home.path() + QStringLiteral("/boxes.txt"), platform::kIdYes, false};
    // The previous handler, like the previous control table below, is kept so that the destructor
    // can put it back; both outlive a single test.
    previousHandler_ = platform::SetMessageBoxHandler(&RecordBox);

    ClearDefaultProps();
    registry.Register(GetCreatorScene());
    registry.Register(&boxCreator);
    registry.Register(&moveTool);
    systemObjects.RegisterIn(registry);
    previousTable_ = ControlTable::SetCurrent(&table);
    // The scene comes out of the table, so the creators have to be registered first. The cast is
    // unchecked and relies on kClassScene making a Scene.
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Document().NewDocument();
    // The name is spelled out here instead of asking CrashBackupPath, so the tests check that
    // function against an independent value. The folder already ends with a slash.
    backup = app->GetFolderPath(kFolderAutoBackup) + QStringLiteral("$$$crash_backup.hzp");
  }
  // The order matters: the controls go while their table is still current and the App still
  // exists, and the App goes before the Qt application object it was created under.
  ~FatalTest() override {
    table.DestroyAll();
    ClearDefaultProps();
    ControlTable::SetCurrent(previousTable_);
    platform::SetMessageBoxHandler(previousHandler_);
    app.reset();
    qapp.reset();
  }

  // Marks the design as modified explicitly, since an unmodified design gets no crash backup.
  void AddBox(int size) {
    auto* box = static_cast<Box*>(table.CreateControl(kClassBoxObj));
    box->size = size;
    scene->AddObject(*box, true);
    scene->SetModified();
  }
  // The sizes come in the scene's update order, not in the order of adding, so a caller that
  // compares several sorts them first.
  std::vector<int> BoxSizes() const {
    std::vector<int> sizes;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      if (object->GetClassId() == kClassBoxObj) sizes.push_back(static_cast<Box*>(object)->size);
    }
    return sizes;
  }

  // Declared first and so destroyed last, after everything that may still use files in this
  // folder.
  TestHome home;
  // QCoreApplication keeps references to argc and argv, so they are members declared before qapp
  // and outlive it.
  int argc = 1;
  char name[16] = "fatal_test";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QCoreApplication> qapp;
  std::unique_ptr<App> app;
  CreatorRegistry registry;
  ClassCreator<Box> boxCreator;
  TestToolCreator moveTool{kClassMoveTool};
  SystemObjectStandIns systemObjects;
  // Built from the registry and declared after it and the creators, so it is destroyed before
  // them.
  ControlTable table{registry};
  Scene* scene = nullptr;
  QString backup;

 private:
  ControlTable* previousTable_ = nullptr;
  platform::MessageBoxHandler previousHandler_;
};

// %1 takes the owner field. The text stops at the escaped line break, after which the real box
// names the backup file; the test cuts that path off before comparing.
const QString kBackupBox =
    QStringLiteral("Backup Saved|0x10|%1|An unrecoverable error has occurred. A backup of your "
                   "landscape has been saved to\\n");

}  // namespace

// Each case runs the fatal call in a child process, so the parent's App and scene survive it and
// serve the next case. What the child did is judged by its exit code, the boxes file, the log and
// the backup on disk.
TEST_F(FatalTest, FatalPathWritesTheCrashBackupShowsItsBoxesAndExitsWithCodeOne) {
  enum class Design { Modified, Untouched, Opening };
  struct Case {
    const char* name;
    Design design;
    int stringId;  // 0: FatalError with the text
    QString text;  // the message, or the argument of the string id
    bool backupSaved;
    QStringList boxes;  // without the backup box's path
    // The last log lines, with %1 for the backup's path. The backup is logged before the error
    // message, while the boxes appear the other way round, error first.
    QStringList logTail;
  };
  const QString backupLog = QStringLiteral("Backup saved to %1");
  const std::vector<Case> cases = {
      {"a changed design is saved; a '%' reaches the user unchanged",
       Design::Modified, 6003, QStringLiteral("100%d.qvm"), true,
       {QStringLiteral("Error|0x10|none|Error opening 100%d.qvm"), kBackupBox.arg("owner")},
       {backupLog, QStringLiteral("Error opening 100%d.qvm")}},
      {"the untouched new design is not saved", Design::Untouched, 0,
       QStringLiteral("Your video card reported an error."), false,
       {QStringLiteral("Error|0x10|none|Your video card reported an error.")},
       {QStringLiteral("Your video card reported an error.")}},
      {"a design being opened is not saved", Design::Opening, 0, QStringLiteral("Broken"), false,
       {QStringLiteral("Error|0x10|none|Broken")}, {QStringLiteral("Broken")}},
      {"no message: no error box, but the backup box", Design::Modified, 0, QString(), true,
       {kBackupBox.arg("owner")}, {backupLog, QStringLiteral("Terminating without message")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->Document().NewDocument();
    QFile::remove(backup);
    QFile::remove(gRecorder.file);
    if (c.design != Design::Untouched) {
      AddBox(42);
      AddBox(7);
    }
    // The boxes were added beforehand, so this design is modified too; the raised change lock
    // alone has to keep it from being saved.
    if (c.design == Design::Opening) scene->RaiseChangeLock();
    app->SetMainWindow(kFakeWindow);

    EXPECT_EXIT(
        {
          if (c.stringId) {
            app->FatalErrorId(c.stringId, c.text);
          } else {
            app->FatalError(c.text);
          }
        },
        testing::ExitedWithCode(1), "");

    // The child only had a copy of the lock, so the parent lowers its own, or the next case would
    // start locked.
    if (c.design == Design::Opening) scene->LowerChangeLock();
    app->SetMainWindow(nullptr);
    EXPECT_EQ(QFileInfo::exists(backup), c.backupSaved);
    QStringList boxes = ReadLines(gRecorder.file);
    if (c.backupSaved && !boxes.isEmpty()) {
      EXPECT_TRUE(boxes.back().endsWith(QStringLiteral("\\n") + backup)) << boxes.back().toStdString();
      // Removes as many characters as the path has, which leaves the line ending in the escaped
      // line break as in kBackupBox.
      boxes.back().chop(backup.size());
    }
    EXPECT_EQ(boxes, c.boxes);
    QStringList log = LogTexts();
    ASSERT_GE(log.size(), c.logTail.size());
    // The log also holds earlier lines, so only its end is compared: with 10 lines and 2 expected,
    // mid(8) takes the last two.
    QStringList tail = log.mid(log.size() - c.logTail.size());
    QStringList expected = c.logTail;
    // A plain replace leaves lines without the marker alone, such as the one with "100%d.qvm".
    for (QString& line : expected) line.replace(QStringLiteral("%1"), backup);
    EXPECT_EQ(tail, expected);

    if (c.backupSaved) {
      // The backup is a design like any other.
      scene->Document().NewDocument();
      ASSERT_TRUE(scene->Document().Open(backup));
      std::vector<int> sizes = BoxSizes();
      std::sort(sizes.begin(), sizes.end());
      EXPECT_EQ(sizes, (std::vector<int>{7, 42}));
    }
    LogFile::Instance().Open(false);
  }
}

// The first box's handler calls back into the App while the fatal path is running, which shows how
// the ordinary calls behave there.
TEST_F(FatalTest, OnTheFatalPathBoxesAnswerCancelUnseenAndNothingIsLogged) {
  AddBox(3);
  gRecorder.probeOnFirstBox = true;
  QFile::remove(gRecorder.file);
  EXPECT_EXIT(app->FatalError(QStringLiteral("First error")), testing::ExitedWithCode(1), "");
  const QStringList boxes = ReadLines(gRecorder.file);
  // The error box, the probe's line and the backup box. A fourth line would mean that a nested box
  // was shown.
  ASSERT_EQ(boxes.size(), 3) << boxes.join('\n').toStdString();
  EXPECT_EQ(boxes[0], QStringLiteral("Error|0x10|none|First error"));
  // The nested box answered Cancel without being shown, the nested fatal
  // error returned to its caller.
  EXPECT_EQ(boxes[1], QStringLiteral("probe|2"));
  EXPECT_TRUE(boxes[2].startsWith(QStringLiteral("Backup Saved|")));
  const QString log = LogTexts().join('\n');
  // One search covers both the nested ErrorMessage and the nested Log, whose texts share these
  // words.
  EXPECT_FALSE(log.contains(QStringLiteral("must not be logged")));
  EXPECT_FALSE(log.contains(QStringLiteral("second error")));
}

namespace {

// Raises a second unrecoverable error while the design is being written.
class FailingHooks : public DesignFileHooks {
 public:
  // Installs itself for its own lifetime, and the destructor puts the previous hooks back. It must
  // therefore be alive when the fatal call runs.
  FailingHooks() { previous_ = SetDesignFileHooks(this); }
  ~FailingHooks() override { SetDesignFileHooks(previous_); }
  bool SaveSettings(PersistStream&) override {
    App::Get()->FatalError(QStringLiteral("Second error"));
    return false;
  }

 private:
  DesignFileHooks* previous_ = nullptr;
};

}  // namespace

// Unlike a fatal error raised from inside a box, which returns to its caller, one raised during
// the backup's writing ends the process.
TEST_F(FatalTest, AnErrorWhileTheCrashBackupIsWrittenEndsTheProgramAtOnce) {
  AddBox(5);
  FailingHooks hooks;
  QFile::remove(gRecorder.file);
  EXPECT_EXIT(app->FatalError(QStringLiteral("First error")), testing::ExitedWithCode(1), "");
  // No box and no message in the log: the backup is written before either, so an error at that
  // point comes ahead of both.
  EXPECT_TRUE(ReadLines(gRecorder.file).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(backup));
  const QString log = LogTexts().join('\n');
  EXPECT_FALSE(log.contains(QStringLiteral("Second error")));
  EXPECT_FALSE(log.contains(QStringLiteral("First error")));
}

// Calls SaveCrashBackup directly, without a child process. An empty result means that nothing was
// saved: no scene, an untouched design, no folder, a raised change lock or a failed write.
TEST_F(FatalTest, CrashBackupIsSavedOnlyWhenThereIsSomethingToSave) {
  const QString folder = app->GetFolderPath(kFolderAutoBackup);
  EXPECT_TRUE(folder.endsWith(QStringLiteral("/Hortane Pro/Landscapes/AutoBackup/")));
  EXPECT_EQ(CrashBackupPath(folder), folder + QStringLiteral("$$$crash_backup.hzp"));

  EXPECT_TRUE(SaveCrashBackup(nullptr, folder).isEmpty());
  EXPECT_TRUE(SaveCrashBackup(scene, folder).isEmpty());  // untouched
  EXPECT_FALSE(QFileInfo::exists(backup));

  AddBox(9);
  const QString designPath = scene->Document().GetDesignPath();
  EXPECT_TRUE(SaveCrashBackup(scene, QString()).isEmpty());
  scene->RaiseChangeLock();
  EXPECT_TRUE(SaveCrashBackup(scene, folder).isEmpty());
  scene->LowerChangeLock();
  EXPECT_FALSE(QFileInfo::exists(backup));

  EXPECT_EQ(SaveCrashBackup(scene, folder), backup);
  EXPECT_TRUE(QFileInfo::exists(backup));
  // The backup is a side copy: the design keeps its own path and stays modified, because the
  // user's file still lacks the changes.
  EXPECT_EQ(scene->Document().GetDesignPath(), designPath);
  EXPECT_TRUE(scene->IsModified());

  // A backup that cannot be written is no backup.
  QFile::remove(backup);
  ASSERT_TRUE(QDir().mkpath(backup));  // a folder in the file's place
  EXPECT_TRUE(SaveCrashBackup(scene, folder).isEmpty());
}

TEST_F(FatalTest, BoxesGoThroughTheHandlerCaptionedWithTheProgramName) {
  app->SetMainWindow(kFakeWindow);
  const QString dir = home.path() + QStringLiteral("/files/");
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString readOnly = dir + QStringLiteral("locked.hzp");
  {
    QFile file(readOnly);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // Done after the block above has created and closed the file, as creating it needs write access.
  QFile::setPermissions(readOnly, QFile::ReadOwner);
  const QString missing = dir + QStringLiteral("new.hzp");

  struct Case {
    const char* name;
    std::function<int()> call;
    QString box;
    // The error calls return nothing, so their lambdas give -1 and the loop skips the comparison.
    int answer;     // what the call returns (-1: nothing)
    QString logged;  // empty: nothing logged
  };
  const std::vector<Case> cases = {
      {"text box, no owner", [&] {
         // No owner is passed and the box has none, although a main window is set; ErrorMessage
         // below falls back to that window. The type 0x24 is Yes/No (0x4) with the question icon
         // (0x20).
         return app->MessageBoxText("Keep going?", platform::kMbYesNo | platform::kMbIconQuestion);
       },
       "Hortane Pro|0x24|none|Keep going?", platform::kIdYes, {}},
      {"string box over a window", [&] {
         return app->MessageBoxId(6003, "a b.hzp", platform::kMbOk, kFakeWindow);
       },
       "Hortane Pro|0x0|owner|Error opening a b.hzp", platform::kIdYes, {}},
      {"error box logs and defaults to the main window", [&] {
         // The %s belongs to the file name and has to come out unchanged in both the box and the
         // log.
         app->ErrorMessage(6003, "x%s.hzp");
         return -1;
       },
       "Hortane Pro|0x10|owner|Error opening x%s.hzp", -1, "Error opening x%s.hzp"},
      {"write error: read-only", [&] {
         app->WriteErrorMessage(readOnly);
         return -1;
       },
       "Hortane Pro|0x10|owner|Error writing " + readOnly + ". The file is read-only.", -1,
       "Error writing " + readOnly + ". The file is read-only."},
      {"write error: missing file", [&] {
         app->WriteErrorMessage(missing);
         return -1;
       },
       "Hortane Pro|0x10|owner|Error writing " + missing +
           ". Make sure the path and filename are correct.",
       -1, "Error writing " + missing + ". Make sure the path and filename are correct."},
      {"write error: neither (a folder)", [&] {
         // The folder exists and is not read-only, so neither of the two causes above applies and
         // the message falls back to the file being in use.
         app->WriteErrorMessage(dir);
         return -1;
       },
       "Hortane Pro|0x10|owner|Error writing " + dir +
           ". The file may be in use by another application.",
       -1, "Error writing " + dir + ". The file may be in use by another application."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(gRecorder.file);
    // Counted before the call, so that only the lines this case adds are compared.
    const qsizetype logBefore = LogTexts().size();
    const int answer = c.call();
    if (c.answer != -1) EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(ReadLines(gRecorder.file), QStringList{c.box});
    const QStringList log = LogTexts().mid(logBefore);
    EXPECT_EQ(log, c.logged.isEmpty() ? QStringList() : QStringList{c.logged});
  }
  app->SetMainWindow(nullptr);
  QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(FatalTest, LogLinesAreStampedAndCutToTheBufferSize) {
  const qsizetype before = LogTexts().size();
  app->Log(QStringLiteral("Plain line with 100% of its text"));
  app->Log(QString(5000, u'x'));
  const QStringList log = LogTexts().mid(before);
  ASSERT_EQ(log.size(), 2);
  EXPECT_EQ(log[0], QStringLiteral("Plain line with 100% of its text"));
  EXPECT_FALSE(log[1].startsWith(QStringLiteral("UNSTAMPED")));
  // The 5000 characters must be cut to at most 4095 but keep more than 4000. The gap leaves room
  // for the stamp, while a much shorter cut would still fail.
  EXPECT_LE(log[1].size(), 4095);
  EXPECT_GT(log[1].size(), 4000);
}
