// Dantrel's document: New, Open, Save and the save question through a
// scripted window side, the hand-off folder rule, the JPEG warning, failed
// reads and writes, the tool switch and the selection helpers.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "piceditor/app/editorsettings.h"
#include "piceditor/app/history.h"
#include "piceditor/appfixture.h"
#include "piceditor/image/image.h"
#include "piceditor/pictures.h"
#include "support/smallmount.h"

namespace {

using dantreltest::AppFixture;
using dantreltest::PictureOf;
using dantreltest::SamePixels;
using dantreltest::UniformPicture;
using platform::kIdCancel;
using platform::kIdNo;
using platform::kIdYes;

// Each test gets its own temporary folder on top of the application, scene, view and scripted
// window side that AppFixture sets up. Answers and save paths are queued in ui_ before the call
// that uses them, and the tests then read back the messages, proposals and recent files that the
// call left there.
class SceneTest : public AppFixture {
 protected:
  // The base fixture has to run first because it provides the scene and window side. A fatal
  // failure here makes GoogleTest skip the test body, so no test runs without a usable folder.
  void SetUp() override {
    AppFixture::SetUp();
    ASSERT_TRUE(folder_.isValid());
  }
  // The name is joined as plain text and not cleaned, so subfolders and ".." reach the scene
  // exactly as a test wrote them. The folder rule test depends on that.
  QString PathIn(const QString& name) const { return folder_.path() + QLatin1Char('/') + name; }
  // A small picture file written there.
  QString WritePicture(const QString& name, uint32_t pixel = 0x00336699) {
    const QString path = PathIn(name);
    // The image writes the file itself, so the scene's questions, path and recent list stay out of
    // it. The check is an EXPECT because GoogleTest's ASSERT macros cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(UniformPicture(3, 2, pixel)->SaveFile(path));
    return path;
  }
  static QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file, so callers must
    // treat an empty result as "nothing to compare".
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // QTemporaryDir deletes the folder and its contents when the fixture is destroyed, which needs
  // the folders inside to be writable again by then.
  QTemporaryDir folder_;
};

TEST_F(SceneTest, NewDocumentIsAWhiteUntitledPicture) {
  ASSERT_TRUE(scene_->NewDocument());
  ASSERT_NE(scene_->Picture(), nullptr);
  EXPECT_EQ(scene_->Picture()->Width(), 500);
  EXPECT_EQ(scene_->Picture()->Height(), 500);
  // The pixel lies in the last row, so the white fill must reach the bottom edge. The whole word
  // is compared: an opaque white pixel has a zero alpha byte here.
  EXPECT_EQ(scene_->Picture()->Pixel(250, 499), 0x00FFFFFFu);
  EXPECT_TRUE(scene_->Mask()->SameSize(*scene_->Picture()));
  EXPECT_FALSE(scene_->HasSelection());
  EXPECT_EQ(scene_->Path(), QStringLiteral("Untitled"));
  EXPECT_TRUE(scene_->IsUntitled());
  EXPECT_FALSE(scene_->IsModified());
  ASSERT_NE(CurrentTool(), nullptr);
  EXPECT_EQ(CurrentTool()->GetClassId(), dantrel::classids::SelectRectTool);
}

TEST_F(SceneTest, HandOffNewDocumentIsNamedInTheTargetFolderAndModified) {
  // The folder must be set before NewDocument, which builds the document's path from it and marks
  // the document modified at once.
  app_->SetTargetFolder(folder_.path());
  ASSERT_TRUE(scene_->NewDocument());
  EXPECT_EQ(scene_->Path(), folder_.path() + QStringLiteral("/Untitled"));
  EXPECT_TRUE(scene_->IsModified());
  // It has no name of the user's: saving asks for one in the target folder
  // rather than writing a file "Untitled" without a picture extension.
  EXPECT_TRUE(scene_->IsUntitled());
  // Two scripted replies are needed: Yes for the save question, then a path for the file dialog
  // that follows because the document is still untitled.
  ui_.answers.push_back(kIdYes);
  ui_.savePaths.push_back(PathIn("a.png"));
  EXPECT_TRUE(scene_->QuerySaveChanges(dantrel::strings::kSaveChanges));
  ASSERT_EQ(ui_.saveProposals.size(), 1u);
  EXPECT_EQ(ui_.saveProposals.front(), folder_.path() + QStringLiteral("/Untitled"));
  EXPECT_FALSE(QFileInfo::exists(PathIn("Untitled")));
  EXPECT_TRUE(QFileInfo::exists(PathIn("a.png")));
  EXPECT_FALSE(scene_->IsUntitled());
  EXPECT_FALSE(scene_->IsModified());
}

TEST_F(SceneTest, OpenReadsThePictureAndResetsZoomAndHistory) {
  const QString path = WritePicture("a.png");
  ASSERT_TRUE(scene_->NewDocument());
  // Selection, brush size and zoom are all moved away from their starting state, so that the
  // checks after Open can see each of them being reset: drawSize goes from 5 back to 16 and the
  // zoom from 3.0 to 0.75.
  scene_->SelectAll(true);
  app_->Settings().drawSize = 5;
  view_->SetZoom(3.0f);
  ASSERT_TRUE(scene_->Open(path));
  EXPECT_EQ(scene_->Picture()->Width(), 3);
  EXPECT_EQ(scene_->Picture()->Pixel(0, 0), 0x00336699u);
  EXPECT_EQ(scene_->Path(), path);
  EXPECT_FALSE(scene_->IsModified());
  EXPECT_FALSE(scene_->HasSelection());
  EXPECT_EQ(app_->History().Count(), 0);
  EXPECT_EQ(app_->Settings().drawSize, 16);
  EXPECT_FLOAT_EQ(view_->Zoom(), 0.75f);
  EXPECT_EQ(ui_.recent, (std::vector<QString>{path}));
}

TEST_F(SceneTest, HandOffOpenIsModifiedAndLeavesTheRecentList) {
  const QString path = WritePicture("copy.tga");
  app_->SetTargetFolder(folder_.path());
  ASSERT_TRUE(scene_->Open(path));
  EXPECT_TRUE(scene_->IsModified());
  EXPECT_TRUE(ui_.recent.empty());
}

TEST_F(SceneTest, AFailedOpenKeepsTheDocument) {
  QFile bad(PathIn("bad.png"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a picture");
  // Closing flushes QFile's buffer, so that Open finds the bytes on disk and fails on their
  // content.
  bad.close();
  ASSERT_TRUE(scene_->NewDocument());
  scene_->SelectAll(true);
  scene_->SetPath(PathIn("kept.png"));
  // Counted after SelectAll, so the number includes whatever that call recorded. A failed Open
  // must neither add to the history nor clear it.
  const int steps = app_->History().Count();
  auto before = scene_->Picture()->Clone();

  // One file exists but cannot be decoded, the other does not exist; both give the same message
  // text. The second round also starts from the state the first failure left behind.
  for (const QString& path : {PathIn("bad.png"), PathIn("missing.png")}) {
    EXPECT_FALSE(scene_->Open(path));
    const auto messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Error opening ") + path);
    EXPECT_TRUE(SamePixels(*scene_->Picture(), *before));
    EXPECT_TRUE(scene_->HasSelection());
    EXPECT_EQ(app_->History().Count(), steps);
    EXPECT_EQ(scene_->Path(), PathIn("kept.png"));
  }
}

TEST_F(SceneTest, SaveWritesTheFileAndTakesItsName) {
  ASSERT_TRUE(scene_->NewDocument());
  scene_->Picture()->SetPixel(0, 0, 0x00102030);
  // The pixel is written straight into the image, so the modified flag is set by hand. Without it
  // the later check that Save clears the flag would prove nothing.
  scene_->SetModified(true);
  const QString path = PathIn("out.png");
  ASSERT_TRUE(scene_->Save(path));
  EXPECT_EQ(scene_->Path(), path);
  EXPECT_FALSE(scene_->IsModified());
  EXPECT_EQ(ui_.recent, (std::vector<QString>{path}));
  dantrel::Image back;
  ASSERT_TRUE(back.LoadFile(path));
  EXPECT_EQ(back.Pixel(0, 0) & 0x00FFFFFFu, 0x00102030u);
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(SceneTest, LongPathsAreKeptWhole) {
  // Deeper than the 260 characters a fixed path buffer would hold.
  QString folder = folder_.path();
  // Each level adds 27 characters plus the digits of the current length, so single names stay
  // short while the path grows. A start of 50 characters goes to 79, then 108, then by 30 a step
  // up to 348.
  while (folder.size() < 320)
    folder += QStringLiteral("/a_rather_long_folder_name_%1").arg(folder.size());
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = folder + QStringLiteral("/picture.png");
  ASSERT_TRUE(scene_->NewDocument());
  ASSERT_TRUE(scene_->Save(path));
  EXPECT_EQ(scene_->Path(), path);
  // A new document puts the path back to "Untitled", so the long path seen afterwards must come
  // from Open and not from the Save before it.
  ASSERT_TRUE(scene_->NewDocument());
  ASSERT_TRUE(scene_->Open(path));
  EXPECT_EQ(scene_->Path(), path);
  EXPECT_EQ(scene_->Picture()->Width(), 500);
}

TEST_F(SceneTest, TheJpegWarningFollowsTheTextOfThePath) {
  // The folder must exist, or saving "a.jpg/b.png" would fail for a reason that has nothing to do
  // with the warning.
  ASSERT_TRUE(QDir(folder_.path()).mkdir("a.jpg"));
  struct Case {
    QString name;
    bool asks;
  };
  // The match ignores case, so "photo.JPG" asks, but it needs the exact letters ".jpg", which
  // "photo.jpeg" does not contain.
  const Case cases[] = {
      {"a.jpg/b.png", true},  // ".jpg" anywhere in the path
      {"photo.JPG", true},
      {"photo.jpeg", false},
      {"photo.png", false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(scene_->NewDocument());
    ui_.answers.push_back(kIdYes);
    EXPECT_TRUE(scene_->Save(PathIn(c.name))) << c.name.toStdString();
    const auto messages = TakeMessages();
    EXPECT_EQ(messages.size(), c.asks ? 1u : 0u) << c.name.toStdString();
    if (c.asks)
      EXPECT_EQ(messages[0].type, unsigned(platform::kMbYesNo | platform::kMbIconQuestion));
    // When no question came, the queued Yes is still waiting and would answer a question in a
    // later case.
    if (!c.asks) ui_.answers.clear();
  }
}

TEST_F(SceneTest, DecliningJpegProposesTga) {
  ASSERT_TRUE(scene_->NewDocument());
  scene_->SetModified(true);
  // No, then cancel the dialog: nothing written, still modified.
  ui_.answers.push_back(kIdNo);
  EXPECT_FALSE(scene_->Save(PathIn("p.jpg")));
  ASSERT_EQ(ui_.saveProposals.size(), 1u);
  // Answering No swaps the extension before the dialog opens, so "p.jpg" is offered as "p.tga".
  // With no save path queued the dialog counts as cancelled and Save returns false.
  EXPECT_EQ(ui_.saveProposals[0], PathIn("p.tga"));
  EXPECT_TRUE(scene_->IsModified());
  EXPECT_FALSE(QFileInfo::exists(PathIn("p.jpg")));
  // No, then a name: written there without a second question.
  ui_.answers.push_back(kIdNo);
  ui_.savePaths.push_back(PathIn("chosen.jpg"));
  // Drops the question of the first attempt, so the count below covers the second Save alone. The
  // chosen name contains ".jpg" again, and one message shows that it was not asked about twice.
  TakeMessages();
  EXPECT_TRUE(scene_->Save(PathIn("p.jpg")));
  EXPECT_EQ(TakeMessages().size(), 1u);
  EXPECT_TRUE(QFileInfo::exists(PathIn("chosen.jpg")));
  EXPECT_EQ(scene_->Path(), PathIn("chosen.jpg"));
}

// A failed save names the file and the cause, keeps the old file and the
// document's state (modified, under its old name).
TEST_F(SceneTest, AFailedWriteNamesTheFileAndTheCause) {
  struct Case {
    const char* what;
    QString path;
    const char* cause;
  };
  const QString readOnlyFolder = PathIn("ro");
  QDir().mkpath(readOnlyFolder);
  const QString inReadOnly = WritePicture("ro/old.png");
  // The old file has to be written before the folder loses its write permission, since creating it
  // afterwards would fail.
  QFile::setPermissions(readOnlyFolder, QFile::ReadOwner | QFile::ExeOwner);
  const QString locked = WritePicture("locked.png");
  QFile::setPermissions(locked, QFile::ReadOwner);
  // On Linux every write to /dev/full fails with the disk-full error, which tests that cause
  // without filling a disk. The folders of the first case are deliberately not created.
  std::vector<Case> cases = {
      {"missing folder", PathIn("no/such/folder/x.png"),
       "Make sure the path and filename are correct."},
      {"full disk", QStringLiteral("/dev/full"), "The disk is full."},
      {"read-only folder", inReadOnly, "The file is read-only."},
      {"read-only file", locked, "The file is read-only."},
  };
  SmallMount full(PathIn("full"));
  SmallMount readOnlyDisk(PathIn("rofs"));
  // The two mount cases join the list when both mounts succeeded; elsewhere the test runs with the
  // four cases above. Their old files are written before the disk is filled or made read-only,
  // because neither would accept them later.
  if (full.Mounted() && readOnlyDisk.Mounted()) {
    ASSERT_TRUE(UniformPicture(3, 2, 0x00336699)->SaveFile(PathIn("full/old.png")));
    ASSERT_TRUE(UniformPicture(3, 2, 0x00336699)->SaveFile(PathIn("rofs/old.png")));
    ASSERT_TRUE(full.Fill());
    ASSERT_TRUE(readOnlyDisk.MakeReadOnly());
    cases.push_back({"small disk filled", PathIn("full/old.png"), "The disk is full."});
    cases.push_back({"read-only mount", PathIn("rofs/old.png"),
                     "The disk is read-only (a read-only file system)."});
  }
  ASSERT_TRUE(scene_->NewDocument());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A missing file and the device /dev/full are not regular files, so nothing is read and the
    // content check below is skipped for them. Reading the device would not end, as it supplies
    // zero bytes without limit.
    const QByteArray before = QFileInfo(c.path).isFile() ? ReadAll(c.path) : QByteArray();
    scene_->SetModified(true);
    TakeMessages();
    EXPECT_FALSE(scene_->Save(c.path));
    const auto messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              QStringLiteral("Error writing %1. %2").arg(c.path, QLatin1String(c.cause)));
    EXPECT_TRUE(scene_->IsModified());
    EXPECT_EQ(scene_->Path(), QStringLiteral("Untitled"));
    if (!before.isEmpty()) {
      EXPECT_EQ(ReadAll(c.path), before);
    }
  }
  // Write permission is given back so that the temporary folder can be removed: deleting an entry
  // needs write access to the folder holding it.
  QFile::setPermissions(readOnlyFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Hidden files are listed too, so a partly written helper file left by the failed save would
  // show up beside old.png.
  EXPECT_EQ(QDir(readOnlyFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"old.png"});
}

// Saving a picture with transparent parts to BMP (or any name written as
// BMP) asks first, as JPEG does; an opaque picture goes to BMP without a
// question.
TEST_F(SceneTest, SavingTransparencyToBmpWarns) {
  ASSERT_TRUE(scene_->NewDocument());
  TakeMessages();
  EXPECT_TRUE(scene_->Save(PathIn("opaque.bmp")));
  EXPECT_TRUE(TakeMessages().empty());
  // A single pixel of the key colour is enough for the picture to count as transparent, where the
  // same picture went to BMP without a question just before.
  scene_->Picture()->SetPixel(1, 1, dantrel::KeyColor);
  // No, then cancel the dialog: nothing written.
  ui_.answers.push_back(kIdNo);
  EXPECT_FALSE(scene_->Save(PathIn("clear.bmp")));
  auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].text.startsWith(
      QStringLiteral("Caution: BMP pictures cannot keep transparency")));
  EXPECT_FALSE(QFileInfo::exists(PathIn("clear.bmp")));
  ASSERT_EQ(ui_.saveProposals.size(), 1u);
  EXPECT_EQ(ui_.saveProposals[0], PathIn("clear.tga"));
  // Yes: written as asked.
  ui_.answers.push_back(kIdYes);
  EXPECT_TRUE(scene_->Save(PathIn("clear.bmp")));
  EXPECT_TRUE(QFileInfo::exists(PathIn("clear.bmp")));
  // Any other name is written as BMP too, and asks.
  ui_.answers.push_back(kIdYes);
  TakeMessages();
  EXPECT_TRUE(scene_->Save(PathIn("clear.gif")));
  EXPECT_EQ(TakeMessages().size(), 1u);
  // PNG and TGA keep transparency: no question.
  for (const char* name : {"clear.png", "clear.tga"}) {
    TakeMessages();
    EXPECT_TRUE(scene_->Save(PathIn(name))) << name;
    EXPECT_TRUE(TakeMessages().empty()) << name;
  }
}

TEST_F(SceneTest, SaveQuestionAnswers) {
  ASSERT_TRUE(scene_->NewDocument());
  // Not modified: no question.
  EXPECT_TRUE(scene_->QuerySaveChanges(dantrel::strings::kSaveChanges));
  EXPECT_TRUE(TakeMessages().empty());

  scene_->SetModified(true);
  struct Case {
    int answer;
    bool goesOn;
  };
  // Neither answer saves anything, so the document stays modified after both and the next round
  // can ask again without setting the flag anew.
  const Case cases[] = {{kIdNo, true}, {kIdCancel, false}};
  for (const Case& c : cases) {
    ui_.answers.push_back(c.answer);
    EXPECT_EQ(scene_->QuerySaveChanges(dantrel::strings::kSaveChanges), c.goesOn);
    const auto messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              QStringLiteral("The picture has been modified.\nDo you want to save your changes?"));
    EXPECT_EQ(messages[0].type, unsigned(platform::kMbYesNoCancel | platform::kMbIconQuestion));
    EXPECT_TRUE(scene_->IsModified());
  }

  // Yes on an untitled picture asks a name; cancelling stops.
  ui_.answers.push_back(kIdYes);
  EXPECT_FALSE(scene_->QuerySaveChanges(dantrel::strings::kSaveChanges));
  EXPECT_EQ(ui_.saveProposals, (std::vector<QString>{"Untitled"}));

  // Yes, a name that cannot be written, then a good one.
  ui_.saveProposals.clear();
  ui_.answers.push_back(kIdYes);
  // A failed write leads back to the dialog and not to the question: one Yes serves for both
  // paths, and two proposals are recorded.
  ui_.savePaths = {PathIn("no/folder/a.png"), PathIn("good.png")};
  EXPECT_TRUE(scene_->QuerySaveChanges(dantrel::strings::kSaveChanges));
  EXPECT_EQ(ui_.saveProposals.size(), 2u);
  EXPECT_EQ(scene_->Path(), PathIn("good.png"));
  EXPECT_FALSE(scene_->IsModified());
}

TEST_F(SceneTest, WhileShuttingDownTheSaveQuestionAnswersCancel) {
  ASSERT_TRUE(scene_->NewDocument());
  scene_->SetModified(true);
  dantrel::App::FatalError("stop");
  // If the question were asked, this No would let the caller go on and the result would be true. A
  // false result with no message shows that the queued answer was not used.
  ui_.answers.push_back(kIdNo);
  EXPECT_FALSE(scene_->QuerySaveChanges(dantrel::strings::kSaveChanges));
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(SceneTest, HandOffSavesStayInTheTargetFolderUnlessTheUserInsists) {
  QTemporaryDir elsewhere;
  ASSERT_TRUE(QDir(folder_.path()).mkpath("sub/deeper"));
  app_->SetTargetFolder(folder_.path());
  ASSERT_TRUE(scene_->Open(WritePicture("copy.tga")));

  // Inside the target folder or below it: no question.
  for (const QString& name : {QStringLiteral("a.png"), QStringLiteral("sub/deeper/b.png")}) {
    EXPECT_TRUE(scene_->Save(PathIn(name)));
    EXPECT_TRUE(TakeMessages().empty()) << name.toStdString();
  }

  // Elsewhere: the question; Yes keeps the other folder.
  const QString other = elsewhere.path() + QStringLiteral("/c.png");
  ui_.answers.push_back(kIdYes);
  EXPECT_TRUE(scene_->Save(other));
  auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].text.contains(app_->TargetFolder()));
  EXPECT_TRUE(QFileInfo::exists(other));

  // No moves the name into the target folder and opens the dialog there;
  // cancelling leaves the picture unsaved.
  scene_->SetModified(true);
  ui_.answers.push_back(kIdNo);
  EXPECT_FALSE(scene_->Save(elsewhere.path() + QStringLiteral("/d.png")));
  ASSERT_EQ(ui_.saveProposals.size(), 1u);
  // The file name is appended with no separator, so TargetFolder() returns its path with a closing
  // slash although it was set without one. The document keeps the moved name even when the dialog
  // is cancelled.
  EXPECT_EQ(ui_.saveProposals[0], app_->TargetFolder() + QStringLiteral("d.png"));
  EXPECT_EQ(scene_->Path(), app_->TargetFolder() + QStringLiteral("d.png"));
  EXPECT_TRUE(scene_->IsModified());
  EXPECT_FALSE(QFileInfo::exists(PathIn("d.png")));

  // No, then the dialog's confirmed path inside the folder is written.
  ui_.answers.push_back(kIdNo);
  ui_.savePaths.push_back(PathIn("e.png"));
  EXPECT_TRUE(scene_->Save(elsewhere.path() + QStringLiteral("/e.png")));
  EXPECT_TRUE(QFileInfo::exists(PathIn("e.png")));
  EXPECT_FALSE(scene_->IsModified());
}

TEST_F(SceneTest, HandOffFolderRuleFollowsWhereFoldersReallyAre) {
  QTemporaryDir elsewhere;
  ASSERT_TRUE(elsewhere.isValid());
  ASSERT_TRUE(QDir(folder_.path()).mkpath("sub"));
  // A link inside the target folder leads elsewhere; one elsewhere leads in.
  ASSERT_TRUE(QFile::link(elsewhere.path(), PathIn("out")));
  ASSERT_TRUE(QFile::link(PathIn("sub"), elsewhere.path() + QStringLiteral("/in")));
  app_->SetTargetFolder(folder_.path());
  ASSERT_TRUE(scene_->Open(WritePicture("copy.tga")));
  // The text of a path does not decide. "out/c.png" starts with the target folder yet leads
  // through a link to the other one, and "in/b.png" is the reverse. "sub/../../d.png" climbs from
  // sub to the target folder and then to its parent, so it asks.
  const struct {
    QString path;
    bool asks;
  } cases[] = {
      {PathIn("sub/a.png"), false},
      {elsewhere.path() + QStringLiteral("/in/b.png"), false},
      {PathIn("out/c.png"), true},
      {PathIn("sub/../../d.png"), true},
  };
  for (const auto& c : cases) {
    ui_.answers.push_back(kIdYes);
    EXPECT_TRUE(scene_->Save(c.path));
    EXPECT_EQ(TakeMessages().size(), c.asks ? 1u : 0u) << c.path.toStdString();
    ui_.answers.clear();
  }
}

TEST_F(SceneTest, SwitchingToTheCurrentToolKeepsIt) {
  ASSERT_TRUE(scene_->NewDocument());
  dantreltest::RecordingTool* rect = CurrentTool();
  // Taken while the tool is alive, because rect must not be used once the switch below has
  // destroyed it. The new tool gets the same id, yet this reference resolves to null, so a
  // reference tells the two apart by more than the id.
  const dantrel::ControlRef rectRef = dantrel::ControlRef::Set(rect);
  const int updates = rect->cursorUpdates;
  EXPECT_EQ(scene_->SetTool(dantrel::classids::SelectRectTool), rect);
  // Choosing the current tool again refreshes its cursor but does not activate it a second time.
  EXPECT_EQ(rect->cursorUpdates, updates + 1);
  EXPECT_EQ(rect->activations, 1);

  auto* zoom =
      static_cast<dantreltest::RecordingTool*>(scene_->SetTool(dantrel::classids::ZoomTool));
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(app_->ResolveControlRef(rectRef), nullptr);  // the old tool is gone at once
  EXPECT_EQ(zoom->activations, 1);
  EXPECT_EQ(scene_->PreviousToolClass(), dantrel::classids::SelectRectTool);
  // Its id is reused by the new tool.
  EXPECT_EQ(zoom->Id(), rectRef.id);

  // A posted event of kind 0 switches tools.
  app_->PostEvent(dantrel::ControlRef::Set(scene_), dantrel::Scene::kSwitchToolEvent,
                  dantrel::classids::SelectRectTool);
  // A posted event waits in the queue until it is delivered, so the switch happens inside this
  // call. The tool is then fetched again, since zoom no longer points to the current one.
  app_->DeliverPostedEvents();
  ASSERT_NE(CurrentTool(), nullptr);
  EXPECT_EQ(CurrentTool()->GetClassId(), dantrel::classids::SelectRectTool);
}

TEST_F(SceneTest, InputReachesTheToolThroughTheUpdateList) {
  // Without a tool nobody takes the press and the dispatch reports false. Once a tool accepts
  // input, the result is true and the point arrives unchanged.
  EXPECT_FALSE(app_->DispatchLButtonDown({1, 1}));  // no tool yet
  ASSERT_TRUE(scene_->NewDocument());
  CurrentTool()->takesInput = true;
  EXPECT_TRUE(app_->DispatchLButtonDown({4, 5}));
  EXPECT_EQ(CurrentTool()->presses, (std::vector<QPoint>{{4, 5}}));
}

TEST_F(SceneTest, ContextHelpFallsBackToTheGeneralTopic) {
  ASSERT_TRUE(scene_->NewDocument());
  scene_->ShowContextHelp();
  CurrentTool()->helpId = 1211;
  scene_->ShowContextHelp();
  // The first call finds the tool's helpId untouched and shows 1210; the second uses the tool's
  // own 1211.
  EXPECT_EQ(ui_.helpTopics, (std::vector<int>{1210, 1211}));
}

TEST_F(SceneTest, SelectionTestsAndBounds) {
  scene_->SetPicture(UniformPicture(5, 4, 0));
  // A partly selected pixel counts for the bounds, not for IsInSelection.
  scene_->SetMask(PictureOf({{0, 0, 0, 0, 0},
                             {0, 0x00FFFFFF, 0x00808080, 0, 0},
                             {0, 0, 0, 0, 0x00010101},
                             {0, 0, 0, 0, 0}}));
  EXPECT_TRUE(scene_->HasSelection());
  // A fully set mask word counts as inside, the half-set 0x00808080 beside it does not, and points
  // beyond the picture's edges give false.
  EXPECT_TRUE(scene_->IsInSelection({1, 1}));
  EXPECT_FALSE(scene_->IsInSelection({2, 1}));
  EXPECT_FALSE(scene_->IsInSelection({-1, 1}));
  EXPECT_FALSE(scene_->IsInSelection({5, 1}));
  // Right and bottom lie one past the last selected pixel. Selected words span columns 1 to 4 and
  // rows 1 to 2, giving 1, 1, 5, 3; the faint 0x00010101 at column 4, row 2 alone pushes both far
  // edges out.
  const PixelRect bounds = scene_->GetSelectionBounds();
  EXPECT_EQ(bounds.left, 1);
  EXPECT_EQ(bounds.top, 1);
  EXPECT_EQ(bounds.right, 5);
  EXPECT_EQ(bounds.bottom, 3);

  // Without a selection: the whole picture.
  scene_->ClearMask();
  EXPECT_FALSE(scene_->HasSelection());
  const PixelRect whole = scene_->GetSelectionBounds();
  EXPECT_EQ(whole.right, 5);
  EXPECT_EQ(whole.bottom, 4);
}

TEST_F(SceneTest, SetPathMarksTheDocumentModifiedOnlyForAnotherPath) {
  ASSERT_TRUE(scene_->NewDocument());
  // Paths are compared without regard to case, so this counts as the name the document already has
  // and leaves the flag alone.
  scene_->SetPath(QStringLiteral("UNTITLED"));
  EXPECT_FALSE(scene_->IsModified());
  scene_->SetPath(PathIn("x.png"));
  EXPECT_TRUE(scene_->IsModified());
}

TEST_F(SceneTest, DroppedFilesOpenTheFirstAfterTheQuestion) {
  // The two files differ in colour, so the pixel checked at the end tells which one was opened.
  const QString first = WritePicture("first.png", 0x00111111);
  const QString second = WritePicture("second.png", 0x00222222);
  ASSERT_TRUE(scene_->NewDocument());
  scene_->SetModified(true);
  ui_.answers.push_back(kIdCancel);
  view_->OnDropFiles({first, second});
  EXPECT_EQ(scene_->Picture()->Width(), 500);  // cancelled: kept

  // No discards the changes and lets the drop go on, whereas Cancel above kept the 500-pixel
  // document.
  ui_.answers.push_back(kIdNo);
  view_->OnDropFiles({first, second});
  EXPECT_EQ(scene_->Path(), first);
  EXPECT_EQ(scene_->Picture()->Pixel(0, 0), 0x00111111u);
}

}  // namespace
