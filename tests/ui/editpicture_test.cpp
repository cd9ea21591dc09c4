// Handing a picture to the picture editor: where the edited copy goes, the
// editor's argument list, taking the copy back (description, textures,
// preview) and the failures, with a stand-in editor script.

#include "app/appwin_editpicture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/filemgr.h"
#include "core/resourceinfo.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "ui/previewmgr.h"
#include "util/paths.h"

namespace {

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(bytes) == bytes.size();
}

QStringList ReadLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

class EditPictureTest : public testing::Test {
 protected:
  EditPictureTest() {
    platform::AddStrings(QStringLiteral("6138\tError opening %s\n"));
    previousBoxes_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      boxes.append(r.text);
      return platform::kIdOk;
    });
    QDir().mkpath(app.CustomDataFolder());
    previousFiles_ = SetSuperFileMgr(&files);
    setup.callerName = QStringLiteral("Hortane Pro");
    setup.workingFolder = app.programFolder;
    setup.resourceInfo = &info;
    setup.previews = &previews;
    setup.reloadTextures = [this](const QString& path) { reloaded.append(path); };
  }
  ~EditPictureTest() override {
    SetSuperFileMgr(previousFiles_);
    platform::SetMessageBoxHandler(previousBoxes_);
  }

  QString Program(const QString& relative) const { return app.programFolder + relative; }
  QString Custom(const QString& relative) const { return app.CustomDataFolder() + relative; }
  QString ArgumentsFile() const { return app.programFolder + QStringLiteral("arguments.txt"); }

  static void WritePicture(const QString& path, QRgb colour) {
    QDir().mkpath(QFileInfo(path).path());
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(path));
  }

  // The stand-in editor: records its arguments one a line, then runs the
  // rest of the script (which may save a picture and answer).
  void UseEditor(const QByteArray& body) {
    const QString path = Program(QStringLiteral("editor.sh"));
    ASSERT_TRUE(WriteBytes(path, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" +
                                     ArgumentsFile().toUtf8() + "\"\n" + body));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner);
    setup.editor = path;
  }
  // An editor that saves its copy of the picture under the target path and
  // names it in the result file.
  void UseSavingEditor() { UseEditor("cp \"$6\" \"$5\" && printf '%s' \"$5\" > \"$2\"\n"); }

  FakeApp app;
  SuperFileMgr files;
  ResourceInfo info;
  PreviewMgr previews;
  EditPictureSetup setup;
  QStringList boxes;
  QStringList reloaded;

 private:
  platform::MessageBoxHandler previousBoxes_;
  SuperFileMgr* previousFiles_ = nullptr;
};

TEST_F(EditPictureTest, EditedCopiesStayInTheUsersData) {
  QDir().mkpath(Program("data/plant/bark"));
  QDir().mkpath(Program("pictures"));
  QDir().mkpath(Custom("Textures"));
  QDir().mkpath(Custom("scene/custom12/345/Textures/Walls"));
  struct Case {
    QString picture;
    bool ok;
    QString folder;
    QString path;
  };
  const std::vector<Case> cases = {
      // Shipped pictures: a copy below the same folders of the user's data,
      // a JPEG one as a BMP.
      {Program("data/plant/bark/Oak.JPG"), true, Custom("plant/bark/Custom"),
       Custom("plant/bark/Custom/Oak.bmp")},
      {Program("data/plant/bark/oak.png"), true, Custom("plant/bark/Custom"),
       Custom("plant/bark/Custom/oak.png")},
      // Directly in the data folder: nothing.
      {Program("data/top.png"), false, "", ""},
      // Anywhere else in the program's folders: never in place.
      {Program("pictures/wall.jpg"), true, Custom("Custom"), Custom("Custom/wall.bmp")},
      // The user's own pictures are edited where they are.
      {Custom("Textures/mine.jpg"), true, Custom("Textures"), Custom("Textures/mine.jpg")},
      // A design's own custom data goes back into the custom-data tree.
      {Custom("scene/custom12/345/Textures/Walls/w.png"), true, Custom("Textures/Walls"),
       Custom("scene/custom12/345/Textures/Walls/w.png")},
      // Outside the program's and the user's folders: never in place.
      {QStringLiteral("/etc/hostname"), true, Custom("Custom"), Custom("Custom/hostname")},
  };
  for (const Case& c : cases) {
    PictureEditTarget target;
    EXPECT_EQ(ChoosePictureEditTarget(c.picture, target), c.ok) << c.picture.toStdString();
    EXPECT_EQ(target.folder, c.folder) << c.picture.toStdString();
    EXPECT_EQ(target.path, c.path) << c.picture.toStdString();
  }
}

TEST_F(EditPictureTest, TheEditorGetsAnArgumentListAndTheCopyComesBack) {
  const QString source = Program("data/plant/bark/oak.jpg");
  WritePicture(source, qRgb(120, 80, 40));
  ASSERT_TRUE(WriteBytes(Program("data/plant/bark/bark.inf"),
                         "File\tCategory\t_Size\tDisplayName\r\n"
                         "oak.jpg\tBark\t48\tOak bark\r\n"));
  ASSERT_TRUE(info.LoadFile("data\\plant\\bark\\bark.inf"));
  const QByteArray before = [&] {
    QFile file(source);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }();
  UseSavingEditor();

  // Options after the file name are not part of it; a name with quotes and
  // blanks reaches the editor unchanged.
  setup.callerName = QStringLiteral("Hortane \"Pro\" $(x)");
  const QString copy = EditPictureFile(setup, "data\\plant\\bark\\oak.jpg*2*10*0*0*0|1", false);

  const QString expected = Custom("plant/bark/Custom/oak.bmp");
  EXPECT_EQ(copy, expected);
  const QStringList arguments = ReadLines(ArgumentsFile());
  ASSERT_EQ(arguments.size(), 6);
  EXPECT_EQ(arguments[0], "-exec");
  EXPECT_TRUE(arguments[1].endsWith(".tmp"));
  EXPECT_EQ(arguments[2], "Hortane \"Pro\" $(x)");
  EXPECT_EQ(arguments[3], Custom("plant/bark/Custom"));
  EXPECT_EQ(arguments[4], expected);
  EXPECT_TRUE(arguments[5].endsWith(".tga"));
  // The temporary files are gone, the source is untouched.
  EXPECT_FALSE(QFile::exists(arguments[1]));
  EXPECT_FALSE(QFile::exists(arguments[5]));
  QFile original(source);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  EXPECT_EQ(original.readAll(), before);

  // The copy keeps the source's description.
  const ResourceItem* item = info.LoadItemInfo(expected, kFilePicture);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(ResourceInfo::Text(item->displayName), "Oak bark");
  ASSERT_EQ(item->values.size(), 1u);
  EXPECT_EQ(ResourceInfo::Text(item->values[0]), "48");

  // Its textures reload and its preview is made again.
  EXPECT_EQ(reloaded, QStringList{expected});
  EXPECT_TRUE(QFile::exists(Custom("Preview/plant/bark/Custom/preview_oak.bmp")));
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(EditPictureTest, AnExistingDescriptionOfTheCopyIsKept) {
  WritePicture(Program("data/plant/bark/elm.png"), qRgb(1, 2, 3));
  ASSERT_TRUE(WriteBytes(Program("data/plant/bark/bark.inf"),
                         "File\tCategory\t_Size\r\nelm.png\tBark\t48\r\n"));
  ASSERT_TRUE(info.LoadFile("data\\plant\\bark\\bark.inf"));
  const QByteArray own = "File\tCategory\t_Size\r\nelm.png\tMine\t12\r\n";
  ASSERT_TRUE(WriteBytes(Custom("plant/bark/Custom/elm.inf"), own));
  UseSavingEditor();

  EXPECT_EQ(EditPictureFile(setup, "data\\plant\\bark\\elm.png", false),
            Custom("plant/bark/Custom/elm.png"));
  QFile inf(Custom("plant/bark/Custom/elm.inf"));
  ASSERT_TRUE(inf.open(QIODevice::ReadOnly));
  EXPECT_EQ(inf.readAll(), own);
}

TEST_F(EditPictureTest, FailuresGiveNoPictureAndChangeNothing) {
  WritePicture(Program("data/plant/bark/oak.png"), qRgb(9, 9, 9));
  WriteBytes(Program("data/plant/bark/broken.png"), "not a picture");
  struct Case {
    const char* name;
    QString picture;
    QByteArray editor;  // empty: no editor at that path
    bool editorRuns;
    bool errorBox;
  };
  const std::vector<Case> cases = {
      {"empty name", "", "exit 0\n", false, false},
      {"picture that cannot be converted", "data\\plant\\bark\\broken.png", "exit 0\n", false,
       false},
      {"editor that cannot be started", "data\\plant\\bark\\oak.png", "", false, true},
      {"editor that saved nothing", "data\\plant\\bark\\oak.png", "exit 0\n", true, false},
      {"empty answer", "data\\plant\\bark\\oak.png", "printf '' > \"$2\"\n", true, false},
      {"answer naming no file", "data\\plant\\bark\\oak.png",
       "printf '%s' \"$5\" > \"$2\"\n", true, false},
  };
  for (const Case& c : cases) {
    QFile::remove(ArgumentsFile());
    boxes.clear();
    if (c.editor.isEmpty())
      setup.editor = Program("no-such-editor");
    else
      UseEditor(c.editor);
    EXPECT_TRUE(EditPictureFile(setup, c.picture, false).isEmpty()) << c.name;
    EXPECT_EQ(QFile::exists(ArgumentsFile()), c.editorRuns) << c.name;
    if (c.errorBox) {
      ASSERT_EQ(boxes.size(), 1) << c.name;
      EXPECT_EQ(boxes[0], "Error opening " + setup.editor) << c.name;
    } else {
      EXPECT_TRUE(boxes.isEmpty()) << c.name;
    }
    if (c.editorRuns) {
      const QStringList arguments = ReadLines(ArgumentsFile());
      ASSERT_EQ(arguments.size(), 6) << c.name;
      EXPECT_FALSE(QFile::exists(arguments[1])) << c.name;
    }
  }
  EXPECT_TRUE(reloaded.isEmpty());
  EXPECT_FALSE(QFile::exists(Custom("plant/bark/Custom/oak.png")));
}

}  // namespace
