// Editing a texture in the picture editor, both programs run whole: Hortane
// Pro's material options hand a picture to the real Dantrel program, which
// this test drives from outside by synthetic input (xdotool on the test's
// own display): select all, delete, save, File > Exit. Pro then takes the
// edited copy in the custom data folder, with the changed pixels, drops
// the loaded texture of that file so that it is read again, and leaves
// neither the result file nor the picture's temporary copy behind.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

#include "drivenprogram.h"
#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/appwin_editpicture.h"
#include "render/texture.h"
#include "render/picturetools.h"
#include "ui/textureoptions.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

// Generous: the editor starts, the driver waits for its window and types;
// nothing in a sound run comes near it. On the timeout the editor and the
// driver are killed, so the program's wait ends.
constexpr int kEditPictureTimeoutMs = 180000;

// The driver: waits for the editor's window showing the picture, points
// into the canvas and gives the window the keyboard (there is no window
// manager), then Ctrl+A, Del, Ctrl+S, and Return after two seconds to the
// question that a picture with transparent parts asks before it is saved as
// BMP (its first button keeps the format); once the saved file differs from
// the original it gives the window the keyboard again (without a window
// manager a closed dialog hands it to nobody) and leaves through File > Exit (Alt+F, then Up to the last
// item, which has no mnemonic when it names the caller, and Return),
// trying again while the window stays.
QString WriteEditPictureDriver(const QString& folder) {
  return WriteDriverScript(
      folder, QStringLiteral("driver.sh"),
      "#!/bin/sh\n"
      "copy=$1; orig=$2; name=$3\n"
      "fail() { echo \"driver: $*\"; exit 1; }\n"
      "wid=$(timeout 90 xdotool search --sync --onlyvisible --name \"^Dantrel.*$name\" "
      "2>/dev/null | head -n 1)\n"
      "[ -n \"$wid\" ] || fail \"no editor window showing $name appeared\"\n"
      "eval \"$(xdotool getwindowgeometry --shell \"$wid\")\"\n"
      "echo \"driver: window $wid at $X,$Y, $WIDTH x $HEIGHT\"\n"
      "xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) || "
      "fail 'the pointer did not move'\n"
      "xdotool windowfocus --sync \"$wid\" || echo 'driver: the window took no focus'\n"
      "xdotool key --clearmodifiers ctrl+a Delete ctrl+s\n"
      "i=0\n"
      "while cmp -s \"$copy\" \"$orig\"; do\n"
      "  i=$((i + 1)); [ $i -le 600 ] || fail 'the edited picture was not saved'\n"
      "  [ $i -eq 20 ] && xdotool key --clearmodifiers Return\n"
      "  sleep 0.1\n"
      "done\n"
      "echo 'driver: saved'\n"
      "xdotool windowfocus --sync \"$wid\" || echo 'driver: the window took no focus'\n"
      "shown() { xdotool search --onlyvisible --name \"^Dantrel.*$name\" >/dev/null 2>&1; }\n" +
          DriverFileExit(5, "  xdotool key --clearmodifiers alt+f\n",
                         "File > Exit did not close the editor"));
}

class EditPictureHost : public MaterialTextHost {
 public:
  QString GetMaterialText() override { return text; }
  void SetMaterialText(const QString& value) override {
    text = value;
    ++changes;
  }
  QString text;
  int changes = 0;
};

QStringList EditPictureTempFiles(const App& app) {
  return QDir(app.GetFolderPath(kFolderCustomData) + QStringLiteral("temp"))
      .entryList({QStringLiteral("temp*")}, QDir::Files);
}

TEST(EditPictureAppTest, ATextureEditedInThePictureEditorComesBackAndIsReloaded) {
  const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
  if (xdotool.isEmpty()) GTEST_SKIP() << "xdotool is not installed: the editor cannot be driven";
  const QString editor = ProgramFolderOfTest() + QStringLiteral("dantrel");
  if (!QFileInfo(editor).isExecutable())
    GTEST_SKIP() << "the picture editor is not built: " << editor.toStdString();

  TestHome home;
  ASSERT_TRUE(home.isValid());
  const QString driverScript = WriteEditPictureDriver(home.path());
  ASSERT_FALSE(driverScript.isEmpty());
  // A texture of the program's data: a JPEG picture, whose edited copy is
  // a BMP picture in the custom data folder.
  const QString washes = ProgramFolderOfTest() + QStringLiteral("data/washes/");
  const QStringList pictures =
      QDir(washes).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(pictures.isEmpty()) << "no pictures in " << washes.toStdString();
  const QString source = washes + pictures.first();
  const QString copyName = QFileInfo(source).completeBaseName() + QStringLiteral(".bmp");
  const QImage original(source);
  ASSERT_FALSE(original.isNull());

  bool done = false;
  const int code = DriveProgram(source, [&](App& app, const QString& picture, bool& finished) {
    AppWin& frame = *app.GetMainFrame();
    frame.activateWindow();
    ASSERT_TRUE(Frames(2)) << "the program draws no frames";
    ASSERT_EQ(QFileInfo(app.PicEditorExecutable()).canonicalFilePath(),
              QFileInfo(editor).canonicalFilePath());

    // The copy goes into the custom data folder. It is there from an
    // earlier edit, and its texture is loaded: the edit must renew both.
    const QString custom = app.GetFolderPath(kFolderCustomData);
    const QString copy = QDir::cleanPath(custom + QStringLiteral("/washes/Custom/") + copyName);
    PictureEditTarget target;
    ASSERT_TRUE(ChoosePictureEditTarget(picture, target));
    ASSERT_EQ(QDir::cleanPath(target.path), copy);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
    ASSERT_TRUE(ConvertPictureFile(copy, picture, nullptr));
    const QString before = home.path() + QStringLiteral("/before.bmp");
    ASSERT_TRUE(QFile::copy(copy, before));
    Texture* texture = app.Resources().GetTexture(copy);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->GetD3DTexture(), nullptr);
    ASSERT_TRUE(texture->IsLoaded());

    EditPictureHost host;
    host.text = MakePathRelative(picture);
    TextureOptionsButton button(QString(), QStringLiteral("Wall"), 0,
                                TextureOptionsButton::kPictureOrColour);
    ASSERT_TRUE(button.Create(&frame, QRect(0, 0, 24, 24), 1200, &host));
    bool offered = false;
    for (const auto& item : button.MenuItems())
      offered = offered || item.id == TextureOptionsButton::kEditPicture;
    ASSERT_TRUE(offered) << "the material menu offers no picture editing";

    // The driver types into the editor while Pro waits for it.
    ScriptDriver driver;
    ASSERT_TRUE(driver.Start(driverScript, {copy, before, copyName}, kEditPictureTimeoutMs,
                             "dantrel"))
        << "the driver did not start";
    button.RunCommand(TextureOptionsButton::kEditPicture);
    const std::string driverLog = driver.Finish();
    ASSERT_FALSE(driver.TimedOut()) << "the editor did not end in time; driver said:\n" << driverLog;
    EXPECT_EQ(driver.ExitCode(), 0) << driverLog;

    // The result was taken: the host now names the edited copy.
    ASSERT_EQ(host.changes, 1) << "Pro took no edited picture; driver said:\n" << driverLog;
    EXPECT_EQ(QDir::cleanPath(NormalizeDataPath(host.text)), copy);
    // The copy holds the edit: select all and delete left one value
    // everywhere, where the picture had many. The original is untouched.
    const QImage edited(copy);
    ASSERT_FALSE(edited.isNull());
    ASSERT_EQ(edited.size(), original.size());
    bool uniform = true;
    for (int y = 0; y < edited.height() && uniform; ++y)
      for (int x = 0; x < edited.width() && uniform; ++x)
        uniform = edited.pixel(x, y) == edited.pixel(0, 0);
    EXPECT_TRUE(uniform) << "the saved copy does not hold the cleared picture";
    EXPECT_NE(edited.pixel(edited.width() / 2, edited.height() / 2),
              original.pixel(original.width() / 2, original.height() / 2));
    EXPECT_EQ(QImage(source), original);
    // The loaded texture of the copy was dropped; the next use reads the
    // file again.
    EXPECT_FALSE(texture->IsLoaded()) << "the texture of the edited picture was not renewed";
    EXPECT_NE(texture->GetD3DTexture(), nullptr);
    // Neither the result file nor the temporary copy is left.
    EXPECT_TRUE(EditPictureTempFiles(app).isEmpty())
        << EditPictureTempFiles(app).join(' ').toStdString();
    finished = true;
  }, done);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(done);
}

}  // namespace
